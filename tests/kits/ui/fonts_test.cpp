/*
 * Checks a font registry against the bundled folder and against temporary folders with missing or
 * broken files, then checks which real fonts the presets resolve to. Each registry gets a folder,
 * a list of base names and an add function; the recorder's function passes paths on to Qt's font
 * database and notes them, while the log captures the messages. A test therefore compares three
 * things for one run: the returned bool, the paths tried and the messages. Log and recorder are
 * declared before the registry, so they outlive it.
 */
#include "kits/ui/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Collects what the kit logs under its font-registration category.
class FontLog {
public:
    FontLog()
    {
        // The list is static and outlives each log, so it is emptied here. Two logs alive at once
        // would share it, and the second would wipe the first's messages.
        s_messages.clear();
        m_previous = qInstallMessageHandler(&FontLog::handle);
    }
    // Handlers are restored like a stack: with nested logs, the inner one must go first or a stale
    // handler stays installed.
    ~FontLog() { qInstallMessageHandler(m_previous); }
    QStringList messages() const { return s_messages; }

private:
    // Qt takes a plain function pointer, which has no object to write to; hence the static list.
    // Messages of other categories are dropped while a log lives, not passed to the previous
    // handler.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // The QByteArray makes this a comparison of text; two bare char pointers would be compared
        // by address. The null check comes first.
        if (context.category && QByteArray(context.category) == "orv.ui.FontRegistration")
            s_messages << message;
    }
    static inline QStringList s_messages;
    QtMessageHandler m_previous;
};

// Records what a registry hands to the font database and takes those fonts
// out again afterwards: a font left registered from a deleted temporary
// folder would shadow the bundled one for the tests that follow.
struct AddRecorder {
    // Holds every path tried, refused ones included, whereas the ids below hold accepted fonts
    // only.
    QStringList paths;
    QList<int> ids;
    ~AddRecorder()
    {
        for (int id : std::as_const(ids))
            QFontDatabase::removeApplicationFont(id);
    }
    ORVFontRegistry::AddFont function()
    {
        // The lambda keeps a pointer to this recorder, so the recorder must stay alive and in
        // place as long as a registry may call it.
        return [this](const QString &path) {
            paths << path;
            const int id = QFontDatabase::addApplicationFont(path);
            // Qt returns -1 for a file it can't load. That is kept out of the removal list but
            // still returned, so the registry sees the refusal.
            if (id >= 0)
                ids << id;
            return id;
        };
    }
};

bool copyBundled(const QString &bundledName, const QString &target)
{
    // QFile::copy never overwrites: it returns false if the target exists, so callers need a fresh
    // target name.
    return QFile::copy(ORVFontRegistry::bundledFontFolder() + QLatin1Char('/') + bundledName, target);
}

} // namespace

TEST(FontRegistration, BundleRegistersEveryFileOnceAndLogsNothing)
{
    FontLog log;
    AddRecorder adds;
    ORVFontRegistry registry(ORVFontRegistry::bundledFontFolder(), ORVFontRegistry::bundledBaseNames(),
                             adds.function());
    EXPECT_TRUE(registry.registerBundledFonts());
    EXPECT_EQ(adds.paths.size(), 4);
    EXPECT_TRUE(registry.registerBundledFonts());
    EXPECT_EQ(adds.paths.size(), 4) << "a second call must not register again";
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();

    // This call goes through no recorder, so whatever it registers is not taken out when the test
    // ends.
    EXPECT_TRUE(ORVFonts::registerBundledFonts());
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Inter")));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Dancing Script")));
}

TEST(FontRegistration, MissingFilesAreNamedAndTheRestStillRegister)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copyBundled(QStringLiteral("Inter-VariableFont_opsz,wght.ttf"),
                            dir.filePath(QStringLiteral("Inter-VariableFont_opsz,wght.ttf"))));
    // Only the .otf form of this one: it is found under its second extension.
    ASSERT_TRUE(
        copyBundled(QStringLiteral("DancingScript-Bold.otf"), dir.filePath(QStringLiteral("DancingScript-Bold.otf"))));
    FontLog log;
    AddRecorder adds;
    ORVFontRegistry registry(dir.path(), ORVFontRegistry::bundledBaseNames(), adds.function());
    EXPECT_TRUE(registry.registerBundledFonts());
    // Two of the four names have a file. The other two never reach the add function and appear
    // only in the log, by base name without extension.
    EXPECT_EQ(adds.paths.size(), 2);
    EXPECT_EQ(log.messages(),
              QStringList({QStringLiteral("ORVUI font missing in bundle: Inter-Italic-VariableFont_opsz,wght"),
                           QStringLiteral("ORVUI font missing in bundle: DancingScript-Regular")}));
}

TEST(FontRegistration, NoFilesGivesOneMessageAndFalseForEveryCall)
{
    QTemporaryDir dir;
    FontLog log;
    AddRecorder adds;
    ORVFontRegistry registry(dir.path(), {QStringLiteral("A"), QStringLiteral("B")}, adds.function());
    EXPECT_FALSE(registry.registerBundledFonts());
    // The second call must repeat the failure silently: the three messages below are two missing
    // names and one fallback notice for both calls together.
    EXPECT_FALSE(registry.registerBundledFonts());
    EXPECT_TRUE(adds.paths.isEmpty());
    EXPECT_EQ(log.messages(),
              QStringList({QStringLiteral("ORVUI font missing in bundle: A"),
                           QStringLiteral("ORVUI font missing in bundle: B"),
                           QStringLiteral("ORVUI: no bundled fonts found; falling back to system fonts.")}));
}

TEST(FontRegistration, RefusedFilesAreLoggedAndOnlyAcceptedOnesCountAsSuccess)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("Broken.ttf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a font");
    // Closing flushes the text to disk before a registry reads the file.
    junk.close();

    {
        // The block ends this log and recorder before the next pair starts, so the handlers don't
        // nest and the counts stay separate.
        FontLog log;
        AddRecorder adds;
        ORVFontRegistry onlyBroken(dir.path(), {QStringLiteral("Broken")}, adds.function());
        EXPECT_FALSE(onlyBroken.registerBundledFonts()) << "a refused file is not a registration";
        // Exactly one message: a file that exists but is refused gives the warning, without the
        // notice that no fonts were found.
        ASSERT_EQ(log.messages().size(), 1);
        EXPECT_TRUE(log.messages().first().startsWith(QStringLiteral("ORVUI font registration warning: ")));
        EXPECT_TRUE(log.messages().first().contains(QStringLiteral("Broken.ttf")));
    }

    // The copy gets a new base name, since the registry looks files up by the names it was given,
    // not by font family.
    ASSERT_TRUE(copyBundled(QStringLiteral("DancingScript-Regular.otf"), dir.filePath(QStringLiteral("Good.otf"))));
    FontLog log;
    AddRecorder adds;
    ORVFontRegistry mixed(dir.path(), {QStringLiteral("Broken"), QStringLiteral("Good")}, adds.function());
    // One accepted font is enough for true. The single message is for Broken, logged again because
    // this is a new registry.
    EXPECT_TRUE(mixed.registerBundledFonts());
    EXPECT_EQ(log.messages().size(), 1);
}

namespace {
struct PresetRow {
    const char *name;
    QFont font;
    const char *family;
    int pixelSize;
    int weight;
    bool italic;
};
} // namespace

TEST(Fonts, PresetsAndFactoriesResolveToTheirFamilySizeWeightAndSlant)
{
    const PresetRow rows[] = {
        {"largeTitle", ORVFonts::largeTitle(), "Inter", 36, QFont::Bold, false},
        {"title", ORVFonts::title(), "Inter", 28, QFont::DemiBold, false},
        {"headline", ORVFonts::headline(), "Inter", 20, QFont::DemiBold, false},
        {"sectionLabel", ORVFonts::sectionLabel(), "Inter", 12, QFont::Medium, false},
        {"bodyText", ORVFonts::bodyText(), "Inter", 14, QFont::Normal, false},
        {"caption", ORVFonts::caption(), "Inter", 12, QFont::Normal, false},
        {"localNote", ORVFonts::localNote(), "Dancing Script", 18, QFont::Normal, false},
        {"rootsMatter", ORVFonts::rootsMatter(), "Dancing Script", 24, QFont::Bold, false},
        {"titleNS", ORVFonts::titleNS(), "Inter", 28, QFont::DemiBold, false},
        {"bodyTextNS", ORVFonts::bodyTextNS(), "Inter", 14, QFont::Normal, false},
        {"display italic", ORVFonts::display(20, QFont::Normal, true), "Inter", 20, QFont::Normal, true},
        {"displayNS italic", ORVFonts::displayNS(14, QFont::Normal, true), "Inter", 14, QFont::Normal, true},
        {"body 9 semibold", ORVFonts::body(9, QFont::DemiBold), "Inter", 9, QFont::DemiBold, false},
    };
    for (const PresetRow &row : rows) {
        SCOPED_TRACE(row.name);
        // QFontInfo describes the font Qt actually matched, not the one requested, so a
        // substituted family fails here.
        const QFontInfo info(row.font);
        EXPECT_EQ(info.family(), QString::fromUtf8(row.family));
        EXPECT_EQ(info.pixelSize(), row.pixelSize);
        EXPECT_EQ(info.weight(), row.weight);
        EXPECT_EQ(info.italic(), row.italic);
    }
}

TEST(Fonts, MonospacedFontsAreFixedPitchAndSectionLabelIsTracked)
{
    const QFontInfo mono(ORVFonts::monoText());
    // Equal advances, not QFontInfo::fixedPitch(): fontconfig lacks the
    // spacing flag of some monospaced families (Noto Sans Mono).
    const QFontMetricsF metrics(ORVFonts::monoText());
    // In a proportional font an i is narrower than an M, so equal widths show a fixed pitch.
    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('M')));
    EXPECT_EQ(mono.pixelSize(), 13);
    EXPECT_EQ(QFontInfo(ORVFonts::monoCodeNS()).pixelSize(), 12);

    const QFont label = sectionLabelFont();
    // Absolute spacing is in pixels; the other type is a percentage, for which the same number
    // would mean something else.
    EXPECT_EQ(label.letterSpacingType(), QFont::AbsoluteSpacing);
    // QFont keeps spacing in 1/64 pixel steps.
    EXPECT_NEAR(label.letterSpacing(), ORVFonts::sectionLabelTracking, 1.0 / 64);
    EXPECT_EQ(label.pixelSize(), 12);
    EXPECT_EQ(label.weight(), QFont::Medium);
}
