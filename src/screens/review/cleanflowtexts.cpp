/*
 * Chooses the alert that is due, the rows and notes a plan or a result gets, and the wording of
 * each. A result's report is assembled from separate functions that each look at one count, and a
 * count below 1 drops its line instead of printing a zero. Where an optional text is absent, a
 * fixed sentence takes its place. The choice of an alert and the write-back on closing it both
 * compare the same pending kind, so they have to stay in step when a kind is added.
 */
#include "screens/review/cleanflowtexts.h"

#include "app/trashcleaner.h"
#include "base/formatting.h"
#include "base/paths.h"
#include "screens/review/reviewplan.h"

using namespace Qt::StringLiterals;

namespace tarnel::review {

// Leaves primaryTitle and fixedWidth unset. primaryEnabled looks at the selection alone, not at
// isCleaning; primaryButtonEnabled() is what joins the two.
CleanPlanDrawerState reviewDrawerState(const CleanPlanSummary &plan, bool isCleaning)
{
    CleanPlanDrawerState state;
    state.plan = plan;
    state.planCaption = u"selected \u00B7 reclaimable"_s;
    state.isCleaning = isCleaning;
    state.primaryAccessibilityLabel = u"Move selected artefacts to Trash"_s;
    state.primaryAccessibilityHint = u"Moves the current selection to Trash \u2014 nothing is deleted permanently"_s;
    state.primaryEnabled = plan.selectedCount > 0;
    state.showsExport = true;
    return state;
}

QString drawerCountLine(qint64 count, const QString &caption)
{
    return countedNoun(count, u"item"_s, u"items"_s) + u' ' + caption;
}

// The order of the rows is fixed: safe, costly, review. Counts of 3, 0 and 1 give two rows, safe 3
// and review 1.
QList<std::pair<SafetyLevel, int>> drawerSafetyRows(const CleanPlanSummary &plan)
{
    QList<std::pair<SafetyLevel, int>> rows;
    if (plan.safeCount >= 1)
        rows.append({SafetyLevel::safe, plan.safeCount});
    if (plan.costlyCount >= 1)
        rows.append({SafetyLevel::rebuildableButCostly, plan.costlyCount});
    if (plan.reviewCount >= 1)
        rows.append({SafetyLevel::reviewFirst, plan.reviewCount});
    return rows;
}

// The verb follows the number too: 1 gives "1 protected item is excluded", 2 gives "2 protected
// items are excluded". Zero or less gives the general sentence without a number.
QString protectedNote(int protectedCount)
{
    if (protectedCount < 1)
        return u"Protected items are excluded and can never be selected."_s;
    return QString::number(protectedCount) + (protectedCount == 1 ? u" protected item is"_s : u" protected items are"_s)
           + u" excluded and can never be selected."_s;
}

// The first case that applies wins: a running clean hides even an override, and an override hides
// the count. With neither, a selection of 0 reads "Move Plan to Trash".
QString primaryTitle(bool isCleaning, const std::optional<QString> &override, qint64 selectedCount)
{
    if (isCleaning)
        return u"Working\u2026"_s;
    if (override)
        return *override;
    if (selectedCount < 1)
        return u"Move Plan to Trash"_s;
    return u"Move "_s + countedNoun(selectedCount, u"item"_s, u"items"_s) + u" to Trash"_s;
}

// An empty pendingKind is unequal to both kinds, so with nothing pending neither confirmation
// counts as presented.
bool isPresented(CleanAlert alert, const AlertState &state)
{
    switch (alert) {
    case CleanAlert::simulator:
        return state.pendingKind == CleanConfirmationKind::simulator;
    case CleanAlert::review:
        return state.pendingKind == CleanConfirmationKind::review;
    case CleanAlert::exportError:
        return state.hasExportError;
    case CleanAlert::exportSuccess:
        return state.hasExportSuccess;
    }
    return false;
}

std::optional<CleanAlert> alertToShow(const AlertState &state)
{
    // The order of this list is the priority. With a review clean pending and an export error set,
    // the review alert is returned; the error follows once the pending clean is gone. The two
    // confirmations never compete, as pendingKind holds one kind at most.
    for (const CleanAlert alert :
         {CleanAlert::simulator, CleanAlert::review, CleanAlert::exportError, CleanAlert::exportSuccess}) {
        if (isPresented(alert, state))
            return alert;
    }
    return std::nullopt;
}

// `current` is the kind pending after the button's action has run. If that action already cleared
// it, the empty value matches neither kind and the answer is false.
bool closingClearsPendingClean(CleanAlert alert, const std::optional<CleanConfirmationKind> &current)
{
    switch (alert) {
    case CleanAlert::simulator:
        return current == CleanConfirmationKind::simulator;
    case CleanAlert::review:
        return current == CleanConfirmationKind::review;
    case CleanAlert::exportError:
    case CleanAlert::exportSuccess:
        return false;
    }
    return false;
}

QString alertTitle(CleanAlert alert, const std::optional<ExportSuccess> &success)
{
    switch (alert) {
    case CleanAlert::simulator:
        return u"Some simulators are removed with simctl"_s;
    case CleanAlert::review:
        return u"Some selected items are marked Needs Review"_s;
    case CleanAlert::exportError:
        return u"Couldn\u2019t Export"_s;
    case CleanAlert::exportSuccess:
        return success ? success->title : u"Export Complete"_s;
    }
    return {};
}

QString alertMessage(CleanAlert alert, const std::optional<QString> &errorMessage,
                     const std::optional<ExportSuccess> &success)
{
    switch (alert) {
    case CleanAlert::simulator:
        return u"Unavailable simulator devices are removed using Apple\u2019s simctl tool \u2014 the supported way to "
               u"delete them. Unlike everything else, these are not moved to Trash and can\u2019t be restored from "
               u"it. Any other selected items are still moved to Trash."_s;
    case CleanAlert::review:
        return u"Your selection includes items Tarnel normally leaves for you to inspect. They will be moved to "
               u"Trash, not deleted \u2014 you can restore them from Trash."_s;
    case CleanAlert::exportError:
        // An empty message stays empty: only an absent one gets the fallback.
        return errorMessage ? *errorMessage : u"The file could not be saved."_s;
    case CleanAlert::exportSuccess:
        return u"Saved as %1."_s.arg(success ? lastPathComponent(success->path) : u"JSON file"_s);
    }
    return {};
}

bool showsWarningStatus(const CleanResult &result)
{
    // Skipped items count like failed ones: 0 failed and 1 skipped is enough for the warning.
    return problemCount(result) >= 1;
}

QString failureHeadline(const CleanResult::FailureLine &failure)
{
    return failure.project + u" \u2014 "_s + failure.reason;
}

QStringList otherCleanErrors(const QStringList &cleanErrors, const CleanResult &result)
{
    // The clean's errors begin with one text per failed item, as its record
    // keeps them ("node_modules — reason"); those are listed with their
    // project and path instead.
    QStringList itemTexts;
    // Has to equal the recorded text character for character, dash and spaces included. A text
    // that differs would not be matched below, and the failure would appear twice, as a failed
    // item and as another error. failureHeadline() starts with the project instead and cannot
    // serve here.
    for (const CleanResult::FailureLine &failure : result.failures)
        itemTexts.append(failure.displayName + u" \u2014 "_s + failure.reason);
    QStringList others;
    for (const QString &error : cleanErrors) {
        // Each match uses up one entry, so equal texts are paired by number: two failures with the
        // same text against three such errors leave one error in the list.
        if (!itemTexts.removeOne(error))
            others.append(error);
    }
    return others;
}

// The number of projects is the number of lines in the breakdown: 3 artefacts over 2 lines are
// worded as 3 artefacts across 2 projects. No value at all, rather than an empty text, tells the
// screen to hide the line.
std::optional<QString> movedLine(const CleanResult &result)
{
    if (result.artefactCount < 1)
        return std::nullopt;
    return countedNoun(result.artefactCount, u"artefact"_s, u"artefacts"_s) + u" across "_s
           + countedNoun(result.projectBreakdown.size(), u"project"_s, u"projects"_s) + u" moved to Trash."_s;
}

std::optional<QString> simulatorLine(const CleanResult &result)
{
    if (result.removedViaCommandCount < 1)
        return std::nullopt;
    return countedNoun(result.removedViaCommandCount, u"unavailable simulator"_s, u"unavailable simulators"_s)
           + u" removed with simctl ("_s + formatBytes(result.removedViaCommandBytes)
           + u"). These are not in Trash and can\u2019t be restored from it."_s;
}

QString projectLineCount(const CleanResult::ProjectLine &line)
{
    return countedNoun(line.artefactCount, u"artefact"_s, u"artefacts"_s);
}

// Tests the same counts at the same limit as movedLine() and simulatorLine(), so a note is there
// exactly when its line is. A clean that moved and removed nothing has no notes.
QList<ResultNote> resultNotes(const CleanResult &result)
{
    QList<ResultNote> notes;
    if (result.artefactCount >= 1)
        notes.append(ResultNote::movedToTrash);
    if (result.removedViaCommandCount >= 1)
        notes.append(ResultNote::removedWithSimctl);
    return notes;
}

// `words` matters to the Trash note alone; the simctl note reads the same with any value.
QString resultNoteText(ResultNote note, const platform::PlatformWords &words)
{
    switch (note) {
    case ResultNote::movedToTrash:
        return u"Tarnel moved selected artefacts to Trash. "_s + cleantext::spaceReclaimedAfterEmptying(words);
    case ResultNote::removedWithSimctl:
        return u"Unavailable simulators were removed with Apple\u2019s simctl \u2014 the supported way to delete "
               u"them. simctl removes them directly, so they are not in Trash."_s;
    }
    return {};
}

} // namespace tarnel::review
