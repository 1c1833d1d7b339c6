/*
 * Checks what the user sees of the update manager: the settings view, the badge, the menu command
 * and the texts they show. The text functions are compared with tables and need no manager, while
 * the widget tests run a started manager on a recording controller and a fake clock, so no feed is
 * fetched. A test sets off a check, reads the widgets while it is running, and where it needs a
 * result hands a finished check to the recording updater. Widgets are read straight after each
 * step, which requires them to follow the manager without a turn of the event loop.
 */
#include "kits/updates/flarionmanager.h"
#include "kits/updates/flarionviews.h"
#include "platform/bundleinfo.h"

#include "flarionfakes.h"
#include "support/namedchild.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace orv;
using namespace tarnel::testing;
using tarnel::updatefeed::CheckOutcome;
using tarnel::updatefeed::FetchError;
namespace bundlekeys = tarnel::platform::bundlekeys;

TEST(FlarionViewTexts, StatusAndBadgeTextOfEveryState)
{
    // The status line carries detail and the badge stays short: a cancelled update reads "The
    // update was cancelled." in the first and "Update failed" in the second. A version is put in
    // brackets only when the state has one, and the download fraction 0.4 appears in neither text.
    const struct {
        ORVFlarionState state;
        QString status;
        QString badge;
    } cases[] = {
        {ORVFlarionState::updateAvailable("1.5"), "Update available (1.5)", "Update available"},
        {ORVFlarionState::updateAvailable(), "Update available", "Update available"},
        {ORVFlarionState::downloading(0.4), "Downloading…", "Downloading…"},
        {ORVFlarionState::readyToInstall("1.5"), "Ready to install", "Ready to install"},
        {ORVFlarionState::failed(ORVFlarionError::cancelled()), "The update was cancelled.", "Update failed"},
        {ORVFlarionState::idle(), "Idle", "Updates"},
        {ORVFlarionState::checking(), "Checking…", "Checking…"},
        {ORVFlarionState::noUpdateAvailable(), "Up to date", "Up to date"},
        {ORVFlarionState::installing(), "Installing…", "Installing…"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ORVFlarionSettingsView::statusText(c.state), c.status);
        EXPECT_EQ(ORVFlarionUpdateBadge::label(c.state), c.badge);
    }
}

TEST(FlarionViewTexts, LastCheckUsesTheMediumDateAndShortTime)
{
    // Local time is shown without conversion, so the expected texts hold in whatever time zone the
    // tests run.
    const QDateTime date(QDate(2026, 3, 1), QTime(9, 30), Qt::LocalTime);
    // The locale is passed in, so the result does not depend on the machine's settings. It decides
    // the order of the date, the month name and the 12 or 24 hour clock.
    EXPECT_EQ(flarionLastCheckText(date, QLocale(QLocale::English, QLocale::UnitedStates)), "Mar 1, 2026, 9:30 AM");
    EXPECT_EQ(flarionLastCheckText(date, QLocale(QLocale::German, QLocale::Germany)), "1. März 2026, 09:30");
}

class FlarionViewsTest : public ::testing::Test {
protected:
    FlarionViewsTest()
    {
        // The build number is left unset, which the settings view has to show as a dash.
        bundle.set(bundlekeys::shortVersion, "1.4");
        // The fake clock lets a test compare the time of the last check exactly, with no
        // tolerance.
        manager = std::make_unique<ORVFlarionManager>(
            tarnelUpdateConfig(), bundle, ORVFlarionManagerDependencies{recording.factory(), {}, clock.clock()});
        manager->start();
    }

    // Defaults to QLabel because the value fields are labels; a lookup of another kind of widget
    // names its type.
    template <typename T = QLabel>
    static T *child(QWidget &view, const char *name)
    {
        return tarnel::testing::namedChild<T>(&view, QString::fromLatin1(name));
    }

    FakeBundleInfo bundle;
    FakeClock clock;
    RecordingControllerFactory recording;
    std::unique_ptr<ORVFlarionManager> manager;
};

TEST_F(FlarionViewsTest, SettingsViewShowsTheManagerAndDisablesItsButtonWhileACheckRuns)
{
    ORVFlarionSettingsView view(manager.get());
    view.resize(view.sizeHint());
    view.show();
    EXPECT_EQ(view.minimumSizeHint().width(), 380);
    EXPECT_EQ(child(view, "productValue")->text(), "Tarnel");
    EXPECT_EQ(child(view, "versionValue")->text(), "1.4");
    EXPECT_EQ(child(view, "buildValue")->text(), "—");
    EXPECT_EQ(child(view, "lastCheckedValue")->text(), "Never");
    EXPECT_EQ(child(view, "statusValue")->text(), "Idle");
    EXPECT_EQ(child(view, "automaticChecksValue")->text(), "On");
    EXPECT_EQ(child(view, "automaticDownloadsValue")->text(), "Off");
    auto *button = child<QPushButton>(view, "checkForUpdatesButton");
    EXPECT_TRUE(button->isEnabled());
    view.grab().save(QDir::temp().filePath("flarion-settings-idle.png"));

    QTest::mouseClick(button, Qt::LeftButton);
    // Shows that the click went through the manager to the controller as a check by the user, not
    // as a background one.
    EXPECT_EQ(recording.log.back(), "user check");
    EXPECT_EQ(child(view, "statusValue")->text(), "Checking…");
    // The time of the last check is already set while the check is still running, so it marks the
    // start of the check and not its end.
    EXPECT_EQ(child(view, "lastCheckedValue")->text(), flarionLastCheckText(clock.now()));
    EXPECT_FALSE(button->isEnabled());

    // Ends the check by hand with an error text that contains markup. The manager and the view
    // take it in before the call returns, since the next line reads the label at once.
    recording.controller->recordingUpdater.finish(
        finishedCheck(CheckOutcome::Kind::failed, std::nullopt, "<b>offline</b>"));
    EXPECT_EQ(child(view, "statusValue")->text(), "Update check failed: <b>offline</b>");
    // By default a QLabel guesses the format and would render the tags as bold text; plain text
    // shows the message character for character.
    EXPECT_EQ(child(view, "statusValue")->textFormat(), Qt::PlainText);
    // The layout runs from the event loop; a busy machine may need more than one turn.
    auto *status = child(view, "statusValue");
    EXPECT_TRUE(QTest::qWaitFor([status] { return status->width() >= status->sizeHint().width(); }, 5000))
        << "a long status widens the form instead of being cut";
    EXPECT_TRUE(button->isEnabled());
    view.grab().save(QDir::temp().filePath("flarion-settings-failed.png"));
}

TEST_F(FlarionViewsTest, BadgeFollowsTheState)
{
    ORVFlarionUpdateBadge badge(manager.get());
    badge.show();
    EXPECT_EQ(badge.text(), "Updates");
    // Kept to compare with later: a change of text may alter the width of the badge but must not
    // alter its height.
    const QSize idleSize = badge.sizeHint();
    manager->checkForUpdates();
    EXPECT_EQ(badge.text(), "Checking…");
    recording.controller->recordingUpdater.finish(finishedCheck(CheckOutcome::Kind::noUpdateFound));
    EXPECT_EQ(badge.text(), "Up to date");
    EXPECT_EQ(badge.sizeHint().height(), idleSize.height());
    // Screen readers get the accessible name, so it has to change along with the visible text.
    EXPECT_EQ(badge.accessibleName(), "Up to date");
    badge.resize(badge.sizeHint());
    badge.grab().save(QDir::temp().filePath("flarion-badge.png"));
}

TEST_F(FlarionViewsTest, MenuCommandSitsAfterAboutAndFollowsCanCheck)
{
    QMenu applicationMenu;
    QAction *about = applicationMenu.addAction("About Tarnel");
    about->setMenuRole(QAction::AboutRole);
    QAction *quit = applicationMenu.addAction("Quit");
    ORVFlarionMenu menu(manager.get());
    menu.install(&applicationMenu);
    QAction *check = menu.checkForUpdatesAction();
    // The command has to come directly after the About entry, ahead of Quit, and not at the end of
    // the menu.
    EXPECT_EQ(applicationMenu.actions(), QList<QAction *>({about, check, quit}));
    EXPECT_EQ(check->text(), "Check for Updates…");
    EXPECT_TRUE(check->isEnabled());

    check->trigger();
    EXPECT_EQ(manager->state(), ORVFlarionState::checking());
    EXPECT_FALSE(check->isEnabled());
    // Clearing the error leaves the checking state even though the updater has given no answer,
    // and that alone enables the command again.
    manager->clearError();
    EXPECT_TRUE(check->isEnabled());

    // Without an About entry the command goes to the end, so "Preferences" stays first. Both menu
    // objects follow the same manager.
    QMenu withoutAbout;
    QAction *only = withoutAbout.addAction("Preferences");
    ORVFlarionMenu second(manager.get());
    second.install(&withoutAbout);
    EXPECT_EQ(withoutAbout.actions().size(), 2);
    EXPECT_EQ(withoutAbout.actions().front(), only);
}

} // namespace
