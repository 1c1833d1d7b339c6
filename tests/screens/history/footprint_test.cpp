/*
 * Checks how a clean record becomes the footprint bars shown in the history, with their legend and
 * footnote. Each table case builds a record from byte totals and items, turns it into amounts
 * once, and derives the before bar, the after bar and the legend from those same amounts. Segments
 * are compared as short text, so a failure shows the whole bar. The remaining tests fix the
 * user-visible wording and the names of the kinds.
 */
#include "screens/history/footprint.h"
#include "screens/history/historytexts.h"

#include "base/formatting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// Any positive amount added to this overflows a qint64, so the case using it shows that the total
// stops at the maximum instead of wrapping.
constexpr qint64 largestSize = std::numeric_limits<qint64>::max();
constexpr qint64 smallestSize = std::numeric_limits<qint64>::min();

// An empty size stands for an item with no recorded measurement, which is counted as unmeasured
// and adds no bytes.
CleanOperationRecord::Item outcomeItem(const char *outcome, std::optional<qint64> size)
{
    CleanOperationRecord::Item item;
    item.outcome = QString::fromLatin1(outcome);
    item.sizeBytes = size;
    return item;
}

// The two totals are set independently of the items, so a case can give 50 moved bytes while its
// moved item has no size. Only what was left in place is summed from the items.
CleanOperationRecord record(qint64 moved, qint64 command, QList<CleanOperationRecord::Item> items = {})
{
    CleanOperationRecord record;
    record.movedBytes = moved;
    record.removedBytes = command;
    record.items = std::move(items);
    return record;
}

// A failed item with its recorded reason, as a record read from disk holds it.
CleanOperationRecord::Item failedItem(qint64 size, const QString &reason)
{
    CleanOperationRecord::Item item = outcomeItem("failed", size);
    item.detail = reason;
    return item;
}

// Writes each segment as kind@offset+width, with numbers at six significant digits, so two thirds
// reads 0.666667. An empty list gives an empty string, which differs from a segment of zero width
// such as command@0+0.
QString describe(const QList<FootprintSegment> &segments)
{
    QStringList parts;
    for (const FootprintSegment &segment : segments)
        parts.append(u"%1@%2+%3"_s.arg(rawValue(segment.kind)).arg(segment.offsetFraction).arg(segment.widthFraction));
    return parts.join(u' ');
}

} // namespace

TEST(Footprint, SegmentsLegendAndFootnoteFollowTheRecord)
{
    const struct {
        const char *name;
        CleanOperationRecord record;
        QString before;
        // The after bar keeps the scale of the before bar: 25 bytes left out of 100 stay at width
        // 0.25, moved to offset 0, and are not stretched to fill the bar.
        QString after;
        // Trash is expected in every case, even when nothing was moved; the other kinds appear
        // only when they have an amount.
        QList<FootprintKind> legend;
        qint64 total;
        qint64 unmeasured;
    } cases[] = {
        {"everything moved",
         record(400, 0, {outcomeItem("movedToTrash", 400)}),
         u"trash@0+1"_s,
         u""_s,
         {FootprintKind::trash},
         400,
         0},
        {"all three kinds, contiguous; the left stretch is as long in both bars",
         record(50, 25,
                {outcomeItem("failed", 20), outcomeItem("skippedProtected", 5),
                 outcomeItem("movedToTrash", std::nullopt)}),
         u"trash@0+0.5 command@0.5+0.25 left@0.75+0.25"_s,
         u"left@0+0.25"_s,
         {FootprintKind::trash, FootprintKind::command, FootprintKind::left},
         100,
         1},
        // A folder that vanished after the scan was not in its place when the
        // clean ran: it is no footprint left there, only an item without a
        // size measured in its place.
        {"a folder gone before the clean is not left in place",
         record(60, 0,
                {outcomeItem("movedToTrash", 60),
                 failedItem(40, u"The item changed or disappeared since the scan. Scan again before cleaning."_s),
                 failedItem(20, u"The item changed since the scan. Scan again before cleaning."_s)}),
         u"trash@0+0.75 left@0.75+0.25"_s,
         u"left@0+0.25"_s,
         {FootprintKind::trash, FootprintKind::left},
         80,
         1},
        {"simulator devices only",
         record(0, 30, {outcomeItem("removedViaCommand", 30)}),
         u"command@0+1"_s,
         u""_s,
         {FootprintKind::trash, FootprintKind::command},
         30,
         0},
        {"nothing measured: no segments",
         record(0, 0, {outcomeItem("failed", std::nullopt), outcomeItem("movedToTrash", std::nullopt)}),
         u""_s,
         u""_s,
         {FootprintKind::trash},
         0,
         2},
        {"a negative amount draws nothing and moves nothing",
         record(-50, 100, {outcomeItem("failed", 100)}),
         u"command@0+0.666667 left@0.666667+0.666667"_s,
         u"left@0+0.666667"_s,
         {FootprintKind::trash, FootprintKind::command, FootprintKind::left},
         150,
         0},
        {"sums that overflow saturate and fractions stay within the bar",
         record(largestSize, largestSize, {outcomeItem("failed", largestSize)}),
         u"trash@0+1 command@1+1 left@1+1"_s,
         u"left@0+1"_s,
         {FootprintKind::trash, FootprintKind::command, FootprintKind::left},
         largestSize,
         0},
        {"a total below zero draws nothing",
         record(smallestSize, 5),
         u"command@0+0"_s,
         u""_s,
         {FootprintKind::trash, FootprintKind::command},
         smallestSize + 5,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With 50 moved, 25 removed by command and 20 + 5 left, the total is 100, giving widths
        // 0.5, 0.25 and 0.25.
        const FootprintAmounts amounts = footprintAmounts(c.record);
        EXPECT_EQ(amounts.total, c.total);
        EXPECT_EQ(amounts.unmeasured, c.unmeasured);
        EXPECT_EQ(describe(beforeSegments(amounts)), c.before);
        EXPECT_EQ(describe(afterSegments(amounts)), c.after);
        EXPECT_EQ(footprintLegend(amounts), c.legend);
        // Checks the raw numbers as well, because a width of 1.0000001 would still read as 1 in
        // the text form.
        for (const FootprintSegment &segment : beforeSegments(amounts) + afterSegments(amounts)) {
            EXPECT_GE(segment.offsetFraction, 0);
            EXPECT_LE(segment.offsetFraction + 0, 1);
            EXPECT_GE(segment.widthFraction, 0);
            EXPECT_LE(segment.widthFraction, 1);
        }
    }
}

TEST(Footprint, FootnoteNamesTheItemsWithoutASize)
{
    const QString base =
        u"Moved-to-Trash items remain recoverable and may still occupy disk space until Trash is emptied."_s;
    // Default amounts must report no unmeasured items, or the first check would already carry the
    // extra sentence.
    FootprintAmounts amounts;
    EXPECT_EQ(footprintFootnote(amounts), base);
    amounts.unmeasured = 1;
    EXPECT_EQ(footprintFootnote(amounts), base + u" 1 item had no recorded size and is omitted from the bars."_s);
    amounts.unmeasured = 2;
    EXPECT_EQ(footprintFootnote(amounts), base + u" 2 items had no recorded size and is omitted from the bars."_s);
    // The expected size goes through formatBytes too, so this checks how title and size are
    // joined, not how sizes are written.
    EXPECT_EQ(footprintBarAccessibleText(u"Before operation"_s, 1'500'000),
              u"Before operation, "_s + formatBytes(1'500'000));
    EXPECT_EQ(title(FootprintKind::left), u"Left in place"_s);
}

TEST(FootprintKind, EachKindNamesItsObjectsByItsRawValueAndItsLegendByItsTitle)
{
    const struct {
        FootprintKind kind;
        QString raw;
        QString title;
    } cases[] = {
        {FootprintKind::trash, u"trash"_s, u"Moved to Trash"_s},
        {FootprintKind::command, u"command"_s, u"Command removed"_s},
        {FootprintKind::left, u"left"_s, u"Left in place"_s},
    };
    // A newly added kind fails here until it gets a row in the table.
    ASSERT_EQ(std::size(cases), enumCaseCount<FootprintKind>());
    for (const auto &c : cases) {
        EXPECT_EQ(rawValue(c.kind), c.raw);
        EXPECT_EQ(title(c.kind), c.title) << qPrintable(c.raw);
    }
}
