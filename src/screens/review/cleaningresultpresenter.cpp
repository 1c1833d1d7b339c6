/*
 * Works out the results screen in three parts, the report, the errors and the save state, and
 * redoes only those a delivery names. Signals of the clean run mark parts; the coalescer later
 * hands the marked ones to deliver(), which updates m_screen in place and emits it whole. A part
 * that is not named keeps its earlier values there, which is what lets the report outlive its
 * result.
 */
#include "screens/review/cleaningresultpresenter.h"

#include "app/cleanrun.h"
#include "app/exportactions.h"
#include "base/formatting.h"

namespace tarnel {

CleaningResultPresenter::CleaningResultPresenter(CleanRun &cleanRun, ExportActions &exportActions, QObject *parent)
    : QObject(parent)
    , m_cleanRun(cleanRun)
    , m_exportActions(exportActions)
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    // A result that goes leaves the report as it is.
    connect(&cleanRun, &CleanRun::cleanResultChanged, this, [this](const std::optional<CleanResult> &result) {
        // The errors are marked as well: their failure rows come from the result, and deliver()
        // holds them back until there is one.
        if (result)
            m_changes.mark(reportChange | errorsChange);
    });
    m_changes.follow(&cleanRun, &CleanRun::cleanErrorsChanged, errorsChange);
    m_changes.follow(&cleanRun, &CleanRun::lastCleanRecordChanged, saveChange);
    m_changes.mark();
}

void CleaningResultPresenter::refreshNow()
{
    m_changes.deliverNow();
}

void CleaningResultPresenter::deliver(ChangeCoalescer::Parts parts)
{
    CleaningResultScreen &screen = m_screen;
    // Has to come before the errors: that part reads m_result, which is renewed here.
    if (parts & reportChange) {
        // The result may be gone again between the mark and the delivery; an empty one then stands
        // in.
        m_result = m_cleanRun.cleanResult().value_or(CleanResult());
        const CleanResult &result = m_result;
        screen.showsWarning = review::showsWarningStatus(result);
        screen.title = result.summary();
        screen.moved = review::movedLine(result);
        screen.simulators = review::simulatorLine(result);
        screen.projects.clear();
        for (const CleanResult::ProjectLine &line : result.projectBreakdown)
            screen.projects.append({line.projectName, review::projectLineCount(line), formatBytes(line.bytes)});
        screen.notes.clear();
        for (const review::ResultNote note : review::resultNotes(result))
            screen.notes.append({note, review::resultNoteText(note)});
        screen.revealEnabled = review::revealInTrashEnabled(result);
    }
    if (parts & errorsChange) {
        // Done empties the errors before the screen goes: nothing lingers.
        // A clean's errors come with its record, turns before its result:
        // read against the report still shown, they would list its failures
        // under the next clean's errors. Without a result they wait for it.
        const QStringList errors = m_cleanRun.cleanResult() ? m_cleanRun.cleanErrors() : QStringList();
        screen.showsErrors = !errors.isEmpty();
        screen.failures.clear();
        if (!errors.isEmpty()) {
            for (const CleanResult::FailureLine &failure : m_result.failures)
                screen.failures.append({review::failureHeadline(failure), failure.path});
        }
        screen.otherErrors = review::otherCleanErrors(errors, m_result);
    }
    if (parts & saveChange)
        screen.saveEnabled = m_cleanRun.lastCleanRecord().has_value();
    Q_EMIT changed(screen, parts);
}

void CleaningResultPresenter::revealInTrash()
{
    m_exportActions.revealLastClean();
}

void CleaningResultPresenter::saveReport()
{
    m_exportActions.exportCleanReport();
}

void CleaningResultPresenter::done()
{
    // Clearing the result marks nothing, so the report stays as it is. The result goes first, so a
    // delivery prompted by the errors below finds none and empties the error lines.
    m_cleanRun.setCleanResult(std::nullopt);
    m_cleanRun.setCleanErrors({});
}

std::unique_ptr<CleaningResultPresenter> makeCleaningResultPresenter(const AppParts &parts)
{
    return std::make_unique<CleaningResultPresenter>(parts.cleanRun, parts.exportActions);
}

} // namespace tarnel
