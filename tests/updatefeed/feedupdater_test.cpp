/*
 * Runs the updater against a local HTTP responder that serves the feed, with a hand-moved clock, a
 * timer that only records how it was armed, and a driver that logs what the user would see. A test
 * starts a check by calling the updater or by invoking the recorded timer callback, then spins the
 * event loop until the check ends. It then compares the checkFinished outcome, the driver's log
 * and the requests the responder received. Advancing the clock fires nothing, so scheduling tests
 * advance it first and then call the callback.
 */
#include "updatefeed/feedupdater.h"
#include "updatefeed/standardcontroller.h"

#include "feedfixtures.h"
#include "support/fakeclock.h"
#include "support/loopbackresponder.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tarnel::updatefeed;
using namespace std::chrono_literals;
using tarnel::testing::FakeClock;
using tarnel::testing::feedItemXml;
using tarnel::testing::feedXml;
using tarnel::testing::LoopbackResponder;

// The updater owns the timer, so what it records lives in a shared State that the test holds too
// and can still read after the timer is gone.
struct FakeTimer final : CheckTimer {
    struct State {
        bool active = false;
        // Minus one means never armed, which keeps it apart from 0ms, a real request to fire at
        // once.
        std::chrono::milliseconds delay{-1};
        std::function<void()> fired;
        int starts = 0;
    };
    explicit FakeTimer(std::shared_ptr<State> state) : state(std::move(state)) {}
    void start(std::chrono::milliseconds delay, std::function<void()> fired) override
    {
        state->active = true;
        state->delay = delay;
        state->fired = std::move(fired);
        ++state->starts;
    }
    // Leaves the callback and the delay in place, so only the active flag tells a stopped timer
    // from an armed one.
    void stop() override { state->active = false; }
    std::shared_ptr<State> state;
};

struct FixedDelegate final : UpdaterDelegate {
    QString url;
    QSet<QString> channels;
    QString feedUrlString() const override { return url; }
    QSet<QString> allowedChannels() const override { return channels; }
};

struct RecordingDriver final : UserDriver {
    QStringList calls;
    void showUpdateFound(const FeedItem &item, const UserUpdateState &state) override
    {
        calls << QStringLiteral("found %1 %2").arg(item.buildVersion, state.userInitiated ? "user" : "background");
    }
    void showUpdateNotFound() override { calls << "not found"; }
    void showUpdaterError(const QString &message) override { calls << "error " + message; }
};

// Tests keep their updaters as locals, so these members outlive each updater that holds raw
// pointers to the delegate and the driver.
class FeedUpdaterTest : public ::testing::Test {
protected:
    FeedUpdaterTest()
    {
        delegate.url = responder.url("/appcast.xml").toString();
        // Both builds are newer than the default running build 100, so a check has to pick 120
        // over 110 as well as find an update.
        responder.setBody("/appcast.xml", feedXml(feedItemXml("110", "1.1") + feedItemXml("120", "1.2")));
    }

    std::unique_ptr<FeedUpdater> makeUpdater(QString runningBuild = "100")
    {
        UpdaterOptions options;
        options.runningBuildVersion = std::move(runningBuild);
        options.runningSystemVersion = "6.1.0";
        options.fetch.allowLoopbackHttp = true;
        options.fetch.timeout = 5s;
        options.clock = clock.clock();
        // Captures the shared state by value, so each updater made in one test records into the
        // same State and the latest start overwrites the earlier one.
        options.makeTimer = [state = timer] { return std::make_unique<FakeTimer>(state); };
        return std::make_unique<FeedUpdater>(&delegate, &driver, std::move(options));
    }

    // Call it only once a check has begun, since an idle updater passes at once. The wait runs the
    // event loop, which lets the reply arrive; running out of time records a failure but does not
    // stop the test.
    static void waitUntilIdle(const FeedUpdater &updater)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !updater.isChecking(); }, 10'000));
    }

    LoopbackResponder responder;
    FixedDelegate delegate;
    RecordingDriver driver;
    FakeClock clock;
    std::shared_ptr<FakeTimer::State> timer = std::make_shared<FakeTimer::State>();
};

// NaN needs its own row because each ordered comparison with it is false: a bare std::clamp would
// hand it back unchanged. Infinity must come down to the finite maximum.
TEST_F(FeedUpdaterTest, CheckIntervalIsClampedToAtLeastAnHour)
{
    auto updater = makeUpdater();
    const struct {
        double given;
        double kept;
    } cases[] = {
        {0, 3600},
        {-86400, 3600},
        {1800, 3600},
        {std::nan(""), 3600},
        {3600, 3600},
        {86400, 86400},
        {std::numeric_limits<double>::infinity(), FeedUpdater::kMaximumCheckInterval},
    };
    for (const auto &c : cases) {
        updater->setUpdateCheckInterval(c.given);
        EXPECT_EQ(updater->updateCheckInterval(), c.kept) << c.given;
    }
}

// With a 7200 second interval the first wake comes after 3600 seconds, finds the check not yet due
// and waits another hour. The second wake, at 7200, starts the check.
TEST_F(FeedUpdaterTest, ScheduledChecksFollowTheClockWhileAutomaticChecksAreOn)
{
    auto updater = makeUpdater();
    updater->setAutomaticallyChecksForUpdates(true);
    updater->setUpdateCheckInterval(7200);
    EXPECT_FALSE(timer->active) << "nothing is scheduled before start";

    updater->start();
    ASSERT_TRUE(timer->active);
    EXPECT_EQ(timer->delay, 1h) << "the timer wakes at least hourly";

    clock.advance(3600);
    timer->fired();
    EXPECT_TRUE(timer->active) << "not due yet: re-armed";
    EXPECT_EQ(timer->delay, 1h);
    EXPECT_TRUE(responder.requests().isEmpty());

    clock.advance(3600);
    // The spy must exist before the callback runs, or it could miss the signal.
    QSignalSpy finished(updater.get(), &Updater::checkFinished);
    timer->fired();
    EXPECT_TRUE(updater->isChecking());
    waitUntilIdle(*updater);
    ASSERT_EQ(finished.size(), 1);
    const auto outcome = finished.front().front().value<CheckOutcome>();
    EXPECT_TRUE(outcome.scheduled);
    EXPECT_FALSE(outcome.userInitiated);
    EXPECT_EQ(responder.requests().size(), 1);
    EXPECT_TRUE(timer->active) << "re-armed after the check";
    // The clock has not moved since the check began, so the dates must match exactly.
    EXPECT_EQ(updater->lastCheckDate(), clock.now());

    updater->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(timer->active);
}

// Three days pass without the timer firing, as during sleep. Setting a one-day interval makes the
// updater work out its delay anew, and a due time already behind the clock must give zero, not a
// negative delay.
TEST_F(FeedUpdaterTest, AMachineThatSleptPastTheDueTimeChecksAtOnce)
{
    auto updater = makeUpdater();
    updater->setAutomaticallyChecksForUpdates(true);
    updater->start();
    clock.advance(3 * 86400);
    updater->setUpdateCheckInterval(86400);
    EXPECT_EQ(timer->delay, 0ms);
}

// The slow answer keeps the first check in flight while two more are asked for. The user's request
// turns the running background check into a user one, and the later background request must not
// turn it back; there is still one fetch, one signal and one message.
TEST_F(FeedUpdaterTest, ACheckAskedForWhileOneRunsJoinsIt)
{
    LoopbackResponder::Answer slow;
    slow.delay = 200ms;
    slow.body = feedXml(feedItemXml("120", "1.2"));
    responder.setAnswer("/appcast.xml", slow);
    auto updater = makeUpdater();
    QSignalSpy finished(updater.get(), &Updater::checkFinished);

    updater->checkForUpdatesInBackground();
    updater->checkForUpdates();
    updater->checkForUpdatesInBackground();
    waitUntilIdle(*updater);

    EXPECT_EQ(responder.requests().size(), 1);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.front().front().value<CheckOutcome>().userInitiated);
    EXPECT_EQ(driver.calls, QStringList{"found 120 user"});
}

TEST_F(FeedUpdaterTest, AnUpdaterDestroyedDuringACheckReportsNothingAndDoesNotCrash)
{
    LoopbackResponder::Answer slow;
    slow.delay = 100ms;
    slow.body = feedXml(feedItemXml("120", "1.2"));
    responder.setAnswer("/appcast.xml", slow);
    auto updater = makeUpdater();
    updater->checkForUpdates();
    // Waits for the request to reach the responder, so that the updater is destroyed with an
    // answer really outstanding.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !responder.requests().isEmpty(); }, 5'000));
    updater.reset();
    // Outlasts the delayed answer, then handles queued events, so a callback that survived the
    // updater would run here and show up in the driver's log.
    EXPECT_TRUE(QTest::qWaitFor([&] { return responder.answersDue() == 1; }, 10'000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(driver.calls.isEmpty());
}

TEST_F(FeedUpdaterTest, ReportsEachOutcomeAndShowsWhatTheUserShouldSee)
{
    LoopbackResponder::Answer broken;
    broken.status = 500;
    responder.setAnswer("/broken.xml", broken);
    responder.setBody("/bad.xml", "<rss><channel>");
    // A background check shows the user only a found update; having none and failing stay silent
    // unless the user asked. The outcome carries the kind either way. Running build 120 equals the
    // newest item, which makes it current.
    const struct {
        const char *name;
        const char *path;
        QString runningBuild;
        bool user;
        CheckOutcome::Kind kind;
        QStringList shown;
    } cases[] = {
        {"found, background", "/appcast.xml", "100", false, CheckOutcome::Kind::updateFound, {"found 120 background"}},
        {"found, user", "/appcast.xml", "100", true, CheckOutcome::Kind::updateFound, {"found 120 user"}},
        {"current, background", "/appcast.xml", "120", false, CheckOutcome::Kind::noUpdateFound, {}},
        {"current, user", "/appcast.xml", "120", true, CheckOutcome::Kind::noUpdateFound, {"not found"}},
        {"server error, background", "/broken.xml", "100", false, CheckOutcome::Kind::failed, {}},
        {"server error, user",
         "/broken.xml",
         "100",
         true,
         CheckOutcome::Kind::failed,
         {"error The update server answered with HTTP status 500."}},
        {"bad feed, user",
         "/bad.xml",
         "100",
         true,
         CheckOutcome::Kind::failed,
         {"error The update feed is not well-formed XML (line 1: Premature end of document.)."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The driver is shared by all rows, so an earlier row's calls would otherwise count
        // against this one.
        driver.calls.clear();
        delegate.url = responder.url(c.path).toString();
        auto updater = makeUpdater(c.runningBuild);
        QSignalSpy finished(updater.get(), &Updater::checkFinished);
        if (c.user)
            updater->checkForUpdates();
        else
            updater->checkForUpdatesInBackground();
        waitUntilIdle(*updater);
        ASSERT_EQ(finished.size(), 1);
        const auto outcome = finished.front().front().value<CheckOutcome>();
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.userInitiated, c.user);
        EXPECT_EQ(outcome.startedAt, clock.now());
        EXPECT_EQ(driver.calls, c.shown);
    }
}

// An item without a channel is open to everyone, while one with a channel needs the delegate's
// consent. With no channels allowed, 110 wins although 130 is higher; allowing beta brings in 130.
TEST_F(FeedUpdaterTest, FollowsOnlyTheChannelsTheDelegateAllows)
{
    responder.setBody("/appcast.xml",
                      feedXml(feedItemXml("110", "1.1") + feedItemXml("130", "1.3b1", "<u:channel>beta</u:channel>")));
    for (const auto &[channels, expected] :
         {std::pair{QSet<QString>{}, QString("110")},
          std::pair{QSet<QString>{"stable", "beta", "prerelease"}, QString("130")}}) {
        delegate.channels = channels;
        auto updater = makeUpdater();
        QSignalSpy finished(updater.get(), &Updater::checkFinished);
        updater->checkForUpdatesInBackground();
        waitUntilIdle(*updater);
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.front().front().value<CheckOutcome>().item->buildVersion, expected);
    }
}

TEST_F(FeedUpdaterTest, AutomaticDownloadsAndTheSystemProfileAreKeptButNeverActedOn)
{
    responder.setBody("/appcast.xml", feedXml(feedItemXml("120", "1.2",
                                                          "<enclosure url=\"" + responder.url("/Tarnel.zip").toEncoded()
                                                              + "\" length=\"10\" type=\"application/zip\"/>")));
    // The archive is really served, so a download, if one started, would reach the responder and
    // be counted as a second request.
    responder.setBody("/Tarnel.zip", "PK", "application/zip");
    StandardUpdaterController controller(true, &delegate, std::make_unique<RecordingDriver>(), [&] {
        UpdaterOptions options;
        options.runningBuildVersion = "100";
        options.fetch.allowLoopbackHttp = true;
        options.clock = clock.clock();
        options.makeTimer = [state = timer] { return std::make_unique<FakeTimer>(state); };
        return options;
    }());
    // Set through the base interface and read back from the concrete updater, which shows that
    // both reach the same settings.
    Updater *updater = controller.updater();
    updater->setAutomaticallyDownloadsUpdates(true);
    updater->setSendsSystemProfile(true);
    EXPECT_TRUE(controller.feedUpdater()->automaticallyDownloadsUpdates());
    EXPECT_TRUE(controller.feedUpdater()->sendsSystemProfile());

    controller.checkForUpdates();
    waitUntilIdle(*controller.feedUpdater());
    // Gives work queued behind the finished check a chance to run before the requests are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(responder.requests().size(), 1);
    EXPECT_EQ(responder.requests().front().target, "/appcast.xml") << "no query, no profile";
}

} // namespace
