/*
 * Turns a clean record's counts, sizes and items into the History screen's texts, and makes the
 * decisions behind them: status, day sections, item groups and which actions are offered. The
 * functions keep no state; records, times and platform words come in as arguments. Status and
 * group texts are read from two constant tables by enum value. One test for failed or skipped
 * items decides the status, the details line and the offer to scan again, so the three agree.
 */
#include "screens/history/historytexts.h"

#include "app/apptexts.h"
#include "base/formatting.h"
#include "base/saturating.h"

#include <QSet>
#include <QStringList>

#include <array>

namespace tarnel {

namespace {

QString middleDot()
{
    // The spaces belong to the separator, so callers join parts without adding their own.
    return QStringLiteral(" \u00b7 ");
}

struct StatusRow {
    HistoryStatus status;
    const char16_t *title;
    const char16_t *symbol;
};
// historyStatusTitle() and historyStatusSymbol() use the enum's value as the index, so the rows
// must stand in the order of the enumerators. A value past the end makes at() throw.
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
// Three things hang on these rows: their position must match the enum's value for the title and
// symbol lookups, their order is the order of the groups in the detail, and `outcome` must equal
// the string stored in the record's items. An item with another outcome joins no group.
constexpr std::array<GroupRow, 4> groupRows = {{
    {HistoryItemGroupKind::moved, QLatin1StringView("movedToTrash"), u"Moved to Trash", u"trash"},
    {HistoryItemGroupKind::removed, QLatin1StringView("removedViaCommand"), u"Removed with simctl", u"iphone.slash"},
    {HistoryItemGroupKind::skipped, QLatin1StringView("skippedProtected"), u"Skipped", u"lock"},
    {HistoryItemGroupKind::failed, QLatin1StringView("failed"), u"Failed", u"exclamationmark.triangle"},
}};

QString counted(qint64 count, QStringView singular, QStringView plural)
{
    // One takes the singular, any other number the plural: "1 item", "0 items".
    return QString::number(count) + u' ' + (count == 1 ? singular : plural).toString();
}

bool needsAttention(const CleanOperationRecord &record)
{
    return record.failedCount >= 1 || record.skippedCount >= 1;
}

} // namespace

HistoryArrangement historyArrangement(qreal width, bool showsCompactDetail, bool hasSelectedEntry)
{
    // The minimum itself counts as wide, and the two flags then have no effect.
    if (width >= historyWideMinimumWidth)
        return HistoryArrangement::wide;
    // Without a chosen entry the list returns even if the detail was asked for, for instance after
    // the shown record was deleted.
    return showsCompactDetail && hasSelectedEntry ? HistoryArrangement::narrowDetail : HistoryArrangement::narrowList;
}

QList<HistoryEntrySection> historySections(const QList<CleanHistoryEntry> &entries, const QDateTime &now,
                                           const QTimeZone &zone)
{
    // Calendar days in the given zone decide, not elapsed hours: at 00:10, a record from 23:50 is
    // under Yesterday although it is 20 minutes old. Now and the records must be converted to the
    // same zone, or the days would not match.
    const QDate today = now.toTimeZone(zone).date();
    const QDate yesterday = today.addDays(-1);
    HistoryEntrySection todays{QStringLiteral("Today"), {}};
    HistoryEntrySection yesterdays{QStringLiteral("Yesterday"), {}};
    HistoryEntrySection earlier{QStringLiteral("Earlier"), {}};
    // Entries keep their incoming order within a section; nothing is sorted here.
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
    // Goes through pointers so that the filled sections can be moved out rather than copied. Empty
    // ones are dropped, so no heading stands without rows, and no entries give no sections.
    for (HistoryEntrySection *section : {&todays, &yesterdays, &earlier}) {
        if (!section->entries.isEmpty())
            sections.append(std::move(*section));
    }
    return sections;
}

HistoryStatus historyStatus(const CleanOperationRecord &record)
{
    // The order is the priority. A record with 3 moved, 1 removed and 1 failed item needs
    // attention; without the failure it is a command removal, and with moved items alone it
    // reaches the last line.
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
    // The count decides, not the bytes, so moved items with a total of 0 bytes are still
    // mentioned. A record with both kinds names the moved part first.
    if (record.movedCount >= 1)
        parts.append(formatBytes(record.movedBytes) + QStringLiteral(" moved to Trash"));
    if (record.removedCount >= 1)
        parts.append(formatBytes(record.removedBytes) + QStringLiteral(" command removed"));
    return parts.isEmpty() ? QStringLiteral("No items cleared") : parts.join(middleDot());
}

QString historyDetailText(const CleanOperationRecord &record)
{
    QStringList parts;
    // Downloads records name their source where other records give the number of projects.
    if (record.source == CleanOperationRecord::Source::downloads)
        parts.append(QStringLiteral("Downloads"));
    else
        parts.append(counted(record.projectCount(), u"project", u"projects"));
    parts.append(counted(record.items.size(), u"item", u"items"));
    // One failed and two skipped items read "3 need attention". The sum saturates because signed
    // overflow would be undefined behaviour.
    if (needsAttention(record))
        parts.append(QString::number(saturatingAdd(record.failedCount, record.skippedCount))
                     + QStringLiteral(" need attention"));
    return parts.join(middleDot());
}

QString historyRowAccessibleText(const CleanOperationRecord &record, const QString &timestampText)
{
    // The status is spoken first, in words, since the row's symbol says nothing to a screen
    // reader. The caller formats the time, so that it can match the one painted.
    return QStringList{historyStatusTitle(historyStatus(record)), historySummaryText(record), historyDetailText(record),
                       timestampText}
        .join(QStringLiteral(", "));
}

QString itemCountText(qint64 count)
{
    return counted(count, u"item", u"items");
}

qint64 missingFromTrashCount(const CleanOperationRecord &record, qsizetype existingTrashCount)
{
    // Five moved items with three still there give 2. A result below 1, as when no fewer exist
    // than were moved, counts as nothing missing in trashNoticeText().
    return saturatingSubtract(record.movedCount, qint64(existingTrashCount));
}

std::optional<QString> trashNoticeText(const CleanOperationRecord &record, qsizetype existingTrashCount,
                                       const platform::PlatformWords &words)
{
    const qint64 missing = missingFromTrashCount(record, existingTrashCount);
    if (missing < 1)
        return std::nullopt;
    // Tested before the singular: with one item moved and none left, the text below would promise
    // to reveal remaining items that do not exist. For 5 moved items, 5 existing give no notice, 4
    // give "1 item", 2 give "3 items" and 0 ends here.
    if (existingTrashCount == 0)
        return QStringLiteral("These items are no longer available in Trash. ") + words.fileManagerReveal
               + QStringLiteral(" is unavailable.");
    // The platform's word is the subject of a new sentence, so it must be able to begin one.
    const QString revealsTheRest = QStringLiteral(" ") + words.fileManagerSubject
                                   + QStringLiteral(" will reveal the remaining items.");
    if (missing == 1)
        return QStringLiteral("1 item is no longer available in Trash.") + revealsTheRest;
    return QString::number(missing) + QStringLiteral(" items are no longer available in Trash.") + revealsTheRest;
}

bool offersReveal(const CleanOperationRecord &record)
{
    // Rests on what was moved, not on what is still in Trash; revealToolTip() explains the case
    // where nothing is left.
    return record.movedCount >= 1;
}

QString revealToolTip(qsizetype existingTrashCount, const platform::PlatformWords &words)
{
    return existingTrashCount == 0 ? QStringLiteral("These items are no longer available in Trash")
                                   : QStringLiteral("Reveal available items ") + words.inFileManager;
}

bool offersScanAgain(const CleanOperationRecord &record)
{
    return needsAttention(record);
}

QList<HistoryItemGroup> historyItemGroups(const CleanOperationRecord &record)
{
    // Holds indexes into record.items, not copies, so a group is valid for this record while its
    // items stay unchanged. Outcomes failed, movedToTrash, movedToTrash give the moved group [1,
    // 2] and then the failed group [0].
    QList<HistoryItemGroup> groups;
    for (const GroupRow &row : groupRows) {
        HistoryItemGroup group{row.kind, {}};
        for (qsizetype i = 0; i < record.items.size(); ++i) {
            if (record.items.at(i).outcome == row.outcome)
                group.itemIndexes.append(i);
        }
        // Kinds without items are left out, so a heading's count is at least 1.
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
    // Both additions saturate, so very large sizes stop at the limit instead of wrapping into a
    // negative total.
    return saturatingAdd(saturatingAdd(record.movedBytes, record.removedBytes), record.problemBytes());
}

QString shownTrashPath(const QString &path)
{
    QStringView trimmed(path);
    // Trailing slashes go first, or the last component would be empty. One character is kept, so
    // "/" stays as it is and ends up as the bare prefix.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    // "/a/b/Build/" becomes "…/Build". A path without a slash is used whole behind the same
    // prefix.
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    const QStringView last = slash < 0 ? trimmed : trimmed.mid(slash + 1);
    return QStringLiteral("\u2026/") + last.toString();
}

QString pathLineAccessibleText(const QString &label, const QString &path)
{
    return label + QStringLiteral(" path, ") + path;
}

QString historyListSubtitle()
{
    return QStringLiteral("Local records of completed clean operations.");
}

QString historyLoadIssuesText(qsizetype count)
{
    // The presenter asks for this text when the count is above 0, and leaves it empty otherwise.
    return QString::number(count) + (count == 1 ? QStringLiteral(" record") : QStringLiteral(" records"))
           + QStringLiteral(" couldn\u2019t be loaded. Other history remains available.");
}

QString clearHistoryToolTip()
{
    return QStringLiteral("Delete every local clean-history record");
}

QString historyEmptyMessage(const platform::PlatformWords &words)
{
    // The platform's words must fit after "on " and bring no full stop, which is added here.
    return QStringLiteral("Completed clean operations appear here. Tarnel keeps these records locally on ")
           + words.thisComputer + u'.';
}

QString deleteRecordMessage()
{
    return QStringLiteral("This deletes only Tarnel\u2019s local JSON metadata. It does not change files or Trash.");
}

QString clearHistoryMessage()
{
    return QStringLiteral("This deletes every local clean-history record. It changes no artefacts or Trash contents.");
}

QString exportRecordHint()
{
    return QStringLiteral("Saves this clean record as JSON");
}

QString scanAgainToolTip()
{
    return QStringLiteral("Run a fresh scan before deciding what to clean");
}

QString scanRunningToolTip()
{
    return QStringLiteral("A scan is in progress");
}

QString deleteRecordToolTip()
{
    return QStringLiteral("Delete this record\u2019s local JSON metadata \u2014 files and Trash are untouched");
}

DestructiveConfirmationTexts deleteRecordConfirmation()
{
    // Filled by position: title, message, confirming button, cancelling button. Swapping two of
    // these strings would still compile.
    return {QStringLiteral("Delete History Record?"), deleteRecordMessage(), QStringLiteral("Delete Record"),
            QStringLiteral("Cancel")};
}

DestructiveConfirmationTexts clearHistoryConfirmation()
{
    return {QStringLiteral("Clear All History?"), clearHistoryMessage(), QStringLiteral("Clear History"),
            QStringLiteral("Cancel")};
}

QString historyTitle()
{
    return QStringLiteral("Clean History");
}

QString clearAllButtonTitle()
{
    return QStringLiteral("Clear All");
}

QString clearAllAccessibleName()
{
    return QStringLiteral("Clear all clean history");
}

QString historyLoadingText()
{
    return QStringLiteral("Loading clean history\u2026");
}

QString historyEmptyTitle()
{
    return QStringLiteral("No clean history yet");
}

QString reviewCleanPlanButtonTitle()
{
    return QStringLiteral("Review Clean Plan");
}

QString loadMoreButtonTitle()
{
    return QStringLiteral("Load More");
}

QString historyPlaceholderTitle()
{
    return QStringLiteral("Select a clean record");
}

std::optional<QString> commandRemovedMetricTitle(const platform::PlatformWords &words)
{
    // The platform's words alone decide this title, so that the caller needs no platform check of
    // its own.
    return words.commandRemovedFigure;
}

HistoryActionTitles historyActionTitles()
{
    // Filled by position like the confirmations. The last two both concern deletion: the short
    // title and the fuller wording. The scan title comes from a shared function rather than being
    // written here.
    return {QStringLiteral("Export Report"), QStringLiteral("Reveal in Trash"), scanAgainTitle(),
            QStringLiteral("Delete Record"), QStringLiteral("Delete this clean-history record")};
}

QString footprintBeforeTitle()
{
    return QStringLiteral("Before operation");
}

QString footprintAfterTitle()
{
    return QStringLiteral("After in original locations");
}

QString footprintComparisonTitle()
{
    return QStringLiteral("Before / After");
}

QString footprintComparisonSubtitle()
{
    // "Known-size" matters: items without a recorded size are not in the bars, and
    // footprintFootnote() gives their number.
    return QStringLiteral("Known-size items in this operation, measured at their original locations.");
}

QString footprintFootnote(const FootprintAmounts &amounts)
{
    QString text = QStringLiteral(
        "Moved-to-Trash items remain recoverable and may still occupy disk space until Trash is emptied.");
    // Added when at least one size is missing; with 0 unmeasured items the note ends after the
    // sentence about Trash.
    if (amounts.unmeasured >= 1) {
        text += u' ' + QString::number(amounts.unmeasured)
                + (amounts.unmeasured == 1 ? QStringLiteral(" item") : QStringLiteral(" items"))
                + QStringLiteral(" had no recorded size and is omitted from the bars.");
    }
    return text;
}

QString footprintBarAccessibleText(const QString &title, qint64 bytes)
{
    // formatBytes() also writes the sizes in the row summaries, so a bar is read out in the same
    // form.
    return title + QStringLiteral(", ") + formatBytes(bytes);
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
    // The same word as in historyDetailText(), which holds its own copy; change both together.
    return QStringLiteral("Downloads");
}

QString projectsMetricTitle()
{
    return QStringLiteral("Projects");
}

} // namespace tarnel
