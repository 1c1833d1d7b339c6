#include "screens/history/historytexts.h"

#include "app/apptexts.h"
#include "base/formatting.h"
#include "base/saturating.h"

#include <QSet>
#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

QString middleDot()
{
    return u" \u00b7 "_s;
}

struct StatusRow {
    HistoryStatus status;
    const char16_t *title;
    const char16_t *symbol;
};
constexpr std::array<StatusRow, 3> statusRows = {{
    {HistoryStatus::needsAttention, u"Needs attention", u"exclamationmark.triangle.fill"},
    {HistoryStatus::commandRemoval, u"Command removal", u"iphone.slash"},
    {HistoryStatus::movedToTrash, u"Moved to Trash", u"checkmark.circle.fill"},
}};

struct GroupRow {
    HistoryItemGroupKind kind;
    QLatin1StringView outcome;
    const char16_t *title;
    const char16_t *symbol;
};
constexpr std::array<GroupRow, 4> groupRows = {{
    {HistoryItemGroupKind::moved, "movedToTrash"_L1, u"Moved to Trash", u"trash"},
    {HistoryItemGroupKind::removed, "removedViaCommand"_L1, u"Removed with simctl", u"iphone.slash"},
    {HistoryItemGroupKind::skipped, "skippedProtected"_L1, u"Skipped", u"lock"},
    {HistoryItemGroupKind::failed, "failed"_L1, u"Failed", u"exclamationmark.triangle"},
}};

QString counted(qint64 count, QStringView singular, QStringView plural)
{
    return QString::number(count) + u' ' + (count == 1 ? singular : plural).toString();
}

bool needsAttention(const CleanOperationRecord &record)
{
    return record.failedCount >= 1 || record.skippedCount >= 1;
}

} // namespace

HistoryArrangement historyArrangement(qreal width, bool showsCompactDetail, bool hasSelectedEntry)
{
    if (width >= historyWideMinimumWidth)
        return HistoryArrangement::wide;
    return showsCompactDetail && hasSelectedEntry ? HistoryArrangement::narrowDetail : HistoryArrangement::narrowList;
}

QList<HistoryEntrySection> historySections(const QList<CleanHistoryEntry> &entries, const QDateTime &now,
                                           const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    const QDate yesterday = today.addDays(-1);
    HistoryEntrySection todays{u"Today"_s, {}};
    HistoryEntrySection yesterdays{u"Yesterday"_s, {}};
    HistoryEntrySection earlier{u"Earlier"_s, {}};
    for (const CleanHistoryEntry &entry : entries) {
        const QDate day = entry.record.timestamp.toTimeZone(zone).date();
        if (day == today)
            todays.entries.append(entry);
        else if (day == yesterday)
            yesterdays.entries.append(entry);
        else
            earlier.entries.append(entry);
    }
    QList<HistoryEntrySection> sections;
    for (HistoryEntrySection *section : {&todays, &yesterdays, &earlier}) {
        if (!section->entries.isEmpty())
            sections.append(std::move(*section));
    }
    return sections;
}

HistoryStatus historyStatus(const CleanOperationRecord &record)
{
    if (needsAttention(record))
        return HistoryStatus::needsAttention;
    if (record.removedCount >= 1)
        return HistoryStatus::commandRemoval;
    return HistoryStatus::movedToTrash;
}

QString historyStatusTitle(HistoryStatus status)
{
    return QString::fromUtf16(statusRows.at(std::size_t(status)).title);
}

QString historyStatusSymbol(HistoryStatus status)
{
    return QString::fromUtf16(statusRows.at(std::size_t(status)).symbol);
}

QString historySummaryText(const CleanOperationRecord &record)
{
    QStringList parts;
    if (record.movedCount >= 1)
        parts.append(formatBytes(record.movedBytes) + u" moved to Trash"_s);
    if (record.removedCount >= 1)
        parts.append(formatBytes(record.removedBytes) + u" command removed"_s);
    return parts.isEmpty() ? u"No items cleared"_s : parts.join(middleDot());
}

QString historyDetailText(const CleanOperationRecord &record)
{
    QStringList parts;
    if (record.source == CleanOperationRecord::Source::downloads)
        parts.append(u"Downloads"_s);
    else
        parts.append(counted(record.projectCount(), u"project", u"projects"));
    parts.append(counted(record.items.size(), u"item", u"items"));
    if (needsAttention(record))
        parts.append(QString::number(saturatingAdd(record.failedCount, record.skippedCount)) + u" need attention"_s);
    return parts.join(middleDot());
}

QString historyRowAccessibleText(const CleanOperationRecord &record, const QString &timestampText)
{
    return QStringList{historyStatusTitle(historyStatus(record)), historySummaryText(record), historyDetailText(record),
                       timestampText}
        .join(u", "_s);
}

QString itemCountText(qint64 count)
{
    return counted(count, u"item", u"items");
}

qint64 missingFromTrashCount(const CleanOperationRecord &record, qsizetype existingTrashCount)
{
    return saturatingSubtract(record.movedCount, qint64(existingTrashCount));
}

std::optional<QString> trashNoticeText(const CleanOperationRecord &record, qsizetype existingTrashCount,
                                       const platform::PlatformWords &words)
{
    const qint64 missing = missingFromTrashCount(record, existingTrashCount);
    if (missing < 1)
        return std::nullopt;
    if (existingTrashCount == 0)
        return u"These items are no longer available in Trash. "_s + words.fileManagerReveal + u" is unavailable."_s;
    const QString revealsTheRest = u" "_s + words.fileManagerSubject + u" will reveal the remaining items."_s;
    if (missing == 1)
        return u"1 item is no longer available in Trash."_s + revealsTheRest;
    return QString::number(missing) + u" items are no longer available in Trash."_s + revealsTheRest;
}

bool offersReveal(const CleanOperationRecord &record)
{
    return record.movedCount >= 1;
}

QString revealToolTip(qsizetype existingTrashCount, const platform::PlatformWords &words)
{
    return existingTrashCount == 0 ? u"These items are no longer available in Trash"_s
                                   : u"Reveal available items "_s + words.inFileManager;
}

bool offersScanAgain(const CleanOperationRecord &record)
{
    return needsAttention(record);
}

QList<HistoryItemGroup> historyItemGroups(const CleanOperationRecord &record)
{
    QList<HistoryItemGroup> groups;
    for (const GroupRow &row : groupRows) {
        HistoryItemGroup group{row.kind, {}};
        for (qsizetype i = 0; i < record.items.size(); ++i) {
            if (record.items.at(i).outcome == row.outcome)
                group.itemIndexes.append(i);
        }
        if (!group.itemIndexes.isEmpty())
            groups.append(std::move(group));
    }
    return groups;
}

QString historyItemGroupTitle(HistoryItemGroupKind kind)
{
    return QString::fromUtf16(groupRows.at(std::size_t(kind)).title);
}

QString historyItemGroupSymbol(HistoryItemGroupKind kind)
{
    return QString::fromUtf16(groupRows.at(std::size_t(kind)).symbol);
}

QString historyItemGroupHeading(const HistoryItemGroup &group)
{
    return historyItemGroupTitle(group.kind) + middleDot() + QString::number(group.itemIndexes.size());
}

qint64 footprintTotal(const CleanOperationRecord &record)
{
    return saturatingAdd(saturatingAdd(record.movedBytes, record.removedBytes), record.problemBytes());
}

QString shownTrashPath(const QString &path)
{
    QStringView trimmed(path);
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    const QStringView last = slash < 0 ? trimmed : trimmed.mid(slash + 1);
    return u"\u2026/"_s + last.toString();
}

QString pathLineAccessibleText(const QString &label, const QString &path)
{
    return label + u" path, "_s + path;
}

QString historyListSubtitle()
{
    return u"Local records of completed clean operations."_s;
}

QString historyLoadIssuesText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? u" record"_s : u" records"_s)
           + u" couldn\u2019t be loaded. Other history remains available."_s;
}

QString clearHistoryToolTip()
{
    return u"Delete every local clean-history record"_s;
}

QString historyEmptyMessage(const platform::PlatformWords &words)
{
    return u"Completed clean operations appear here. Tarnel keeps these records locally on "_s + words.thisComputer
           + u'.';
}

QString deleteRecordMessage()
{
    return u"This deletes only Tarnel\u2019s local JSON metadata. It does not change files or Trash."_s;
}

QString clearHistoryMessage()
{
    return u"This deletes every local clean-history record. It changes no artefacts or Trash contents."_s;
}

QString exportRecordHint()
{
    return u"Saves this clean record as JSON"_s;
}

QString scanAgainToolTip()
{
    return u"Run a fresh scan before deciding what to clean"_s;
}

QString scanRunningToolTip()
{
    return u"A scan is in progress"_s;
}

QString deleteRecordToolTip()
{
    return u"Delete this record\u2019s local JSON metadata \u2014 files and Trash are untouched"_s;
}

DestructiveConfirmationTexts deleteRecordConfirmation()
{
    return {u"Delete History Record?"_s, deleteRecordMessage(), u"Delete Record"_s, u"Cancel"_s};
}

DestructiveConfirmationTexts clearHistoryConfirmation()
{
    return {u"Clear All History?"_s, clearHistoryMessage(), u"Clear History"_s, u"Cancel"_s};
}

QString historyTitle()
{
    return u"Clean History"_s;
}

QString clearAllButtonTitle()
{
    return u"Clear All"_s;
}

QString clearAllAccessibleName()
{
    return u"Clear all clean history"_s;
}

QString historyLoadingText()
{
    return u"Loading clean history\u2026"_s;
}

QString historyEmptyTitle()
{
    return u"No clean history yet"_s;
}

QString reviewCleanPlanButtonTitle()
{
    return u"Review Clean Plan"_s;
}

QString loadMoreButtonTitle()
{
    return u"Load More"_s;
}

QString historyPlaceholderTitle()
{
    return u"Select a clean record"_s;
}

std::optional<QString> commandRemovedMetricTitle(const platform::PlatformWords &words)
{
    return words.commandRemovedFigure;
}

HistoryActionTitles historyActionTitles()
{
    return {u"Export Report"_s, u"Reveal in Trash"_s, scanAgainTitle(), u"Delete Record"_s,
            u"Delete this clean-history record"_s};
}

QString footprintBeforeTitle()
{
    return u"Before operation"_s;
}

QString footprintAfterTitle()
{
    return u"After in original locations"_s;
}

QString footprintComparisonTitle()
{
    return u"Before / After"_s;
}

QString footprintComparisonSubtitle()
{
    return u"Known-size items in this operation, measured at their original locations."_s;
}

QString footprintFootnote(const FootprintAmounts &amounts)
{
    QString text = u"Moved-to-Trash items remain recoverable and may still occupy disk space until Trash is emptied."_s;
    if (amounts.unmeasured >= 1) {
        text += u' ' + QString::number(amounts.unmeasured) + (amounts.unmeasured == 1 ? u" item"_s : u" items"_s)
                + u" had no recorded size and is omitted from the bars."_s;
    }
    return text;
}

QString footprintBarAccessibleText(const QString &title, qint64 bytes)
{
    return title + u", "_s + formatBytes(bytes);
}

QString originalPathLabel()
{
    return QStringLiteral("Original");
}

QString trashPathLabel()
{
    return QStringLiteral("Trash");
}

QString historyBackTitle()
{
    return QStringLiteral("History");
}

QString movedMetricTitle()
{
    return QStringLiteral("Moved");
}

QString sourceMetricTitle()
{
    return QStringLiteral("Source");
}

QString downloadsSourceText()
{
    return QStringLiteral("Downloads");
}

QString projectsMetricTitle()
{
    return QStringLiteral("Projects");
}

} // namespace tarnel
