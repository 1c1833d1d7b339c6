#pragma once

// What the History screen shows of the clean records, as pure functions of
// the records: the arrangement by width, the day sections, the texts of a
// row and of the detail, the item groups and the Trash figures. The widgets
// only draw these.

#include "app/cleanrecord.h"
#include "app/cleanrecordfiles.h"
#include "platform/platformwords.h"
#include "screens/history/footprint.h"
#include "widgets/controltexts.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tarnel {

// Side by side from this width on, one column at a time below it.
inline constexpr int historyWideMinimumWidth = 900;
inline constexpr int historyListColumnWidth = 390;

enum class HistoryArrangement { wide, narrowList, narrowDetail };

// The narrow detail needs both the wish to see it and a record to show.
HistoryArrangement historyArrangement(qreal width, bool showsCompactDetail, bool hasSelectedEntry);

struct HistoryEntrySection {
    QString title; // "Today", "Yesterday" or "Earlier"; the section's identity
    QList<CleanHistoryEntry> entries;
    bool operator==(const HistoryEntrySection &) const = default;
};

// Today's and yesterday's records by the calendar of `zone` at `now`;
// everything else, a record dated in the future included, is "Earlier".
// Empty sections are left out; the entries keep their order.
QList<HistoryEntrySection> historySections(const QList<CleanHistoryEntry> &entries, const QDateTime &now,
                                           const QTimeZone &zone);

// The record's status, shared by the row and the detail.
enum class HistoryStatus { needsAttention, commandRemoval, movedToTrash };
HistoryStatus historyStatus(const CleanOperationRecord &record);
QString historyStatusTitle(HistoryStatus status);
QString historyStatusSymbol(HistoryStatus status);

// "1.5 MB moved to Trash · 3 kB command removed", or "No items cleared".
QString historySummaryText(const CleanOperationRecord &record);
// "2 projects · 5 items · 1 need attention"; "Downloads · 1 item".
QString historyDetailText(const CleanOperationRecord &record);
// Status, summary, detail and time, joined by ", ".
QString historyRowAccessibleText(const CleanOperationRecord &record, const QString &timestampText);

// "1 item", "0 items", "12 items".
QString itemCountText(qint64 count);

// The record's moved count less the Trash locations still there; zero or
// below when none is missing. Saturates rather than wrapping.
qint64 missingFromTrashCount(const CleanOperationRecord &record, qsizetype existingTrashCount);
// The notice above the items; absent while nothing is missing.
std::optional<QString> trashNoticeText(const CleanOperationRecord &record, qsizetype existingTrashCount,
                                       const platform::PlatformWords &words = platform::platformWords());

// "Reveal in Trash" is offered for a record that moved something, enabled
// while some moved item is still in the Trash.
bool offersReveal(const CleanOperationRecord &record);
QString revealToolTip(qsizetype existingTrashCount, const platform::PlatformWords &words = platform::platformWords());
// "Scan Again" is offered for a record with failed or skipped items.
bool offersScanAgain(const CleanOperationRecord &record);

enum class HistoryItemGroupKind { moved, removed, skipped, failed };

struct HistoryItemGroup {
    HistoryItemGroupKind kind = HistoryItemGroupKind::moved;
    QList<qsizetype> itemIndexes; // into the record's items, in record order
    bool operator==(const HistoryItemGroup &) const = default;
};

// The non-empty groups by exact outcome, in the order moved, removed,
// skipped, failed. An item with any other outcome is in none.
QList<HistoryItemGroup> historyItemGroups(const CleanOperationRecord &record);
QString historyItemGroupTitle(HistoryItemGroupKind kind);
QString historyItemGroupSymbol(HistoryItemGroupKind kind);
// "Moved to Trash · 3".
QString historyItemGroupHeading(const HistoryItemGroup &group);

// Moved, command-removed and left-in-place bytes, saturating: the detail
// shows the footprint from 1 byte on.
qint64 footprintTotal(const CleanOperationRecord &record);

// "…/" and the last component of a Trash path, trailing slashes ignored.
QString shownTrashPath(const QString &path);
// "Original path, /the/whole/path".
QString pathLineAccessibleText(const QString &label, const QString &path);

// The fixed sentences of the History screen.
QString historyListSubtitle();
// "2 records couldn't be loaded. Other history remains available."
QString historyLoadIssuesText(qsizetype count);
QString clearHistoryToolTip();
// The empty list's message, naming this computer as the platform does.
QString historyEmptyMessage(const platform::PlatformWords &words = platform::platformWords());
QString deleteRecordMessage();
QString clearHistoryMessage();
QString exportRecordHint();
QString scanAgainToolTip();
// The disabled "Scan Again" while a scan runs.
QString scanRunningToolTip();
QString deleteRecordToolTip();

// The confirmations before one record, or the whole history, is deleted.
DestructiveConfirmationTexts deleteRecordConfirmation();
DestructiveConfirmationTexts clearHistoryConfirmation();

// The list column's titles and states.
QString historyTitle();
QString clearAllButtonTitle();
QString clearAllAccessibleName();
QString historyLoadingText();
QString historyEmptyTitle();
QString reviewCleanPlanButtonTitle();
QString loadMoreButtonTitle();
// The detail column without a chosen record.
QString historyPlaceholderTitle();

// A record's detail: the totals, the actions and the path menu. The figure
// of what a command removed exists only where a command can remove anything.
std::optional<QString> commandRemovedMetricTitle(const platform::PlatformWords &words = platform::platformWords());
struct HistoryActionTitles {
    QString exportReport;
    QString revealInTrash;
    QString scanAgain;
    QString deleteRecord;
    QString deleteRecordAccessibleName;
};
HistoryActionTitles historyActionTitles();
// The footprint comparison: its title, the line under it, the two bars,
// the legend and the footnote.
QString footprintComparisonTitle();
QString footprintComparisonSubtitle();
QString footprintBeforeTitle();
QString footprintAfterTitle();
QString footprintFootnote(const FootprintAmounts &amounts);
// A bar's accessibility label: "Before operation, 1.5 MB".
QString footprintBarAccessibleText(const QString &title, qint64 bytes);

// The one-word titles of a record's detail: its paths' labels, the way
// back, its metrics and a downloads clean's source.
QString originalPathLabel();
QString trashPathLabel();
QString historyBackTitle();
QString movedMetricTitle();
QString sourceMetricTitle();
QString downloadsSourceText();
QString projectsMetricTitle();

} // namespace tarnel
