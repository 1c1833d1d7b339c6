// The painted rows of the History list and of the Downloads sheet keep
// their texts inside the row and apart at every width a column can give
// them, the narrowest included, with texts longer than the row.

#include "screens/history/downloaditemrow.h"
#include "screens/history/historylist.h"
#include "screens/support/layoutcheck.h"
#include "widgets/apptheme.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

constexpr int rowWidths[] = {120, 180, 240, 320, 480, 760, 1200};

QList<RowText> rowTexts(const QList<RowTextGeometry::Text> &texts)
{
    QList<RowText> result;
    for (const RowTextGeometry::Text &text : texts) {
        if (!text.rect.isEmpty())
            result.append({text.text, text.rect});
    }
    return result;
}

} // namespace

TEST(HistoryRowLayout, TextsStayInsideTheRowAndApartAtEveryWidth)
{
    // A record that needs attention: the longest status label, a summary and
    // details longer than any row.
    CleanOperationRecord record;
    record.id = QUuid::createUuid();
    record.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    for (int i = 0; i < 40; ++i) {
        CleanOperationRecord::Item item;
        item.path = u"/home/me/Projects/a-rather-long-repository-name-%1/node_modules"_s.arg(i);
        item.displayName = u"node_modules"_s;
        item.projectName = u"a-rather-long-repository-name-%1"_s.arg(i);
        item.artefactType = u"nodeModules"_s;
        item.outcome = i % 3 == 0 ? u"failed"_s : u"movedToTrash"_s;
        item.sizeBytes = 1'234'567'890;
        record.items.append(item);
        if (i % 3 == 0) {
            ++record.failedCount;
        } else {
            ++record.movedCount;
            record.movedBytes += *item.sizeBytes;
        }
    }
    const QString time = HistoryRow::timestampText(record.timestamp);
    for (const int width : rowWidths) {
        const QRect row(10, 200, width, HistoryRow::height());
        const HistoryRow::Layout layout = HistoryRow::layout(row, record, time);
        const QList<RowTextGeometry::Text> texts = {
            {layout.summaryText, layout.summary}, {layout.statusTitle, layout.status}, {layout.metaText, layout.meta}};
        const QString where = u"history row %1 wide"_s.arg(width);
        EXPECT_EQ(rowTextFaults(row, rowTexts(texts), where), QStringList());
        EXPECT_TRUE(row.contains(layout.dot.toAlignedRect())) << qPrintable(where);
        EXPECT_GE(layout.summary.left(), layout.symbol.right()) << qPrintable(where);
        // The status label shortens only where it would leave the summary
        // less than half the row.
        if (width >= 480) {
            EXPECT_EQ(layout.statusTitle, historyStatusTitle(historyStatus(record))) << qPrintable(where);
        }
    }
}

TEST(DownloadItemRowLayout, TextsStayInsideTheRowAndApartAtEveryWidth)
{
    const QDateTime now(QDate(2026, 3, 31), QTime(12, 0), QTimeZone::utc());
    DownloadReportItem item;
    item.id = QUuid::createUuid();
    item.displayName = u"Some-Installer-With-A-Very-Long-Name-For-Release-2026.03.31-universal (2).dmg"_s;
    item.path = u"/home/me/Downloads/old/installers/"_s + item.displayName;
    item.kind = DownloadItemKind::installer;
    item.sizeBytes = 2'345'678'901;
    item.downloadedAt = now.addDays(-400);
    item.accessedAt = now.addDays(-200);
    item.likelyCopyGroupID = u"copies"_s;
    for (const int width : rowWidths) {
        const QRect row(0, 40, width, DownloadItemRow::height());
        const DownloadItemRow::TextLayout layout = DownloadItemRow::textLayout(row, item, now);
        QList<RowTextGeometry::Text> texts = {layout.name, layout.tag, layout.path};
        texts.append(layout.metadata);
        const QString where = u"download row %1 wide"_s.arg(width);
        QList<RowText> checked = rowTexts(texts);
        // The checkbox, the kind symbol and the file manager button take
        // hits: no text may lie over them either.
        const DownloadItemRow::Geometry controls = DownloadItemRow::geometry(row);
        checked.append({u"checkbox"_s, controls.checkbox});
        checked.append({u"kind"_s, controls.kind});
        checked.append({u"file manager button"_s, controls.finder});
        EXPECT_EQ(rowTextFaults(row, checked, where), QStringList());
        if (width >= 480) {
            EXPECT_EQ(layout.tag.text, u"Likely copy"_s) << qPrintable(where);
            EXPECT_FALSE(layout.metadata.isEmpty()) << qPrintable(where);
        }
    }
}

// A downloaded file's name is outside text: a line feed in it is drawn as
// an arrow, and measured as the arrow, so the tag after it keeps its place.
TEST(DownloadItemRowLayout, ANameWithALineBreakIsLaidOutAsTheOneLineDrawn)
{
    const QDateTime now(QDate(2026, 3, 31), QTime(12, 0), QTimeZone::utc());
    DownloadReportItem item;
    item.id = QUuid::createUuid();
    item.displayName = u"Setup\nnotes.dmg"_s;
    item.path = u"/home/me/Downloads/"_s + item.displayName;
    item.kind = DownloadItemKind::installer;
    item.sizeBytes = 2'345'678;
    item.downloadedAt = now.addDays(-40);
    item.likelyCopyGroupID = u"copies"_s;
    const QRect row(10, 40, 1200, DownloadItemRow::height());
    const DownloadItemRow::TextLayout layout = DownloadItemRow::textLayout(row, item, now);
    EXPECT_EQ(layout.name.text, u"Setup\u21B5notes.dmg"_s);
    EXPECT_EQ(layout.path.text, u"/home/me/Downloads/Setup\u21B5notes.dmg"_s);
    // Measured with its line feed, the name was given the width of the name without it.
    DownloadReportItem joined = item;
    joined.displayName = u"Setupnotes.dmg"_s;
    EXPECT_GT(layout.name.rect.width(), DownloadItemRow::textLayout(row, joined, now).name.rect.width());
}

// The row's parts stand apart by the application's spacing roles: the copy
// tag after the name by the inline spacing, each metadata text after the one
// before it by the metadata spacing, and the lines four pixels apart. The
// two horizontal gaps were once each other's.
TEST(DownloadItemRowLayout, PartsOfALineStandApartByTheirSpacingRoles)
{
    const QDateTime now(QDate(2026, 3, 31), QTime(12, 0), QTimeZone::utc());
    DownloadReportItem item;
    item.id = QUuid::createUuid();
    item.displayName = u"Setup.dmg"_s;
    item.path = u"/home/me/Downloads/Setup.dmg"_s;
    item.kind = DownloadItemKind::installer;
    item.sizeBytes = 2'345'678;
    item.downloadedAt = now.addDays(-40);
    item.accessedAt = now.addDays(-20);
    item.likelyCopyGroupID = u"copies"_s;
    const QRect row(10, 40, 1200, DownloadItemRow::height());
    const DownloadItemRow::TextLayout layout = DownloadItemRow::textLayout(row, item, now);

    ASSERT_FALSE(layout.tag.rect.isEmpty());
    EXPECT_EQ(layout.tag.rect.left() - (layout.name.rect.left() + layout.name.rect.width()), AppLayout::inlineSpacing);
    ASSERT_GE(layout.metadata.size(), 2);
    for (qsizetype index = 1; index < layout.metadata.size(); ++index) {
        const QRect &before = layout.metadata.at(index - 1).rect;
        EXPECT_EQ(layout.metadata.at(index).rect.left() - (before.left() + before.width()), AppLayout::metadataSpacing)
            << "before metadata text " << index;
    }
    constexpr int lineSpacing = 4;
    EXPECT_EQ(layout.path.rect.top() - (layout.name.rect.top() + layout.name.rect.height()), lineSpacing);
    EXPECT_EQ(layout.metadata.first().rect.top() - (layout.path.rect.top() + layout.path.rect.height()), lineSpacing);
    // The first line sits the padding and four pixels below the row's top,
    // the checkbox beside it.
    EXPECT_EQ(layout.name.rect.top(), row.top() + DownloadItemRow::verticalPadding + 4);
    EXPECT_EQ(DownloadItemRow::geometry(row).checkbox.top(), layout.name.rect.top());
    // and the row ends as far below the last line.
    const QRect &last = layout.metadata.first().rect;
    EXPECT_EQ(row.top() + DownloadItemRow::height() - (last.top() + last.height()),
              DownloadItemRow::verticalPadding + 4);
}
