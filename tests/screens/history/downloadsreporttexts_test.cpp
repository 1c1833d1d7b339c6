/*
 * Checks the plain functions that turn a DownloadReport into what its screen lists and says: the
 * files of a section, the state to show and the wording. They take the report, the present time
 * and the system's words or tables as arguments, so the tests need no store, files or running
 * clock, and the macOS and Linux texts are both checked on either system. Items come from file(),
 * with their dates counted back from the fixed reportTime.
 */
#include "screens/history/downloadsreporttexts.h"

#include "base/formatting.h"
#include "platform/platformwords.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// In UTC no day is shortened or lengthened by daylight saving, so 30 days back is exactly 30 *
// 86400 seconds.
const QDateTime reportTime(QDate(2026, 3, 31), QTime(12, 0), QTimeZone::utc());

// A time or group left out stays without a value, and createdAt isn't set here: a test that needs
// it does so itself. Each item has 1000 bytes, which makes the total in a summary easy to foresee.
DownloadReportItem file(const char *name, DownloadItemKind kind, std::optional<QDateTime> downloaded,
                        std::optional<QDateTime> accessed = std::nullopt,
                        std::optional<QString> copyGroup = std::nullopt)
{
    DownloadReportItem item;
    item.id = QUuid::createUuid();
    item.displayName = QString::fromLatin1(name);
    item.path = u"/home/me/Downloads/"_s + item.displayName;
    item.kind = kind;
    item.sizeBytes = 1000;
    item.downloadedAt = downloaded;
    item.accessedAt = accessed;
    item.likelyCopyGroupID = copyGroup;
    return item;
}

// Keeps the order of the items, so comparing the result checks the order as well as the choice of
// files.
QStringList names(const DownloadReportItems &items)
{
    QStringList result;
    for (const DownloadReportItem &item : items)
        result.append(item.displayName);
    return result;
}

} // namespace

TEST(DownloadsScreenTexts, SectionsListTheirFilesAtTheThresholdInReportOrder)
{
    const qint64 day = 86400;
    DownloadReport report;
    // The letters follow the report's order. At 30 days, a is exactly on the cutoff and f one
    // second younger. e is 61 days old by both dates. b was downloaded 5 days ago but last
    // accessed 40 days ago, so it is both recent and not accessed. c has no date, and d only an
    // access date.
    report.items = {
        file("a-cutoff.dmg", DownloadItemKind::installer, reportTime.addSecs(-30 * day)),
        file("b-copy.zip", DownloadItemKind::archive, reportTime.addSecs(-5 * day), reportTime.addSecs(-40 * day),
             u"k"_s),
        file("c-copy.zip", DownloadItemKind::archive, std::nullopt, std::nullopt, u"k"_s),
        file("d-undated.pkg", DownloadItemKind::installer, std::nullopt, reportTime.addSecs(-100 * day)),
        file("e-sixty.pkg", DownloadItemKind::installer, reportTime.addSecs(-61 * day), reportTime.addSecs(-61 * day)),
        file("f-fresh.dmg", DownloadItemKind::installer, reportTime.addSecs(-30 * day + 1)),
    };
    // At 90 days a and e turn recent, as 30 and 61 are both below the threshold, and no installer
    // is old any more. Of the access dates 40, 61 and 100 days back only d's 100 still counts.
    // Archives ignore the threshold, so their list is the same at both.
    const struct {
        int days;
        DownloadsReportSection section;
        QStringList expected;
    } cases[] = {
        {30,
         DownloadsReportSection::allFiles,
         {u"a-cutoff.dmg"_s, u"b-copy.zip"_s, u"c-copy.zip"_s, u"d-undated.pkg"_s, u"e-sixty.pkg"_s, u"f-fresh.dmg"_s}},
        // Exactly 30 days old is old, not recent; an undated file is in neither.
        {30, DownloadsReportSection::oldInstallers, {u"a-cutoff.dmg"_s, u"e-sixty.pkg"_s}},
        {30, DownloadsReportSection::recent, {u"b-copy.zip"_s, u"f-fresh.dmg"_s}},
        {30, DownloadsReportSection::archives, {u"b-copy.zip"_s, u"c-copy.zip"_s}},
        {30, DownloadsReportSection::likelyCopies, {u"b-copy.zip"_s, u"c-copy.zip"_s}},
        // Only the access date counts; a file without one never shows here.
        {30, DownloadsReportSection::notAccessed, {u"b-copy.zip"_s, u"d-undated.pkg"_s, u"e-sixty.pkg"_s}},
        {90, DownloadsReportSection::oldInstallers, {}},
        {90, DownloadsReportSection::notAccessed, {u"d-undated.pkg"_s}},
        {90, DownloadsReportSection::recent, {u"a-cutoff.dmg"_s, u"b-copy.zip"_s, u"e-sixty.pkg"_s, u"f-fresh.dmg"_s}},
        {90, DownloadsReportSection::archives, {u"b-copy.zip"_s, u"c-copy.zip"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.section).toStdString() + " at " + std::to_string(c.days));
        // reportTime is also passed as the present, so the ages don't depend on the day the test
        // runs.
        EXPECT_EQ(names(sectionItems(report, c.days, c.section, reportTime)), c.expected);
    }
}

TEST(DownloadsScreenTexts, StateChoiceAndOpeningLoad)
{
    DownloadReport empty;
    DownloadReport withIssueOnly;
    // An issue is not an item, so a report that holds nothing else still counts as empty.
    withIssueOnly.issues.append(DownloadReportIssue{QUuid::createUuid(), u"x.dmg"_s, u"unreadable"_s});
    DownloadReport full;
    full.items.append(file("a.dmg", DownloadItemKind::installer, reportTime));
    // The cases fix an order of precedence. A report decides first, by whether it has items, even
    // during a load. Without one, a load in progress comes before an earlier error, and with
    // neither flag set the screen shows loading.
    const struct {
        const char *name;
        bool loading;
        bool error;
        std::optional<DownloadReport> report;
        DownloadsScreenState expected;
    } cases[] = {
        {"before the first load", false, false, std::nullopt, DownloadsScreenState::loading},
        {"first load", true, false, std::nullopt, DownloadsScreenState::loading},
        {"failed", false, true, std::nullopt, DownloadsScreenState::error},
        {"retrying after a failure", true, true, std::nullopt, DownloadsScreenState::loading},
        {"empty, issues or not", false, false, withIssueOnly, DownloadsScreenState::empty},
        {"a refresh keeps the report on screen", true, false, full, DownloadsScreenState::report},
        {"an empty report while loading", true, false, empty, DownloadsScreenState::empty},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(downloadsScreenState(c.loading, c.error, c.report), c.expected);
    }
    // Either flag alone keeps an opening from loading; it takes both being false to start a read.
    EXPECT_TRUE(downloadsOpeningLoads(false, false));
    EXPECT_FALSE(downloadsOpeningLoads(true, false));
    EXPECT_FALSE(downloadsOpeningLoads(false, true));
    // The limit is inclusive: 760 is the first width with a sidebar, 759 the last without.
    EXPECT_TRUE(downloadsUsesSidebar(760));
    EXPECT_FALSE(downloadsUsesSidebar(759));
}

TEST(DownloadsScreenTexts, CountedTextsTakeTheSingularOnlyForOne)
{
    // Zero takes the plural as two does, so the choice has to be made on the count being 1, not on
    // its being greater than 1.
    EXPECT_EQ(moveConfirmationMessage(0, platform::macWords()),
              u"This moves 0 selected files to the macOS Trash. Tarnel never empties Trash."_s);
    EXPECT_EQ(moveConfirmationMessage(1, platform::macWords()),
              u"This moves 1 selected file to the macOS Trash. Tarnel never empties Trash."_s);
    EXPECT_EQ(moveConfirmationMessage(2, platform::macWords()),
              u"This moves 2 selected files to the macOS Trash. Tarnel never empties Trash."_s);
    EXPECT_EQ(selectionCountText(0), u"Nothing selected"_s);
    EXPECT_EQ(selectionCountText(1), u"1 file selected"_s);
    EXPECT_EQ(selectionCountText(2), u"2 files selected"_s);
    EXPECT_EQ(unreadableFilesText(1), u"1 file couldn\u2019t be read and was left out of this report."_s);
    EXPECT_EQ(unreadableFilesText(3), u"3 files couldn\u2019t be read and was left out of this report."_s);
    EXPECT_EQ(emptySectionText(DownloadsReportSection::likelyCopies), u"Nothing in Likely Copies"_s);
    EXPECT_EQ(thresholdTitle(DownloadAgeThreshold::sixty), u"60 days"_s);
    // The flag says whether the file is selected now, while the text names what using the checkbox
    // would do: a selected file reads "Deselect".
    EXPECT_EQ(checkboxAccessibleText(u"x.dmg"_s, false), u"Select x.dmg"_s);
    EXPECT_EQ(checkboxAccessibleText(u"x.dmg"_s, true), u"Deselect x.dmg"_s);
    EXPECT_EQ(moveConfirmationMessage(2, platform::linuxWords()),
              u"This moves 2 selected files to the Trash. Tarnel never empties Trash."_s);
    EXPECT_EQ(revealAccessibleText(u"x.dmg"_s, platform::macWords()), u"Show x.dmg in Finder"_s);
    EXPECT_EQ(revealAccessibleText(u"x.dmg"_s, platform::linuxWords()), u"Show x.dmg in the file manager"_s);
}

TEST(DownloadsScreenTexts, MetadataShowsTheSizeTheDisplayDateAndTheAccessDate)
{
    DownloadReportItem both = file("a.dmg", DownloadItemKind::installer, reportTime.addDays(-3),
                                   reportTime.addDays(-2));
    // Without a download, creation or access date, the size is the one text left.
    DownloadReportItem none = file("b.zip", DownloadItemKind::archive, std::nullopt);
    DownloadReportItem created = file("c.zip", DownloadItemKind::archive, std::nullopt);
    // With no download date the creation date is shown, and the text says "Created" to keep the
    // two apart.
    created.createdAt = reportTime.addDays(-1);
    // A missing date leaves its text out instead of adding an empty one, so the three lists have
    // 3, 1 and 2 texts.
    EXPECT_EQ(metadataTexts(both, reportTime),
              QStringList({formatBytes(1000), u"Downloaded 3 days ago"_s, u"Last accessed 2 days ago"_s}));
    EXPECT_EQ(metadataTexts(none, reportTime), QStringList({formatBytes(1000)}));
    EXPECT_EQ(metadataTexts(created, reportTime), QStringList({formatBytes(1000), u"Created yesterday"_s}));
    EXPECT_EQ(itemKindSymbol(DownloadItemKind::archive), u"archivebox"_s);
    EXPECT_EQ(itemKindSymbol(DownloadItemKind::installer), u"shippingbox"_s);

    // Two items of 1000 bytes make the 2000 in the summary, and a scan 180 seconds back reads as 3
    // minutes.
    DownloadReport report;
    report.scannedAt = reportTime.addSecs(-180);
    report.items = {both, none};
    EXPECT_EQ(downloadsSummaryText(report, reportTime),
              u"2 supported files \u00b7 "_s + formatBytes(2000) + u" \u00b7 scanned 3 minutes ago"_s);
    // A scan at the present moment reads "now", with no number and no "ago".
    report.scannedAt = reportTime;
    EXPECT_TRUE(downloadsSummaryText(report, reportTime).endsWith(u" \u00b7 scanned now"_s));
}

TEST(DownloadsScreenTexts, TaglineAndEmptyStateNameTheSystemsInstallerTypes)
{
    const platform::DownloadsTable &macTable = platform::macTables().downloads;
    const platform::DownloadsTable &linuxTable = platform::linuxTables().downloads;
    // The subtitle names the installer types on Linux but not on macOS; the empty message names
    // them on both.
    EXPECT_EQ(downloadsDefaultSubtitle(macTable), u"Installers, downloaded archives, and likely copies."_s);
    EXPECT_EQ(downloadsEmptyMessage(macTable),
              u"Tarnel found no DMG, PKG, XIP, or supported archive files directly inside Downloads."_s);
    EXPECT_EQ(downloadsDefaultSubtitle(linuxTable),
              u"Installers (DEB, RPM, AppImage, Flatpak, Snap), downloaded archives, and likely copies."_s);
    EXPECT_EQ(downloadsEmptyMessage(linuxTable),
              u"Tarnel found no DEB, RPM, AppImage, Flatpak, Snap, or supported archive files directly inside "
              u"Downloads."_s);
    // The call without a table has to use the running system's own, so it is compared with that
    // table's message and not with a fixed text.
    EXPECT_EQ(downloadsEmptyMessage(), downloadsEmptyMessage(platform::platformTables().downloads));
}

TEST(DownloadsScreenTexts, everyTitleAsShown)
{
    const struct {
        QString actual;
        const char *expected;
    } cases[] = {
        {ageThresholdTitle(), "Age"},
        {closeSheetToolTip(), "Close"},
        {clearSelectionTitle(), "Clear"},
    };
    // The expected titles are read as UTF-8, so a row may hold characters beyond ASCII.
    for (const auto &row : cases)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected)) << row.expected;
}
