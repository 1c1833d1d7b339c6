/*
 * Drives the update manager from outside and checks its values, the order of its signals and the
 * calls it makes on the update layer. The fixture supplies a fake bundle, clock and activation
 * policy and a recording controller factory. A test usually builds a manager, starts it, asks for
 * a check and then plays the layer's part by calling finish() with an outcome. Start has to come
 * first, because the controller and its pointers in the factory exist only from then on.
 */
#include "kits/updates/flarionmanager.h"
#include "platform/bundleinfo.h"

#include "flarionfakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace orv;
using namespace tarnel::testing;
using tarnel::updatefeed::CheckOutcome;
using tarnel::updatefeed::FeedItem;
using tarnel::updatefeed::FetchError;

// Records every published signal of a manager, in order, as text.
struct SignalLog {
    explicit SignalLog(ORVFlarionManager &manager)
    {
        // Each value signal is preceded by this one, so the expected lists below come in pairs
        // such as "will", "state".
        QObject::connect(&manager, &ORVFlarionManager::objectWillChange, &context, [this] { entries << "will"; });
        QObject::connect(&manager, &ORVFlarionManager::stateChanged, &context,
                         [this, &manager](const ORVFlarionState &s) {
                             // A listener may ask the manager instead of using the argument, so
                             // the new state must already be stored when the signal is sent. If it
                             // were not, "state (stale)" would break the list comparison.
                             entries << (s == manager.state() ? "state" : "state (stale)");
                         });
        QObject::connect(&manager, &ORVFlarionManager::canCheckForUpdatesChanged, &context,
                         [this](bool can) { entries << QStringLiteral("canCheck %1").arg(can); });
        QObject::connect(&manager, &ORVFlarionManager::lastCheckDateChanged, &context,
                         [this](const std::optional<QDateTime> &) { entries << "lastCheckDate"; });
        QObject::connect(
            &manager, &ORVFlarionManager::lastErrorChanged, &context,
            [this](const std::optional<ORVFlarionError> &e) { entries << (e ? "lastError set" : "lastError none"); });
        QObject::connect(&manager, &ORVFlarionManager::pendingUpdateVersionChanged, &context,
                         [this](const std::optional<QString> &v) { entries << "pending " + v.value_or("none"); });
    }
    // Receiver of all the connections: when the log is destroyed they end with it, and the lambdas
    // cannot write to entries that are gone.
    QObject context;
    QStringList entries;
};

class FlarionManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<ORVFlarionManager> makeManager(ORVFlarionConfig config = tarnelUpdateConfig())
    {
        // The policy is passed as a function over the fixture's member, so a test can change it
        // after the manager is built. Bundle, clock and factory also belong to the fixture and so
        // outlive a manager held in the test body.
        return std::make_unique<ORVFlarionManager>(
            std::move(config), bundle,
            ORVFlarionManagerDependencies{recording.factory(), [this] { return policy; }, clock.clock()});
    }

    FakeBundleInfo bundle;
    FakeClock clock;
    RecordingControllerFactory recording;
    ORVActivationPolicy policy = ORVActivationPolicy::regular;
};

TEST_F(FlarionManagerTest, StartsWithIdleValuesAndCreatesTheControllerOnceOnFirstStart)
{
    // These settings differ from the helper's defaults, so the log below shows that the configured
    // values reached the updater.
    ORVFlarionConfig config = tarnelUpdateConfig();
    config.automaticallyDownloadsUpdates = true;
    config.checkInterval = 7200;
    config.sendsSystemProfile = true;
    auto manager = makeManager(config);
    EXPECT_EQ(manager->state(), ORVFlarionState::idle());
    EXPECT_TRUE(manager->canCheckForUpdates());
    EXPECT_EQ(manager->lastCheckDate(), std::nullopt);
    EXPECT_EQ(manager->lastError(), std::nullopt);
    EXPECT_EQ(manager->pendingUpdateVersion(), std::nullopt);
    EXPECT_EQ(manager->config(), config);
    EXPECT_EQ(manager->gentleDelegate()->manager(), manager.get());
    EXPECT_EQ(recording.created, 0) << "creating the manager calls nothing on the layer";

    manager->start();
    // The second call must do nothing: one controller is made and each of the four settings
    // appears once in the log.
    manager->start();
    EXPECT_TRUE(manager->didStart());
    EXPECT_EQ(recording.created, 1);
    EXPECT_EQ(recording.log,
              QStringList({"automatic checks 1", "automatic downloads 1", "interval 7200", "system profile 1"}));
    // Both delegates are the manager's own objects, handed over when the controller is created, so
    // the layer can call back from the start.
    EXPECT_EQ(recording.updaterDelegate, manager->updater()->delegateProxy());
    EXPECT_EQ(recording.userDriverDelegate, manager->gentleDelegate());
}

TEST_F(FlarionManagerTest, ChecksBeforeStartChangeTheValuesButReachNothing)
{
    // Never started, so there is no layer to report an end: the manager shows a check in progress
    // and the button stays disabled, though no controller was made and nothing was logged.
    auto manager = makeManager();
    manager->checkForUpdates();
    EXPECT_EQ(manager->state(), ORVFlarionState::checking());
    EXPECT_FALSE(manager->canCheckForUpdates());
    EXPECT_EQ(manager->lastCheckDate(), clock.now());
    manager->checkForUpdatesInBackground();
    EXPECT_EQ(recording.created, 0);
    EXPECT_TRUE(recording.log.isEmpty());
}

// The update alerts on screen.
QList<QMessageBox *> shownUpdateAlerts()
{
    QList<QMessageBox *> alerts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        // Filters by name and visibility, as a dismissed box can stay among the top-level widgets
        // until it is deleted.
        if (box && box->objectName() == u"updateAlert" && box->isVisible())
            alerts << box;
    }
    return alerts;
}

TEST_F(FlarionManagerTest, CheckWithUpdateChecksTurnedOffEndsAtOnceSayingSo)
{
    // Built by hand rather than with makeManager, because here the factory returns no controller,
    // which is how the manager learns that checks are turned off.
    auto manager = std::make_unique<ORVFlarionManager>(
        tarnelUpdateConfig(), bundle,
        ORVFlarionManagerDependencies{[](auto *, auto *) { return nullptr; }, [this] { return policy; },
                                      clock.clock()});
    manager->start();
    manager->checkForUpdates();
    EXPECT_EQ(manager->state(), ORVFlarionState::failed(ORVFlarionError::checksTurnedOff()));
    EXPECT_EQ(manager->lastError(), ORVFlarionError::checksTurnedOff());
    EXPECT_TRUE(manager->canCheckForUpdates());
    EXPECT_EQ(manager->lastCheckDate(), std::nullopt) << "nothing was checked";

    // The user asked, so the user is answered rather than met with nothing.
    ASSERT_EQ(shownUpdateAlerts().size(), 1);
    QMessageBox *alert = shownUpdateAlerts().constFirst();
    EXPECT_EQ(alert->text(), "Update checks are turned off.");
    EXPECT_EQ(alert->informativeText(),
              "Tarnel does not look for newer versions while TARNEL_UPDATE_CHECKS=off is set in its environment.");
    // As plain text, the message is shown literally even if it contains something that looks like
    // markup.
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);

    QTest::mouseClick(alert->findChild<QAbstractButton *>("okButton"), Qt::LeftButton);
    // Runs the event loop until the box is gone; a box left open would be counted by the checks
    // that follow.
    ASSERT_TRUE(QTest::qWaitFor([] { return shownUpdateAlerts().isEmpty(); }));

    manager->checkForUpdatesInBackground();
    // Gives an alert that was only queued the chance to appear, so the empty list is not just a
    // matter of looking too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownUpdateAlerts().isEmpty()) << "nobody asked: a background check says nothing";

    // Two requests without an answer in between must leave one box, not a stack of them.
    manager->checkForUpdates();
    manager->checkForUpdates();
    QCoreApplication::processEvents();
    ASSERT_EQ(shownUpdateAlerts().size(), 1) << "a second check replaces the answer";
    QTest::mouseClick(shownUpdateAlerts().constFirst()->findChild<QAbstractButton *>("okButton"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([] { return shownUpdateAlerts().isEmpty(); }));
}

TEST_F(FlarionManagerTest, EachCheckPublishesItsValuesInOrderAndEqualValuesAgain)
{
    auto manager = makeManager();
    manager->start();
    // Drops the four settings written by start(), leaving only the checks for the comparison at
    // the end.
    recording.log.clear();
    SignalLog signals_(*manager);

    manager->checkForUpdates();
    const QStringList userCheck{"will", "state", "will", "canCheck 0", "will", "lastCheckDate"};
    EXPECT_EQ(signals_.entries, userCheck);
    signals_.entries.clear();
    // A check is already running, yet the request is neither dropped nor shortened: the same six
    // entries appear again and the controller is called a second time.
    manager->checkForUpdates();
    EXPECT_EQ(signals_.entries, userCheck) << "equal values are published too";

    signals_.entries.clear();
    // Moves the clock so that the background check's date differs from the one the user checks
    // left. Without this, a date that was not updated would pass unnoticed.
    clock.advance(60);
    manager->checkForUpdatesInBackground();
    EXPECT_EQ(signals_.entries, QStringList({"will", "lastCheckDate"}));
    EXPECT_EQ(manager->state(), ORVFlarionState::checking()) << "a background check leaves the state";
    EXPECT_FALSE(manager->canCheckForUpdates());
    EXPECT_EQ(manager->lastCheckDate(), clock.now());
    EXPECT_EQ(recording.log, QStringList({"user check", "user check", "background check"}));
}

TEST_F(FlarionManagerTest, ClearErrorResetsFailedToIdleAndAlwaysAllowsChecking)
{
    auto manager = makeManager();
    manager->start();
    manager->checkForUpdates();
    SignalLog signals_(*manager);
    // Called while a check is running: the state stays at checking, but checking is allowed again.
    // The empty error is published although there was none to clear.
    manager->clearError();
    EXPECT_EQ(manager->state(), ORVFlarionState::checking());
    EXPECT_TRUE(manager->canCheckForUpdates());
    EXPECT_EQ(signals_.entries, QStringList({"will", "lastError none", "will", "canCheck 1"}));

    // Now the state is failed, the one that clearError() turns back to idle.
    recording.controller->recordingUpdater.finish(finishedCheck(CheckOutcome::Kind::failed, std::nullopt, "offline"));
    ASSERT_EQ(manager->state().stateCase(), ORVFlarionState::Case::failed);
    manager->clearError();
    EXPECT_EQ(manager->state(), ORVFlarionState::idle());
    EXPECT_EQ(manager->lastError(), std::nullopt);
}

TEST_F(FlarionManagerTest, CheckThatFailedNoLongerStaysCheckingWithTheButtonDisabled)
{
    auto manager = makeManager();
    manager->start();
    manager->checkForUpdates();
    EXPECT_EQ(manager->state(), ORVFlarionState::checking()) << "until the layer reports";
    EXPECT_FALSE(manager->canCheckForUpdates());

    // Attached after the check began, so it holds only what the outcome causes.
    SignalLog signals_(*manager);
    recording.controller->recordingUpdater.finish(
        finishedCheck(CheckOutcome::Kind::failed, std::nullopt, "The update server answered with HTTP status 500."));
    const ORVFlarionError expected = ORVFlarionError::updateCheckFailed(
        "The update server answered with HTTP status 500.");
    EXPECT_EQ(manager->state(), ORVFlarionState::failed(expected));
    EXPECT_EQ(manager->lastError(), expected);
    EXPECT_TRUE(manager->canCheckForUpdates());
    // The order is part of the contract: first the error, then the failed state, and the button is
    // released last.
    EXPECT_EQ(signals_.entries, QStringList({"will", "lastError set", "will", "state", "will", "canCheck 1"}));
}

TEST_F(FlarionManagerTest, CheckThatEndedIsReportedForUserAndBackgroundChecks)
{
    // Two different versions, so the expected state shows that the display version "1.5" is
    // reported and not the build number "150".
    FeedItem update;
    update.buildVersion = "150";
    update.displayVersion = "1.5";
    // In the last row the kind of failure decides the result: invalidUrl becomes invalidAppcastURL
    // and its text "x" is dropped, whereas an ordinary failure keeps its message.
    const struct {
        const char *name;
        bool user;
        CheckOutcome outcome;
        ORVFlarionState state;
    } cases[] = {
        {"update, user", true, finishedCheck(CheckOutcome::Kind::updateFound, update),
         ORVFlarionState::updateAvailable("1.5")},
        {"update, background", false, finishedCheck(CheckOutcome::Kind::updateFound, update),
         ORVFlarionState::updateAvailable("1.5")},
        {"current, user", true, finishedCheck(CheckOutcome::Kind::noUpdateFound), ORVFlarionState::noUpdateAvailable()},
        {"refused address", false,
         finishedCheck(CheckOutcome::Kind::failed, std::nullopt, "x", FetchError::Kind::invalidUrl),
         ORVFlarionState::failed(ORVFlarionError::invalidAppcastURL())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each row, so no state carries over; its start also makes
        // recording.controller point at the new controller.
        auto manager = makeManager();
        manager->start();
        if (c.user)
            manager->checkForUpdates();
        else
            manager->checkForUpdatesInBackground();
        recording.controller->recordingUpdater.finish(c.outcome);
        EXPECT_EQ(manager->state(), c.state);
        EXPECT_TRUE(manager->canCheckForUpdates());
        // Covers both outcomes at once: the state carries an error only in the refused row, and in
        // the others lastError must be empty.
        EXPECT_EQ(manager->lastError(), c.state.error());
    }
}

TEST_F(FlarionManagerTest, AScheduledCheckOfTheLayerMovesTheLastCheckDate)
{
    auto manager = makeManager();
    manager->start();
    // Five seconds before the clock's present, so the date can only have come from the outcome's
    // startedAt. The manager itself was never asked to check.
    const QDateTime started = clock.now().addSecs(-5);
    CheckOutcome scheduled = finishedCheck(CheckOutcome::Kind::noUpdateFound);
    scheduled.scheduled = true;
    scheduled.startedAt = started;
    recording.controller->recordingUpdater.finish(scheduled);
    EXPECT_EQ(manager->lastCheckDate(), started);
}

TEST_F(FlarionManagerTest, ProxyAnswersFromTheConfigurationAlone)
{
    // Puts a different address in the bundle, which the delegate must ignore in favour of the
    // configured one.
    bundle.set(tarnel::platform::bundlekeys::updateFeedUrl, "https://elsewhere.example.com/appcast.xml");
    for (const bool prereleases : {false, true}) {
        ORVFlarionConfig config = tarnelUpdateConfig();
        config.allowsPrereleaseUpdates = prereleases;
        auto manager = makeManager(config);
        manager->start();
        ASSERT_NE(recording.updaterDelegate, nullptr);
        EXPECT_EQ(recording.updaterDelegate->feedUrlString(), "https://dl.example.com/tarnel/appcast.xml");
        // Without prereleases the set is empty and does not even name "stable"; with them all
        // three channels are listed.
        EXPECT_EQ(recording.updaterDelegate->allowedChannels(),
                  prereleases ? QSet<QString>({"stable", "beta", "prerelease"}) : QSet<QString>());
    }
}

TEST_F(FlarionManagerTest, GentleRemindersDeferOnlyAnAccessoryAppOutOfFocus)
{
    auto manager = makeManager();
    // Just one pairing lets the manager take over from the driver: an accessory app without
    // immediate focus. Regular and prohibited apps leave it to the driver even out of focus.
    const struct {
        ORVActivationPolicy policy;
        bool immediateFocus;
        bool driverShows;
    } cases[] = {
        {ORVActivationPolicy::accessory, false, false}, {ORVActivationPolicy::accessory, true, true},
        {ORVActivationPolicy::regular, false, true},    {ORVActivationPolicy::regular, true, true},
        {ORVActivationPolicy::prohibited, false, true},
    };
    FlarionGentleDriverDelegate *gentle = manager->gentleDelegate();
    EXPECT_TRUE(gentle->supportsGentleScheduledUpdateReminders());
    for (const auto &c : cases) {
        // The manager was built before this change, so the rows pass only if the policy is asked
        // for at each call.
        policy = c.policy;
        EXPECT_EQ(gentle->shouldHandleShowingScheduledUpdate(FeedItem{}, c.immediateFocus), c.driverShows)
            << int(c.policy) << ' ' << c.immediateFocus;
    }
    // The fixture's policy is prohibited after the last row, so this answer comes from the
    // application itself and not from the function given to the manager.
    EXPECT_EQ(currentActivationPolicy(), ORVActivationPolicy::regular);
}

TEST_F(FlarionManagerTest, PendingUpdateVersionFollowsTheGentleDelegate)
{
    auto manager = makeManager();
    SignalLog signals_(*manager);
    FeedItem update;
    update.buildVersion = "150";
    update.displayVersion = "1.5";
    FlarionGentleDriverDelegate *gentle = manager->gentleDelegate();

    // The manager is not started: the gentle delegate exists from construction and passes its
    // version on without a controller.
    gentle->willHandleShowingUpdate(false, update, {false});
    EXPECT_EQ(gentle->pendingUpdateVersion(), std::optional<QString>("1.5"));
    EXPECT_EQ(manager->pendingUpdateVersion(), std::optional<QString>("1.5"));
    // Called with both flags reversed, it publishes the same version again, so neither flag
    // decides whether an update is pending. The user's attention is what clears it.
    gentle->willHandleShowingUpdate(true, update, {true});
    gentle->didReceiveUserAttention(update);
    EXPECT_EQ(manager->pendingUpdateVersion(), std::nullopt);
    EXPECT_EQ(signals_.entries, QStringList({"will", "pending 1.5", "will", "pending 1.5", "will", "pending none"}));
}

TEST_F(FlarionManagerTest, DiagnosticsReadTheBundleAgainAtEveryCall)
{
    auto manager = makeManager();
    EXPECT_EQ(manager->diagnostics().bundleVersion, std::nullopt);
    // Set after the manager was built and had already answered once, so a value read early and
    // kept would still be absent below.
    bundle.set(tarnel::platform::bundlekeys::shortVersion, "1.4");
    const ORVFlarionDiagnostics diagnostics = manager->diagnostics();
    EXPECT_EQ(diagnostics.bundleVersion, std::optional<QString>("1.4"));
    // The expected address comes from the configuration; the bundle has no feed address at this
    // point.
    EXPECT_EQ(diagnostics.expectedFeedURL, manager->config().appcastURL);
}

} // namespace
