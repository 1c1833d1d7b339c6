/*
 * Tests the window side of the update layer alone: results are handed straight to
 * StandardUserDriver, with no manager and no network. For a scheduled update the driver first asks
 * its delegate whether to show it, then reports what it decided; an update from a user check skips
 * the question. Clicking a button in the alert reports attention to the delegate and, for the
 * release page, passes the address to the opener. Closed or replaced alerts go away through the
 * event loop, so tests that depend on this let events run first.
 */
#include "kits/updates/standarduserdriver.h"

#include "support/recordingdesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tarnel::updatefeed;
using orv::StandardUserDriver;
using tarnel::testing::RecordingUrlOpener;

// Writes each call down as a line of text, so one list comparison checks the calls, their order
// and their arguments. Booleans come out as 0 or 1, as in "should show 1.5 focus 0".
struct RecordingDelegate final : UserDriverDelegate {
    // The delegate's answer for scheduled updates; a test sets it before it calls showUpdateFound.
    bool showScheduled = true;
    QStringList calls;
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool shouldHandleShowingScheduledUpdate(const FeedItem &item, bool immediateFocus) override
    {
        calls << QStringLiteral("should show %1 focus %2").arg(item.shownVersion()).arg(immediateFocus);
        return showScheduled;
    }
    void willHandleShowingUpdate(bool handle, const FeedItem &item, const UserUpdateState &state) override
    {
        calls << QStringLiteral("will show %1 driver %2 user %3")
                     .arg(item.shownVersion())
                     .arg(handle)
                     .arg(state.userInitiated);
    }
    void didReceiveUserAttention(const FeedItem &item) override { calls << "attention " + item.shownVersion(); }
};

class StandardUserDriverTest : public ::testing::Test {
protected:
    StandardUserDriverTest()
    {
        // With both versions set, the display version is the one shown, so the recorded calls say
        // 1.5 and not 150.
        update.buildVersion = "150";
        update.displayVersion = "1.5";
        update.releaseNotesLink = QUrl("https://dl.example.com/notes/1.5");
    }

    FeedItem update;
    RecordingDelegate delegate;
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    // Must stay below the delegate and the opener: members are built in order and destroyed in
    // reverse, so the driver is gone before the delegate it points to.
    StandardUserDriver driver{&delegate, opener, {"Tarnel", "1.4", [] { return false; }}};
};

TEST_F(StandardUserDriverTest, AScheduledUpdateIsShownOnlyWhenTheDelegateLetsIt)
{
    delegate.showScheduled = false;
    // The braces fill the user state: false marks a scheduled check, recorded as "user 0", and
    // true a check the user asked for.
    driver.showUpdateFound(update, {false});
    EXPECT_EQ(driver.alert(), nullptr);
    // A refused update is still reported to the delegate, with "driver 0" to say that the driver
    // is not showing it.
    EXPECT_EQ(delegate.calls, QStringList({"should show 1.5 focus 0", "will show 1.5 driver 0 user 0"}));

    delegate.calls.clear();
    delegate.showScheduled = true;
    // An earlier refusal is not remembered, so the same update is asked about again and can now be
    // shown.
    driver.showUpdateFound(update, {false});
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_TRUE(driver.alert()->isVisible());
    EXPECT_EQ(delegate.calls, QStringList({"should show 1.5 focus 0", "will show 1.5 driver 1 user 0"}));
}

TEST_F(StandardUserDriverTest, AUserCheckShowsTheUpdateWhoseActionOpensTheReleasePage)
{
    driver.showUpdateFound(update, {true});
    QMessageBox *alert = driver.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(delegate.calls, QStringList({"will show 1.5 driver 1 user 1"})) << "a user check asks nobody";
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert->text(), "A new version of Tarnel is available.");
    EXPECT_EQ(alert->informativeText(), "Tarnel 1.5 is available; you have 1.4.");
    EXPECT_EQ(alert->buttons().size(), 2);
    alert->grab().save(QDir::temp().filePath("update-alert.png"));

    QTest::mouseClick(alert->findChild<QAbstractButton *>("viewReleasePageButton"), Qt::LeftButton);
    EXPECT_EQ(opener->opened, QList<QUrl>{QUrl("https://dl.example.com/notes/1.5")});
    EXPECT_EQ(delegate.calls.back(), "attention 1.5");
    // The driver lets go of the alert only after the click has been handled, so the event loop has
    // to run before the pointer is null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return driver.alert() == nullptr; }));
}

TEST_F(StandardUserDriverTest, AReleaseWithoutAnHttpsPageOffersNoLink)
{
    // Both addresses an item can offer are present but neither is https, one being a local file
    // and the other plain http. The alert is therefore left with its OK button alone.
    update.releaseNotesLink = QUrl("file:///Applications/Calculator.app");
    update.link = QUrl("http://dl.example.com/notes");
    driver.showUpdateFound(update, {true});
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->buttons().size(), 1);
    EXPECT_EQ(driver.alert()->findChild<QAbstractButton *>("viewReleasePageButton"), nullptr);
    QTest::mouseClick(driver.alert()->findChild<QAbstractButton *>("okButton"), Qt::LeftButton);
    EXPECT_TRUE(opener->opened.isEmpty());
    // Dismissing the alert counts as attention just as opening the release page does.
    EXPECT_EQ(delegate.calls.back(), "attention 1.5");
}

TEST_F(StandardUserDriverTest, NoUpdateAndErrorsAreShownAsPlainText)
{
    driver.showUpdateNotFound();
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->text(), "You're up to date!");
    EXPECT_EQ(driver.alert()->informativeText(), "Tarnel 1.4 is the newest version available.");

    // The error text holds a link in markup, which must appear as typed and not become clickable.
    driver.showUpdaterError("<a href=\"https://evil.example\">click</a>");
    QCoreApplication::processEvents();
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->text(), "The update check failed.");
    EXPECT_EQ(driver.alert()->informativeText(), "<a href=\"https://evil.example\">click</a>");
    EXPECT_EQ(driver.alert()->textFormat(), Qt::PlainText);
    // QMessageBox keeps the informative text in a separate label, found here by Qt's internal
    // object name, so its format is checked apart from that of the box.
    auto *informative = driver.alert()->findChild<QLabel *>("qt_msgbox_informativelabel");
    ASSERT_NE(informative, nullptr);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
}

// Answers arrive one after another (a user check, then a scheduled one): the
// newer replaces the one on screen, so the user never has two to dismiss.
TEST_F(StandardUserDriverTest, ANewerAnswerReplacesTheAlertOnScreen)
{
    // Counts across the whole application and not through the driver, which knows only its current
    // alert and could not reveal a second one left open.
    const auto updateAlertsOnScreen = [] {
        int shown = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            shown += widget->objectName() == u"updateAlert" && widget->isVisible() ? 1 : 0;
        return shown;
    };
    // Earlier tests' drivers leave theirs to a later deletion.
    const int leftOver = updateAlertsOnScreen();
    driver.showUpdateNotFound();
    // Used only to compare addresses and never dereferenced, since the first alert may be deleted
    // once events run.
    QMessageBox *first = driver.alert();
    driver.showUpdateFound(update, {true});
    QCoreApplication::processEvents();
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_NE(driver.alert(), first);
    // With two alerts left over, for example, the count has to be 3 after each replacement, never
    // 4.
    EXPECT_EQ(updateAlertsOnScreen(), leftOver + 1);
    driver.showUpdaterError("offline");
    QCoreApplication::processEvents();
    EXPECT_EQ(updateAlertsOnScreen(), leftOver + 1);
    EXPECT_EQ(driver.alert()->text(), "The update check failed.");
}

} // namespace
