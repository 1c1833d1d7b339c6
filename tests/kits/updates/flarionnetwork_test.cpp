/*
 * Runs the update layer end to end over HTTP on the loopback interface: a manager built on the
 * standard controller factory fetches a feed, and its state, error, alert and opened links are
 * checked. The fixture registers one path on the responder for each kind of answer, and a test
 * picks its path and starts the manager before asking for a check. Checks finish from the event
 * loop, so a test waits until the manager can check again before it reads the result. The
 * responder and the link opener are shared with the fixture, so a test can ask afterwards what was
 * requested and opened.
 */
#include "kits/updates/flarioncontrollerfactory.h"
#include "kits/updates/flarionmanager.h"
#include "kits/updates/standarduserdriver.h"
#include "platform/bundleinfo.h"

#include "flarionfakes.h"
#include "support/loopbackresponder.h"
#include "support/recordingdesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace orv;
using namespace tarnel::testing;
using namespace std::chrono_literals;
namespace bundlekeys = tarnel::platform::bundlekeys;

// Binds the "u" prefix on the root element, so the items passed in can use u: elements without
// declaring the namespace themselves.
QByteArray feedWith(const QByteArray &items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:u=\"urn:tarnel:update-feed:1\"><channel>" + items
           + "</channel></rss>";
}

// Build 150 is above the installed 140, so this item is offered as an update, while the short
// version 1.5 is the text that states and alerts show.
const QByteArray kRelease150 = "<item><title>Tarnel 1.5</title><u:version>150</u:version>"
                               "<u:shortVersion>1.5</u:shortVersion>"
                               "<u:releaseNotesLink>https://dl.example.com/notes/1.5</u:releaseNotesLink></item>";

class FlarionNetworkTest : public ::testing::Test {
protected:
    FlarionNetworkTest()
    {
        // The build number decides the outcome: 150 in a feed is newer than 140, and 140 in a feed
        // is not. The short version 1.4 turns up in the User-Agent header and in the alert text.
        bundle.set(bundlekeys::shortVersion, "1.4").set(bundlekeys::buildNumber, "140");
        responder.setBody("/tarnel/appcast.xml", feedWith(kRelease150));
        responder.setBody("/current/appcast.xml", feedWith("<item><u:version>140</u:version></item>"));
        responder.setBody("/doctype/appcast.xml", "<!DOCTYPE rss [<!ENTITY a \"b\">]><rss/>");
        // The target is plain http on a host that is not loopback, so the redirect must end as an
        // invalid feed address. Names under .invalid never resolve, so no real server can be
        // reached even if the redirect were followed.
        responder.setRedirect("/moved/appcast.xml", "http://updates.invalid/tarnel/appcast.xml");
        LoopbackResponder::Answer slow;
        // Five seconds lies well beyond the 400 ms time-out used for this path, so the time-out
        // comes first even on a slow machine.
        slow.delay = 5s;
        responder.setAnswer("/slow/appcast.xml", slow);
    }
    ~FlarionNetworkTest() override
    {
        // Closes alerts a test left open, so that a later search through the top-level windows
        // does not find them still visible. By now the test body has ended and its manager is
        // gone.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(window))
                window->close();
    }

    std::unique_ptr<ORVFlarionManager> makeManager(const QString &feedPath, std::chrono::milliseconds timeout = 10s)
    {
        FlarionStandardControllerOptions options;
        // The responder speaks plain http, which the controller refuses without this option.
        options.allowLoopbackHttp = true;
        options.timeout = timeout;
        options.urlOpener = opener;
        const ORVFlarionConfig config = tarnelUpdateConfig(responder.url(feedPath));
        return std::make_unique<ORVFlarionManager>(
            config, bundle,
            ORVFlarionManagerDependencies{standardFlarionControllerFactory(config, bundle, options), {}, {}});
    }

    // Turns the event loop for up to 10 s until the running check has ended. Running out of time
    // is recorded as a failure but does not stop the test, so the checks after it still report.
    static void waitUntilCheckable(const ORVFlarionManager &manager)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return manager.canCheckForUpdates(); }, 10'000));
    }

    FakeBundleInfo bundle;
    LoopbackResponder responder;
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
};

TEST_F(FlarionNetworkTest, ACheckThroughTheUpdateLayerEndsInAResultState)
{
    // No value stands for checks switched on, as the "on" round of TheSwitchTurnsEveryCheckOff
    // shows.
    ScopedEnvironment checksOn("TARNEL_UPDATE_CHECKS", std::nullopt);
    const struct {
        const char *path;
        ORVFlarionState state;
    } cases[] = {
        {"/tarnel/appcast.xml", ORVFlarionState::updateAvailable("1.5")},
        {"/current/appcast.xml", ORVFlarionState::noUpdateAvailable()},
        {"/missing/appcast.xml", ORVFlarionState::failed(ORVFlarionError::updateCheckFailed(
                                     "The update server answered with HTTP status 404."))},
        {"/doctype/appcast.xml", ORVFlarionState::failed(ORVFlarionError::updateCheckFailed(
                                     "The update feed declares a document type, which is not accepted."))},
        {"/moved/appcast.xml", ORVFlarionState::failed(ORVFlarionError::invalidAppcastURL())},
        {"/slow/appcast.xml",
         ORVFlarionState::failed(ORVFlarionError::updateCheckFailed("The update server did not answer in time."))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // Only the answer meant to be too slow meets a short time-out.
        auto manager = makeManager(c.path, QString(c.path).startsWith("/slow") ? 400ms : 10s);
        manager->start();
        manager->checkForUpdates();
        // Must be read before the event loop turns: the state changes within the call itself, and
        // the answer can only arrive later.
        EXPECT_EQ(manager->state(), ORVFlarionState::checking());
        waitUntilCheckable(*manager);
        EXPECT_EQ(manager->state(), c.state);
        EXPECT_EQ(manager->lastError(), c.state.error());
    }
    // Requests gather in the responder over all cases, so the first one belongs to the first row,
    // /tarnel/appcast.xml.
    const auto &request = responder.requests().front();
    EXPECT_EQ(request.header("User-Agent"), "Tarnel/1.4");
}

TEST_F(FlarionNetworkTest, AFeedAddressThatIsNotHttpsIsRefusedWithoutAConnection)
{
    ScopedEnvironment checksOn("TARNEL_UPDATE_CHECKS", std::nullopt);
    const ORVFlarionConfig config = tarnelUpdateConfig(responder.url("/tarnel/appcast.xml"));
    // The production form: no loopback option.
    FlarionStandardControllerOptions production;
    production.urlOpener = opener;
    ORVFlarionManager manager(config, bundle, {standardFlarionControllerFactory(config, bundle, production), {}, {}});
    manager.start();
    manager.checkForUpdatesInBackground();
    waitUntilCheckable(manager);
    // Being able to check does not prove that the error has arrived, so the error is awaited as
    // well before the state is compared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.lastError().has_value(); }, 5'000));
    EXPECT_EQ(manager.state(), ORVFlarionState::failed(ORVFlarionError::invalidAppcastURL()));
    EXPECT_EQ(responder.connectionCount(), 0);
}

TEST_F(FlarionNetworkTest, TheSwitchTurnsEveryCheckOff)
{
    for (const bool switchedOff : {true, false}) {
        SCOPED_TRACE(switchedOff ? "off" : "on");
        ScopedEnvironment variable("TARNEL_UPDATE_CHECKS",
                                   switchedOff ? std::optional<QByteArray>("off") : std::nullopt);
        // The count runs on through both rounds, so each round measures only its own increase.
        const int before = responder.connectionCount();
        auto manager = makeManager("/current/appcast.xml");
        manager->start();
        manager->checkForUpdatesInBackground();
        manager->checkForUpdates();
        if (switchedOff)
            QCoreApplication::processEvents(); // nothing was started that could connect
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return manager->canCheckForUpdates(); }, 10'000));
        EXPECT_EQ(manager->updater()->updaterController() == nullptr, switchedOff);
        // The background check and the user check together make a single connection when checks
        // are on.
        EXPECT_EQ(responder.connectionCount() - before, switchedOff ? 0 : 1);
    }
}

TEST_F(FlarionNetworkTest, AUserCheckShowsItsResultAndTheReleasePageOpensThroughTheOpener)
{
    ScopedEnvironment checksOn("TARNEL_UPDATE_CHECKS", std::nullopt);
    auto manager = makeManager("/tarnel/appcast.xml");
    manager->start();
    manager->checkForUpdates();
    waitUntilCheckable(*manager);
    QMessageBox *found = nullptr;
    // The manager does not hand out its alert here, so it is found by object name. The visibility
    // test passes over closed alerts that still wait for deletion.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == "updateAlert" && window->isVisible())
            found = qobject_cast<QMessageBox *>(window);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(), "A new version of Tarnel is available.");
    EXPECT_EQ(found->informativeText(), "Tarnel 1.5 is available; you have 1.4.");
    EXPECT_EQ(manager->pendingUpdateVersion(), std::optional<QString>("1.5"));

    auto *view = found->findChild<QAbstractButton *>("viewReleasePageButton");
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(opener->opened, QList<QUrl>{QUrl("https://dl.example.com/notes/1.5")});
    // Opening the release page counts as attention, which takes the pending version from 1.5 to
    // none.
    EXPECT_EQ(manager->pendingUpdateVersion(), std::nullopt) << "the user has seen it";
}

} // namespace
