/*
 * Builds the update states that carry a payload and publishes an update manager's three values to
 * its observers. Each factory here starts from a state holding just its case and fills the one
 * field that case uses, leaving the others empty so that equality depends on nothing stray.
 */
#include "kits/appkit/updatemanager.h"

namespace orv {

ORVAppUpdateState ORVAppUpdateState::updateAvailable(std::optional<QString> version)
{
    ORVAppUpdateState state(Case::updateAvailable);
    state.m_version = std::move(version);
    return state;
}

ORVAppUpdateState ORVAppUpdateState::downloading(std::optional<double> progress)
{
    // The fraction is kept as given, without clamping: 1.5 or a NaN stays in the state, and
    // downloadPercentage() deals with it at display time.
    ORVAppUpdateState state(Case::downloading);
    state.m_progress = progress;
    return state;
}

ORVAppUpdateState ORVAppUpdateState::readyToInstall(std::optional<QString> version)
{
    ORVAppUpdateState state(Case::readyToInstall);
    state.m_version = std::move(version);
    return state;
}

ORVAppUpdateState ORVAppUpdateState::failed(QString message)
{
    ORVAppUpdateState state(Case::failed);
    state.m_message = std::move(message);
    return state;
}

AnyORVUpdateManager::AnyORVUpdateManager(ORVAppUpdateState state, bool canCheckForUpdates,
                                         std::optional<QDateTime> lastCheckDate, QObject *parent)
    : QObject(parent)
    , m_state(std::move(state))
    , m_canCheckForUpdates(canCheckForUpdates)
    , m_lastCheckDate(std::move(lastCheckDate))
{
}

AnyORVUpdateManager::~AnyORVUpdateManager() = default;

void AnyORVUpdateManager::checkForUpdates() {}

void AnyORVUpdateManager::checkForUpdatesInBackground() {}

// No comparison with the stored value: observers hear every assignment.
void AnyORVUpdateManager::updateState(const ORVAppUpdateState &state)
{
    // The argument is read again after both signals, so the referenced object must outlive the
    // slots. A directly connected slot must not call the same update in turn: the outer store runs
    // last and would replace the nested value.
    Q_EMIT objectWillChange();
    Q_EMIT stateChanged(state);
    m_state = state;
}

void AnyORVUpdateManager::updateCanCheckForUpdates(bool canCheck)
{
    Q_EMIT objectWillChange();
    Q_EMIT canCheckForUpdatesChanged(canCheck);
    m_canCheckForUpdates = canCheck;
}

void AnyORVUpdateManager::updateLastCheckDate(const std::optional<QDateTime> &date)
{
    Q_EMIT objectWillChange();
    Q_EMIT lastCheckDateChanged(date);
    m_lastCheckDate = date;
}

} // namespace orv
