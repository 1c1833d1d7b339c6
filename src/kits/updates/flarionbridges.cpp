/*
 * Connects an update configuration to the update layer. Starting the bridge builds a delegate that
 * answers from the configuration, hands it with the user driver's delegate to the factory, and
 * passes the settings to the updater of the controller that comes back. Checks are forwarded to
 * that controller and do nothing while there is none. The user driver's delegate publishes the
 * version about to be shown and clears it once the user attends to it.
 */
#include "kits/updates/flarionbridges.h"

#include "kits/updates/flarionmanager.h"

namespace orv {

ORVActivationPolicy currentActivationPolicy()
{
    return ORVActivationPolicy::regular;
}

QString FlarionDelegateProxy::feedUrlString() const
{
    // Percent-encodes what a URL may not carry raw, so a space in the path goes out as %20.
    return config.appcastURL.toString(QUrl::FullyEncoded);
}

QSet<QString> FlarionDelegateProxy::allowedChannels() const
{
    // The prerelease flag alone decides: the channel passed to ORVFlarionConfig::validated is not
    // kept in the configuration and cannot reach this set.
    if (!config.allowsPrereleaseUpdates)
        return {};
    return {QStringLiteral("stable"), QStringLiteral("beta"), QStringLiteral("prerelease")};
}

FlarionGentleDriverDelegate::FlarionGentleDriverDelegate(ActivationPolicyProvider activationPolicyProvider)
    : m_activationPolicyProvider(std::move(activationPolicyProvider))
{
}

ORVFlarionManager *FlarionGentleDriverDelegate::manager() const
{
    return m_manager;
}

void FlarionGentleDriverDelegate::setManager(ORVFlarionManager *manager)
{
    m_manager = manager;
}

bool FlarionGentleDriverDelegate::shouldHandleShowingScheduledUpdate(const tarnel::updatefeed::FeedItem &,
                                                                     bool immediateFocus)
{
    // False for one combination only, an accessory application without immediate focus. The
    // provider is asked on each call, so a change of policy counts from the next update on; it
    // must hold a function.
    return !(m_activationPolicyProvider() == ORVActivationPolicy::accessory && !immediateFocus);
}

void FlarionGentleDriverDelegate::willHandleShowingUpdate(bool, const tarnel::updatefeed::FeedItem &item,
                                                          const tarnel::updatefeed::UserUpdateState &)
{
    // The flag is ignored, so the version is published whichever value the driver passes.
    setPendingUpdateVersion(item.shownVersion());
}

void FlarionGentleDriverDelegate::didReceiveUserAttention(const tarnel::updatefeed::FeedItem &)
{
    setPendingUpdateVersion(std::nullopt);
}

void FlarionGentleDriverDelegate::setPendingUpdateVersion(std::optional<QString> version)
{
    // A slot called directly by this signal still reads the old version.
    Q_EMIT objectWillChange();
    m_pendingUpdateVersion = std::move(version);
    Q_EMIT pendingUpdateVersionChanged(m_pendingUpdateVersion);
}

FlarionControllerBridge::FlarionControllerBridge(ORVFlarionConfig config,
                                                 std::shared_ptr<FlarionGentleDriverDelegate> userDriverDelegate,
                                                 FlarionControllerFactory makeController)
    : m_config(std::move(config))
    , m_userDriverDelegate(std::move(userDriverDelegate))
    , m_makeController(std::move(makeController))
{
}

FlarionControllerBridge::~FlarionControllerBridge()
{
    m_updaterController.reset();
    m_delegateProxy.reset();
}

void FlarionControllerBridge::startUpdater()
{
    if (m_started)
        return;
    // Set before the factory runs, so a factory that returns none is not asked again: isStarted()
    // is then true while updaterController() stays null.
    m_started = true;
    m_delegateProxy = std::make_unique<FlarionDelegateProxy>(m_config);
    m_updaterController = m_makeController ? m_makeController(m_delegateProxy.get(), m_userDriverDelegate.get())
                                           : nullptr;
    if (!m_updaterController)
        return;
    tarnel::updatefeed::Updater *updater = m_updaterController->updater();
    updater->setAutomaticallyChecksForUpdates(m_config.automaticallyChecksForUpdates);
    updater->setAutomaticallyDownloadsUpdates(m_config.automaticallyDownloadsUpdates);
    updater->setUpdateCheckInterval(m_config.checkInterval);
    updater->setSendsSystemProfile(m_config.sendsSystemProfile);
    connect(updater, &tarnel::updatefeed::Updater::checkFinished, this, &FlarionControllerBridge::checkFinished);
}

void FlarionControllerBridge::checkForUpdates()
{
    if (m_updaterController)
        m_updaterController->checkForUpdates();
}

void FlarionControllerBridge::checkForUpdatesInBackground()
{
    if (m_updaterController)
        m_updaterController->updater()->checkForUpdatesInBackground();
}

} // namespace orv
