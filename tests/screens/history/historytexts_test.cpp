/*
 * Checks the functions that turn a clean record into the words, groups and choices of the History
 * screen. Small builders make records whose counts and items are set apart from each other, and
 * tables of cases compare the answers with the expected texts. Time zone, current time and
 * platform words are passed in where an answer would otherwise vary with the system the tests run
 * on. Damaged records with extreme numbers are included to hold the sums to saturation.
 */
#include "screens/history/historytexts.h"

#include "base/formatting.h"
#include "platform/platformwords.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// The two ends of the range stand for damaged records: one step further in a plain sum would
// overflow, which is undefined for signed integers.
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// A bundle of named numbers, so that a case can write {.moved = 3} and leave the rest at zero.
struct Counts {
    qint64 moved = 0;
    qint64 removed = 0;
    qint64 skipped = 0;
    qint64 failed = 0;
    qint64 movedBytes = 0;
    qint64 removedBytes = 0;
};

// The counts are taken as given and the item list stays empty, so nothing here makes the two
// agree. Some cases below depend on that, such as bytes recorded with a count of zero.
CleanOperationRecord recordWith(Counts counts,
                                CleanOperationRecord::Source source = CleanOperationRecord::Source::projectScan)
{
    CleanOperationRecord record;
    record.id = QUuid::createUuid();
    record.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    record.source = source;
    record.movedCount = counts.moved;
    record.removedCount = counts.removed;
    record.skippedCount = counts.skipped;
    record.failedCount = counts.failed;
    record.movedBytes = counts.movedBytes;
    record.removedBytes = counts.removedBytes;
    return record;
}

// The outcome is free text and is stored unchanged, so a case can pass one that no group knows,
// such as "x". Passing nullopt as the size makes an item whose size was never recorded.
CleanOperationRecord::Item item(const QString &outcome, std::optional<qint64> size = 10,
                                std::optional<QString> project = std::nullopt)
{
    CleanOperationRecord::Item item;
    item.path = u"/work/app/"_s + outcome;
    item.displayName = outcome;
    item.outcome = outcome;
    item.sizeBytes = size;
    item.projectName = project;
    return item;
}

// The fresh id keeps entries distinguishable even where their times are equal; the counts stay at
// their defaults because the sections look at the time.
CleanHistoryEntry entryAt(const QDateTime &timestamp)
{
    CleanHistoryEntry entry;
    entry.record.id = QUuid::createUuid();
    entry.record.timestamp = timestamp;
    return entry;
}

} // namespace

TEST(HistoryTexts, ArrangementFollowsTheWidthAndTheNarrowDetailNeedsARecord)
{
    // The limit of 900 belongs to the wide side and the width is not rounded: 899.5 is still
    // narrow. In the narrow case a wish to show the detail counts only if there is an entry, so
    // 899 with a wish and no entry gives the list.
    const struct {
        qreal width;
        bool showsDetail;
        bool hasEntry;
        HistoryArrangement expected;
    } cases[] = {
        {900, false, false, HistoryArrangement::wide},        {900, true, true, HistoryArrangement::wide},
        {899.5, false, true, HistoryArrangement::narrowList}, {899, true, true, HistoryArrangement::narrowDetail},
        {899, true, false, HistoryArrangement::narrowList},   {0, false, false, HistoryArrangement::narrowList},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(historyArrangement(c.width, c.showsDetail, c.hasEntry), c.expected);
    }
}

TEST(HistoryTexts, DaySectionsFollowTheCalendarOfTheZonePassedIn)
{
    // A fixed offset two hours east of UTC, with no daylight saving: a day in this zone begins at
    // 22:00 UTC.
    const QTimeZone zone(2 * 3600);
    const QDateTime now(QDate(2026, 3, 10), QTime(10, 0), zone);
    const CleanHistoryEntry future = entryAt(QDateTime(QDate(2026, 3, 11), QTime(1, 0), zone));
    const CleanHistoryEntry today = entryAt(QDateTime(QDate(2026, 3, 10), QTime(8, 0), zone));
    // 00:30 in the zone is still the day before in UTC.
    const CleanHistoryEntry earlyToday = entryAt(QDateTime(QDate(2026, 3, 9), QTime(22, 30), QTimeZone::utc()));
    const CleanHistoryEntry yesterday = entryAt(QDateTime(QDate(2026, 3, 9), QTime(23, 59), zone));
    const CleanHistoryEntry lastWeek = entryAt(QDateTime(QDate(2026, 3, 3), QTime(12, 0), zone));

    // Flattens each section to "title:count", so one comparison covers the titles, their order and
    // the number of entries.
    const auto titles = [](const QList<HistoryEntrySection> &sections) {
        QStringList result;
        for (const HistoryEntrySection &section : sections)
            result.append(section.title + u':' + QString::number(section.entries.size()));
        return result;
    };
    // A day without entries gets no section: with nothing from the day before, "Yesterday" is left
    // out and not listed as empty.
    EXPECT_EQ(titles(historySections({today, lastWeek}, now, zone)), QStringList({u"Today:1"_s, u"Earlier:1"_s}));
    const QList<HistoryEntrySection> all = historySections({future, today, earlyToday, yesterday, lastWeek}, now, zone);
    EXPECT_EQ(titles(all), QStringList({u"Today:2"_s, u"Yesterday:1"_s, u"Earlier:2"_s}));
    // The store's order is kept inside a section; a future record is "Earlier".
    EXPECT_EQ(all.at(0).entries, QList<CleanHistoryEntry>({today, earlyToday}));
    EXPECT_EQ(all.at(2).entries, QList<CleanHistoryEntry>({future, lastWeek}));
    EXPECT_TRUE(historySections({}, now, zone).isEmpty());
}

TEST(HistoryTexts, RowStatusSummaryAndDetailFollowTheCounts)
{
    CleanOperationRecord movedOnly = recordWith({.moved = 2, .movedBytes = 1'500'000});
    // Both items name project "A", so the detail counts one project and two items.
    movedOnly.items = {item(u"movedToTrash"_s, 10, u"A"_s), item(u"movedToTrash"_s, 10, u"A"_s)};
    // This record has counts but no items. The detail therefore reads "0 items" although two
    // things were cleared: its item number comes from the list, while the summary comes from the
    // counts and bytes.
    CleanOperationRecord withCommand = recordWith({.moved = 1, .removed = 1, .movedBytes = 2000, .removedBytes = 3000});
    CleanOperationRecord oneFailed = recordWith({.failed = 1});
    oneFailed.items = {item(u"failed"_s)};
    CleanOperationRecord attention = recordWith({.removed = 3, .skipped = 2, .failed = 1, .removedBytes = 5});
    // For this source the detail says "Downloads" in the place where other records give the number
    // of projects.
    CleanOperationRecord downloads = recordWith({.moved = 1, .movedBytes = 10},
                                                CleanOperationRecord::Source::downloads);
    downloads.items = {item(u"movedToTrash"_s)};
    // All counts are zero here, and they decide: 999 bytes are not mentioned, and two items marked
    // failed do not turn the status into needsAttention. The project names A, B, none and A make
    // two distinct projects, while the item number is all four.
    CleanOperationRecord bytesWithoutCount = recordWith({.movedBytes = 999, .removedBytes = 999});
    bytesWithoutCount.items = {item(u"movedToTrash"_s, 1, u"A"_s), item(u"failed"_s, 1, u"B"_s), item(u"x"_s),
                               item(u"failed"_s, 1, u"A"_s)};

    const struct {
        const char *name;
        CleanOperationRecord record;
        HistoryStatus status;
        QString summary;
        QString detail;
    } cases[] = {
        {"moved only", movedOnly, HistoryStatus::movedToTrash, formatBytes(1'500'000) + u" moved to Trash"_s,
         u"1 project \u00b7 2 items"_s},
        {"moved and a command removal", withCommand, HistoryStatus::commandRemoval,
         formatBytes(2000) + u" moved to Trash \u00b7 "_s + formatBytes(3000) + u" command removed"_s,
         u"0 projects \u00b7 0 items"_s},
        {"one failed item", oneFailed, HistoryStatus::needsAttention, u"No items cleared"_s,
         u"0 projects \u00b7 1 item \u00b7 1 need attention"_s},
        {"skipped and failed add up", attention, HistoryStatus::needsAttention, formatBytes(5) + u" command removed"_s,
         u"0 projects \u00b7 0 items \u00b7 3 need attention"_s},
        {"a Downloads record", downloads, HistoryStatus::movedToTrash, formatBytes(10) + u" moved to Trash"_s,
         u"Downloads \u00b7 1 item"_s},
        {"bytes without a count show nothing; distinct project names", bytesWithoutCount, HistoryStatus::movedToTrash,
         u"No items cleared"_s, u"2 projects \u00b7 4 items"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(historyStatus(c.record), c.status);
        EXPECT_EQ(historySummaryText(c.record), c.summary);
        EXPECT_EQ(historyDetailText(c.record), c.detail);
    }
    EXPECT_EQ(historyStatusTitle(HistoryStatus::commandRemoval), u"Command removal"_s);
    EXPECT_EQ(historyStatusSymbol(HistoryStatus::needsAttention), u"exclamationmark.triangle.fill"_s);
    // The spoken text joins status, summary, detail and time in that order. The time is handed in
    // already formatted, so no locale or zone affects the result.
    EXPECT_EQ(
        historyRowAccessibleText(oneFailed, u"Mar 1, 2026, 9:30 AM"_s),
        u"Needs attention, No items cleared, 0 projects \u00b7 1 item \u00b7 1 need attention, Mar 1, 2026, 9:30 AM"_s);
    // Only exactly one takes the singular; zero is worded as a plural.
    EXPECT_EQ(itemCountText(0), u"0 items"_s);
    EXPECT_EQ(itemCountText(1), u"1 item"_s);
    EXPECT_EQ(itemCountText(2), u"2 items"_s);
}

TEST(HistoryTexts, MissingFromTrashCountDrivesTheNoticeAndTheRevealButton)
{
    const struct {
        const char *name;
        qint64 moved;
        qsizetype existing;
        std::optional<QString> notice;
    } cases[] = {
        {"3 of 3 still there", 3, 3, std::nullopt},
        {"3 moved, 2 there", 3, 2,
         u"1 item is no longer available in Trash. Finder will reveal the remaining items."_s},
        {"5 moved, 2 there", 5, 2,
         u"3 items are no longer available in Trash. Finder will reveal the remaining items."_s},
        {"3 moved, none there", 3, 0, u"These items are no longer available in Trash. Finder reveal is unavailable."_s},
        {"more locations than moved items", 2, 5, std::nullopt},
        {"nothing moved", 0, 4, std::nullopt},
        {"a damaged count saturates instead of wrapping", int64Min, 5, std::nullopt},
        {"the largest count", int64Max, 0,
         u"These items are no longer available in Trash. Finder reveal is unavailable."_s},
    };
    // What is missing is moved minus existing: 5 - 2 = 3 items, while 2 - 5 is negative and gives
    // no notice. With none left the wording changes and no number appears, which is why the
    // largest count can be used there.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CleanOperationRecord record = recordWith({.moved = c.moved});
        EXPECT_EQ(trashNoticeText(record, c.existing, platform::macWords()), c.notice);
    }
    // Other systems name their file manager without naming a program.
    EXPECT_EQ(trashNoticeText(recordWith({.moved = 3}), 2, platform::linuxWords()),
              u"1 item is no longer available in Trash. The file manager will reveal the remaining items."_s);
    EXPECT_EQ(trashNoticeText(recordWith({.moved = 3}), 0, platform::linuxWords()),
              u"These items are no longer available in Trash. Showing them in the file manager is unavailable."_s);
    EXPECT_EQ(revealToolTip(2, platform::linuxWords()), u"Reveal available items in the file manager"_s);
    // Taking 5 from the smallest number would wrap round to a huge positive count and bring up a
    // notice. The result stays at the minimum, which is negative and so means nothing missing.
    EXPECT_EQ(missingFromTrashCount(recordWith({.moved = int64Min}), 5), int64Min);
    // The offer depends on the moved count alone. Whether the folders are still there decides the
    // tooltip, not the offer.
    EXPECT_FALSE(offersReveal(recordWith({.moved = 0})));
    EXPECT_TRUE(offersReveal(recordWith({.moved = 1})));
    // No platform words are passed here: with nothing left to reveal the text names no file
    // manager, so it reads the same on every system.
    EXPECT_EQ(revealToolTip(0), u"These items are no longer available in Trash"_s);
    EXPECT_EQ(revealToolTip(2, platform::macWords()), u"Reveal available items in Finder"_s);
    // Either a skipped or a failed item is enough for the offer; a record where everything was
    // cleared gets none.
    EXPECT_TRUE(offersScanAgain(recordWith({.skipped = 1})));
    EXPECT_TRUE(offersScanAgain(recordWith({.failed = 1})));
    EXPECT_FALSE(offersScanAgain(recordWith({.moved = 3, .removed = 2})));
}

TEST(HistoryTexts, ItemsAreGroupedByTheirExactOutcomeInAFixedOrder)
{
    CleanOperationRecord record;
    record.items = {item(u"failed"_s),       item(u"movedToTrash"_s),     item(u"MovedToTrash"_s),
                    item(u"movedToTrash"_s), item(u"skippedProtected"_s), item(u"somethingElse"_s)};
    // Groups hold positions in record.items, not copies. Positions 2 and 5 appear in no group:
    // "MovedToTrash" differs from the known outcome in one capital, and "somethingElse" is not
    // known at all.
    const QList<HistoryItemGroup> groups = historyItemGroups(record);
    // A fatal check, because at() below must not be asked for a group that does not exist.
    ASSERT_EQ(groups.size(), 3);
    // The moved group leads although the failed item is first in the record. No removed item is
    // present, so there is no empty removed group between moved and skipped.
    EXPECT_EQ(groups.at(0), (HistoryItemGroup{HistoryItemGroupKind::moved, {1, 3}}));
    EXPECT_EQ(groups.at(1), (HistoryItemGroup{HistoryItemGroupKind::skipped, {4}}));
    EXPECT_EQ(groups.at(2), (HistoryItemGroup{HistoryItemGroupKind::failed, {0}}));
    EXPECT_EQ(historyItemGroupHeading(groups.at(0)), u"Moved to Trash \u00b7 2"_s);
    EXPECT_EQ(historyItemGroupTitle(HistoryItemGroupKind::removed), u"Removed with simctl"_s);
    EXPECT_EQ(historyItemGroupSymbol(HistoryItemGroupKind::skipped), u"lock"_s);
}

TEST(HistoryTexts, FootprintTotalSaturatesOnDamagedRecords)
{
    CleanOperationRecord record = recordWith({.movedBytes = 100, .removedBytes = 20});
    record.items = {item(u"failed"_s, 3), item(u"skippedProtected"_s, std::nullopt), item(u"movedToTrash"_s, 50)};
    // The total is 100 + 20 bytes cleared plus 3 for the failed item. The item without a size adds
    // nothing, and the 50 of the moved item is not added because movedBytes already stands for
    // what was moved.
    EXPECT_EQ(footprintTotal(record), 123);
    // Sums past either end stay at that end, so a damaged record cannot turn a huge total into a
    // negative one or the reverse.
    EXPECT_EQ(footprintTotal(recordWith({.movedBytes = int64Max, .removedBytes = int64Max})), int64Max);
    EXPECT_EQ(footprintTotal(recordWith({.movedBytes = int64Min, .removedBytes = -1})), int64Min);
    EXPECT_EQ(footprintTotal(recordWith({})), 0);
}

TEST(HistoryTexts, TheCommandRemovedFigureExistsOnlyWhereACommandRemovesSimulators)
{
    EXPECT_EQ(commandRemovedMetricTitle(platform::macWords()), u"Command removed"_s);
    // No title at all, rather than an empty one, tells the caller to leave the figure out.
    EXPECT_EQ(commandRemovedMetricTitle(platform::linuxWords()), std::nullopt);
}

TEST(HistoryTexts, ATrashPathIsShownByItsLastComponent)
{
    const struct {
        QString path;
        QString shown;
    } cases[] = {
        {u"/home/me/.local/share/Trash/files/node_modules 3"_s, u"\u2026/node_modules 3"_s},
        {u"/home/me/.local/share/Trash/files/build/"_s, u"\u2026/build"_s},
        {u"/home/me/.local/share/Trash/files/build//"_s, u"\u2026/build"_s},
        {u"relative"_s, u"\u2026/relative"_s},
        {u"/"_s, u"\u2026/"_s},
    };
    // Slashes at the end are dropped before the last component is taken, so "build//" still shows
    // "build". The root has no component, and only the leading mark with its slash remains.
    for (const auto &c : cases)
        EXPECT_EQ(shownTrashPath(c.path), c.shown) << c.path.toStdString();
    // The shortening is for the eye only: the accessible text keeps the whole path.
    EXPECT_EQ(pathLineAccessibleText(u"Original"_s, u"/a/b"_s), u"Original path, /a/b"_s);
}

TEST(HistoryTexts, everyTitleAsShown)
{
    const struct {
        QString actual;
        const char *expected;
    } cases[] = {
        {originalPathLabel(), "Original"},   {trashPathLabel(), "Trash"},     {historyBackTitle(), "History"},
        {movedMetricTitle(), "Moved"},       {sourceMetricTitle(), "Source"}, {downloadsSourceText(), "Downloads"},
        {projectsMetricTitle(), "Projects"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected)) << row.expected;
}
