/*
 * Keeps one brand pack per process in a function-local static and hands out copies of it. Until
 * something is registered the storage holds the placeholder's values. Registering assigns over the
 * storage, so a copy taken earlier keeps its old colours and texts. Registration by values fills a
 * fresh pack, looks up its illustration, borrows two texts from the placeholder and then goes
 * through registration by pack.
 */
#include "kits/ui/brandpack.h"

#include "kits/ui/tokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace orv {

namespace {

// Tests whether a hex value is present, not what it is, so a hex of 0 still wins over the colour.
QColor windowLevelAccent(const std::optional<quint32> &hex, const QColor &color)
{
    if (hex)
        return colorFromHex(*hex);
    if (color.isValid())
        return color.toRgb();
    return colorFromHex(kSystemGrayHex);
}

// Sets the hex values beside the colours, so accentNS() takes its hex branch here too. The
// illustration, icon, origin text and tagline stay unset.
ORVBrandPack makePlaceholder()
{
    ORVBrandPack pack;
    pack.slug = QStringLiteral("placeholder");
    pack.displayName = QStringLiteral("ORV Labs");
    pack.accent = ORVColors::textSecondary;
    pack.accentSecondary = ORVColors::warning;
    pack.accentHex = ORVColors::textSecondaryHex;
    pack.accentSecondaryHex = ORVColors::warningHex;
    pack.originTitle = QStringLiteral("A small note from home");
    pack.rootsText = QStringLiteral("Roots matter.");
    return pack;
}

// Holds a copy of the placeholder, so registering a pack never alters what placeholder() returns.
ORVBrandPack &currentStorage()
{
    static ORVBrandPack pack = ORVBrandPack::placeholder();
    return pack;
}

// Image names come from the application itself; a name that could leave the
// folders we look in is not a name.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

QColor ORVBrandPack::accentNS() const
{
    return windowLevelAccent(accentHex, accent);
}

QColor ORVBrandPack::accentSecondaryNS() const
{
    return windowLevelAccent(accentSecondaryHex, accentSecondary);
}

const ORVBrandPack &ORVBrandPack::placeholder()
{
    static const ORVBrandPack pack = makePlaceholder();
    return pack;
}

ORVBrandPack ORVBrandPack::current()
{
    return currentStorage();
}

void ORVBrandPack::registerPack(const ORVBrandPack &pack)
{
    currentStorage() = pack;
}

QImage ORVBrandPack::lookUpNamedImage(const QString &name)
{
    if (!isPlainName(name))
        return {};
    const QStringList suffixes{QString(), QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".jpg")};
    QStringList folders{QStringLiteral(":/images/")};
    // applicationDirPath() needs an application object; without one only the resources are
    // searched.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Folders are the outer loop, so a .jpg in the resources beats a .png of the same name beside
    // the application.
    for (const QString &folder : folders) {
        for (const QString &suffix : suffixes) {
            const QString path = folder + name + suffix;
            if (!QFileInfo(path).isFile())
                continue;
            // A file that exists but does not decode gives a null image, and the search goes on.
            QImage image(path);
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

void ORVBrandPack::registerPack(const QString &slug, const QString &displayName, quint32 accentHex,
                                quint32 accentSecondaryHex, const std::optional<QString> &heritageImageName,
                                const std::optional<QString> &originText, const std::optional<QString> &tagline)
{
    ORVBrandPack pack;
    if (heritageImageName)
        pack.heritageIllustration = lookUpNamedImage(*heritageImageName);
    pack.slug = slug;
    pack.displayName = displayName;
    pack.accent = colorFromHex(accentHex);
    pack.accentSecondary = colorFromHex(accentSecondaryHex);
    pack.accentHex = accentHex;
    pack.accentSecondaryHex = accentSecondaryHex;
    // The cast gives null both without an application and with a console-only one; the icon then
    // stays null.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        pack.appIcon = QGuiApplication::windowIcon();
    pack.originText = originText;
    pack.originTitle = placeholder().originTitle;
    pack.rootsText = placeholder().rootsText;
    pack.tagline = tagline;
    registerPack(pack);
}

} // namespace orv
