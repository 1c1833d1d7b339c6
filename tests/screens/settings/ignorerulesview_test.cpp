/*
 * Tests the ignore rules sheet together with the rule store and the scan session. Each test puts
 * rules into a harness's store, opens the sheet through OpenSheet, works it with clicks or keys,
 * and then reads the sheet and the store. A change goes from a control into the store, and the
 * sheet follows the store, so tests let pending events and deletions run before they look for
 * widgets that came or went. Rows are found by rule id, and the store lists the newest rule first,
 * which the indexes in the tests depend on.
 */
#include "screens/settings/ignorerulesview.h"

#include "config/ignorerulestore.h"
#include "screens/common/ignorerulecomposer.h"
#include "screens/settings/ignorerulespresenter.h"
#include "screens/support/keyboardfocus.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/screenharness.h"
#include "support/namedchild.h"
#include "widgets/elidedlabel.h"
#include "widgets/toggleswitch.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using Kind = IgnoreRule::Kind;

namespace {

// Keeps a sheet open over a window of its own. The window is the sheet's parent and deletes it;
// members go in reverse order, so the presenter is destroyed last and outlives the sheet that was
// built with it.
struct OpenSheet {
    IgnoreRulesPresenter presenter;
    QWidget window;
    // Does not own the sheet, and turns null when the sheet is deleted instead of dangling.
    QPointer<IgnoreRulesView> sheet;

    explicit OpenSheet(AppStore &store) : presenter(store.ignoreRules(), store.scanSession(), store.ignoreActions())
    {
        window.resize(900, 700);
        window.show();
        // open() returns at once, unlike exec(), so the test can go on and send input to the
        // sheet.
        sheet = new IgnoreRulesView(presenter, store.folderAsker(), &window);
        sheet->open();
    }

    // Goes by id, so a copy of a rule taken before it was switched still finds its switch. The
    // rule must still be listed: row() gives null for a removed one.
    ToggleSwitch *switchOf(const IgnoreRule &rule) const
    {
        return namedChild<ToggleSwitch>(sheet->row(rule.id()), QStringLiteral("ignore-rule-switch"));
    }
};

} // namespace

TEST(IgnoreRulesView, EmptyStateUntilTheComposerAddsTheFirstRule)
{
    ScreenHarness harness;
    OpenSheet open(harness.store());
    EXPECT_TRUE(visibleChild(open.sheet, QStringLiteral("ignore-rules-empty")));
    EXPECT_FALSE(visibleChild(open.sheet, QStringLiteral("ignore-rules-list")));
    EXPECT_FALSE(visibleChild(open.sheet, QStringLiteral("ignore-rules-banner")));
    saveScreenshot(open.sheet, QStringLiteral("ignore-rules-empty"));
    expectLayoutHoldsAsShown(open.sheet, QStringLiteral("ignore rules"), QStringLiteral("empty"));

    QTest::mouseClick(namedChild<QPushButton>(open.sheet, QStringLiteral("ignore-rules-add")), Qt::LeftButton);
    ASSERT_TRUE(open.sheet->isShowingComposer());
    IgnoreRuleComposer *composer = open.sheet->composer();
    QTest::keyClicks(composer->findChild<QLineEdit *>(QStringLiteral("composer-value")), QStringLiteral("**/dist"));
    QTest::mouseClick(composer->findChild<QPushButton *>(QStringLiteral("composer-add")), Qt::LeftButton);
    // The sheet follows the store on the next turn.
    settleEvents();
    flushDeletes();

    EXPECT_FALSE(open.sheet->isShowingComposer());
    ASSERT_EQ(harness.store().ignoreRules().rules().size(), 1);
    EXPECT_FALSE(visibleChild(open.sheet, QStringLiteral("ignore-rules-empty")));
    EXPECT_TRUE(visibleChild(open.sheet, QStringLiteral("ignore-rules-list")));
    // The id was made when the composer added the rule, so it is read back from the store.
    IgnoreRuleRow *row = open.sheet->row(harness.store().ignoreRules().rules().at(0).id());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(namedChild<ElidedLabel>(row, QStringLiteral("ignore-rule-title"))->text(), QStringLiteral("**/dist"));
    EXPECT_EQ(namedChild<ElidedLabel>(row, QStringLiteral("ignore-rule-caption"))->text(),
              QStringLiteral("Path pattern \u00B7 Active"));
}

TEST(IgnoreRulesView, ListsRulesInStoredOrderWithPausedRowsDimmed)
{
    ScreenHarness harness;
    IgnoreRuleStore &rules = harness.store().ignoreRules();
    rules.add(IgnoreRule(Kind::folder, QStringLiteral("/Users/you/Work/ClientA"), QStringLiteral("ClientA")));
    rules.add(IgnoreRule(Kind::artefactType, QStringLiteral("derivedData"), QStringLiteral("All DerivedData")));
    // The pattern looks like markup, so the screenshot and the layout check also cover text that a
    // label could take for rich text.
    rules.add(IgnoreRule(Kind::pathPattern, QStringLiteral("**/<b>release</b>")));
    // A copy from before the pause, good for its id only: its own enabled state does not follow
    // the store.
    const IgnoreRule paused = rules.rules().at(1);
    rules.setEnabled(paused.id(), false);

    OpenSheet open(harness.store());
    EXPECT_TRUE(visibleChild(open.sheet, QStringLiteral("ignore-rules-list")));
    QList<QWidget *> order;
    for (const IgnoreRule &rule : rules.rules())
        order.append(open.sheet->row(rule.id()));
    // Compares each row with the one before it, so three rules give two comparisons, and rows at
    // equal heights fail too.
    for (qsizetype i = 1; i < order.size(); ++i)
        EXPECT_LT(order.at(i - 1)->y(), order.at(i)->y()) << "row " << i;

    IgnoreRuleRow *pausedRow = open.sheet->row(paused.id());
    EXPECT_DOUBLE_EQ(pausedRow->rowOpacity(), 0.55);
    EXPECT_FALSE(open.switchOf(paused)->isChecked());
    EXPECT_EQ(open.switchOf(paused)->toolTip(), QStringLiteral("Rule is paused"));
    EXPECT_EQ(namedChild<ElidedLabel>(pausedRow, QStringLiteral("ignore-rule-caption"))->text(),
              QStringLiteral("Artefact type \u00B7 DerivedData"));
    const IgnoreRule active = rules.rules().at(0);
    EXPECT_DOUBLE_EQ(open.sheet->row(active.id())->rowOpacity(), 1.0);
    EXPECT_EQ(open.switchOf(active)->toolTip(), QStringLiteral("Rule is active"));
    saveScreenshot(open.sheet, QStringLiteral("ignore-rules-list"));
    expectLayoutHoldsAsShown(open.sheet, QStringLiteral("ignore rules"), QStringLiteral("list"));
}

TEST(IgnoreRulesView, SwitchingOnTakesMatchesOutOfTheResultSwitchingOffAndRemovingDoNot)
{
    ScreenHarness harness;
    const ArtefactItem shop = harness.folderItem(QStringLiteral("shop/node_modules"));
    const ArtefactItem blog = harness.folderItem(QStringLiteral("blog/node_modules"));
    IgnoreRuleStore &rules = harness.store().ignoreRules();
    rules.add(IgnoreRule(Kind::folder, harness.tree().path(QStringLiteral("shop"))));
    rules.add(IgnoreRule(Kind::folder, harness.tree().path(QStringLiteral("blog"))));
    // The newest rule stands first: shop was added before blog, so shop is at 1 and blog at 0.
    const IgnoreRule shopRule = rules.rules().at(1);
    const IgnoreRule blogRule = rules.rules().at(0);
    // Both rules are paused before the scan is shown, so both folders start out in the result.
    rules.setEnabled(shopRule.id(), false);
    rules.setEnabled(blogRule.id(), false);
    harness.showScan(ScreenHarness::resultOf({shop, blog}));

    OpenSheet open(harness.store());
    // Reads the session afresh on each call, so it counts the result as it stands after the latest
    // click.
    const auto artefactCount = [&harness] { return harness.store().scanSession().result().artefacts.size(); };
    // Switching the shop rule on takes the count from 2 to 1, and the item left must be the blog
    // one, whose rule is still paused.
    QTest::mouseClick(open.switchOf(shopRule), Qt::LeftButton);
    EXPECT_TRUE(rules.rules().at(1).enabled());
    ASSERT_EQ(artefactCount(), 1);
    EXPECT_EQ(harness.store().scanSession().result().artefacts.at(0).id, blog.id);
    EXPECT_DOUBLE_EQ(open.sheet->row(shopRule.id())->rowOpacity(), 1.0);

    QTest::mouseClick(open.switchOf(shopRule), Qt::LeftButton);
    EXPECT_FALSE(rules.rules().at(1).enabled());
    EXPECT_EQ(artefactCount(), 1) << "what a paused rule hid comes back only with the next scan";

    // The blog rule was paused throughout, so removing it leaves the one remaining item alone; its
    // row goes and the shop rule is left.
    QTest::mouseClick(namedChild<QPushButton>(open.sheet->row(blogRule.id()), QStringLiteral("ignore-rule-remove")),
                      Qt::LeftButton);
    flushDeletes();
    ASSERT_EQ(rules.rules().size(), 1);
    EXPECT_EQ(open.sheet->row(blogRule.id()), nullptr);
    EXPECT_EQ(artefactCount(), 1);

    // With the last rule gone, the sheet must return to its empty state without being opened
    // again.
    QTest::mouseClick(namedChild<QPushButton>(open.sheet->row(shopRule.id()), QStringLiteral("ignore-rule-remove")),
                      Qt::LeftButton);
    flushDeletes();
    EXPECT_TRUE(visibleChild(open.sheet, QStringLiteral("ignore-rules-empty")));
}

TEST(IgnoreRulesView, KeyboardReachesTheSwitchesAndReturnOrEscapeClose)
{
    ScreenHarness harness;
    harness.store().ignoreRules().add(IgnoreRule(Kind::pathPattern, QStringLiteral("**/dist")));
    const IgnoreRule rule = harness.store().ignoreRules().rules().at(0);
    OpenSheet open(harness.store());
    open.sheet->activateWindow();
    ToggleSwitch *toggle = open.switchOf(rule);
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(harness.store().ignoreRules().rules().at(0).enabled());
    EXPECT_EQ(open.switchOf(rule), toggle) << "the row is updated in place, keeping the focus";

    // In a dialog an auto-default button takes Return while it has the focus. If "Remove" were
    // one, Return would delete a rule instead of closing the sheet.
    for (QPushButton *button : open.sheet->findChildren<QPushButton *>()) {
        if (button->objectName() != QLatin1String("ignore-rules-done")) {
            EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
        }
    }
    // The spy must exist before the key is sent, since it counts only what is emitted after it was
    // made.
    QSignalSpy finished(open.sheet, &QDialog::finished);
    QTest::keyClick(toggle, Qt::Key_Return);
    ASSERT_EQ(finished.count(), 1) << "Return is \"Done\"";

    // A second sheet on the same store, because the first one is closed. The rule must still be
    // there after both ways of closing.
    OpenSheet again(harness.store());
    QSignalSpy closed(again.sheet.data(), &QDialog::finished);
    QTest::keyClick(again.sheet, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(harness.store().ignoreRules().rules().size(), 1);
}

// The list scrolls but is no Tab stop of its own, which would show nothing:
// Tab goes from the sheet's buttons straight to the rows' controls.
TEST(IgnoreRulesView, TabGoesFromTheButtonsToTheRowsWithoutStoppingOnTheList)
{
    ScreenHarness harness;
    harness.store().ignoreRules().add(IgnoreRule(Kind::pathPattern, QStringLiteral("**/dist")));
    OpenSheet open(harness.store());
    // Tab order is a ring, so the names are read from a fixed button on and the expected text does
    // not depend on where the walk began.
    const QStringList names = startingAt(objectNames(tabOrder(open.sheet)), QStringLiteral("ignore-rules-add"));
    EXPECT_EQ(names.join(u' ').toStdString(),
              "ignore-rules-add ignore-rules-done ignore-rule-switch ignore-rule-remove");
}

TEST(IgnoreRulesView, AFailingSaveShowsTheBannerAgainAfterEachChange)
{
    // A damaged file: the store refuses every later write in this run.
    ScreenHarness harness(true, {{QStringLiteral("ignore-rules.json"), QByteArrayLiteral("{ not json")}});
    IgnoreRuleStore &rules = harness.store().ignoreRules();
    // The error must already stand after loading; without it the changes below would save and
    // raise no banner.
    ASSERT_TRUE(rules.persistenceErrorMessage().has_value());
    rules.add(IgnoreRule(Kind::pathPattern, QStringLiteral("**/dist")));
    rules.add(IgnoreRule(Kind::pathPattern, QStringLiteral("**/out")));

    OpenSheet open(harness.store());
    // Each call checks that the banner is up, closes it and checks that it is gone. A later call
    // can therefore pass only if the change before it raised the banner anew. A failed ASSERT here
    // leaves the lambda, not the test.
    const auto dismiss = [&open] {
        ASSERT_TRUE(visibleChild(open.sheet, QStringLiteral("ignore-rules-banner")));
        QTest::mouseClick(namedChild<QWidget>(namedChild(open.sheet, QStringLiteral("ignore-rules-banner")),
                                              QStringLiteral("dismissButton")),
                          Qt::LeftButton);
        // The sheet follows the store on the next turn.
        settleEvents();
        flushDeletes();
        EXPECT_FALSE(visibleChild(open.sheet, QStringLiteral("ignore-rules-banner")));
    };
    saveScreenshot(open.sheet, QStringLiteral("ignore-rules-banner"));
    expectLayoutHoldsAsShown(open.sheet, QStringLiteral("ignore rules"), QStringLiteral("banner"));
    // The banner's box ends with it: the rows follow at the list's own inset.
    QWidget *slot = namedChild(open.sheet, QStringLiteral("ignore-rules-banner"));
    // QRect::bottom() is the last row inside the rectangle: in a parent 60 high, a banner that
    // ends flush with it has its bottom at 59.
    EXPECT_EQ(slot->geometry().bottom(), slot->parentWidget()->height() - 1);
    dismiss();
    // Switching a rule and removing one are two separate writes. Both fail, and each has to bring
    // back the banner that was just dismissed.
    QTest::mouseClick(open.switchOf(rules.rules().at(0)), Qt::LeftButton);
    dismiss();
    QTest::mouseClick(
        namedChild<QPushButton>(open.sheet->row(rules.rules().at(0).id()), QStringLiteral("ignore-rule-remove")),
        Qt::LeftButton);
    flushDeletes();
    EXPECT_EQ(rules.rules().size(), 1) << "the change stands in memory";
    dismiss();
}
