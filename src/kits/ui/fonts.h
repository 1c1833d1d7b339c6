#pragma once

#include <QFont>
#include <QLatin1StringView>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace orv {

Q_DECLARE_LOGGING_CATEGORY(lcFontRegistration)

// The kit's four families; the factories of ORVFonts are named after them.
enum class ORVFontFamily { display, body, mono, script };

// Registers the fonts bundled as resources with the font database, once.
// The process has one (ORVFonts::registerBundledFonts); tests make their own
// with a folder and an add function of their choosing.
class ORVFontRegistry final {
public:
    // Returns the font database id, or -1 when the file was refused.
    using AddFont = std::function<int(const QString &path)>;

    static QString bundledFontFolder();    // ":/orv/fonts"
    static QStringList bundledBaseNames(); // looked up as .ttf, then .otf

    explicit ORVFontRegistry(QString folder = bundledFontFolder(), QStringList baseNames = bundledBaseNames(),
                             AddFont addFont = {});

    // The first call registers every file found and answers whether at least
    // one was accepted; later calls answer the same without trying again.
    bool registerBundledFonts();
    bool attempted() const { return m_attempted; }
    bool registered() const { return m_registered; }

private:
    QString m_folder;
    QStringList m_baseNames;
    AddFont m_addFont;
    bool m_attempted = false;
    bool m_registered = false;
};

// Sizes are logical pixels. Every Inter and Dancing Script font registers the
// bundled fonts first; the monospaced ones use the system's and never do.
struct ORVFonts {
    ORVFonts() = delete;

    static constexpr QLatin1StringView interFamilyAppKit{"Inter"};
    static constexpr QLatin1StringView dancingScriptFamilyAppKit{"Dancing Script"};
    static constexpr qreal sectionLabelTracking = 1.6;

    static bool registerBundledFonts();

    static QFont display(int size, QFont::Weight weight, bool italic = false);
    static QFont body(int size, QFont::Weight weight = QFont::Normal);
    static QFont script(int size, QFont::Weight weight = QFont::Normal);
    static QFont mono(int size, QFont::Weight weight = QFont::Normal);

    // Window-level factories: when the family is not installed they give the
    // system font of that size and weight, and an italic that the family
    // lacks gives the upright font instead of a slanted copy.
    static QFont displayNS(int size, QFont::Weight weight, bool italic = false);
    static QFont bodyNS(int size, QFont::Weight weight = QFont::Normal);
    static QFont scriptNS(int size, QFont::Weight weight = QFont::Normal);
    static QFont monoNS(int size, QFont::Weight weight = QFont::Normal);

    static QFont largeTitle() { return display(36, QFont::Bold); }
    static QFont title() { return display(28, QFont::DemiBold); }
    static QFont headline() { return display(20, QFont::DemiBold); }
    static QFont sectionLabel() { return display(12, QFont::Medium); }
    static QFont bodyText() { return body(14); }
    static QFont caption() { return body(12); }
    static QFont localNote() { return script(18); }
    static QFont rootsMatter() { return script(24, QFont::Bold); }
    static QFont monoText() { return mono(13); }
    static QFont monoCode() { return mono(12); }

    static QFont largeTitleNS() { return displayNS(36, QFont::Bold); }
    static QFont titleNS() { return displayNS(28, QFont::DemiBold); }
    static QFont headlineNS() { return displayNS(20, QFont::DemiBold); }
    static QFont sectionLabelNS() { return displayNS(12, QFont::Medium); }
    static QFont bodyTextNS() { return bodyNS(14); }
    static QFont captionNS() { return bodyNS(12); }
    static QFont localNoteNS() { return scriptNS(18); }
    static QFont rootsMatterNS() { return scriptNS(24, QFont::Bold); }
    static QFont monoTextNS() { return monoNS(13); }
    static QFont monoCodeNS() { return monoNS(12); }
};

// The section-label look: Inter 12 medium, tracking 1.6, secondary text colour.
QFont sectionLabelFont();
void orvSectionLabel(QWidget *widget);

} // namespace orv
