/*
 * Hands the bundled font files to Qt's font database once and builds the kit's fonts on top of
 * that. The Inter and Dancing Script factories all pass through makeFont, which triggers the
 * process's registry before it names a family, so callers need no set-up call of their own. The
 * plain factories leave a missing family to Qt's font matching, while the window-level ones ask
 * the database and switch to the system font. The monospaced factories start from the system's
 * fixed font instead.
 */
#include "kits/ui/fonts.h"

#include "kits/ui/tokens.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPalette>
#include <QResource>
#include <QWidget>

namespace orv {

// The QtInfoMsg threshold leaves the info messages below switched on by default and debug ones
// off.
Q_LOGGING_CATEGORY(lcFontRegistration, "orv.ui.FontRegistration", QtInfoMsg)

QString ORVFontRegistry::bundledFontFolder()
{
    return QStringLiteral(":/orv/fonts");
}

QStringList ORVFontRegistry::bundledBaseNames()
{
    // Debian ships Dancing Script as two static files rather than one
    // variable font, so both are bundled.
    return {QStringLiteral("Inter-VariableFont_opsz,wght"), QStringLiteral("Inter-Italic-VariableFont_opsz,wght"),
            QStringLiteral("DancingScript-Regular"), QStringLiteral("DancingScript-Bold")};
}

namespace {

// A font compiled in uncompressed is handed to the font database where it
// lies: reading it first would copy megabytes into fresh memory on the way
// to the first screen.
int addFontInPlace(const QString &path)
{
    const QResource resource(path);
    // fromRawData makes no copy, so the bytes must stay in place for as long as the font is
    // registered, which data compiled into the program does.
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data())
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
    // Takes what cannot be used in place: compressed resources and plain files on disk, for which
    // the QResource is not valid.
    return QFontDatabase::addApplicationFont(path);
}

} // namespace

// An empty addFont selects addFontInPlace, so m_addFont can always be called.
ORVFontRegistry::ORVFontRegistry(QString folder, QStringList baseNames, AddFont addFont)
    : m_folder(std::move(folder))
    , m_baseNames(std::move(baseNames))
    , m_addFont(addFont ? std::move(addFont) : AddFont(&addFontInPlace))
{
}

bool ORVFontRegistry::registerBundledFonts()
{
    if (m_attempted)
        return m_registered;
    // Set before any work, so a failed first attempt is final too: later calls return false
    // without looking at the files again.
    m_attempted = true;

    QStringList found;
    for (const QString &baseName : std::as_const(m_baseNames)) {
        const QString base = m_folder + QLatin1Char('/') + baseName;
        // The .ttf wins when both files exist. A name with neither is logged, and the search goes
        // on with the next.
        if (QFile::exists(base + QStringLiteral(".ttf")))
            found << base + QStringLiteral(".ttf");
        else if (QFile::exists(base + QStringLiteral(".otf")))
            found << base + QStringLiteral(".otf");
        else
            qCInfo(lcFontRegistration).noquote() << QStringLiteral("ORVUI font missing in bundle: %1").arg(baseName);
    }
    if (found.isEmpty()) {
        qCInfo(lcFontRegistration).noquote()
            << QStringLiteral("ORVUI: no bundled fonts found; falling back to system fonts.");
        // m_registered is still false here, so later calls give this same answer.
        return false;
    }

    // Success means the font database took at least one file: a corrupt or
    // unreadable file is reported, and a bundle of only such files is a
    // failure rather than a silent fall-back.
    int accepted = 0;
    for (const QString &path : std::as_const(found)) {
        // Font ids start at 0, so zero is a success and only a negative value a refusal.
        if (m_addFont(path) >= 0) {
            ++accepted;
        } else {
            qCInfo(lcFontRegistration).noquote()
                << QStringLiteral("ORVUI font registration warning: %1")
                       .arg(QStringLiteral("the font database refused %1").arg(QFileInfo(path).fileName()));
        }
    }
    // Four files with one refused give 3 and true; the result is false only when none was taken.
    m_registered = accepted > 0;
    return m_registered;
}

namespace {

ORVFontRegistry &processRegistry()
{
    // Built on first use with the default folder, names and add function, and shared by all
    // factories from then on.
    static ORVFontRegistry registry;
    return registry;
}

void ensureRegistered()
{
    // Fonts are built on the GUI thread only, so the registry needs no lock.
    processRegistry().registerBundledFonts();
}

QFont makeFont(QLatin1StringView family, int size, QFont::Weight weight)
{
    // Registration comes before the font is made, so that the bundled family is known when Qt
    // matches the name. The size must be above zero, as QFont ignores any other pixel size with a
    // warning.
    ensureRegistered();
    QFont font{QString(family)};
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

bool familyInstalled(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QFont systemFontOf(int size, QFont::Weight weight)
{
    // Size and weight are set again on the system font, so a fall-back changes the family but not
    // the scale of the text.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

QFont makeWindowLevelFont(QLatin1StringView family, int size, QFont::Weight weight)
{
    QFont font = makeFont(family, size, weight);
    // The database has to be asked: QFont keeps the family name it was given even when it is
    // matched to another font, so the font itself does not tell.
    if (!familyInstalled(font.family()))
        return systemFontOf(size, weight);
    return font;
}

bool hasItalicStyle(const QString &family)
{
    // Judges by style names: "Bold Italic" counts, "Bold" does not, and a family without styles
    // has no italic.
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(), [](const QString &style) {
        return style.contains(QLatin1String("Italic"), Qt::CaseInsensitive)
               || style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive);
    });
}

} // namespace

bool ORVFonts::registerBundledFonts()
{
    return processRegistry().registerBundledFonts();
}

QFont ORVFonts::display(int size, QFont::Weight weight, bool italic)
{
    QFont font = makeFont(interFamilyAppKit, size, weight);
    // Set without asking whether the family has such a style; displayNS is the factory that
    // checks.
    font.setItalic(italic);
    return font;
}

QFont ORVFonts::body(int size, QFont::Weight weight)
{
    return makeFont(interFamilyAppKit, size, weight);
}

QFont ORVFonts::script(int size, QFont::Weight weight)
{
    return makeFont(dancingScriptFamilyAppKit, size, weight);
}

QFont ORVFonts::mono(int size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

QFont ORVFonts::displayNS(int size, QFont::Weight weight, bool italic)
{
    QFont font = makeWindowLevelFont(interFamilyAppKit, size, weight);
    // After a fall-back font.family() is the system font's, so the check looks at the family
    // really in use.
    if (italic && hasItalicStyle(font.family()))
        font.setItalic(true);
    return font;
}

QFont ORVFonts::bodyNS(int size, QFont::Weight weight)
{
    return makeWindowLevelFont(interFamilyAppKit, size, weight);
}

QFont ORVFonts::scriptNS(int size, QFont::Weight weight)
{
    return makeWindowLevelFont(dancingScriptFamilyAppKit, size, weight);
}

QFont ORVFonts::monoNS(int size, QFont::Weight weight)
{
    // The font comes from the system already, so there is no missing family to check for.
    return mono(size, weight);
}

QFont sectionLabelFont()
{
    QFont font = ORVFonts::sectionLabel();
    // Absolute spacing adds 1.6 pixels to the gap between letters; the percentage mode would read
    // the same number as 1.6 percent of the normal spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, ORVFonts::sectionLabelTracking);
    return font;
}

void orvSectionLabel(QWidget *widget)
{
    // A null widget is ignored.
    if (!widget)
        return;
    widget->setFont(sectionLabelFont());
    QPalette palette = widget->palette();
    // Labels draw their text with WindowText and line edits with Text, so both roles are set. The
    // other roles keep the widget's own colours, as this is a copy of its palette.
    palette.setColor(QPalette::WindowText, ORVColors::textSecondary);
    palette.setColor(QPalette::Text, ORVColors::textSecondary);
    widget->setPalette(palette);
}

} // namespace orv
