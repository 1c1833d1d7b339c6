/*
 * Runs update checks through a controller bridge and publishes where they stand. A check requested
 * by the user sets the state to checking and withdraws permission for another; the bridge's
 * checkFinished signal later brings the outcome, which becomes the new state and restores the
 * permission. Background checks skip the checking state and show only through their date and
 * outcome. Changes to published values go through the setters, because those emit the signals that
 * views follow.
 */
#include "kits/updates/flarionmanager.h"

#include "kits/updates/flarioncontrollerfactory.h"
#include "kits/updates/standarduserdriver.h"
#include "updatefeed/feedfetcher.h"

namespace orv {

// Each empty dependency is replaced by its production counterpart. The parameter `config` has been
// moved from after the first initialiser, so everything later reads m_config, which is declared
// early enough to be ready for them. The default notice copies the product name and so holds no
// reference to the manager.
ORVFlarionManager::ORVFlarionManager(ORVFlarionConfig config, const tarnel::platform::BundleInfo &bundle,
                                     ORVFlarionManagerDependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_gentleDelegate(std::make_shared<FlarionGentleDriverDelegate>(
          dependencies.activationPolicy ? std::move(dependencies.activationPolicy) : currentActivationPolicy))
    , m_bundle(bundle)
    , m_clock(dependencies.clock ? std::move(dependencies.clock) : tarnel::systemClock())
    , m_showChecksTurnedOff(dependencies.showChecksTurnedOff ? std::move(dependencies.showChecksTurnedOff)
                                                             : [productName = m_config.product.displayName()] {
                                                                   showUpdateChecksTurnedOff(productName);
                                                               })
{
    FlarionControllerFactory makeController = dependencies.makeController
                                                  ? std::move(dependencies.makeController)
                                                  : standardFlarionControllerFactory(m_config, bundle);
    m_updater = std::make_unique<FlarionControllerBridge>(m_config, m_gentleDelegate, std::move(makeController));
    m_gentleDelegate->setManager(this);
    // The delegate may already hold a version, and the connection below reports only later
    // changes.
    setPendingUpdateVersion(m_gentleDelegate->pendingUpdateVersion());
    connect(m_gentleDelegate.get(), &FlarionGentleDriverDelegate::pendingUpdateVersionChanged, this,
            &ORVFlarionManager::setPendingUpdateVersion);
    connect(m_updater.get(), &FlarionControllerBridge::checkFinished, this, &ORVFlarionManager::checkFinished);
}

ORVFlarionManager::~ORVFlarionManager()
{
    // The bridge goes first: its controller refers to the gentle delegate.
    m_updater.reset();
}

void ORVFlarionManager::start()
{
    if (m_didStart)
        return;
    // Set before the call, so a start() reached from within startUpdater() returns at once.
    m_didStart = true;
    m_updater->startUpdater();
}

void ORVFlarionManager::checkForUpdates()
{
    // Started without an updater (update checks are turned off): a check
    // would never end, so it ends here, saying why, and nothing was checked.
    if (m_didStart && !m_updater->updaterController()) {
        m_isUserInitiated = true;
        // The error is stored before the state, so a slot on stateChanged that sees failed can
        // already read lastError.
        setLastError(ORVFlarionError::checksTurnedOff());
        setState(ORVFlarionState::failed(ORVFlarionError::checksTurnedOff()));
        setCanCheckForUpdates(true);
        m_showChecksTurnedOff();
        return;
    }
    m_isUserInitiated = true;
    // Everything is published before the bridge is called; an outcome delivered during that call
    // would otherwise be overwritten by checking.
    setState(ORVFlarionState::checking());
    setCanCheckForUpdates(false);
    setLastCheckDate(m_clock());
    m_updater->checkForUpdates();
}

void ORVFlarionManager::checkForUpdatesInBackground()
{
    m_isUserInitiated = false;
    setLastCheckDate(m_clock());
    m_updater->checkForUpdatesInBackground();
}

void ORVFlarionManager::clearError()
{
    setLastError(std::nullopt);
    // Only a failure is reset; a found update, for example, stays visible after the error is
    // cleared.
    if (m_state.stateCase() == ORVFlarionState::Case::failed)
        setState(ORVFlarionState::idle());
    setCanCheckForUpdates(true);
}

ORVFlarionDiagnostics ORVFlarionManager::diagnostics() const
{
    return flariondiagnostics::read(m_bundle, m_config);
}

void ORVFlarionManager::checkFinished(const tarnel::updatefeed::CheckOutcome &outcome)
{
    using Kind = tarnel::updatefeed::CheckOutcome::Kind;
    // A check the layer's own timer started is a check all the same.
    if (outcome.scheduled)
        setLastCheckDate(outcome.startedAt);
    switch (outcome.kind) {
    case Kind::failed: {
        // Relies on a failed outcome carrying an error, as the updateFound branch relies on an
        // item.
        const tarnel::updatefeed::FetchError &error = *outcome.error;
        // A bad feed address gets its own fixed sentence and drops the fetcher's message; other
        // failures keep it, so "timed out" reads "Update check failed: timed out".
        const ORVFlarionError flarionError = error.kind == tarnel::updatefeed::FetchError::Kind::invalidUrl
                                                 ? ORVFlarionError::invalidAppcastURL()
                                                 : ORVFlarionError::updateCheckFailed(error.message);
        setLastError(flarionError);
        setState(ORVFlarionState::failed(flarionError));
        break;
    }
    case Kind::updateFound:
        setLastError(std::nullopt);
        setState(ORVFlarionState::updateAvailable(outcome.item->shownVersion()));
        break;
    case Kind::noUpdateFound:
        setLastError(std::nullopt);
        setState(ORVFlarionState::noUpdateAvailable());
        break;
    }
    // Comes last, so a slot that enables the command finds the outcome already stored.
    setCanCheckForUpdates(true);
}

void ORVFlarionManager::setState(ORVFlarionState state)
{
    Q_EMIT objectWillChange();
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void ORVFlarionManager::setCanCheckForUpdates(bool canCheck)
{
    Q_EMIT objectWillChange();
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged(m_canCheckForUpdates);
}

void ORVFlarionManager::setLastCheckDate(std::optional<QDateTime> date)
{
    Q_EMIT objectWillChange();
    m_lastCheckDate = std::move(date);
    Q_EMIT lastCheckDateChanged(m_lastCheckDate);
}

void ORVFlarionManager::setLastError(std::optional<ORVFlarionError> error)
{
    Q_EMIT objectWillChange();
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged(m_lastError);
}

void ORVFlarionManager::setPendingUpdateVersion(std::optional<QString> version)
{
    Q_EMIT objectWillChange();
    m_pendingUpdateVersion = std::move(version);
    Q_EMIT pendingUpdateVersionChanged(m_pendingUpdateVersion);
}

} // namespace orv
