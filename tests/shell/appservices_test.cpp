/*
 * Tests the update side of the app's services: the status sentences made from update states, the
 * adapter that mirrors a manager's state, ability and date, what bootstrap starts, and the order
 * of brand pack, services and window at launch. The shared services live as long as the process,
 * so a global test environment gives them a recording controller factory first, and tests then
 * read its log and counters. Tests that drive a manager through changes make one of their own
 * instead. What the shared services have already done carries over between tests, which is why the
 * launch test skips itself once they have started.
 */
#include "kits/appkit/menus.h"
#include "kits/ui/brandpack.h"
#include "kits/updates/flarioncontrollerfactory.h"
#include "kits/updates/flarionfakes.h"
#include "shell/application.h"
#include "shell/appservices.h"
#include "shell/placeholderscreens.h"

#include "support/fakebundleinfo.h"
#include "support/fakeexporter.h"
#include "support/fakehome.h"
#include "support/modalpanel.h"
#include "support/recordingworkspace.h"
#include "widgets/folderchoosers.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <type_traits>

using namespace tarnel;
using tarnel::testing::finishedCheck;
using tarnel::testing::RecordingControllerFactory;
using Outcome = tarnel::updatefeed::CheckOutcome::Kind;

namespace {

// The process-wide services are built over a recording update layer, before
// any test can touch them, so no test reaches a network.
RecordingControllerFactory &processUpdateLayer()
{
    // Built at the first call, so it is ready whichever caller comes first, and returned by
    // reference so that the environment and the tests look at the same log.
    static RecordingControllerFactory factory;
    return factory;
}

// The brand pack's slug when the services built their update layer.
QString &brandWhenServicesStarted()
{
    // Stays empty until a controller is made. The slug has to be noted at that moment, because
    // reading the brand pack after launch would show only its final value and not what came first.
    static QString slug;
    return slug;
}

// googletest runs SetUp of a global environment before the first test, which is early enough
// because the services build their update layer only when it is asked for.
class ServicesEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        orv::ORVFlarionManagerDependencies dependencies;
        // Notes the current brand, then hands the call on to the recorder. The recording factory
        // is captured now, but the body runs only when a manager makes its controller, so the slug
        // belongs to that later moment.
        dependencies.makeController = [record = processUpdateLayer().factory()](auto *updater, auto *driver) {
            brandWhenServicesStarted() = orv::ORVBrandPack::current().slug;
            return record(updater, driver);
        };
        AppServices::setUpdateManagerDependencies(std::move(dependencies));
    }
};

// Registered during static initialization, ahead of the test run. googletest takes ownership and
// deletes the environment, so it must not be deleted here; the variable exists only to make the
// call happen.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

// A manager of its own over a recording layer, for one test.
struct ManagerFixture {
    // The factory writes to this object, so a fixture has to be declared before the adapter that
    // takes its manager and thereby outlive it.
    RecordingControllerFactory layer;
    std::unique_ptr<orv::ORVFlarionManager> make()
    {
        orv::ORVFlarionManagerDependencies dependencies;
        dependencies.makeController = layer.factory();
        return std::make_unique<orv::ORVFlarionManager>(tarnel::testing::tarnelUpdateConfig(), bundle,
                                                        std::move(dependencies));
    }
    tarnel::testing::FakeBundleInfo bundle;
};

// The base class takes a state, a bool and a date, as the summary test below does. If the adapter
// inherited that constructor, one could exist with no manager behind it to copy from.
static_assert(!std::is_constructible_v<TarnelUpdateAdapter, orv::ORVAppUpdateState, bool, std::optional<QDateTime>>,
              "an adapter is never made from the base's three values");

// States with an optional payload appear with and without it: a version follows after a space, as
// in "Ready to install 2.0", and leaves no trailing space when absent. Download progress such as
// 0.42 is not shown, and a failure shows its own message unchanged.
TEST(AppServices, UpdateSummaryTable)
{
    struct Case {
        orv::ORVAppUpdateState state;
        QString text;
    };
    const Case cases[] = {
        {orv::ORVAppUpdateState::updateAvailable(QStringLiteral("1.4.2")), QStringLiteral("Update available 1.4.2")},
        {orv::ORVAppUpdateState::updateAvailable(), QStringLiteral("Update available")},
        {orv::ORVAppUpdateState::downloading(0.42), QStringLiteral("Downloading update")},
        {orv::ORVAppUpdateState::downloading(), QStringLiteral("Downloading update")},
        {orv::ORVAppUpdateState::readyToInstall(QStringLiteral("2.0")), QStringLiteral("Ready to install 2.0")},
        {orv::ORVAppUpdateState::readyToInstall(), QStringLiteral("Ready to install")},
        {orv::ORVAppUpdateState::failed(QStringLiteral("Update check failed: offline")),
         QStringLiteral("Update check failed: offline")},
        {orv::ORVAppUpdateState::idle(), QStringLiteral("Updates idle")},
        {orv::ORVAppUpdateState::checking(), QStringLiteral("Checking for updates")},
        {orv::ORVAppUpdateState::noUpdateAvailable(), QStringLiteral("Up to date")},
        {orv::ORVAppUpdateState::installing(), QStringLiteral("Installing update")},
    };
    for (const Case &c : cases) {
        // The base class is enough here, as the summary needs no real updater. Ability and date
        // are the same for each row, so only the state can change the text.
        orv::AnyORVUpdateManager manager(c.state, true, std::nullopt);
        EXPECT_EQ(AppServices::updateSummary(manager), c.text);
    }
}

// Translates the updater's states to the app's, with payloads kept: 0.25 stays 0.25 and an absent
// version stays absent. Only a failure changes form, from an error object to its description.
TEST(AppServices, AppUpdateStateCarriesEveryPayload)
{
    using F = orv::ORVFlarionState;
    using A = orv::ORVAppUpdateState;
    const orv::ORVFlarionError checkFailed = orv::ORVFlarionError::updateCheckFailed(QStringLiteral("timed out"));
    struct Case {
        F state;
        A expected;
    };
    const Case cases[] = {
        {F::updateAvailable(QStringLiteral("1.4.2")), A::updateAvailable(QStringLiteral("1.4.2"))},
        {F::updateAvailable(), A::updateAvailable()},
        {F::downloading(0.25), A::downloading(0.25)},
        {F::downloading(), A::downloading()},
        {F::readyToInstall(QStringLiteral("3")), A::readyToInstall(QStringLiteral("3"))},
        {F::failed(checkFailed), A::failed(checkFailed.errorDescription())},
        {F(), A::idle()},
        {F::checking(), A::checking()},
        {F::noUpdateAvailable(), A::noUpdateAvailable()},
        {F::installing(), A::installing()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppServices::appUpdateState(c.state), c.expected);
    // The failed row in the table takes both sides from errorDescription() and would agree on any
    // wording, so the literal sentence is pinned here.
    EXPECT_EQ(AppServices::appUpdateState(F::failed(checkFailed)).message(),
              QStringLiteral("Update check failed: timed out"));
}

TEST(AppServices, FailureWithoutDescriptionReadsUpdateFailed)
{
    EXPECT_EQ(AppServices::failureMessage(QString()), QStringLiteral("Update failed"));
    EXPECT_EQ(AppServices::failureMessage(QStringLiteral("Update check failed: offline")),
              QStringLiteral("Update check failed: offline"));
    // Sends the fallback through a state and the summary, to show that neither step changes it or
    // leaves the status line blank.
    orv::AnyORVUpdateManager manager(orv::ORVAppUpdateState::failed(AppServices::failureMessage(QString())), true,
                                     std::nullopt);
    EXPECT_EQ(AppServices::updateSummary(manager), QStringLiteral("Update failed"));
}

TEST(TarnelUpdateAdapter, CopiesStateThenAbilityThenDate)
{
    ManagerFixture fixture;
    TarnelUpdateAdapter adapter(fixture.make());
    // The adapter already shows its manager's values before anything is started or synchronized.
    EXPECT_EQ(adapter.state(), orv::ORVAppUpdateState::idle());
    EXPECT_TRUE(adapter.canCheckForUpdates());
    EXPECT_FALSE(adapter.lastCheckDate().has_value());

    // The three slots share one list, so it records the order between signals as well as their
    // number. Everything is on one thread, so the slots have run by the time the call that emits
    // returns.
    QStringList order;
    QObject::connect(&adapter, &orv::AnyORVUpdateManager::stateChanged, &adapter, [&order] { order << "state"; });
    QObject::connect(&adapter, &orv::AnyORVUpdateManager::canCheckForUpdatesChanged, &adapter,
                     [&order] { order << "canCheck"; });
    QObject::connect(&adapter, &orv::AnyORVUpdateManager::lastCheckDateChanged, &adapter,
                     [&order] { order << "date"; });
    // Nothing has changed since construction, and still each of the three signals is expected
    // once: listeners may rely on a copy announcing all of its values.
    adapter.synchronize();
    EXPECT_EQ(order, (QStringList{"state", "canCheck", "date"})) << "every value, equal ones too, in this order";

    adapter.manager().start();
    // Drops whatever starting the manager announced, so that the next comparison covers the check
    // alone.
    order.clear();
    adapter.checkForUpdates();
    EXPECT_TRUE(fixture.layer.log.contains(QStringLiteral("user check")));
    EXPECT_EQ(order, (QStringList{"state", "canCheck", "date"})) << "one copy after the operation, not one per change";
    EXPECT_EQ(adapter.state(), AppServices::appUpdateState(adapter.manager().state()));
    EXPECT_EQ(adapter.canCheckForUpdates(), adapter.manager().canCheckForUpdates());
    EXPECT_EQ(adapter.lastCheckDate(), adapter.manager().lastCheckDate());
    EXPECT_EQ(AppServices::updateSummary(adapter), QStringLiteral("Checking for updates"));
}

TEST(TarnelUpdateAdapter, CheckWithUpdateChecksTurnedOffEndsAtOnceAndTheStatusLineSaysSo)
{
    // Turned off as the README tells a user to.
    const QByteArray saved = qgetenv("TARNEL_UPDATE_CHECKS");
    qputenv("TARNEL_UPDATE_CHECKS", "off");
    // Runs on each way out, including the early return of a failed ASSERT, so "off" does not stay
    // set for the tests that follow.
    const auto restore = qScopeGuard([saved] { qputenv("TARNEL_UPDATE_CHECKS", saved); });
    ASSERT_TRUE(orv::updateChecksSwitchedOff());
    tarnel::testing::FakeBundleInfo bundle;
    const orv::ORVFlarionConfig config = tarnel::testing::tarnelUpdateConfig();
    orv::ORVFlarionManagerDependencies dependencies;
    // The standard factory instead of the recorder, because the behaviour with checks switched off
    // is what is being tested. The variable is set before the manager is made and started.
    dependencies.makeController = orv::standardFlarionControllerFactory(config, bundle);
    TarnelUpdateAdapter adapter(std::make_unique<orv::ORVFlarionManager>(config, bundle, std::move(dependencies)));
    adapter.manager().start();
    adapter.checkForUpdates();
    // A refused check ends as a failure, yet checking stays possible, so the menu entry can be
    // used again and give the same answer.
    EXPECT_EQ(adapter.state().kind(), orv::ORVAppUpdateState::Case::failed);
    EXPECT_TRUE(adapter.canCheckForUpdates());
    EXPECT_EQ(AppServices::updateSummary(adapter), QStringLiteral("Update checks are turned off."));
    // "Check for Updates…" answers with the reason instead of doing nothing.
    QMessageBox *answer = nullptr;
    // Nobody hands back the alert, so it is looked up among the top-level widgets by object name.
    // It is still open after checkForUpdates() has returned, so it must not block its caller.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"updateAlert" && widget->isVisible())
            answer = qobject_cast<QMessageBox *>(widget);
    }
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->text(), QStringLiteral("Update checks are turned off."));
    answer->close();
}

TEST(TarnelUpdateAdapter, LaunchCheckOutcomeReachesTheStatusLine)
{
    // The launch check goes to the manager directly; without following the
    // manager, the adapter would read "Checking for updates" until the next
    // check through it.
    ManagerFixture fixture;
    TarnelUpdateAdapter adapter(fixture.make());
    adapter.manager().start();
    // Goes around the adapter on purpose: its later values can come only from following the
    // manager.
    adapter.manager().checkForUpdatesInBackground();
    ASSERT_NE(fixture.layer.controller, nullptr);
    fixture.layer.controller->recordingUpdater.finish(finishedCheck(Outcome::noUpdateFound));
    EXPECT_EQ(adapter.state(), orv::ORVAppUpdateState::noUpdateAvailable());
    EXPECT_EQ(AppServices::updateSummary(adapter), QStringLiteral("Up to date"));
    EXPECT_EQ(adapter.lastCheckDate(), adapter.manager().lastCheckDate());

    // A second ending, with no call on the adapter in between, has to replace "Up to date" with
    // the failure; following the manager must not stop after the first result.
    fixture.layer.controller->recordingUpdater.finish(
        finishedCheck(Outcome::failed, std::nullopt, QStringLiteral("The server answered 500.")));
    EXPECT_EQ(adapter.state().kind(), orv::ORVAppUpdateState::Case::failed);
    EXPECT_EQ(AppServices::updateSummary(adapter), adapter.state().message());
}

// The second bootstrap must add nothing: one controller, one background check and one interval in
// the log. The counts also hold if another test started the services earlier, since they cover the
// whole process.
TEST(AppServices, BootstrapStartsOnceAndChecksOnceInTheBackground)
{
    AppServices::bootstrap();
    AppServices::bootstrap();
    const QStringList log = processUpdateLayer().log;
    EXPECT_EQ(processUpdateLayer().created, 1);
    EXPECT_EQ(log.count(QStringLiteral("background check")), 1);
    EXPECT_EQ(log.count(QStringLiteral("user check")), 0);
    EXPECT_EQ(log.count(QStringLiteral("interval 86400")), 1);
    EXPECT_TRUE(AppServices::updateManager().didStart());
    // The shared adapter wraps the shared manager rather than a second one. Its parent is the
    // application object, so Qt deletes it together with the application.
    EXPECT_EQ(&AppServices::updateAdapter().manager(), &AppServices::updateManager());
    EXPECT_EQ(AppServices::updateAdapter().parent(), QCoreApplication::instance());
}

// Links are compared by scheme and path, not by host. The interval set here must match the
// "interval 86400" that the bootstrap test finds in the log.
TEST(AppServices, IdentityAndUpdateConfiguration)
{
    const orv::ORVAppIdentity identity = AppServices::appIdentity();
    EXPECT_EQ(identity.productSlug(), QStringLiteral("tarnel"));
    EXPECT_EQ(identity.productDisplayName(), QStringLiteral("Tarnel"));
    EXPECT_FALSE(identity.bundleIdentifier().isEmpty());
    EXPECT_TRUE(identity.links().websiteURL().path().endsWith(QStringLiteral("/products/tarnel")));
    EXPECT_EQ(identity.links().supportURL().path(), QStringLiteral("/support"));
    EXPECT_EQ(identity.links().documentationURL()->path(), QStringLiteral("/products/tarnel/docs"));
    EXPECT_EQ(identity.links().releaseNotesURL()->path(), QStringLiteral("/changelog/tarnel"));
    EXPECT_EQ(identity.links().websiteURL().scheme(), QStringLiteral("https"));
    EXPECT_TRUE(identity.links().contactEmail().has_value());
    EXPECT_EQ(identity, AppServices::appIdentity());

    const orv::ORVFlarionConfig config = AppServices::updateConfig();
    EXPECT_EQ(config.product.slug(), QStringLiteral("tarnel"));
    EXPECT_EQ(config.appcastURL, AppServices::feedURL());
    EXPECT_EQ(AppServices::feedURL().scheme(), QStringLiteral("https"));
    EXPECT_TRUE(AppServices::feedURL().path().endsWith(QStringLiteral("/tarnel/appcast.xml")));
    EXPECT_TRUE(config.automaticallyChecksForUpdates);
    EXPECT_FALSE(config.automaticallyDownloadsUpdates);
    EXPECT_EQ(config.checkInterval, 86400);
    EXPECT_FALSE(config.sendsSystemProfile);
    EXPECT_FALSE(config.allowsPrereleaseUpdates);
}

// The bundle names a different feed on purpose. The version must come from the bundle, but the
// feed from the update configuration, so that a report shows the address really asked.
TEST(AppServices, DiagnosticsReportTheFeedTheUpdaterUsesNotTheBundles)
{
    tarnel::testing::FakeBundleInfo bundle;
    bundle.set(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2.3"))
        .set(QStringLiteral("TarnelUpdateFeedURL"), QStringLiteral("https://elsewhere.example/feed.xml"));
    const orv::ORVAppDiagnostics diagnostics = AppServices::makeDiagnostics(bundle);
    EXPECT_EQ(diagnostics.appcastURL, AppServices::updateConfig().appcastURL);
    EXPECT_EQ(diagnostics.appVersion, QStringLiteral("1.2.3"));
    EXPECT_EQ(diagnostics.productSlug, QStringLiteral("tarnel"));
    EXPECT_EQ(diagnostics.updateSummary, AppServices::updateSummary(AppServices::updateAdapter()));
}

TEST(AppServices, HelpMenuHoldsSupportAboutAndTheCheckWithoutShortcuts)
{
    QMenuBar bar;
    installHelpMenu(&bar);
    QMenu *help = orv::helpMenuOf(&bar);
    QStringList titles;
    for (QAction *action : help->actions()) {
        // Separators are left out of the titles, so the neighbours checked below are neighbouring
        // entries even if a line is drawn between them.
        if (action->isSeparator())
            continue;
        titles << action->text();
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Tarnel Support")));
    const qsizetype support = titles.indexOf(QStringLiteral("Tarnel Support"));
    ASSERT_GE(support, 0);
    // Guards the two lookups after Support: with Support at 0, at least three titles are needed.
    ASSERT_LT(support + 2, titles.size());
    EXPECT_EQ(titles[support + 1], QStringLiteral("About Tarnel"));
    EXPECT_EQ(titles[support + 2], QStringLiteral("Check for Updates…"));
    auto *about = help->findChild<QAction *>(QStringLiteral("aboutAction"));
    ASSERT_NE(about, nullptr);
    // On macOS Qt moves an action with this role to the application menu, so the role counts as
    // much as the text.
    EXPECT_EQ(about->menuRole(), QAction::AboutRole);
}

TEST(StartUp, BrandPackThenServicesThenTheWindow)
{
    // The services start once per process, so their order can no longer be seen after that.
    // googletest runs suites in the order they are defined by default, and the bootstrap test
    // comes earlier, so a full run skips this one.
    if (processUpdateLayer().created != 0)
        GTEST_SKIP() << "an earlier test in this process started the services; the order shows when run alone";
    tarnel::testing::FakeHome home;
    tarnel::testing::FakeExporter exporter;
    // The brand must start out different, or finding "tarnel" later would prove nothing about when
    // it was set.
    ASSERT_NE(orv::ORVBrandPack::current().slug, QStringLiteral("tarnel"));

    struct AtWindow {
        QString brand;
        int updateLayers = 0;
        qsizetype backgroundChecks = 0;
    };
    // Empty until the hook runs, which tells "never called" apart from "called with zero layers
    // and zero checks".
    std::optional<AtWindow> atWindow;
    ScreenFactory screens;
    // Called while the window is being put together, so it catches what had happened by then; the
    // same values read after startApplication() could not show the order.
    screens.windowCompanions = [&atWindow](AppStore &, QWidget *) {
        atWindow = AtWindow{orv::ORVBrandPack::current().slug, processUpdateLayer().created,
                            processUpdateLayer().log.count(QStringLiteral("background check"))};
    };
    ContentViewOptions options;
    options.exportHandler = exporter.handler();
    options.services.workspace = std::make_shared<tarnel::testing::RecordingWorkspace>();
    const std::unique_ptr<ContentView> window = startApplication(tarnel::testing::withPlaceholders(std::move(screens)),
                                                                 std::move(options));

    EXPECT_EQ(brandWhenServicesStarted(), QStringLiteral("tarnel")) << "the brand pack comes before the services";
    ASSERT_TRUE(atWindow.has_value());
    EXPECT_EQ(atWindow->brand, QStringLiteral("tarnel"));
    EXPECT_EQ(atWindow->updateLayers, 1) << "the services come before the window";
    EXPECT_EQ(atWindow->backgroundChecks, 1) << "the launch check is under way before the window";
    EXPECT_EQ(processUpdateLayer().log.count(QStringLiteral("background check")), 1);
    EXPECT_FALSE(window->isVisible()) << "the caller shows it";

    QStringList menus;
    for (QAction *action : window->menuBar()->actions())
        menus << action->text();
    // Four named menus and at least one more, so that taking the first four is not a comparison
    // with a shorter list.
    ASSERT_GE(menus.size(), 5);
    EXPECT_EQ(menus.mid(0, 4), (QStringList{QStringLiteral("&File"), QStringLiteral("&Navigate"),
                                            QStringLiteral("&Scan"), QStringLiteral("&Clean Plan")}));
    EXPECT_NE(orv::helpMenuOf(window->menuBar()), nullptr);

    // A screen's "Add Folder" reaches the shell's scan-folder panel.
    QString prompt;
    // Has to be in place before the panel opens, because chooseScanFolder() does not return until
    // the panel is answered. The button's label is read before the panel is rejected.
    const tarnel::testing::ModalPanelAnswer<QFileDialog> cancel([&prompt](QFileDialog *panel) {
        prompt = panel->labelText(QFileDialog::Accept);
        panel->reject();
    });
    EXPECT_FALSE(chooseScanFolder(window.get()).has_value());
    // The label also proves that the panel was opened: with no panel the prompt would still be
    // empty, while the missing folder above would look just the same.
    EXPECT_EQ(prompt, QStringLiteral("Scan"));
}

} // namespace
