#pragma once

#include "base/enumtable.h"
#include "kits/updates/flarionconfig.h"
#include "updatefeed/updater.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orv {

class ORVFlarionManager;

// How the running application presents itself; only an accessory
// application (no Dock icon, no menu bar) defers scheduled update alerts.
enum class ORVActivationPolicy { regular, accessory, prohibited };
using ActivationPolicyProvider = std::function<ORVActivationPolicy()>;
} // namespace orv

template <>
struct tarnel::EnumTable<orv::ORVActivationPolicy> {
    static constexpr const char *noun = "activation policy";
    static constexpr EnumRow<orv::ORVActivationPolicy> rows[] = {
        {orv::ORVActivationPolicy::regular, "regular"},
        {orv::ORVActivationPolicy::accessory, "accessory"},
        {orv::ORVActivationPolicy::prohibited, "prohibited"},
    };
};
static_assert(tarnel::enumTableIsComplete<orv::ORVActivationPolicy>(3));

namespace orv {

// The running application's policy. A Qt application has a window and a
// menu bar of its own, so it is always regular, on Linux and on macOS.
ORVActivationPolicy currentActivationPolicy();

// The manager's updater: start once, then checks.
class FlarionUpdating {
public:
    virtual ~FlarionUpdating() = default;
    virtual void startUpdater() = 0;
    virtual void checkForUpdates() = 0;
    virtual void checkForUpdatesInBackground() = 0;
};

// Answers the updater's questions from the configuration alone, so the
// configuration and not the application's description decides the feed.
class FlarionDelegateProxy final : public tarnel::updatefeed::UpdaterDelegate {
public:
    explicit FlarionDelegateProxy(ORVFlarionConfig config) : config(std::move(config)) {}
    QString feedUrlString() const override;
    QSet<QString> allowedChannels() const override;

    const ORVFlarionConfig config;
};

// The user driver's delegate. It publishes the version of an update the
// driver is about to show until the user has seen it. Publishing follows
// the manager's: objectWillChange, the new value stored, then the changed
// signal, on every assignment, equal values included.
class FlarionGentleDriverDelegate final : public QObject, public tarnel::updatefeed::UserDriverDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlarionGentleDriverDelegate)
public:
    explicit FlarionGentleDriverDelegate(ActivationPolicyProvider activationPolicyProvider);

    ORVFlarionManager *manager() const;
    void setManager(ORVFlarionManager *manager);
    const std::optional<QString> &pendingUpdateVersion() const { return m_pendingUpdateVersion; }

    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool shouldHandleShowingScheduledUpdate(const tarnel::updatefeed::FeedItem &item, bool immediateFocus) override;
    void willHandleShowingUpdate(bool handleShowingUpdate, const tarnel::updatefeed::FeedItem &item,
                                 const tarnel::updatefeed::UserUpdateState &state) override;
    void didReceiveUserAttention(const tarnel::updatefeed::FeedItem &item) override;

Q_SIGNALS:
    void objectWillChange();
    void pendingUpdateVersionChanged(const std::optional<QString> &version);

private:
    void setPendingUpdateVersion(std::optional<QString> version);

    QPointer<ORVFlarionManager> m_manager; // weak: the manager owns this delegate
    std::optional<QString> m_pendingUpdateVersion;
    ActivationPolicyProvider m_activationPolicyProvider;
};

// Creates the update layer's controller for a configuration. It may return
// none: then checks reach nothing.
using FlarionControllerFactory = std::function<std::unique_ptr<tarnel::updatefeed::UpdaterController>(
    tarnel::updatefeed::UpdaterDelegate *updaterDelegate, tarnel::updatefeed::UserDriverDelegate *userDriverDelegate)>;

// Joins the manager to the update layer. The controller is created once, on
// the first start, and its updater gets the four settings in order:
// automatic checks, automatic downloads, interval, system profile.
class FlarionControllerBridge final : public QObject, public FlarionUpdating {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlarionControllerBridge)
public:
    FlarionControllerBridge(ORVFlarionConfig config, std::shared_ptr<FlarionGentleDriverDelegate> userDriverDelegate,
                            FlarionControllerFactory makeController);
    ~FlarionControllerBridge() override;

    void startUpdater() override;
    void checkForUpdates() override;
    void checkForUpdatesInBackground() override;

    const ORVFlarionConfig &config() const { return m_config; }
    FlarionGentleDriverDelegate *userDriverDelegate() const { return m_userDriverDelegate.get(); }
    tarnel::updatefeed::UpdaterController *updaterController() const { return m_updaterController.get(); }
    FlarionDelegateProxy *delegateProxy() const { return m_delegateProxy.get(); }
    bool isStarted() const { return m_started; }

Q_SIGNALS:
    void checkFinished(const tarnel::updatefeed::CheckOutcome &outcome);

private:
    const ORVFlarionConfig m_config;
    std::shared_ptr<FlarionGentleDriverDelegate> m_userDriverDelegate;
    FlarionControllerFactory m_makeController;
    std::unique_ptr<FlarionDelegateProxy> m_delegateProxy;
    // Declared after the proxy and the delegate, so it goes first: it refers to both.
    std::unique_ptr<tarnel::updatefeed::UpdaterController> m_updaterController;
    bool m_started = false;
};

} // namespace orv
