#pragma once

// The texts and rules of the clean plan drawer, the clean confirmations and
// export alerts, and the results screen, as pure functions of their inputs.

#include "app/appstore.h"
#include "app/cleanrun.h"
#include "model/cleanplan.h"
#include "model/cleanresult.h"
#include "model/enumerations.h"
#include "platform/platformwords.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tarnel {

// What the clean plan drawer shows; the screen that holds it fills it in.
struct CleanPlanDrawerState {
    CleanPlanSummary plan;
    QString planCaption;
    bool isCleaning = false;
    std::optional<QString> primaryTitle;
    QString primaryAccessibilityLabel;
    QString primaryAccessibilityHint;
    bool primaryEnabled = false;
    bool showsExport = true;
    std::optional<int> fixedWidth;
    bool operator==(const CleanPlanDrawerState &) const = default;
};

namespace review {

// Drawer.
// The Review screen's drawer over the selection's plan (no fixed width: that
// follows the window).
CleanPlanDrawerState reviewDrawerState(const CleanPlanSummary &plan, bool isCleaning);

QString drawerCountLine(qint64 count, const QString &caption); // "2 items selected · reclaimable"
// The levels that get a row under "Selected by safety", with their counts;
// empty shows "None". Protected items only ever reach the protected note.
QList<std::pair<SafetyLevel, int>> drawerSafetyRows(const CleanPlanSummary &plan);
QString protectedNote(int protectedCount);
QString primaryTitle(bool isCleaning, const std::optional<QString> &override, qint64 selectedCount);
inline bool primaryButtonEnabled(bool primaryEnabled, bool isCleaning)
{
    return primaryEnabled && !isCleaning;
}
inline bool exportButtonEnabled(qint64 selectedCount, bool isCleaning)
{
    return selectedCount >= 1 && !isCleaning;
}

// Confirmations and export alerts, in the order they are presented.
enum class CleanAlert { simulator, review, exportError, exportSuccess };

struct AlertState {
    std::optional<CleanConfirmationKind> pendingKind;
    bool hasExportError = false;
    bool hasExportSuccess = false;
};

bool isPresented(CleanAlert alert, const AlertState &state);
// The alert to show now; one at a time, the first presented in order.
std::optional<CleanAlert> alertToShow(const AlertState &state);

// What closing a confirmation writes back: the pending clean is cleared only
// while it still has the confirmation's kind, so a confirmation replaced by
// the other kind is left in place for the next box.
bool closingClearsPendingClean(CleanAlert alert, const std::optional<CleanConfirmationKind> &current);

QString alertTitle(CleanAlert alert, const std::optional<ExportSuccess> &success);
QString alertMessage(CleanAlert alert, const std::optional<QString> &errorMessage,
                     const std::optional<ExportSuccess> &success);

// Results screen.
inline int problemCount(const CleanResult &result)
{
    return result.failedCount + result.skippedCount;
}
// The warning triangle whenever an item failed or was skipped, as History
// marks the same record "Needs attention"; the seal only for a clean that
// did everything it was asked.
bool showsWarningStatus(const CleanResult &result);
// A failed item's first line: its project, " — " and the reason; its path
// follows on a line of its own, shortened in the middle.
QString failureHeadline(const CleanResult::FailureLine &failure);
// The errors block's lines besides the failed items: the clean's other
// errors (a report that could not be saved), in their order.
QStringList otherCleanErrors(const QStringList &cleanErrors, const CleanResult &result);
std::optional<QString> movedLine(const CleanResult &result);
std::optional<QString> simulatorLine(const CleanResult &result);
QString projectLineCount(const CleanResult::ProjectLine &line); // "1 artefact"
// The notes panel's lines, in order; empty draws an empty panel.
enum class ResultNote { movedToTrash, removedWithSimctl };
QList<ResultNote> resultNotes(const CleanResult &result);
QString resultNoteText(ResultNote note, const platform::PlatformWords &words = platform::platformWords());
inline bool revealInTrashEnabled(const CleanResult &result)
{
    return result.artefactCount >= 1;
}

} // namespace review

} // namespace tarnel
