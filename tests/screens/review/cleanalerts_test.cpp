/*
 * Drives real message boxes with clicks and key presses and checks what each answer does to the
 * store, the Trash and the workspace. The fixture joins a presenter over the harness's store to
 * the object that opens the boxes and to a visible window. A test changes the store, lets events
 * settle so that the box can open, answers it and settles again. Store changes reach the boxes a
 * turn of the event loop later, so a check made without settling would still see the earlier box.
 */
#include "screens/review/cleanconfirmationalerts.h"
#include "screens/review/reviewfixture.h"
#include "screens/support/screenharness.h"
#include "support/futurewait.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// Declaration order matters, as members are built in it and destroyed in reverse. The presenter
// and the window must exist before alerts is made from them, and the presenter outlives the
// window. The store belongs to the harness, so a test has to declare the harness before the
// fixture.
struct AlertsFixture {
    explicit AlertsFixture(ScreenHarness &harness)
        : presenter(cleanAlertsPresenterOver(harness.store()))
        , alerts(new CleanConfirmationAlerts(*presenter, &window))
    {
        window.resize(900, 640);
        window.show();
        settleEvents();
    }
    std::unique_ptr<CleanAlertsPresenter> presenter;
    QWidget window;
    CleanConfirmationAlerts *alerts;

    // Gives null when no box is open, when another one is open and when it is not visible, so one
    // check against null proves that the named box is on screen. It does not wait, so events must
    // have settled first.
    QMessageBox *box(const QString &name) const
    {
        QMessageBox *open = alerts->openBox();
        return open && open->objectName() == name && open->isVisible() ? open : nullptr;
    }
    // Returns nothing because ASSERT_NE leaves a function with a bare return. That ends only this
    // helper: after a missing box or button the test goes on with a recorded failure.
    void press(const QString &button)
    {
        QMessageBox *open = alerts->openBox();
        ASSERT_NE(open, nullptr) << button.toStdString();
        auto *target = open->findChild<QPushButton *>(button);
        ASSERT_NE(target, nullptr) << button.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
        settleEvents();
    }
};

QString informativeText(QMessageBox *box)
{
    return box ? box->informativeText() : QString();
}

} // namespace

// The selection holds one item for each kind of confirmation, so a single request has to ask
// twice. Agreeing to the simulator question moves nothing yet; the clean starts after the second
// yes.
TEST(CleanAlerts, SimulatorThenReviewForTheSameScopeThenTheCleanRuns)
{
    ScreenHarness harness;
    const ArtefactItem device = simulatorDevice(harness);
    const ArtefactItem cache = harness.folderItem(u"shop/.cache"_s, SafetyLevel::reviewFirst);
    harness.showScan(ScreenHarness::resultOf({device, cache}));
    harness.store().selection().toggleSelection(device);
    harness.store().selection().toggleSelection(cache);
    AlertsFixture fixture(harness);

    harness.store().cleanRun().requestClean(CleanScope::allSelected());
    settleEvents();
    ASSERT_NE(fixture.box(u"alert-simulator"_s), nullptr);
    EXPECT_EQ(fixture.box(u"alert-simulator"_s)->text(), u"Some simulators are removed with simctl"_s);
    saveScreenshot(fixture.box(u"alert-simulator"_s), u"alert-simulator"_s);

    fixture.press(u"alert-simulator-confirm"_s);
    // The simulator box closed without clearing the review confirmation
    // that replaced it.
    ASSERT_TRUE(harness.store().cleanRun().pendingClean().has_value());
    EXPECT_EQ(harness.store().cleanRun().pendingClean()->kind, CleanConfirmationKind::review);
    ASSERT_NE(fixture.box(u"alert-review"_s), nullptr);
    saveScreenshot(fixture.box(u"alert-review"_s), u"alert-review"_s);
    EXPECT_TRUE(harness.trashFiles().isEmpty());

    fixture.press(u"alert-review-confirm"_s);
    // The clean runs asynchronously, so its future is awaited before the Trash is looked at.
    EXPECT_TRUE(waitForFuture(harness.store().cleanRun().lastStartedClean()));
    EXPECT_FALSE(harness.store().cleanRun().pendingClean().has_value());
    EXPECT_EQ(fixture.alerts->openBox(), nullptr);
    EXPECT_EQ(harness.trashFiles(), QStringList{u".cache"_s});
}

// Each way out gets a harness of its own, so the second case cannot pass on state the first one
// cleared.
TEST(CleanAlerts, CancelAndEscapeClearThePendingCleanAndNothingMoves)
{
    struct Case {
        const char *name;
        bool escape;
    };
    for (const Case c : {Case{"Cancel", false}, Case{"Escape", true}}) {
        SCOPED_TRACE(c.name);
        ScreenHarness harness;
        const ArtefactItem device = simulatorDevice(harness);
        const ArtefactItem cache = harness.folderItem(u"shop/.cache"_s, SafetyLevel::reviewFirst);
        harness.showScan(ScreenHarness::resultOf({device, cache}));
        harness.store().selection().toggleSelection(device);
        harness.store().selection().toggleSelection(cache);
        AlertsFixture fixture(harness);
        harness.store().cleanRun().requestClean(CleanScope::allSelected());
        settleEvents();
        QMessageBox *box = fixture.box(u"alert-simulator"_s);
        ASSERT_NE(box, nullptr);
        // The key goes to the box and not to a button, which tests that the box ties Escape to its
        // cancel answer.
        if (c.escape) {
            QTest::keyClick(box, Qt::Key_Escape);
            settleEvents();
        } else {
            fixture.press(u"alert-simulator-cancel"_s);
        }
        EXPECT_FALSE(harness.store().cleanRun().pendingClean().has_value());
        EXPECT_EQ(fixture.alerts->openBox(), nullptr);
        EXPECT_TRUE(harness.trashFiles().isEmpty());
        EXPECT_EQ(harness.store().scanSession().result().artefacts.size(), 2);
    }
}

// The pending clean is dropped although the new rule names a different folder: a change of the
// rules is enough.
TEST(CleanAlerts, ARuleAddedWhileTheBoxIsOpenClosesItAndNothingMoves)
{
    ScreenHarness harness;
    const ArtefactItem cache = harness.folderItem(u"shop/.cache"_s, SafetyLevel::reviewFirst);
    harness.showScan(ScreenHarness::resultOf({cache}));
    harness.store().selection().toggleSelection(cache);
    AlertsFixture fixture(harness);
    harness.store().cleanRun().requestClean(CleanScope::allSelected());
    settleEvents();
    // Closing may delete the box. QPointer turns null then, where a plain pointer would dangle, so
    // the check below accepts both a deleted and a hidden box.
    QPointer<QMessageBox> box = fixture.box(u"alert-review"_s);
    ASSERT_NE(box, nullptr);

    harness.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, u"/elsewhere"_s));
    settleEvents();
    EXPECT_FALSE(harness.store().cleanRun().pendingClean().has_value());
    EXPECT_TRUE(box.isNull() || !box->isVisible());
    EXPECT_EQ(fixture.alerts->openBox(), nullptr);
    // A confirmation that arrives after the pending clean was dropped finds nothing to confirm and
    // must move nothing.
    harness.store().cleanRun().confirmPendingClean();
    settleEvents();
    EXPECT_TRUE(harness.trashFiles().isEmpty());
}

// What opens the box is that the message has a value, whatever its text. Closing the box by its
// button or by Escape resets that value.
TEST(CleanAlerts, ExportErrorShowsItsMessageAsWrittenEvenWhenEmpty)
{
    ScreenHarness harness;
    AlertsFixture fixture(harness);
    harness.store().exportActions().setExportErrorMessage(u""_s);
    settleEvents();
    QMessageBox *box = fixture.box(u"alert-export-error"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), u"Couldn\u2019t Export"_s);
    EXPECT_EQ(informativeText(box), QString());
    fixture.press(u"alert-export-error-ok"_s);
    EXPECT_FALSE(harness.store().exportActions().exportErrorMessage().has_value());

    harness.store().exportActions().setExportErrorMessage(u"<b>disk</b> full"_s);
    settleEvents();
    box = fixture.box(u"alert-export-error"_s);
    ASSERT_NE(box, nullptr);
    // This is the object name Qt gives the label behind informativeText, and the label is needed
    // to check the text format. With automatic detection the bold tags would be read as markup and
    // vanish from the message.
    auto *label = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), u"<b>disk</b> full"_s);
    saveScreenshot(box, u"alert-export-error"_s);
    QTest::keyClick(box, Qt::Key_Escape);
    settleEvents();
    EXPECT_FALSE(harness.store().exportActions().exportErrorMessage().has_value());
}

TEST(CleanAlerts, RevealInFinderSelectsTheExportedFileThenCloses)
{
    ScreenHarness harness;
    AlertsFixture fixture(harness);
    // The name holds two opening tags and a %1 to show that the text reaches the box unchanged. A
    // closing tag would bring in a slash and split the name, since the message shows what follows
    // the last slash.
    const QString path = u"/exports/<i>plan<i> %1.json"_s;
    harness.store().exportActions().setExportSuccess(ExportSuccess{u"Plan Exported"_s, path});
    settleEvents();
    QMessageBox *box = fixture.box(u"alert-export-success"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), u"Plan Exported"_s);
    EXPECT_EQ(informativeText(box), u"Saved as <i>plan<i> %1.json."_s);
    saveScreenshot(box, u"alert-export-success"_s);
    fixture.press(u"alert-export-success-reveal"_s);
    // The reveal is one call with the full path, while the box shows the file name alone.
    EXPECT_EQ(harness.workspace().selected, QList<QStringList>{QStringList{path}});
    EXPECT_FALSE(harness.store().exportActions().exportSuccess().has_value());

    // OK only closes.
    harness.store().exportActions().setExportSuccess(ExportSuccess{u"Report Exported"_s, path});
    settleEvents();
    fixture.press(u"alert-export-success-ok"_s);
    EXPECT_EQ(harness.workspace().selected.size(), 1);
    EXPECT_FALSE(harness.store().exportActions().exportSuccess().has_value());
}

TEST(CleanAlerts, EscapeClosesEachBoxAndWritesBackOnlyItsOwnState)
{
    ScreenHarness harness;
    const ArtefactItem cache = harness.folderItem(u"shop/.cache"_s, SafetyLevel::reviewFirst);
    harness.showScan(ScreenHarness::resultOf({cache}));
    harness.store().selection().toggleSelection(cache);
    AlertsFixture fixture(harness);

    harness.store().cleanRun().requestClean(CleanScope::allSelected());
    harness.store().exportActions().setExportSuccess(ExportSuccess{u"Plan Exported"_s, u"/exports/plan.json"_s});
    settleEvents();
    // One box at a time: the confirmation first, the export after it.
    QMessageBox *review = fixture.box(u"alert-review"_s);
    ASSERT_NE(review, nullptr);
    QTest::keyClick(review, Qt::Key_Escape);
    settleEvents();
    EXPECT_FALSE(harness.store().cleanRun().pendingClean().has_value());
    // The export survives the Escape that cleared the clean, and it is what opens the next box.
    EXPECT_TRUE(harness.store().exportActions().exportSuccess().has_value());
    QMessageBox *success = fixture.box(u"alert-export-success"_s);
    ASSERT_NE(success, nullptr);
    QTest::keyClick(success, Qt::Key_Escape);
    settleEvents();
    EXPECT_FALSE(harness.store().exportActions().exportSuccess().has_value());
    // Escape on the success box counts as closing it and not as its reveal button.
    EXPECT_TRUE(harness.workspace().selected.isEmpty());
    EXPECT_EQ(fixture.alerts->openBox(), nullptr);
    EXPECT_TRUE(harness.trashFiles().isEmpty());
}
