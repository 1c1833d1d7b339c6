#pragma once

// The start-up wiring: the process-wide service values, each built once on
// its first use and kept until the application object goes, and the
// operations that join them. Everything here belongs to the GUI thread.

#include "kits/appkit/diagnostics.h"
#include "kits/appkit/identity.h"
#include "kits/appkit/updatemanager.h"
#include "kits/updates/flarionconfig.h"
#include "kits/updates/flarionmanager.h"
#include "kits/updates/flarionstate.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QMenuBar;

namespace tarnel::platform {
class BundleInfo;
}

namespace tarnel {

// The app kit's update-manager face of the update kit's manager: it forwards
// both checks and copies the manager's state, ability to check and last check
// date into the base, in that order. It also follows every change of the
// manager, so the status line shows how the launch check ended.
//
// It has no constructor from the base's three values: an adapter always
// stands for a manager, which it owns as its child.
class TarnelUpdateAdapter final : public orv::AnyORVUpdateManager {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TarnelUpdateAdapter)
public:
    explicit TarnelUpdateAdapter(std::unique_ptr<orv::ORVFlarionManager> manager, QObject *parent = nullptr);
    ~TarnelUpdateAdapter() override;

    orv::ORVFlarionManager &manager() const { return *m_manager; }

    void checkForUpdates() override;
    void checkForUpdatesInBackground() override;

    // Runs `operation` on the manager when one is given, then republishes
    // the state, then the ability to check, then the date.
    void synchronize(const std::function<void(orv::ORVFlarionManager &)> &operation = {});

private:
    orv::ORVFlarionManager *m_manager;
    bool m_synchronizing = false;
};

class AppServices final {
public:
    AppServices() = delete;

    // Builds the update configuration, manager and adapter, republishes the
    // manager into the adapter, starts the manager and runs the launch check.
    // Runs once; later calls do nothing.
    static void bootstrap();

    static orv::ORVAppIdentity appIdentity();
    static QUrl feedURL();
    static orv::ORVFlarionConfig updateConfig();
    static orv::ORVFlarionManager &updateManager();
    static TarnelUpdateAdapter &updateAdapter();

    // Fresh on every call, so it carries the update status of that moment.
    // The feed address reported is the one the updater asks, the
    // configuration's, whatever the bundle description says.
    static orv::ORVAppDiagnostics makeDiagnostics();
    static orv::ORVAppDiagnostics makeDiagnostics(const platform::BundleInfo &bundle);
    // The one-line update status of an update manager's state.
    static QString updateSummary(const orv::AnyORVUpdateManager &manager);
    static orv::ORVAppUpdateState appUpdateState(const orv::ORVFlarionState &state);
    // The message of a failed state: the error's description, or "Update
    // failed" when it has none.
    static QString failureMessage(const QString &description);

    // The user-initiated check behind "Check for Updates…": the manager's
    // check, then the manager republished into the adapter.
    static void checkForUpdates();

    // What the manager is built with in place of the production pieces;
    // only before its first use, for tests.
    static void setUpdateManagerDependencies(orv::ORVFlarionManagerDependencies dependencies);
};

// The About, Support and update commands. On Linux they form the Help menu
// ("Tarnel Support", "About Tarnel", "Check for Updates…"); on macOS About
// and the check move to the application menu by their roles. No shortcuts.
void installHelpMenu(QMenuBar *menuBar);

} // namespace tarnel
