/*
 * Tests the pure logic behind the download report: sorting file names into installers and
 * archives, reducing a name to the base its copies share, and deriving age, kind and copy views
 * from a list of rows. The name rules run as tables of cases in a loop, with SCOPED_TRACE naming
 * the case that fails. They take the macOS and Linux tables explicitly, so a build on either
 * system checks both. The report tests build rows in memory with item(), set only the dates or
 * group they need, and compare a view through names(), which covers its order as well as its
 * content.
 */
#include "downloads/downloadreport.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// A fixed UTC instant that the age tests pass in as the current time. One of those cases lies a
// single millisecond past the cutoff, which a running clock could not hold steady.
const QDateTime now(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

// Builds a row as a scan might, with a fresh id and all dates unset, so a test decides which dates
// count. A name that cannot be classified becomes an archive with an empty extension instead of
// failing.
DownloadReportItem item(const QString &name, qint64 size = 1)
{
    DownloadReportItem row;
    row.id = QUuid::createUuid();
    row.path = QStringLiteral("/home/dev/Downloads/") + name;
    row.displayName = name;
    // Without a table argument the running system's own table decides. The names passed in this
    // file end in .zip or .dmg, which both tables read alike, so the rows come out the same on
    // either build.
    const auto classification = classifyDownload(name);
    row.kind = classification ? classification->kind : DownloadItemKind::archive;
    row.fileExtension = classification ? classification->fileExtension : QString();
    row.sizeBytes = size;
    return row;
}

// Keeps the order of the rows, so comparing the result with a list also checks how a view is
// sorted.
QStringList names(const DownloadReportItems &items)
{
    QStringList result;
    for (const auto &row : items)
        result.append(row.displayName);
    return result;
}

} // namespace

// The longest known ending wins and is reported in lower case without its leading dot:
// "backup.TAR.GZ" gives "tar.gz", while "notes.gz" gives "gz". An unfinished download is left out
// even when an archive ending comes before the last one, as in "movie.zip.part". Only the last
// ending decides that, so "old.download.zip" is an ordinary zip. The dot is required, which is why
// "zip" and "budgetzip" are not classified.
TEST(ClassifyDownload, NamesByTheEndOfTheName)
{
    struct Case {
        const char16_t *name;
        // Empty when the name must not be classified; the extension of such a row is never
        // compared.
        std::optional<DownloadItemKind> kind;
        const char *extension;
    };
    const Case cases[] = {
        {u"Installer.PKG", DownloadItemKind::installer, "pkg"},
        {u"Tool.dmg", DownloadItemKind::installer, "dmg"},
        {u"Xcode_16.xip", DownloadItemKind::installer, "xip"},
        {u"backup.TAR.GZ", DownloadItemKind::archive, "tar.gz"},
        {u"x.tar.bz2", DownloadItemKind::archive, "tar.bz2"},
        {u"x.tar.xz", DownloadItemKind::archive, "tar.xz"},
        {u"a.tgz", DownloadItemKind::archive, "tgz"},
        {u"notes.gz", DownloadItemKind::archive, "gz"},
        {u"photos.7Z", DownloadItemKind::archive, "7z"},
        {u"old.download.zip", DownloadItemKind::archive, "zip"},
        {u"setup.dmg.zip", DownloadItemKind::archive, "zip"},
        {u"movie.zip.part", std::nullopt, ""},
        {u"setup.dmg.download", std::nullopt, ""},
        {u"file.crdownload", std::nullopt, ""},
        {u"FILE.ZIP.PART", std::nullopt, ""},
        {u"photo.jpg", std::nullopt, ""},
        {u"readme", std::nullopt, ""},
        {u"archive.zipx", std::nullopt, ""},
        {u"zip", std::nullopt, ""},
        {u"budgetzip", std::nullopt, ""},
    };
    // These read alike on every system.
    for (const platform::PlatformTables *tables : {&platform::macTables(), &platform::linuxTables()}) {
        for (const auto &c : cases) {
            const QString name = QString::fromUtf16(c.name);
            SCOPED_TRACE(name.toStdString());
            const auto classification = classifyDownload(name, tables->downloads);
            // Fatal because the optional is dereferenced below. A mismatch therefore ends the
            // whole test, and the remaining names and tables are not tried.
            ASSERT_EQ(classification.has_value(), c.kind.has_value());
            if (c.kind) {
                EXPECT_EQ(classification->kind, *c.kind);
                EXPECT_EQ(classification->fileExtension, QLatin1String(c.extension));
            }
        }
    }
}

// Runs the same names through both tables, so a package ending added to the wrong system shows up
// as well as one that is absent.
TEST(ClassifyDownload, LinuxPackagesAreInstallersOnLinuxOnly)
{
    struct Case {
        const char16_t *name;
        const char *extension; // as Linux classifies it; empty: not listed
        // Only whether the macOS table classifies the name is checked, not the kind it gives.
        bool installerOnMac;
    };
    const Case cases[] = {
        {u"code_1.96_amd64.deb", "deb", false},
        {u"Fedora-Tools.x86_64.RPM", "rpm", false},
        {u"Obsidian-1.7.AppImage", "appimage", false},
        {u"krita.appimage", "appimage", false},
        {u"org.gimp.GIMP.flatpak", "flatpak", false},
        {u"org.gimp.GIMP.flatpakref", "flatpakref", false},
        {u"hello_2.10.snap", "snap", false},
        {u"NVIDIA-Linux-x86_64.run", "run", false},
        // A Mac installer downloaded on Linux is still an installer.
        {u"Tool.dmg", "dmg", true},
        {u"Installer.PKG", "pkg", true},
        // In-progress endings win whatever precedes them.
        {u"code_1.96_amd64.deb.part", "", false},
        {u"Obsidian.AppImage.crdownload", "", false},
        // The whole ending, after a dot.
        {u"rerun", "", false},
        {u"debian.debx", "", false},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        const auto onLinux = classifyDownload(name, platform::linuxTables().downloads);
        // Looks at the first character of the expected extension: "deb" starts with 'd', so a
        // result is expected, while an empty string starts with its terminator 0, so none is.
        ASSERT_EQ(onLinux.has_value(), *c.extension != 0);
        if (onLinux) {
            EXPECT_EQ(onLinux->kind, DownloadItemKind::installer);
            EXPECT_EQ(onLinux->fileExtension, QLatin1String(c.extension));
        }
        EXPECT_EQ(classifyDownload(name, platform::macTables().downloads).has_value(), c.installerOnMac);
    }
}

// The extension goes first, then copy markers are taken off repeatedly, from the front and from
// the end, and the rest is in lower case. "Copy of Report (3) copy.zip" loses three markers and
// leaves "report". With the macOS table a number in brackets needs whitespace before it, so
// "Report(1)" keeps its number, but the word copy needs none: "ecopy" becomes "e", and "Copy.zip"
// leaves an empty base.
TEST(LikelyCopyBaseName, StripsCopyMarkersUntilNothingChanges)
{
    struct Case {
        const char16_t *name;
        const char *extension;
        const char16_t *base;
    };
    const Case cases[] = {
        {u"Report.zip", "zip", u"report"},
        {u"Report (1).zip", "zip", u"report"},
        {u"report copy.zip", "zip", u"report"},
        {u"Report - Copy.zip", "zip", u"report"},
        {u"Report copy 2.zip", "zip", u"report"},
        {u"Copy of Report.zip", "zip", u"report"},
        {u"Report (1) (2).zip", "zip", u"report"},
        {u"Copy of copy of Report.zip", "zip", u"report"},
        {u"Copy of Report (3) copy.zip", "zip", u"report"},
        {u"Report(1).zip", "zip", u"report(1)"},
        {u"ecopy.zip", "zip", u"e"},
        {u"Copy.zip", "zip", u""},
        {u"Backup.TAR.GZ", "tar.gz", u"backup"},
        // The extension is stripped only when the name really ends with it.
        {u"Report.zip", "dmg", u"report.zip"},
        // A no-break space is whitespace too.
        {u"Report\u00A0(1).zip", "zip", u"report"},
        {u"  Report  .zip", "zip", u"report"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        // The extension is matched without regard to case: "tar.gz" is removed from
        // "Backup.TAR.GZ".
        EXPECT_EQ(likelyCopyBaseName(name, QLatin1String(c.extension), platform::macTables().downloads),
                  QString::fromUtf16(c.base));
    }
}

// Linux strips bracketed words such as "(copy)" and "(3rd copy)", and a number in brackets even
// without a space before it. Stripping repeats here too: "Tool (copy) (1)" loses "(1)" and then
// "(copy)" on Linux and ends as "tool", while macOS removes only the number and stops at "tool
// (copy)". Both bases are checked for each name, so a Linux rule that leaked into the macOS table
// would fail.
TEST(LikelyCopyBaseName, LinuxAlsoKnowsTheCopyNamesOfItsFileManagersAndBrowsers)
{
    struct Case {
        const char16_t *name;
        const char *extension;
        const char16_t *linuxBase;
        const char16_t *macBase;
    };
    const Case cases[] = {
        // GNOME Files, copy after copy.
        {u"Tool (copy).deb", "deb", u"tool", u"tool (copy)"},
        {u"Tool (another copy).deb", "deb", u"tool", u"tool (another copy)"},
        {u"Tool (3rd copy).deb", "deb", u"tool", u"tool (3rd copy)"},
        {u"Tool (4th copy).deb", "deb", u"tool", u"tool (4th copy)"},
        {u"Tool (21st copy).deb", "deb", u"tool", u"tool (21st copy)"},
        {u"Tool (22ND COPY).deb", "deb", u"tool", u"tool (22nd copy)"},
        {u"Tool (Copy 2).deb", "deb", u"tool", u"tool (copy 2)"},
        // KDE's file manager and the browsers.
        {u"Tool (1).AppImage", "appimage", u"tool", u"tool"},
        {u"Tool(1).AppImage", "appimage", u"tool", u"tool(1)"},
        {u"Tool (copy) (1).deb", "deb", u"tool", u"tool (copy)"},
        // The macOS and Windows names hold on Linux too.
        {u"Tool copy 2.deb", "deb", u"tool", u"tool"},
        {u"Copy of Tool.deb", "deb", u"tool", u"tool"},
        // Only the marker as a whole, at the end.
        {u"Tool (copyright).deb", "deb", u"tool (copyright)", u"tool (copyright)"},
        {u"Tool (1st edition).deb", "deb", u"tool (1st edition)", u"tool (1st edition)"},
        {u"Tool (copy) notes.deb", "deb", u"tool (copy) notes", u"tool (copy) notes"},
        {u"v(2)b.deb", "deb", u"v(2)b", u"v(2)b"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(likelyCopyBaseName(name, QLatin1String(c.extension), platform::linuxTables().downloads),
                  QString::fromUtf16(c.linuxBase));
        EXPECT_EQ(likelyCopyBaseName(name, QLatin1String(c.extension), platform::macTables().downloads),
                  QString::fromUtf16(c.macBase));
    }
}

// The overloads without a table must use the one for the system the build runs on. The sample
// names are chosen because the two tables disagree about them; a name such as "a.zip" would pass
// with either.
TEST(PlatformTables, TheBuildReadsTheDownloadsOfItsSystem)
{
#ifdef Q_OS_MACOS
    const platform::PlatformTables &own = platform::macTables();
#else
    const platform::PlatformTables &own = platform::linuxTables();
#endif
    // Compares addresses, so it demands the very same table object, not one with equal content.
    EXPECT_EQ(&platform::platformTables(), &own);
    // A .deb is classified by the Linux table and not by the macOS one, so the two sides differ if
    // the wrong table is read.
    EXPECT_EQ(classifyDownload(QStringLiteral("a.deb")).has_value(),
              classifyDownload(u"a.deb"_qs, own.downloads).has_value());
    // The base is "a" by the Linux rules and "a (copy)" by the macOS ones.
    EXPECT_EQ(likelyCopyBaseName(u"a (copy).deb"_qs, u"deb"_qs),
              likelyCopyBaseName(u"a (copy).deb"_qs, u"deb"_qs, own.downloads));
}

// An accented letter can be one code point, U+00E9, or a plain e followed by the combining mark
// U+0301. Both spellings must end in the composed form; otherwise two copies of one file would get
// different keys and never be grouped.
TEST(LikelyCopyBaseName, ComposedAndDecomposedAccentsAgree)
{
    const QString composed = QStringLiteral("R\u00E9sum\u00E9 (1).zip");
    const QString decomposed = QStringLiteral("Re\u0301sume\u0301.ZIP");
    EXPECT_EQ(likelyCopyBaseName(composed, QStringLiteral("zip")), QStringLiteral("r\u00E9sum\u00E9"));
    EXPECT_EQ(likelyCopyBaseName(decomposed, QStringLiteral("zip")), QStringLiteral("r\u00E9sum\u00E9"));
    // The key joins base, extension and size in bytes with bars, so files of the same name but
    // different sizes do not count as likely copies.
    EXPECT_EQ(likelyCopyKey(decomposed, QStringLiteral("zip"), 1048576),
              QStringLiteral("r\u00E9sum\u00E9|zip|1048576"));
}

// The dates are filled in from the weakest to the strongest: modified, created, added, downloaded.
// Each one set must take over from the one before it.
TEST(DownloadReportItem, DisplayDateFallsBackInOrderAndNeverUsesTheAccessDate)
{
    const QDateTime d1 = now.addDays(-1), d2 = now.addDays(-2), d3 = now.addDays(-3), d4 = now.addDays(-4);
    DownloadReportItem row = item(QStringLiteral("a.zip"));
    // Set first and left in place, so that the later expectations also show the newest date of the
    // row being ignored.
    row.accessedAt = now;
    EXPECT_FALSE(row.displayDate().has_value());
    row.modifiedAt = d4;
    EXPECT_EQ(row.displayDate(), (DownloadDisplayDate{DownloadDateKind::modified, d4}));
    row.createdAt = d3;
    EXPECT_EQ(row.displayDate(), (DownloadDisplayDate{DownloadDateKind::created, d3}));
    row.addedAt = d2;
    EXPECT_EQ(row.displayDate(), (DownloadDisplayDate{DownloadDateKind::added, d2}));
    row.downloadedAt = d1;
    EXPECT_EQ(row.displayDate(), (DownloadDisplayDate{DownloadDateKind::downloaded, d1}));
}

// With a limit of 30 days the cutoff is 2026-01-30 09:30 UTC. An item dated exactly then is old,
// and one dated a millisecond later is recent. The old and recent views go by the display date,
// while the not-accessed view goes by the access date alone and leaves out items that have none,
// such as "cutoff.zip".
TEST(DownloadReport, AgeViewsSplitAtTheCutoffWithTheCutoffCountingAsOld)
{
    DownloadReport report;
    auto atCutoff = item(QStringLiteral("cutoff.zip"));
    atCutoff.modifiedAt = now.addSecs(-30 * 86400);
    auto justAfter = item(QStringLiteral("after.zip"));
    justAfter.createdAt = now.addSecs(-30 * 86400).addMSecs(1);
    // The download date wins over an older modification date.
    auto downloadedRecently = item(QStringLiteral("recent.dmg"));
    downloadedRecently.downloadedAt = now.addDays(-1);
    downloadedRecently.modifiedAt = now.addDays(-400);
    // It has no display date, so it belongs to neither the old nor the recent view and appears
    // only among the items not accessed.
    auto onlyAccessed = item(QStringLiteral("accessed.zip"));
    onlyAccessed.accessedAt = now.addDays(-100);
    auto accessedAtCutoff = item(QStringLiteral("opened.zip"));
    // Exactly at the cutoff, which counts as not accessed, just as it counts as old for the
    // display date.
    accessedAtCutoff.accessedAt = now.addSecs(-30 * 86400);
    accessedAtCutoff.addedAt = now.addDays(-31);
    report.items = {atCutoff, justAfter, downloadedRecently, onlyAccessed, accessedAtCutoff};

    EXPECT_EQ(names(report.itemsOlderThan(30, now)), (QStringList{u"cutoff.zip"_qs, u"opened.zip"_qs}));
    EXPECT_EQ(names(report.recentItems(30, now)), (QStringList{u"after.zip"_qs, u"recent.dmg"_qs}));
    EXPECT_EQ(names(report.notAccessedItems(30, now)), (QStringList{u"accessed.zip"_qs, u"opened.zip"_qs}));
    // A limit of 101 days puts the cutoff before both access dates, which are 100 and 30 days
    // back.
    EXPECT_EQ(names(report.notAccessedItems(101, now)), QStringList());
    EXPECT_EQ(names(report.installers()), QStringList{u"recent.dmg"_qs});
    EXPECT_EQ(names(report.archives()).size(), 4);
}

TEST(DownloadReport, EmptyReportHasEmptyViews)
{
    const DownloadReport report;
    EXPECT_TRUE(report.installers().isEmpty());
    EXPECT_TRUE(report.itemsOlderThan(30, now).isEmpty());
    EXPECT_TRUE(report.recentItems(30, now).isEmpty());
    EXPECT_TRUE(report.notAccessedItems(30, now).isEmpty());
    EXPECT_TRUE(report.likelyCopyGroups().isEmpty());
}

// Rows are grouped by their group id. Rows without an id and ids that occur once are dropped, so
// seven rows give two groups.
TEST(DownloadReport, LikelyCopyGroupsAreSortedByNameWithinAndAcross)
{
    // Sets the group id directly, so grouping is tested apart from how the key is computed;
    // nullptr leaves the row without a group.
    auto withGroup = [](const QString &name, const char *group) {
        auto row = item(name);
        if (group)
            row.likelyCopyGroupID = QString::fromLatin1(group);
        return row;
    };
    DownloadReport report;
    report.items = {
        withGroup(QStringLiteral("tool copy 10.dmg"), "tool|dmg|5"),
        withGroup(QStringLiteral("Zed.zip"), "zed|zip|1"),
        withGroup(QStringLiteral("tool copy 9.dmg"), "tool|dmg|5"),
        withGroup(QStringLiteral("Tool.dmg"), "tool|dmg|5"),
        withGroup(QStringLiteral("lonely.zip"), "lonely|zip|1"), // a group of one is no group
        withGroup(QStringLiteral("zed (1).zip"), "zed|zip|1"),
        withGroup(QStringLiteral("apple.zip"), nullptr),
    };
    const auto groups = report.likelyCopyGroups();
    // A space sorts before a dot, as a file manager lists "tool copy.dmg" before "Tool.dmg".
    ASSERT_EQ(groups.size(), 2);
    // Numbers compare by value, so 9 comes before 10 although the character '9' sorts after '1'.
    EXPECT_EQ(names(groups[0]), (QStringList{u"tool copy 9.dmg"_qs, u"tool copy 10.dmg"_qs, u"Tool.dmg"_qs}));
    EXPECT_EQ(names(groups[1]), (QStringList{u"zed (1).zip"_qs, u"Zed.zip"_qs}));
}

TEST(FileNameOrder, ComparesCaseInsensitivelyWithNumbersByValueInEveryLocale)
{
    // The C locale takes our own comparison, the others the collator.
    const QLocale saved;
    for (const char *name : {"C", "en_US", "de_DE", "sv_SE"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QLatin1String(name)));
        // Constructed after the default locale is switched, so that each round works under the
        // locale it names.
        const FileNameOrder order;
        // "file1.zip" and "FILE1.zip" compare equal, so a stable order must keep the earlier one
        // first; the expected indices are 2, 3, 1, 0.
        const QStringList names{u"file10.zip"_qs, u"File2.zip"_qs, u"file1.zip"_qs, u"FILE1.zip"_qs};
        QStringList sorted;
        for (const qsizetype index : order.stableOrder(names))
            sorted.append(names.at(index));
        // Equal names keep their places.
        EXPECT_EQ(sorted, (QStringList{u"file1.zip"_qs, u"FILE1.zip"_qs, u"File2.zip"_qs, u"file10.zip"_qs}));
        EXPECT_LT(order.compare(u"Tool 9.dmg"_qs, u"tool 10.dmg"_qs), 0);
        EXPECT_EQ(order.compare(u"Setup.pkg"_qs, u"setup.pkg"_qs), 0);
    }
    // The default locale belongs to the whole process and would carry over into later tests. The
    // loop uses only non-fatal checks, so this line is still reached after a failure; an ASSERT
    // above would skip it.
    QLocale::setDefault(saved);
}

// Digit runs compare by value wherever they stand, so "x9y" comes before "x10y", and leading zeros
// do not count: "file02" equals "file2". A longer name follows its own prefix.
TEST(FileNameOrder, FallbackComparisonMatchesTheCollator)
{
    struct Case {
        const char *a;
        const char *b;
        int sign;
    };
    const Case cases[] = {
        {"file2", "file10", -1}, {"File2", "file10", -1}, {"file10", "file2", 1},
        {"file02", "file2", 0},  {"a", "B", -1},          {"abc", "ab", 1},
        {"file0", "file00", 0},  {"x9y", "x10y", -1},     {"report", "Report", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int result = naturalCompare(QLatin1String(c.a), QLatin1String(c.b));
        // Reduces the result to -1, 0 or 1, since only its sign carries meaning: -7 becomes 0 - 1
        // = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

// Other day counts are refused, not rounded to the nearest threshold. The -30 shows that the sign
// is not ignored.
TEST(DownloadAgeThreshold, AcceptsExactlyThirtySixtyAndNinetyDays)
{
    EXPECT_EQ(allCases<DownloadAgeThreshold>(),
              (QList{DownloadAgeThreshold::thirty, DownloadAgeThreshold::sixty, DownloadAgeThreshold::ninety}));
    EXPECT_EQ(downloadAgeThresholdFromDays(30), DownloadAgeThreshold::thirty);
    EXPECT_EQ(downloadAgeThresholdFromDays(60), DownloadAgeThreshold::sixty);
    EXPECT_EQ(downloadAgeThresholdFromDays(90), DownloadAgeThreshold::ninety);
    for (int days : {0, 29, 31, 45, -30, 120})
        EXPECT_FALSE(downloadAgeThresholdFromDays(days).has_value()) << days;
}

TEST(DownloadDateKind, EachKindIsStoredByItsRawValueAndShownByItsTitle)
{
    const struct {
        DownloadDateKind kind;
        const char *raw;
        const char *title;
    } cases[] = {
        {DownloadDateKind::downloaded, "downloaded", "Downloaded"},
        {DownloadDateKind::added, "added", "Added to Downloads"},
        {DownloadDateKind::accessed, "accessed", "Last accessed"},
        {DownloadDateKind::created, "created", "Created"},
        {DownloadDateKind::modified, "modified", "Modified"},
    };
    // Makes a newly added kind fail here until it has a row in the table.
    ASSERT_EQ(std::size(cases), enumCaseCount<DownloadDateKind>());
    for (const auto &c : cases) {
        EXPECT_EQ(rawValue(c.kind), QLatin1String(c.raw));
        EXPECT_EQ(title(c.kind), QString::fromUtf8(c.title)) << c.raw;
    }
}
