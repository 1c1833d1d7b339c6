/*
 * Checks the presenters behind Settings and the first run without their views: a test acts on a
 * presenter or a store and compares what screen() then returns. The presenters work on the stores
 * of one harness, so a test can also change a store behind a presenter's back. Much of what is
 * checked is timing: a presenter's own action shows at once, while several of the store's changes
 * are read after settleEvents(). Scans that must start run on a scripted engine, which counts the
 * starts and leaves it to the test when a scan finishes.
 */
#include "screens/settings/ignorerulespresenter.h"
#include "screens/settings/onboardingpresenter.h"
#include "screens/settings/scansettingspresenter.h"
#include "screens/settings/settingspresenter.h"

#include "app/scanactions.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "screens/support/cleanunderway.h"
#include "screens/support/screenharness.h"
#include "support/scriptedscanengine.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

TEST(SettingsPresenter, CountsTheRulesOnceTheyChangeAndShowsAChosenCategoryAtOnce)
{
    ScreenHarness harness;
    AppStore &store = harness.store();
    const std::unique_ptr<SettingsPresenter> made = makeSettingsPresenter(store.parts());
    SettingsPresenter &presenter = *made;
    // Without rules the count is absent rather than 0, and the text says so in words.
    EXPECT_EQ(presenter.screen(), (SettingsScreen{SettingsCategory::scan, std::nullopt, u"No ignore rules yet"_s}));

    QSignalSpy changed(&presenter, &SettingsPresenter::changed);
    IgnoreRuleStore &rules = harness.store().ignoreRules();
    // Three additions and the switch-off below make four changes within one turn, and the
    // presenter has to gather them into a single signal.
    for (const char *pattern : {"**/a", "**/b", "**/c"})
        rules.add(IgnoreRule(IgnoreRule::Kind::pathPattern, QString::fromLatin1(pattern)));
    rules.setEnabled(rules.rules().at(0).id(), false);
    EXPECT_EQ(changed.count(), 0) << "gathered for the next turn";
    settleEvents();
    EXPECT_EQ(changed.count(), 1) << "four changes, one delivery";
    // The count includes the paused rule: three rules with one switched off give 3, and the text
    // tells the two active ones apart.
    EXPECT_EQ(presenter.screen(), (SettingsScreen{SettingsCategory::scan, qsizetype(3), u"3 rules \u00B7 2 active"_s}));

    presenter.selectCategory(SettingsCategory::cleaning);
    // Goes from 1 to 2 with no turn in between: a choice made through the presenter is not
    // gathered like the rules' changes.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(presenter.screen().category, SettingsCategory::cleaning);
    presenter.selectCategory(SettingsCategory::cleaning);
    EXPECT_EQ(changed.count(), 2) << "the same category again changes nothing";
}

TEST(SettingsPresenter, ResetOnboardingLeavesTheDemoAndShowsTheFirstRunAgainKeepingRoots)
{
    ScreenHarness harness;
    AppStore &store = harness.store();
    SettingsStore &settings = store.settings();
    // Copied before the demo starts, so the comparison at the end covers both entering the demo
    // and the reset.
    const QList<ScanRoot> roots = settings.scanRoots();
    store.scanActions().exploreSampleData();
    // Both conditions must hold first, or the reset below would have nothing to undo and its
    // checks would prove nothing.
    ASSERT_TRUE(store.scanActions().isDemo());
    ASSERT_TRUE(settings.hasCompletedOnboarding());
    const std::unique_ptr<SettingsPresenter> made = makeSettingsPresenter(store.parts());
    SettingsPresenter &presenter = *made;
    presenter.resetOnboarding();
    EXPECT_FALSE(store.scanActions().isDemo());
    EXPECT_FALSE(settings.hasCompletedOnboarding());
    EXPECT_EQ(settings.scanRoots(), roots);
}

TEST(ScanSettingsPresenter, TheScanButtonFollowsTheRootsAndTheScan)
{
    struct Case {
        const char *name;
        bool usableRoot;
        bool scanning;
        // In the table the first value is whether the button is enabled, the second whether a scan
        // runs, the third its title.
        ScanFoldersButtonState button;
    };
    const Case cases[] = {
        {"no usable root", false, false, {false, false, u"Scan These Folders"_s}},
        {"a usable root", true, false, {true, false, u"Scan These Folders"_s}},
        {"scanning", true, true, {false, true, u"Scanning\u2026"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenHarness harness;
        ScriptedScanEngine &engine = harness.useScriptedEngine();
        SettingsStore &settings = harness.store().settings();
        // The list is not empty in this case: it holds one root that cannot be used, so the button
        // has to judge the roots and not merely count them. The other cases keep the root the
        // harness starts with.
        if (!c.usableRoot)
            settings.setScanRoots({ScanRoot{QUuid::createUuid(), QByteArrayLiteral("gone"), std::nullopt, true}});
        ScanSettingsPresenter presenter(settings, harness.store().scanSession(), harness.store().scanActions());
        if (c.scanning) {
            // The scan is started through the presenter under test, and the button must show it
            // without a turn of the event loop.
            presenter.scanTheseFolders();
            EXPECT_EQ(engine.startCount(), 1);
        }
        EXPECT_EQ(presenter.screen().scanButton, c.button) << "at once, without a turn";
        EXPECT_EQ(presenter.screen().roots, settings.scanRoots());
    }
}

// "Scan These Folders" is a way to start a scan while a clean moves items:
// the clean moves nothing after it and its report lists what it left.
TEST(ScanSettingsPresenter, ScanTheseFoldersDuringACleanStopsItsRemainingMoves)
{
    CleanUnderWay clean;
    ScanSettingsPresenter presenter(clean.store().settings(), clean.store().scanSession(), clean.store().scanActions());
    // The presenter exists before the clean begins, so the events settled next give it the chance
    // to react, and the button must still be enabled.
    clean.start();
    settleEvents();
    ASSERT_TRUE(presenter.screen().scanButton.enabled) << "a clean does not close it";
    presenter.scanTheseFolders();
    // The scan starts while the clean is still under way; it does not wait for the clean to
    // finish.
    ASSERT_EQ(clean.scans().startCount(), 1);
    // Finished after the scan was asked for: the order is what makes the remaining moves count as
    // skipped.
    clean.finish();
    clean.expectTheRemainingMovesSkipped();
    // Ends the scan that was opened above, once the clean's outcome has been checked.
    clean.scans().latest().finish(clean.scanResult());
}

TEST(ScanSettingsPresenter, RootsAndTheRecentActivityMenuFollowTheStore)
{
    ScreenHarness harness;
    SettingsStore &settings = harness.store().settings();
    ScanSettingsPresenter presenter(settings, harness.store().scanSession(), harness.store().scanActions());
    EXPECT_TRUE(presenter.screen().recentActivityEnabled);
    EXPECT_EQ(presenter.screen().recentActivityWindow, settings.scanSettings().recentActivityWindow);

    // The presenter's own writes show at once.
    presenter.setRecentActivityWindow(RecentActivityWindow::d7);
    // Both sides are read, the store for the write and the screen for the presenter's own copy of
    // it.
    EXPECT_EQ(settings.scanSettings().recentActivityWindow, RecentActivityWindow::d7);
    EXPECT_EQ(presenter.screen().recentActivityWindow, RecentActivityWindow::d7);
    harness.tree().folder(u"extra"_s);
    presenter.addRoot(harness.tree().path(u"extra"_s));
    // The harness brings one root of its own, so the added one is the second and stands at index
    // 1, where the removal below takes it.
    ASSERT_EQ(presenter.screen().roots.size(), 2);
    presenter.removeRoot(presenter.screen().roots.at(1).id);
    EXPECT_EQ(presenter.screen().roots.size(), 1);

    // Another writer's show on the next turn; the menu keeps its value while
    // protection is off.
    settings.setScanSetting(&ScanSettings::protectRecentlyActive, false);
    EXPECT_TRUE(presenter.screen().recentActivityEnabled);
    settleEvents();
    EXPECT_FALSE(presenter.screen().recentActivityEnabled);
    // Turning protection off disables the menu but does not reset its choice: the seven days set
    // above are still there.
    EXPECT_EQ(presenter.screen().recentActivityWindow, RecentActivityWindow::d7);
    settings.setScanRoots({});
    settleEvents();
    EXPECT_TRUE(presenter.screen().roots.isEmpty());
    // An empty list closes the button just as a list without a usable root does.
    EXPECT_FALSE(presenter.screen().scanButton.enabled);
}

TEST(ScanSettingsPresenter, SuggestionsAreTheHomeFoldersNotYetChosenLookedUpAgainWhenAsked)
{
    ScreenHarness harness;
    SettingsStore &settings = harness.store().settings();
    ScanSettingsPresenter presenter(settings, harness.store().scanSession(), harness.store().scanActions());
    // Taken before the home folders are created, to show that new folders on disk do not change
    // the list by themselves.
    const QList<QString> before = presenter.screen().suggestions;
    makeHomeFolders(harness, {u"Developer"_s, u"Projects"_s});
    EXPECT_EQ(presenter.screen().suggestions, before) << "no look on disk until asked";
    presenter.refreshSuggestions();
    // The presenter passes on the store's own list in the store's order.
    EXPECT_EQ(presenter.screen().suggestions, settings.suggestedScanRoots());
    ASSERT_FALSE(presenter.screen().suggestions.isEmpty());
    const QString chosen = presenter.screen().suggestions.at(0);
    // No second refresh follows: adding a root through the presenter is enough to take it out of
    // the suggestions.
    presenter.addRoot(chosen);
    EXPECT_FALSE(presenter.screen().suggestions.contains(chosen));
}

TEST(IgnoreRulesPresenter, SwitchingARuleOnTakesItsMatchesOutOfTheResultPausingAndRemovingDoNot)
{
    ScreenHarness harness;
    const ArtefactItem shop = harness.folderItem(u"shop/node_modules"_s);
    const ArtefactItem blog = harness.folderItem(u"blog/node_modules"_s);
    IgnoreRuleStore &rules = harness.store().ignoreRules();
    rules.add(IgnoreRule(IgnoreRule::Kind::folder, harness.tree().path(u"shop"_s)));
    const QUuid rule = rules.rules().at(0).id();
    // Paused before the result is shown, so that switching the rule on further down is what takes
    // the item out.
    rules.setEnabled(rule, false);
    harness.showScan(ScreenHarness::resultOf({shop, blog}));
    // Reads the session's result anew at each call, so the counts below are current and not a copy
    // from the start.
    const auto shown = [&harness] { return harness.store().scanSession().result().artefacts.size(); };
    IgnoreRulesPresenter presenter(rules, harness.store().scanSession(), harness.store().ignoreActions());
    EXPECT_EQ(presenter.screen(), (IgnoreRulesScreen{rules.rules(), false}));

    presenter.setRuleEnabled(rule, true);
    EXPECT_TRUE(presenter.screen().rules.at(0).enabled()) << "shown at once";
    // The rule covers the folder "shop", so of the two items the one at shop/node_modules goes and
    // the one under "blog" stays.
    ASSERT_EQ(shown(), 1);
    EXPECT_EQ(harness.store().scanSession().result().artefacts.at(0).id, blog.id);
    presenter.setRuleEnabled(rule, false);
    EXPECT_FALSE(presenter.screen().rules.at(0).enabled());
    EXPECT_EQ(shown(), 1) << "what a paused rule hid comes back only with the next scan";
    // Removing the rule goes no further than pausing it: the hidden item stays out, and the count
    // is still 1.
    presenter.removeRule(rule);
    EXPECT_TRUE(presenter.screen().rules.isEmpty());
    EXPECT_EQ(shown(), 1);
}

TEST(IgnoreRulesPresenter, TheStoresErrorIsShownUntilDismissed)
{
    // The broken file is handed to the harness's constructor, so it is in place when the store
    // first reads its rules. The text is not valid JSON, which is what raises the error.
    ScreenHarness harness(true, {{u"ignore-rules.json"_s, QByteArrayLiteral("{ not json")}});
    IgnoreRuleStore &rules = harness.store().ignoreRules();
    IgnoreRulesPresenter presenter(rules, harness.store().scanSession(), harness.store().ignoreActions());
    EXPECT_TRUE(presenter.screen().showsError);
    // Dismissed in the store, not through the presenter, so the screen is read after a turn.
    rules.dismissPersistenceError();
    settleEvents();
    EXPECT_FALSE(presenter.screen().showsError);
}

TEST(OnboardingPresenter, StepsFollowTheActionsAndAResetStartsAgainFromTheWelcome)
{
    ScreenHarness harness(false);
    makeHomeFolders(harness, {u"Code"_s});
    SettingsStore &settings = harness.store().settings();
    const std::unique_ptr<OnboardingPresenter> made = makeOnboardingPresenter(harness.store().parts());
    OnboardingPresenter &presenter = *made;
    EXPECT_EQ(presenter.screen().step, OnboardingStep::welcome);
    // Nothing can be started from the welcome, where no root has been added yet.
    EXPECT_FALSE(presenter.screen().start.enabled);

    // One action with two effects: it adds the suggested folders as roots and moves the flow on to
    // the folder step.
    presenter.addSuggestedLocations();
    EXPECT_EQ(presenter.screen().step, OnboardingStep::folders);
    EXPECT_EQ(presenter.screen().roots, settings.scanRoots());
    ASSERT_FALSE(presenter.screen().roots.isEmpty());
    EXPECT_TRUE(presenter.screen().start.enabled) << "at once, without a turn";
    EXPECT_TRUE(presenter.screen().suggestions.isEmpty()) << "what was added is no longer suggested";
    presenter.back();
    EXPECT_EQ(presenter.screen().step, OnboardingStep::welcome);
    // Returns to the folder step, so the check after the start can tell a flow that stayed from
    // one that went back to the welcome.
    presenter.chooseFolders();

    // Has to be in place before the first scan starts, or its start would not be counted here.
    ScriptedScanEngine &engine = harness.useScriptedEngine();
    presenter.startFirstScan();
    EXPECT_TRUE(settings.hasCompletedOnboarding());
    EXPECT_EQ(engine.startCount(), 1);
    EXPECT_EQ(presenter.screen().step, OnboardingStep::folders) << "the cover goes; the flow stays as it was";
    // The step follows the stored flag: clearing it takes the flow from the folder step back to
    // the welcome, with no turn in between.
    settings.setHasCompletedOnboarding(false);
    EXPECT_EQ(presenter.screen().step, OnboardingStep::welcome);
}

TEST(OnboardingPresenter, ASettingsFileThatCannotBeWrittenCompletesNothingAndStartsNothing)
{
    // The settings file is damaged from the start, and the store then refuses to complete the
    // first run.
    ScreenHarness harness(false, {{u"settings.json"_s, QByteArrayLiteral("{ damaged")}});
    SettingsStore &settings = harness.store().settings();
    const std::unique_ptr<OnboardingPresenter> made = makeOnboardingPresenter(harness.store().parts());
    OnboardingPresenter &presenter = *made;
    presenter.exploreSampleData();
    EXPECT_FALSE(settings.hasCompletedOnboarding());
    // Entering the demo depends on the completion being stored, so when that fails the sample data
    // is not opened either.
    EXPECT_FALSE(harness.store().scanActions().isDemo());

    presenter.chooseFolders();
    // The root is still accepted and enables the start button, so what stops the scan below is the
    // settings file and not a lack of folders.
    presenter.addRoot(harness.tree().root());
    EXPECT_TRUE(presenter.screen().start.enabled);
    presenter.startFirstScan();
    EXPECT_FALSE(settings.hasCompletedOnboarding());
    // The scan is held back too, not just the flag, so the user is not taken out of a first run
    // that was not recorded as complete.
    EXPECT_FALSE(harness.store().scanSession().isScanning());
    EXPECT_EQ(presenter.screen().step, OnboardingStep::folders) << "the flow stays, with the banner";
}
