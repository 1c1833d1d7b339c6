/*
 * Tests the onboarding flow by itself, outside the window's cover: its two steps, what their
 * controls write, where the keyboard goes, and how the steps are laid out and coloured.
 * ShownOnboarding builds the presenter and the view on a harness's store; tests then click or
 * press controls by object name and read the step, the store or a grabbed image. The store is the
 * shared state: controls change it and the folder step follows, in part only on a later event loop
 * turn. Tests therefore call settleEvents or flushDeletes before they read rows and chips that
 * were rebuilt.
 */
#include "screens/settings/onboardingview.h"

#include "app/scanactions.h"
#include "config/settingsstore.h"
#include "kits/ui/tokens.h"
#include "screens/settings/scanrootrow.h"
#include "screens/support/keyboardfocus.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/screenharness.h"
#include "support/colordistance.h"
#include "support/namedchild.h"
#include "widgets/apptheme.h"
#include "widgets/toggleswitch.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// Holds one flow for the length of a test. The presenter is declared before the view, so it exists
// when the view is built with it and is destroyed after it.
struct ShownOnboarding {
    OnboardingPresenter presenter;
    OnboardingView view;

    explicit ShownOnboarding(AppStore &store)
        : presenter(store.settings(), store.scanActions())
        , view(presenter, store.settings(), store.folderAsker())
    {
        // Steps change at once, so a grab shows the step that was chosen.
        orv::ORVMotion::setAnimationsEnabled(false);
        // A fixed size keeps layouts and screenshots independent of the size the platform would
        // choose.
        view.resize(900, 820);
        view.show();
    }
    // Done in the destructor so that animations come back on even when a failed ASSERT leaves the
    // test early.
    ~ShownOnboarding() { orv::ORVMotion::setAnimationsEnabled(true); }

    void click(const QString &name) const
    {
        QTest::mouseClick(namedChild<QAbstractButton>(&view, name), Qt::LeftButton);
    }
    // Sends the key to the step itself, not to a focused button, so what answers is the step's own
    // handling of Return and Escape.
    void key(int key) const { QTest::keyClick(view.currentStep(), Qt::Key(key)); }
    QPushButton *start() const { return namedChild<QPushButton>(&view, QStringLiteral("folder-step-start-scan")); }
};

} // namespace

TEST(OnboardingView, ScanDeveloperLocationsAddsTheHomeFoldersOnceAndShowsTheFolderStep)
{
    ScreenHarness harness(false);
    makeHomeFolders(harness, {QStringLiteral("Code"), QStringLiteral("Documents")});
    ShownOnboarding flow(harness.store());
    EXPECT_EQ(flow.view.step(), OnboardingView::Step::welcome);
    saveScreenshot(&flow.view, QStringLiteral("onboarding-welcome"));
    expectLayoutHolds(&flow.view, QStringLiteral("onboarding"), QStringLiteral("welcome"));

    flow.click(QStringLiteral("onboarding-scan-developer-locations"));
    EXPECT_EQ(flow.view.step(), OnboardingView::Step::folders);
    const QList<ScanRoot> roots = harness.store().settings().scanRoots();
    ASSERT_EQ(roots.size(), 2);
    // The folders were made as Code, then Documents, yet Documents comes first: the roots follow
    // the flow's own order, not that of the calls above.
    EXPECT_EQ(roots.at(0).url, harness.home().path() + QStringLiteral("/Documents"));
    EXPECT_EQ(roots.at(1).url, harness.home().path() + QStringLiteral("/Code"));
    // Both home folders are roots now, so nothing is left to suggest.
    EXPECT_FALSE(visibleChild(&flow.view, QStringLiteral("folder-step-suggestions")));
    EXPECT_FALSE(harness.store().scanSession().hasScanned()) << "the scan starts on the folder step";

    flow.click(QStringLiteral("folder-step-back"));
    EXPECT_EQ(flow.view.step(), OnboardingView::Step::welcome);
    flow.click(QStringLiteral("onboarding-scan-developer-locations"));
    // The lists are compared whole. Adding the same two folders a second time would give four
    // roots, and replacing them would give new ids.
    EXPECT_EQ(harness.store().settings().scanRoots(), roots);
}

TEST(OnboardingView, SuggestionsAndRootsComeAndGoWithTheStore)
{
    ScreenHarness harness(false);
    makeHomeFolders(harness, {QStringLiteral("Developer"), QStringLiteral("Projects")});
    ShownOnboarding flow(harness.store());
    flow.click(QStringLiteral("onboarding-choose-folders"));
    EXPECT_TRUE(visibleChild(&flow.view, QStringLiteral("folder-step-no-roots")));
    EXPECT_TRUE(visibleChild(&flow.view, QStringLiteral("folder-step-suggestion-Projects")));
    saveScreenshot(&flow.view, QStringLiteral("onboarding-folders-empty"));
    expectLayoutHolds(&flow.view, QStringLiteral("onboarding"), QStringLiteral("folders without roots"));

    flow.click(QStringLiteral("folder-step-suggestion-Projects"));
    flushDeletes();
    EXPECT_FALSE(visibleChild(&flow.view, QStringLiteral("folder-step-no-roots")));
    EXPECT_FALSE(visibleChild(&flow.view, QStringLiteral("folder-step-suggestion-Projects")));
    EXPECT_TRUE(visibleChild(&flow.view, QStringLiteral("folder-step-suggestion-Developer")));
    // Set after the view was built with the store's asker, and still the answer that the add
    // button gets.
    harness.answerFolderQuestions([&harness](QWidget *, const FolderQuestion &) -> std::optional<QString> {
        return harness.tree().path(QStringLiteral("<b>client & co"));
    });
    // The folder may be made after the lambda that names it, because the lambda runs only when the
    // button below is clicked.
    harness.tree().folder(QStringLiteral("<b>client & co"));
    flow.click(QStringLiteral("folder-step-add-folder"));
    // The suggestion taken above and the folder just picked make two.
    ASSERT_EQ(harness.store().settings().scanRoots().size(), 2);
    saveScreenshot(&flow.view, QStringLiteral("onboarding-folders-roots"));
    expectLayoutHolds(&flow.view, QStringLiteral("onboarding"), QStringLiteral("folders with roots"));

    // Removing a home folder root puts it back among the suggestions.
    const ScanRoot projects = harness.store().settings().scanRoots().at(0);
    // Roots keep the order in which they were added, so Projects, taken first, is at 0, and its
    // row carries its id in the object name.
    QWidget *row = namedChild(&flow.view, QStringLiteral("scan-root-") + projects.id.toString(QUuid::WithoutBraces));
    QTest::mouseClick(row->findChild<QAbstractButton *>(QStringLiteral("scan-root-remove")), Qt::LeftButton);
    flushDeletes();
    EXPECT_EQ(harness.store().settings().scanRoots().size(), 1);
    EXPECT_TRUE(visibleChild(&flow.view, QStringLiteral("folder-step-suggestion-Projects")));
}

TEST(OnboardingView, TheKeyboardAloneReachesAndTriggersEveryActionAndEachShowsItsFocus)
{
    ScreenHarness harness(false);
    makeHomeFolders(harness, {QStringLiteral("Developer"), QStringLiteral("Projects")});
    ShownOnboarding flow(harness.store());

    const QList<QWidget *> welcome = tabOrder(&flow.view);
    const QStringList welcomeNames = objectNames(welcome);
    for (const char *name :
         {"onboarding-choose-folders", "onboarding-scan-developer-locations", "onboarding-explore-sample"})
        EXPECT_TRUE(welcomeNames.contains(QLatin1String(name)))
            << name << " in " << welcomeNames.join(' ').toStdString();
    expectPlainFocusRings(welcome);
    saveScreenshot(&flow.view, QStringLiteral("onboarding-welcome-focus"));

    // Space on the focused button takes the step.
    QWidget *choose = namedChild(&flow.view, QStringLiteral("onboarding-choose-folders"));
    // The reason a real Tab press would give, so the control shows its focus as it does for
    // someone using the keyboard.
    choose->setFocus(Qt::TabFocusReason);
    QTest::keyClick(choose, Qt::Key_Space);
    ASSERT_EQ(flow.view.step(), OnboardingView::Step::folders);
    QWidget *chip = namedChild(&flow.view, QStringLiteral("folder-step-suggestion-Developer"));
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Space);
    flushDeletes();
    // The remove button looked for below exists only on a root's row, so one root must be there.
    ASSERT_EQ(harness.store().settings().scanRoots().size(), 1);

    const QList<QWidget *> folders = tabOrder(&flow.view);
    const QStringList folderNames = objectNames(folders);
    // Only asks whether each control can be reached; the order is checked in a test of its own.
    for (const char *name : {"folder-step-add-folder", "folder-step-suggestion-Projects", "scan-root-remove",
                             "folder-step-back", "folder-step-start-scan"})
        EXPECT_TRUE(folderNames.contains(QLatin1String(name))) << name << " in " << folderNames.join(' ').toStdString();
    expectPlainFocusRings(folders);
    namedChild(&flow.view, QStringLiteral("folder-step-suggestion-Projects"))->setFocus(Qt::TabFocusReason);
    saveScreenshot(&flow.view, QStringLiteral("onboarding-folders-focus"));

    // With a single root there is a single remove button, so its name is enough to find it without
    // the root's id.
    QWidget *remove = namedChild(&flow.view, QStringLiteral("scan-root-remove"));
    remove->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove, Qt::Key_Space);
    flushDeletes();
    EXPECT_TRUE(harness.store().settings().scanRoots().isEmpty());
}

// After "Choose Folders" no control showed the focus until the first Tab:
// each step, as it appears, starts the keyboard on its first control.
TEST(OnboardingView, EachStepAsItAppearsGivesItsFirstControlTheFocus)
{
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    QApplication::setActiveWindow(&flow.view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&flow.view));
    // The entries depend on their order: the first leads to the folder step, where the second
    // finds its "Back" button.
    const struct {
        const char *press;
        OnboardingView::Step step;
        const char *focused;
    } steps[] = {
        {"onboarding-choose-folders", OnboardingView::Step::folders, "folder-step-add-folder"},
        {"folder-step-back", OnboardingView::Step::welcome, "onboarding-choose-folders"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.press);
        // The keyboard alone: Tab to the button, Space on it.
        QWidget *pressed = namedChild(&flow.view, QLatin1String(step.press));
        int presses = 0;
        // Tab is pressed at least once, even if the wanted button already has the focus; the walk
        // then goes once round the ring and back to it. The limit of 20 stops the loop when the
        // button cannot be reached, and the check after it reports that.
        do {
            // With no focus yet the key goes to the view, from where Tab moves to the first
            // control.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &flow.view, Qt::Key_Tab);
        } while (++presses < 20 && QApplication::focusWidget() != pressed);
        ASSERT_EQ(QApplication::focusWidget(), pressed);
        QTest::keyClick(pressed, Qt::Key_Space);
        ASSERT_EQ(flow.view.step(), step.step);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->objectName().toStdString(), step.focused);
        EXPECT_TRUE(focused->isVisible());
        expectPlainFocusRings({focused});
    }
    saveScreenshot(&flow.view, QStringLiteral("onboarding-welcome-focus-after-back"));
}

// The folder step's suggestion chips and root rows are made after the rest
// of the step, so Tab reached them only after "Back" and "Start Scan".
TEST(OnboardingView, TabWalksEachStepTopToBottomAndLeftToRight)
{
    ScreenHarness harness(false);
    makeHomeFolders(harness, {QStringLiteral("Developer"), QStringLiteral("Projects")});
    ShownOnboarding flow(harness.store());

    const QList<QWidget *> welcome = tabOrder(&flow.view);
    // The names are compared as a whole list, so an extra stop on the welcome step fails here as a
    // missing one does.
    EXPECT_EQ(
        startingAt(objectNames(welcome), QStringLiteral("onboarding-choose-folders")),
        (QStringList{QStringLiteral("onboarding-choose-folders"), QStringLiteral("onboarding-scan-developer-locations"),
                     QStringLiteral("onboarding-explore-sample")}));
    expectReadingOrder(welcome, &flow.view);

    flow.click(QStringLiteral("onboarding-choose-folders"));
    flow.click(QStringLiteral("folder-step-suggestion-Developer"));
    flushDeletes();
    ASSERT_EQ(harness.store().settings().scanRoots().size(), 1);
    // The first round sees the rows and chips as first made, the second after they were rebuilt
    // with the two folders in each other's place.
    for (int round = 0; round < 2; ++round) {
        const QList<QWidget *> folders = tabOrder(&flow.view);
        const QStringList names = startingAt(objectNames(folders), QStringLiteral("folder-step-add-folder"));
        SCOPED_TRACE(names.join(u' ').toStdString());
        // Gives the position of the first name with this beginning, or -1. A beginning is enough
        // because chips end in their folder's name: "folder-step-suggestion-" finds
        // "folder-step-suggestion-Projects".
        const auto at = [&names](const char *name) {
            const QString start = QLatin1String(name);
            for (qsizetype index = 0; index < names.size(); ++index) {
                if (names.at(index).startsWith(start))
                    return index;
            }
            return qsizetype(-1);
        };
        ASSERT_GE(at("folder-step-add-folder"), 0);
        EXPECT_EQ(at("folder-step-add-folder"), 0);
        EXPECT_LT(at("folder-step-add-folder"), at("scan-root-remove"));
        EXPECT_LT(at("scan-root-remove"), at("folder-step-suggestion-"));
        EXPECT_LT(at("folder-step-suggestion-"), at("folder-step-package-managers"));
        EXPECT_LT(at("folder-step-docker"), at("folder-step-back"));
        // Last of all the names, so no control of the step may come after "Start Scan".
        EXPECT_EQ(at("folder-step-start-scan"), names.size() - 1);
        expectReadingOrder(folders, &flow.view);
        if (round == 1)
            break;
        // A rebuild of the rows and chips keeps the order.
        harness.store().settings().removeScanRoot(harness.store().settings().scanRoots().at(0).id);
        flushDeletes();
        // Removing Developer brought its chip back, and this takes Projects instead: again one row
        // and one chip, as the checks of the next round need.
        flow.click(QStringLiteral("folder-step-suggestion-Projects"));
        flushDeletes();
        ASSERT_EQ(harness.store().settings().scanRoots().size(), 1);
    }
}

TEST(OnboardingView, StartScanFollowsWhetherARootResolves)
{
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    flow.click(QStringLiteral("onboarding-choose-folders"));
    SettingsStore &settings = harness.store().settings();
    // Has no path, as a root whose folder cannot be found; the one below it resolves to the tree's
    // folder.
    const ScanRoot unavailable{QUuid::createUuid(), QByteArrayLiteral("gone"), std::nullopt, true};
    const ScanRoot available{QUuid::createUuid(), QByteArrayLiteral("here"), harness.tree().root(), false};

    // One set of roots and what the start button must show for it: whether it is enabled, its
    // tooltip, and the description given to assistive tools.
    struct Case {
        const char *name;
        QList<ScanRoot> roots;
        bool enabled;
        QString toolTip;
        QString hint;
    };
    const QString scanSelected = QStringLiteral("Scan the selected folders");
    // Two unavailable roots behave like none at all, and one that resolves is enough beside one
    // that does not: what counts is whether a root has a path, not how many are listed.
    const Case cases[] = {
        {"no root",
         {},
         false,
         QStringLiteral("Add at least one folder to scan"),
         QStringLiteral("Add at least one folder before starting a scan")},
        {"only unavailable roots",
         {unavailable, unavailable},
         false,
         QStringLiteral("Add at least one folder to scan"),
         QStringLiteral("Add at least one folder before starting a scan")},
        {"one available root", {unavailable, available}, true, scanSelected, scanSelected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole list, so no case inherits roots from the one before.
        settings.setScanRoots(c.roots);
        // The step follows the store on the next turn.
        settleEvents();
        EXPECT_EQ(flow.start()->isEnabled(), c.enabled);
        EXPECT_EQ(flow.start()->toolTip(), c.toolTip);
        // While the button is disabled, this text differs from the tooltip; once it is enabled,
        // the two are the same.
        EXPECT_EQ(flow.start()->accessibleDescription(), c.hint);
    }
    settings.setScanRoots({unavailable, available});
    settleEvents();
    flushDeletes();
    saveScreenshot(&flow.view, QStringLiteral("onboarding-folders-unavailable"));
}

TEST(OnboardingView, EscapeGoesBackAndReturnStartsOnlyWhileEnabled)
{
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    flow.click(QStringLiteral("onboarding-choose-folders"));
    // There is no root yet, so "Start Scan" is disabled and Return must not get round that.
    flow.key(Qt::Key_Return);
    EXPECT_FALSE(harness.store().settings().hasCompletedOnboarding());
    flow.key(Qt::Key_Escape);
    EXPECT_EQ(flow.view.step(), OnboardingView::Step::welcome);

    // Added while the welcome step shows. The folder step must still know of it when it opens, or
    // Return would again do nothing.
    harness.store().settings().addScanRoot(harness.tree().root());
    flow.click(QStringLiteral("onboarding-choose-folders"));
    flow.key(Qt::Key_Return);
    EXPECT_TRUE(harness.store().settings().hasCompletedOnboarding());
    // Accepts either state, because the scan may still be running or may already have ended when
    // this line reads it.
    EXPECT_TRUE(harness.store().scanSession().hasScanned() || harness.store().scanSession().isScanning());
    EXPECT_EQ(harness.store().scanSession().roots(), QStringList{harness.tree().root()});
}

TEST(OnboardingView, UnsavableSettingsKeepTheCoverShowTheBannerAndStartNothing)
{
    ScreenHarness harness(false, {{QStringLiteral("settings.json"), QByteArrayLiteral("{ damaged")}});
    SettingsStore &settings = harness.store().settings();
    // Loading the damaged file raised an error of its own. It is dismissed so that a banner seen
    // later comes from an action in this test.
    settings.dismissPersistenceError();
    ShownOnboarding flow(harness.store());

    // The welcome step has its own banner: "Explore" that cannot complete
    // onboarding does not fail silently.
    EXPECT_FALSE(visibleChild(&flow.view, QStringLiteral("onboarding-welcome-banner")));
    // Completing onboarding has to be saved, and the save fails. So the demo must not begin
    // either: no sample artefacts, and the welcome step stays.
    flow.click(QStringLiteral("onboarding-explore-sample"));
    EXPECT_FALSE(settings.hasCompletedOnboarding());
    EXPECT_FALSE(harness.store().scanActions().isDemo());
    EXPECT_TRUE(harness.store().scanSession().result().artefacts.isEmpty());
    EXPECT_EQ(flow.view.step(), OnboardingView::Step::welcome);
    EXPECT_TRUE(visibleChild(&flow.view, QStringLiteral("onboarding-welcome-banner")));
    saveScreenshot(&flow.view, QStringLiteral("onboarding-welcome-banner"));

    flow.click(QStringLiteral("onboarding-choose-folders"));
    // The root is kept in memory although it cannot be saved, which is enough to enable "Start
    // Scan".
    settings.addScanRoot(harness.tree().root());
    // Adding the root failed to save as well and raised the error again. With that dismissed, the
    // banner expected at the end can only come from "Start Scan".
    settings.dismissPersistenceError();
    settleEvents();
    flow.click(QStringLiteral("folder-step-start-scan"));
    EXPECT_FALSE(settings.hasCompletedOnboarding());
    EXPECT_FALSE(harness.store().scanSession().hasScanned());
    EXPECT_FALSE(harness.store().scanSession().isScanning());
    EXPECT_EQ(flow.view.step(), OnboardingView::Step::folders);
    EXPECT_TRUE(visibleChild(&flow.view, QStringLiteral("folder-step-banner")));
    saveScreenshot(&flow.view, QStringLiteral("onboarding-folders-banner"));
}

TEST(OnboardingView, SwitchesWriteAtOnceAndSurviveBack)
{
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    flow.click(QStringLiteral("onboarding-choose-folders"));
    // The pointers are used again after "Back" and a second "Choose Folders", so they also rely on
    // the step being hidden and shown, not made anew.
    auto *docker = namedChild<ToggleSwitch>(&flow.view, QStringLiteral("folder-step-docker"));
    auto *swiftPM = namedChild<ToggleSwitch>(&flow.view, QStringLiteral("folder-step-swiftpm"));
    // The two switches start in opposite states, so the test turns one on and the other off, one
    // by keyboard and one by mouse.
    EXPECT_FALSE(docker->isChecked());
    EXPECT_TRUE(swiftPM->isChecked());
    docker->setFocus();
    QTest::keyClick(docker, Qt::Key_Space);
    EXPECT_TRUE(harness.store().settings().scanSettings().scanDocker);
    QTest::mouseClick(swiftPM, Qt::LeftButton);
    EXPECT_FALSE(harness.store().settings().scanSettings().scanSwiftPM);

    flow.click(QStringLiteral("folder-step-back"));
    flow.click(QStringLiteral("onboarding-choose-folders"));
    EXPECT_TRUE(docker->isChecked());
    EXPECT_FALSE(swiftPM->isChecked());

    // A change made elsewhere moves the switch without writing it back.
    QSignalSpy assigned(&harness.store().settings(), &SettingsStore::scanConfigurationAssigned);
    harness.store().settings().setScanSetting(&ScanSettings::scanDocker, false);
    EXPECT_FALSE(docker->isChecked());
    EXPECT_EQ(assigned.count(), 1);
    // And back on: the switch follows either way.
    harness.store().settings().setScanSetting(&ScanSettings::scanDocker, true);
    EXPECT_TRUE(docker->isChecked());
    EXPECT_EQ(assigned.count(), 2);
}

TEST(OnboardingView, OnLinuxTheFolderStepOffersNoCategoryOnlyAMacHas)
{
    // Compares addresses, not contents: the test runs only where the platform's table is the Linux
    // table object itself.
    if (&platform::platformTables() != &platform::linuxTables())
        GTEST_SKIP() << "the Linux table is not this system's";
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    flow.click(QStringLiteral("onboarding-choose-folders"));
    QStringList switches;
    // Finds hidden switches as well as visible ones, so a category that was made and merely hidden
    // would still show up in the list. The name filter keeps to the folder step's switches.
    for (const ToggleSwitch *toggle : flow.view.findChildren<ToggleSwitch *>()) {
        if (toggle->objectName().startsWith(QLatin1String("folder-step-")))
            switches.append(toggle->objectName() + u'=' + toggle->title());
    }
    EXPECT_EQ(switches,
              (QStringList{u"folder-step-swiftpm=SwiftPM"_s, u"folder-step-package-managers=Package managers"_s,
                           u"folder-step-system-caches=Homebrew"_s, u"folder-step-docker=Docker inspection"_s}));
    // Covers the labels of the whole flow, the welcome step's included, and hidden ones too.
    for (const QLabel *label : flow.view.findChildren<QLabel *>()) {
        for (const QString &word : {u"Xcode"_s, u"Simulators"_s, u"simctl"_s, u"System caches"_s})
            EXPECT_FALSE(label->text().contains(word)) << label->text().toStdString();
    }
    saveScreenshot(&flow.view, u"onboarding-folder-step-linux"_s);
}

TEST(OnboardingView, ExploreWithSampleDataCompletesOnboardingAndShowsTheDemo)
{
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    flow.click(QStringLiteral("onboarding-explore-sample"));
    EXPECT_TRUE(harness.store().settings().hasCompletedOnboarding());
    EXPECT_TRUE(harness.store().scanActions().isDemo());
    // The sample result is there as soon as the click returns; no wait is needed before it is
    // read.
    EXPECT_FALSE(harness.store().scanSession().result().artefacts.isEmpty());
}

TEST(OnboardingView, StartsAgainFromTheWelcomeStepAfterOnboardingIsReset)
{
    ScreenHarness harness(false);
    harness.store().settings().addScanRoot(harness.tree().root());
    ShownOnboarding flow(harness.store());
    flow.click(QStringLiteral("onboarding-choose-folders"));
    flow.click(QStringLiteral("folder-step-start-scan"));
    ASSERT_TRUE(harness.store().settings().hasCompletedOnboarding());
    EXPECT_EQ(flow.view.step(), OnboardingView::Step::folders) << "the cover goes; the flow stays as it was";

    // The step is read straight after this call without a turn of the event loop, so the view has
    // to go back to the welcome step within it.
    harness.store().settings().setHasCompletedOnboarding(false);
    EXPECT_EQ(flow.view.step(), OnboardingView::Step::welcome);
    EXPECT_EQ(flow.view.currentStep()->objectName(), QStringLiteral("onboarding-welcome"));
}

// Both steps sit on the window's gradient itself, not on a flat box a shade
// darker: beside the step, in the window's margin, the background reads the
// same as just inside the step's column at the same height.
TEST(OnboardingView, StepsSitOnTheWindowGradient)
{
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    // The empty entry stands for the welcome step, which shows without a click.
    for (const char *button : {"", "onboarding-choose-folders"}) {
        if (*button)
            flow.click(QString::fromLatin1(button));
        flow.view.resize(900, 820);
        settleEvents();
        const QImage image = flow.view.grab().toImage();
        // The grabbed image is in device pixels and widget positions are in points: at ratio 2,
        // the point (100, 50) is the pixel (200, 100).
        const qreal scale = image.devicePixelRatio();
        QWidget *step = namedChild(&flow.view, *button ? u"folder-step-content"_s : u"welcome-step-content"_s);
        // Two points in from the column's top left corner, clear of what the step holds.
        const QPoint inside = step->mapTo(&flow.view, QPoint(2, 2));
        // Eight points to the left of a place two points inside, so six points outside the column.
        // The height is the same, so the gradient's change from top to bottom does not count.
        const QPoint margin(inside.x() - 8, inside.y());
        const QColor a = image.pixelColor((QPointF(inside) * scale).toPoint());
        const QColor b = image.pixelColor((QPointF(margin) * scale).toPoint());
        // A small difference is allowed, as a gradient can change slightly over eight points; a
        // box a shade darker should exceed it.
        EXPECT_LE(tarnel::testing::colorDistance(a, b), 6)
            << button << " inside " << qPrintable(a.name()) << " margin " << qPrintable(b.name());
    }
}

// The room above and below a step gives way before the step is cut: at
// scale 2 on a 1366×768 screen the welcome card scrolled between two bands of
// the step's padding, "Choose Folders" cut at the bottom. Wherever the
// window is as tall as the step's content, or a little taller, the whole of
// it shows without scrolling.
TEST(OnboardingView, TheRoomAroundAStepGivesWayBeforeTheStepScrolls)
{
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    const struct {
        const char *button;
        const char *scroll;
        const char *content;
    } steps[] = {{"", "welcome-step-scroll", "welcome-step-content"},
                 {"onboarding-choose-folders", "folder-step-scroll", "folder-step-content"}};
    for (const auto &step : steps) {
        if (*step.button)
            flow.click(QString::fromLatin1(step.button));
        auto *scroll = namedChild<QScrollArea>(&flow.view, QString::fromLatin1(step.scroll));
        // Far taller than the step needs, so its parts take their natural heights before they are
        // measured.
        flow.view.resize(900, 2000);
        settleEvents();
        // From the top of the step's first part to the bottom of its last.
        QRect parts;
        // Unites the visible direct children into one rectangle. It starts out null, and uniting a
        // null rectangle with another gives the other, so no false origin is counted. Padding
        // outside the parts is left out of the height.
        for (QWidget *part :
             namedChild(scroll, QString::fromLatin1(step.content))->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (part->isVisible())
                parts |= part->geometry();
        const int content = parts.height();
        // The full padding above and below takes twice stepPadding. The last value is one point
        // short of that, so in all three cases the padding has to shrink or the page would scroll.
        for (const int extra : {0, 30, 2 * OnboardingView::stepPadding - 1}) {
            flow.view.resize(900, content + extra);
            settleEvents();
            // A scroll bar whose maximum is 0 has nowhere to go, so the page shows all of its
            // content.
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << step.scroll << " with " << extra << " to spare";
        }
    }
}

// Each step takes the width its page leaves inside its padding, up to its
// maximum, centred: not its size hint, which left the welcome card wider
// than its scroll area at the smallest window. The page spans the flow, so
// its scroll bar stands at the window's edge, never over the step.
TEST(OnboardingView, StepsTakeTheWidthThereIsUpToTheirMaximumCentred)
{
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    const int padding = OnboardingView::stepPadding;
    const struct {
        const char *button;
        const char *scroll;
        const char *content;
    } steps[] = {{"", "welcome-step-scroll", "welcome-step-content"},
                 {"onboarding-choose-folders", "folder-step-scroll", "folder-step-content"}};
    for (const auto &step : steps) {
        if (*step.button)
            flow.click(QString::fromLatin1(step.button));
        auto *scroll = namedChild<QScrollArea>(&flow.view, QString::fromLatin1(step.scroll));
        QWidget *content = namedChild(scroll, QString::fromLatin1(step.content));
        // Runs from a small window to one of 1600 points, so that both limits on the width, the
        // page's and the step's own maximum, can come into play.
        for (const QSize size : {QSize(510, 340), QSize(720, 820), QSize(900, 820), QSize(1600, 820)}) {
            flow.view.resize(size);
            settleEvents();
            const QString where = QString::fromLatin1(step.scroll) + u" at "_s + QString::number(size.width());
            SCOPED_TRACE(where.toStdString());
            // The page's scroll area must cover the flow exactly, since its scroll bar stands at
            // the area's own edge.
            EXPECT_EQ(QRect(scroll->mapTo(&flow.view, QPoint(0, 0)), scroll->size()), flow.view.rect());
            // Taken from the viewport, not the flow, because a visible vertical scroll bar can
            // make the viewport narrower.
            const int viewport = scroll->viewport()->width();
            const QRect rect(content->mapTo(scroll->viewport(), QPoint(0, 0)), content->size());
            // In a narrow page the first term is the smaller and the step fills the page between
            // its paddings; in a wide page the maximum holds it back.
            EXPECT_EQ(rect.width(), std::min(viewport - 2 * padding, OnboardingView::maximumStepWidth));
            // QRect::right() is the last column inside, hence the extra 1. With a viewport of 900
            // and a step 600 wide at 150, right() is 749 and both gaps are 150. With 901 the gaps
            // are 150 and 151, and this odd point is allowed.
            EXPECT_LE(std::abs(rect.left() - (viewport - rect.right() - 1)), 1);
            expectLayoutHoldsAsShown(&flow.view, u"onboarding"_s, where);
        }
    }
}

// At 1024 x 768 at scale 2 the welcome card ran under its own scroll bar,
// its sample-data note cut at the edge, with empty room beside it: the note
// goes under its link where the card is narrow, and the card stands whole
// in its page's viewport at every size, its bar beside it.
TEST(OnboardingView, TheWelcomeCardStandsWholeBesideItsScrollBar)
{
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    auto *scroll = namedChild<QScrollArea>(&flow.view, u"welcome-step-scroll"_s);
    auto *explore = namedChild(&flow.view, u"onboarding-explore-sample"_s);
    // The note sits under its link at 510 and beside it at 681 and 1600. The two low heights leave
    // little room, so the page may need its scroll bar there.
    for (const QSize size : {QSize(510, 340), QSize(681, 340), QSize(1600, 1000)}) {
        flow.view.resize(size);
        settleEvents();
        SCOPED_TRACE(size.width());
        saveScreenshot(&flow.view, u"onboarding-welcome-"_s + QString::number(size.width()));
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        // Checks buttons and labels one by one, since one of them can be cut at the edge while the
        // card around it still fits.
        for (QWidget *control : scroll->widget()->findChildren<QWidget *>()) {
            if (!control->isVisibleTo(&flow.view)
                || !(qobject_cast<QAbstractButton *>(control) || qobject_cast<QLabel *>(control)))
                continue;
            const QRect shown(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
            EXPECT_GE(shown.left(), 0) << control->objectName().toStdString();
            // The last visible column is the width less one: in a viewport 500 wide, a control may
            // reach column 499 and no further.
            EXPECT_LE(shown.right(), scroll->viewport()->width() - 1) << control->objectName().toStdString();
        }
        // The note is the label directly under the same parent as the link, so its position can be
        // compared with the link's without mapping.
        const QLabel *note = explore->parentWidget()->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(note, nullptr);
        // Beside the link where the card has the room, under it where not.
        EXPECT_EQ(note->y() > explore->y(), size.width() < 681) << note->text().toStdString();
    }
}

// A chosen folder's row sits on a fill of its own, lighter than the step
// around it, so the list reads as rows rather than loose text.
TEST(OnboardingView, AChosenFoldersRowSitsOnAFillOfItsOwn)
{
    ScreenHarness harness(false);
    makeHomeFolders(harness, {QStringLiteral("Projects")});
    ShownOnboarding flow(harness.store());
    flow.click(QStringLiteral("onboarding-choose-folders"));
    flow.click(QStringLiteral("folder-step-suggestion-Projects"));
    flushDeletes();
    settleEvents();
    auto *row = flow.view.findChild<ScanRootRow *>();
    ASSERT_NE(row, nullptr);
    const QImage image = flow.view.grab().toImage();
    const qreal scale = image.devicePixelRatio();
    // Half way down the row and two points in from its left edge, to read the fill and not the
    // text.
    const QPoint inside = row->mapTo(&flow.view, QPoint(2, row->height() / 2));
    // Six points to the left of that, which is four points outside the row and at the same height.
    const QPoint outside(inside.x() - 6, inside.y());
    const QColor rowFill = image.pixelColor((QPointF(inside) * scale).toPoint());
    const QColor around = image.pixelColor((QPointF(outside) * scale).toPoint());
    // Asks only that the row is lighter than the step, so the exact shades may change.
    EXPECT_GT(rowFill.lightness(), around.lightness())
        << "row " << qPrintable(rowFill.name()) << " around " << qPrintable(around.name());
}

// Taking a suggestion or removing a folder by keyboard rebuilds what the
// keyboard was on: the focus moves to its neighbour, then on to what comes
// next, never out of the step.
TEST(OnboardingView, TheKeyboardStaysInTheStepWhenWhatItWasOnGoes)
{
    ScreenHarness harness(false);
    makeHomeFolders(harness, {QStringLiteral("Developer"), QStringLiteral("Projects")});
    ShownOnboarding flow(harness.store());
    flow.view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&flow.view));
    flow.click(QStringLiteral("onboarding-choose-folders"));
    // Focuses the named button, presses Space, lets the rebuild finish, and returns the name of
    // the control that has the focus afterwards. The button itself may be gone by then, so it is
    // not touched again.
    const auto press = [&flow](const QString &name) {
        QWidget *button = namedChild(&flow.view, name);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        flushDeletes();
        settleEvents();
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string();
    };
    // Two chips, two roots: the first press leaves the Projects chip to take the focus, and the
    // second leaves no chip, so it moves on to "Start Scan".
    EXPECT_EQ(press(QStringLiteral("folder-step-suggestion-Developer")), "folder-step-suggestion-Projects");
    EXPECT_EQ(press(QStringLiteral("folder-step-suggestion-Projects")), "folder-step-start-scan");
    EXPECT_EQ(press(QStringLiteral("scan-root-remove")), "scan-root-remove") << "the other folder's";
    ASSERT_EQ(harness.store().settings().scanRoots().size(), 1);
    // The last root goes, and no other remove button is left to take the focus, so it lands on the
    // add button.
    EXPECT_EQ(press(QStringLiteral("scan-root-remove")), "folder-step-add-folder");
}

// Each step's main action ("Choose Folders", "Start Scan") is the one main
// action every screen has, filled with the accent; the action beside it is
// the one padded button, as tall, on the plain fill.
TEST(OnboardingView, EachStepsMainActionWearsTheAccentAndTheActionBesideItThePaddedLook)
{
    ScreenHarness harness(false);
    makeHomeFolders(harness, {QStringLiteral("Developer")});
    ShownOnboarding flow(harness.store());
    struct Case {
        const char *mainAction;
        const char *besideIt;
    };
    // The welcome step's pair comes first because that step shows at the start; the loop moves on
    // to the folder step for the second.
    const Case steps[] = {
        {"onboarding-choose-folders", "onboarding-scan-developer-locations"},
        {"folder-step-start-scan", "folder-step-back"},
    };
    // The fill a little inside a button's leading edge, clear of its title
    // (the style shades it a little from top to bottom).
    const auto fillOf = [&flow](QPushButton *button) {
        const QImage image = flow.view.grab().toImage();
        const QPoint inside = button->mapTo(&flow.view, QPoint(5, button->height() / 2));
        return image.pixelColor((QPointF(inside) * image.devicePixelRatio()).toPoint());
    };
    for (const Case &step : steps) {
        // Compares pointers, not text. The loop variable refers to the array's own elements, so
        // this holds on the second pass and not on the first.
        if (step.mainAction == steps[1].mainAction) {
            flow.click(QStringLiteral("onboarding-choose-folders"));
            // "Start Scan" is enabled only with a root that resolves, and it is the enabled look
            // that is being tested.
            flow.click(QStringLiteral("folder-step-suggestion-Developer"));
            flushDeletes();
        }
        settleEvents();
        auto *main = namedChild<QPushButton>(&flow.view, QString::fromLatin1(step.mainAction));
        auto *beside = namedChild<QPushButton>(&flow.view, QString::fromLatin1(step.besideIt));
        ASSERT_TRUE(main->isEnabled()) << step.mainAction;
        EXPECT_EQ(main->height(), beside->height()) << step.mainAction;
        const QColor mainFill = fillOf(main);
        const QColor besideFill = fillOf(beside);
        // Near the accent rather than equal to it, because the style shades the fill. The other
        // button must be at least 100 away, which leaves a clear gap between the two looks.
        EXPECT_LE(colorDistance(mainFill, AppTheme::accent()), 48)
            << step.mainAction << " " << qPrintable(mainFill.name());
        EXPECT_GE(colorDistance(besideFill, AppTheme::accent()), 100)
            << step.besideIt << " " << qPrintable(besideFill.name());
    }
}

// "Explore with sample data" is a quiet link: its title is drawn in the
// secondary text colour, as the note beside it, not in a button's bright one.
TEST(OnboardingView, TheSampleDataLinkIsDrawnInTheSecondaryTextColour)
{
    ScreenHarness harness(false);
    ShownOnboarding flow(harness.store());
    QWidget *link = namedChild(&flow.view, QStringLiteral("onboarding-explore-sample"));
    const QImage image = link->grab().toImage();
    // The corner is taken as the background, since the title does not reach it.
    const QColor background = image.pixelColor(0, 0);
    QColor strongest = background;
    // Keeps the pixel farthest from the background. The edges of letters are blended with what is
    // behind them, so the most distant pixel comes closest to the colour the title is drawn in.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (colorDistance(image.pixelColor(x, y), background) > colorDistance(strongest, background))
                strongest = image.pixelColor(x, y);
        }
    }
    // If nothing stood out, strongest would still be the background and the distance 0, and the
    // comparison below would say nothing about the title.
    ASSERT_GT(colorDistance(strongest, background), 48) << "no title drawn";
    // Asks which text colour is nearer instead of testing for an exact match, because thin letters
    // may have no pixel in the full colour.
    EXPECT_LT(colorDistance(strongest, AppTheme::textSecondary()), colorDistance(strongest, AppTheme::textPrimary()))
        << qPrintable(strongest.name());
}
