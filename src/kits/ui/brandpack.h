#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>

namespace orv {

// The product identity both kits draw their branding from. One pack is
// current per process; readers copy it whenever they build their content, and
// nothing is notified when it changes.
struct ORVBrandPack {
    QString slug;
    QString displayName;
    QColor accent;
    QColor accentSecondary;
    std::optional<quint32> accentHex; // the full value passed, top byte included
    std::optional<quint32> accentSecondaryHex;
    QImage heritageIllustration; // null when the product has none
    QIcon appIcon;               // null when there is none
    std::optional<QString> originText;
    QString originTitle;
    QString rootsText;
    std::optional<QString> tagline;

    // The accents for window-level code: from the hex value when there is one,
    // else from the colour, else the system grey.
    QColor accentNS() const;
    QColor accentSecondaryNS() const;

    static const ORVBrandPack &placeholder();
    static ORVBrandPack current();

    // `register` is a C++ keyword, hence registerPack.
    static void registerPack(const ORVBrandPack &pack);
    // Builds a pack from values: the illustration is looked up by name, the
    // application icon is taken now, and the note's title and roots line are
    // always the kit's own texts.
    static void registerPack(const QString &slug, const QString &displayName, quint32 accentHex,
                             quint32 accentSecondaryHex, const std::optional<QString> &heritageImageName,
                             const std::optional<QString> &originText, const std::optional<QString> &tagline);

    // Where registerPack looks for a named illustration: the resources under
    // ":/images/" then the application's folder, as .png, .svg or .jpg.
    static QImage lookUpNamedImage(const QString &name);
};

// The macOS system grey (#8E8E93), the last resort of accentNS.
constexpr quint32 kSystemGrayHex = 0x8E8E93;

} // namespace orv
