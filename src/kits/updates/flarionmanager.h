#pragma once

#include "base/datetext.h"
#include "kits/updates/flarionbridges.h"
#include "kits/updates/flarionconfig.h"
#include "kits/updates/flariondiagnostics.h"
#include "kits/updates/flarionstate.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tarnel::platform {
class BundleInfo;
}

namespace orv {

// What tests and the shell may put in place of the real pieces. Empty
// members take the production ones.
struct ORVFlarionManagerDependencies {
    FlarionControllerFactory makeController;
    ActivationPolicyProvider activationPolicy;
    tarnel::Clock clock;
    // Tells the user that a check they asked for cannot run because checks
    // are turned off; by default in the kit's message box.
    std::function<void()> showChecksTurnedOff = {};
};

// The update kit's one live object. It publishes five values; for every
// assignment, equal values included, it emits objectWillChange, stores the
// value, then emits the value's changed signal, so a slot on the changed
// signal reads the new value from the manager.
//
// The update layer reports how each check ended: the state then leaves
// "checking" for updateAvailable, noUpdateAvailable or failed (with
// lastError), and checking becomes possible again.
class ORVFlarionManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVFlarionManager)
public:
    // The bundle must outlive the manager; it is read by diagnostics().
    ORVFlarionManager(ORVFlarionConfig config, const tarnel::platform::BundleInfo &bundle,
                      ORVFlarionManagerDependencies dependencies = {}, QObject *parent = nullptr);
    ~ORVFlarionManager() override;

    const ORVFlarionState &state() const { return m_state; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    const std::optional<QDateTime> &lastCheckDate() const { return m_lastCheckDate; }
    const std::optional<ORVFlarionError> &lastError() const { return m_lastError; }
    const std::optional<QString> &pendingUpdateVersion() const { return m_pendingUpdateVersion; }
    const ORVFlarionConfig &config() const { return m_config; }
    FlarionControllerBridge *updater() const { return m_updater.get(); }
    FlarionGentleDriverDelegate *gentleDelegate() const { return m_gentleDelegate.get(); }
    bool didStart() const { return m_didStart; }
    bool isUserInitiated() const { return m_isUserInitiated; }
    const ORVFlarionState &lastRestingState() const { return m_lastRestingState; }

    // The first call connects the update layer; later calls do nothing.
    void start();
    void checkForUpdates();
    void checkForUpdatesInBackground();
    void clearError();
    ORVFlarionDiagnostics diagnostics() const;

Q_SIGNALS:
    void objectWillChange();
    void stateChanged(const orv::ORVFlarionState &state);
    void canCheckForUpdatesChanged(bool canCheck);
    void lastCheckDateChanged(const std::optional<QDateTime> &date);
    void lastErrorChanged(const std::optional<orv::ORVFlarionError> &error);
    void pendingUpdateVersionChanged(const std::optional<QString> &version);

private:
    void setState(ORVFlarionState state);
    void setCanCheckForUpdates(bool canCheck);
    void setLastCheckDate(std::optional<QDateTime> date);
    void setLastError(std::optional<ORVFlarionError> error);
    void setPendingUpdateVersion(std::optional<QString> version);
    void checkFinished(const tarnel::updatefeed::CheckOutcome &outcome);

    ORVFlarionState m_state = ORVFlarionState::idle();
    bool m_canCheckForUpdates = true;
    std::optional<QDateTime> m_lastCheckDate;
    std::optional<ORVFlarionError> m_lastError;
    std::optional<QString> m_pendingUpdateVersion;
    const ORVFlarionConfig m_config;
    std::shared_ptr<FlarionGentleDriverDelegate> m_gentleDelegate;
    std::unique_ptr<FlarionControllerBridge> m_updater;
    const tarnel::platform::BundleInfo &m_bundle;
    tarnel::Clock m_clock;
    std::function<void()> m_showChecksTurnedOff;
    bool m_didStart = false;
    bool m_isUserInitiated = true;
    ORVFlarionState m_lastRestingState = ORVFlarionState::idle();
};

} // namespace orv
