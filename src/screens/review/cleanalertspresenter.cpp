/*
 * Reads what the alerts depend on straight from the clean run and the export actions, and writes
 * the answer of a closed box back to the same two objects. No copy of that state is kept: state()
 * and box() read it afresh at each call, so a delivery carries what holds when it is made, not
 * what held when the change was signalled. Every answer ends by asking for another delivery, which
 * is how the next box gets its turn.
 */
#include "screens/review/cleanalertspresenter.h"

#include "app/cleanrun.h"
#include "app/exportactions.h"

namespace tarnel {

using review::CleanAlert;

CleanAlertsPresenter::CleanAlertsPresenter(CleanRun &cleanRun, ExportActions &exportActions, QObject *parent)
    : QObject(parent)
    , m_cleanRun(cleanRun)
    , m_exportActions(exportActions)
    , m_changes([this](ChangeCoalescer::Parts parts) { Q_EMIT changed(state(), parts); }, this)
{
    m_changes.follow(&cleanRun, &CleanRun::pendingCleanChanged);
    m_changes.follow(&exportActions, &ExportActions::exportErrorMessageChanged);
    m_changes.follow(&exportActions, &ExportActions::exportSuccessChanged);
    // What was pending before this object existed sends no signal here, so the first delivery is
    // asked for by hand.
    m_changes.mark();
}

review::AlertState CleanAlertsPresenter::state() const
{
    review::AlertState state;
    if (const auto &pending = m_cleanRun.pendingClean())
        state.pendingKind = pending->kind;
    state.hasExportError = m_exportActions.exportErrorMessage().has_value();
    state.hasExportSuccess = m_exportActions.exportSuccess().has_value();
    return state;
}

review::AlertBox CleanAlertsPresenter::box(CleanAlert alert) const
{
    return review::alertBox(alert, m_exportActions.exportErrorMessage(), m_exportActions.exportSuccess());
}

void CleanAlertsPresenter::refreshNow()
{
    m_changes.deliverNow();
}

void CleanAlertsPresenter::answer(CleanAlert alert, int button)
{
    switch (alert) {
    case CleanAlert::simulator:
    case CleanAlert::review:
        if (button == 0)
            m_cleanRun.confirmPendingClean();
        // Read again after the confirm, which may have changed what is pending. If a simulator box
        // was answered and a review clean is pending by now, the kinds differ and the new one
        // stays.
        if (const auto &pending = m_cleanRun.pendingClean();
            review::closingClearsPendingClean(alert, pending ? std::optional(pending->kind) : std::nullopt))
            m_cleanRun.setPendingClean(std::nullopt);
        break;
    case CleanAlert::exportError:
        m_exportActions.setExportErrorMessage(std::nullopt);
        break;
    case CleanAlert::exportSuccess:
        // Runs while the export success is still set; the write-back below clears it for every
        // button.
        if (button == 0)
            m_exportActions.revealExportedFile();
        m_exportActions.setExportSuccess(std::nullopt);
        break;
    }
    // The box is gone: whatever is asked now gets the next one, even when
    // the answer changed nothing.
    m_changes.mark();
}

std::unique_ptr<CleanAlertsPresenter> makeCleanAlertsPresenter(const AppParts &parts)
{
    return std::make_unique<CleanAlertsPresenter>(parts.cleanRun, parts.exportActions);
}

} // namespace tarnel
