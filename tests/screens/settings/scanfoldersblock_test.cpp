/*
 * Drives the block of folders to scan through real widgets, in Settings and in the first run's
 * folder step, and checks both what the store holds and where the keyboard focus lands. A table
 * gives the object names of each place's buttons, a fixture shows the view over the harness's
 * store, and the tests press buttons found by those names. The harness has to be built before the
 * view and outlive it, because the view works on the harness's store. Two further tests need no
 * full view: one binds bare switches to settings fields, the other hands a lone block its lists
 * and compares row pointers.
 */
#include "app/scanactions.h"
#include "config/settingsstore.h"
#include "kits/ui/tokens.h"
#include "screens/settings/onboardingview.h"
#include "screens/settings/scanfoldersblock.h"
#include "screens/settings/scanrootrow.h"
#include "screens/settings/settingsbinding.h"
#include "screens/settings/settingsview.h"
#include "screens/support/screenharness.h"
#include "support/scriptedscanengine.h"
#include "widgets/toggleswitch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// The folders block where it stands: the Scan page of Settings, or the first
// run's folder step.
struct Place {
    // Also selects what is built: the fixture and the harness compare it with "settings", and
    // another text gives the first run.
    const char *name;
    const char *addFolder;
    // A chip's object name is this prefix followed by the folder's name, so "settings-quick-add-"
    // and "Developer" give "settings-quick-add-Developer".
    const char *chipPrefix;
    // Takes the focus once no chip is left, provided it is enabled; otherwise the focus is
    // expected on the button named by addFolder.
    const char *afterLastChip;
};

// The order matters: the neighbour test picks its places by index, 0 for Settings and 1 for the
// first run.
const Place places[] = {
    {"settings", "settings-add-folder", "settings-quick-add-", "settings-scan-these-folders"},
    {"first run", "folder-step-add-folder", "folder-step-suggestion-", "folder-step-start-scan"},
};

// Owns one shown view and, for the first run, the presenter that view refers to; in Settings the
// presenter stays null.
struct ShownPlace {
    std::unique_ptr<OnboardingPresenter> presenter;
    std::unique_ptr<QWidget> view;

    ShownPlace(const Place &place, AppStore &store)
    {
        if (QLatin1String(place.name) == QLatin1String("settings")) {
            view.reset(makeSettingsView(store.parts(), nullptr));
        } else {
            // A static switch that outlives this object, so the destructor has to turn it on again
            // for the tests that follow.
            orv::ORVMotion::setAnimationsEnabled(false);
            presenter = std::make_unique<OnboardingPresenter>(store.settings(), store.scanActions());
            auto *onboarding = new OnboardingView(*presenter, store.settings(), store.folderAsker());
            view.reset(onboarding);
            // The folder step is chosen once the view exists, so the view gets there by following
            // its presenter.
            presenter->chooseFolders();
        }
        view->resize(1000, 900);
        view->show();
        // QApplication::focusWidget() reports a widget when one of the application's windows is
        // active, so without this press() would find no focus.
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    ~ShownPlace()
    {
        // The view goes first, while the presenter it was given by reference is still alive.
        view.reset();
        orv::ORVMotion::setAnimationsEnabled(true);
    }

    // Searches by object name and returns the first match, so with several rows "scan-root-remove"
    // gives one row's button.
    QAbstractButton *button(const QString &name) const
    {
        auto *found = view->findChild<QAbstractButton *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Presses the button from the keyboard; the name of what then has the focus.
    std::string press(QAbstractButton *pressed) const
    {
        // The button must hold the focus before the key arrives, since the tests are about where
        // the focus goes when that button disappears.
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, Qt::Key_Space);
        // The press may delete the button itself. Its deletion and the events after it are worked
        // off before the focus is read, and the pointer is not used again.
        flushDeletes();
        settleEvents();
        // No focus at all gives an empty string, which matches none of the expected names.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string();
    }
};

TEST(ScanFoldersBlock, AddsAndRemovesRootsAndKeepsTheKeyboardInTheBlockInBothPlaces)
{
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        // A new harness for each place, so the roots added in Settings are not there in the first
        // run.
        ScreenHarness harness(QLatin1String(place.name) == QLatin1String("settings"));
        makeHomeFolders(harness, {QStringLiteral("Developer"), QStringLiteral("Projects")});
        SettingsStore &settings = harness.store().settings();
        // From no roots at all, as a first run starts.
        for (const ScanRoot &root : settings.scanRoots())
            settings.removeScanRoot(root.id);
        // Built after the home folders exist and the roots are gone, so the view opens with both
        // chips and no row.
        const ShownPlace shown(place, harness.store());
        const QString chip = QLatin1String(place.chipPrefix);

        QList<FolderQuestion> asked;
        // Captured by reference: while it is empty the panel counts as cancelled, and a later
        // assignment changes the next answer without a new handler.
        std::optional<QString> answer;
        harness.answerFolderQuestions([&asked, &answer](QWidget *, const FolderQuestion &question) {
            asked.append(question);
            return answer;
        });
        QTest::mouseClick(shown.button(QLatin1String(place.addFolder)), Qt::LeftButton);
        EXPECT_TRUE(settings.scanRoots().isEmpty()) << "a cancelled panel adds nothing";
        harness.tree().folder(QStringLiteral("client"));
        answer = harness.tree().path(QStringLiteral("client"));
        QTest::mouseClick(shown.button(QLatin1String(place.addFolder)), Qt::LeftButton);
        ASSERT_EQ(settings.scanRoots().size(), 1);
        // The cancelled question is counted too, so the accepted one is at index 1.
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked.at(1).acceptTitle, QStringLiteral("Scan"));
        EXPECT_TRUE(asked.at(1).startFolder.isEmpty()) << "the panel opens where the last folder to scan was chosen";
        EXPECT_EQ(settings.scanRoots().at(0).url, harness.tree().path(QStringLiteral("client")));

        // A chip pressed from the keyboard adds its folder and hands the
        // focus to the next chip, then past the block.
        EXPECT_EQ(shown.press(shown.button(chip + QStringLiteral("Developer"))),
                  QString(chip + QStringLiteral("Projects")).toStdString());
        EXPECT_EQ(shown.press(shown.button(chip + QStringLiteral("Projects"))), std::string(place.afterLastChip));
        // The folder from the panel and the two from the chips.
        ASSERT_EQ(settings.scanRoots().size(), 3);
        // The first run has no panel of this name and skips the check.
        if (QWidget *panel = shown.view->findChild<QWidget *>(QStringLiteral("settings-roots"))) {
            // Settings' rows fill their panel, a line between two rows and
            // none above the first or below the last.
            int top = panel->height();
            // Both edges start at the wrong end, top at the panel's height and bottom at 0, so a
            // panel without rows fails the checks instead of passing them.
            int bottom = 0;
            for (const ScanRootRow *row : panel->findChildren<ScanRootRow *>()) {
                const QRect area(row->mapTo(panel, QPoint(0, 0)), row->size());
                top = std::min(top, area.top());
                // QRect::bottom() is the last row of pixels inside the rectangle: a row at 0 that
                // is 40 high has bottom 39, and its edge is 40.
                bottom = std::max(bottom, area.bottom() + 1);
            }
            EXPECT_EQ(top, 0);
            EXPECT_EQ(bottom, panel->height());
        }

        // A row's remove button hands the focus to the next row's, and the
        // last one to "Add Folder…".
        while (!settings.scanRoots().isEmpty()) {
            const qsizetype before = settings.scanRoots().size();
            const std::string focused = shown.press(shown.button(QStringLiteral("scan-root-remove")));
            // Also ends the loop when a press removes nothing, which would otherwise go on for
            // ever.
            ASSERT_EQ(settings.scanRoots().size(), before - 1);
            // With three roots, before runs 3, 2, 1: the first two presses lead to another remove
            // button, the third to the add button.
            EXPECT_EQ(focused, before > 1 ? "scan-root-remove" : place.addFolder);
        }
        EXPECT_NE(shown.view->findChild<QWidget *>(chip + QStringLiteral("Projects")), nullptr)
            << "a removed home folder is suggested again";
    }
}

// The chip pressed is the last of the row: the keyboard goes to the chip now
// last, not past the block. With no chip left and the button after the block
// disabled (a scan running), it goes to "Add Folder…", never nowhere.
TEST(ScanFoldersBlock, TheLastChipsFocusGoesToItsNeighbourOrToAnEnabledButton)
{
    const struct {
        const Place &place;
        bool scanning;
        QStringList homeFolders;
        const char *pressed;
        const char *focused;
    } cases[] = {
        {places[0],
         false,
         {QStringLiteral("Developer"), QStringLiteral("Projects"), QStringLiteral("Code")},
         "Code",
         "settings-quick-add-Projects"},
        {places[1],
         false,
         {QStringLiteral("Developer"), QStringLiteral("Projects"), QStringLiteral("Code")},
         "Code",
         "folder-step-suggestion-Projects"},
        {places[0], true, {QStringLiteral("Developer")}, "Developer", "settings-add-folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.place.name) + (c.scanning ? ", scanning" : ""));
        ScreenHarness harness(QLatin1String(c.place.name) == QLatin1String("settings"));
        makeHomeFolders(harness, c.homeFolders);
        ScriptedScanEngine &engine = harness.useScriptedEngine();
        // Started before the view is built, so the view opens with the scan already running and
        // the button after the chips disabled.
        if (c.scanning)
            harness.store().scanActions().startScan();
        const ShownPlace shown(c.place, harness.store());
        if (c.scanning) {
            ASSERT_EQ(engine.startCount(), 1);
            EXPECT_FALSE(shown.button(QLatin1String(c.place.afterLastChip))->isEnabled());
        }
        EXPECT_EQ(shown.press(shown.button(QLatin1String(c.place.chipPrefix) + QLatin1String(c.pressed))),
                  std::string(c.focused));
        // The scripted scan runs until the test ends it, which happens here while the view and the
        // harness still stand.
        if (c.scanning)
            engine.latest().finish(ScanResult::empty());
    }
}

// Every settings switch, in Settings and in the first run, is bound this way.
TEST(SettingSwitch, AFlipWritesTheSettingAndTheStoresChangeMovesTheSwitchWithoutWritingBack)
{
    ScreenHarness harness;
    SettingsStore &settings = harness.store().settings();
    ToggleSwitch scanSwitch(QStringLiteral("Docker"));
    ToggleSwitch generalSwitch(QStringLiteral("Report"));
    // One switch for each settings group, since the binding takes a pointer to a member of either
    // ScanSettings or GeneralSettings.
    bindSwitch(&scanSwitch, settings, &ScanSettings::scanDocker);
    bindSwitch(&generalSwitch, settings, &GeneralSettings::showReportAfterCleaning);
    EXPECT_EQ(scanSwitch.isChecked(), settings.scanSettings().scanDocker) << "shows the stored value";
    EXPECT_EQ(generalSwitch.isChecked(), settings.generalSettings().showReportAfterCleaning);

    scanSwitch.click();
    EXPECT_EQ(settings.scanSettings().scanDocker, scanSwitch.isChecked());
    generalSwitch.click();
    EXPECT_EQ(settings.generalSettings().showReportAfterCleaning, generalSwitch.isChecked());

    // The spies start after the clicks, so they count just what the store's own change causes.
    QSignalSpy scanWrites(&settings, &SettingsStore::scanSettingsChanged);
    QSignalSpy generalWrites(&settings, &SettingsStore::generalSettingsChanged);
    QSignalSpy scanFlips(&scanSwitch, &ToggleSwitch::toggled);
    // Writing the opposite of the stored value makes this a real change whatever the default is.
    // One signal is expected from it; a second would be the switch writing back.
    settings.setScanSetting(&ScanSettings::scanDocker, !settings.scanSettings().scanDocker);
    settings.setGeneralSetting(&GeneralSettings::showReportAfterCleaning,
                               !settings.generalSettings().showReportAfterCleaning);
    EXPECT_EQ(scanSwitch.isChecked(), settings.scanSettings().scanDocker) << "follows the store";
    EXPECT_EQ(generalSwitch.isChecked(), settings.generalSettings().showReportAfterCleaning);
    EXPECT_EQ(scanFlips.count(), 0) << "the store's change is no flip";
    EXPECT_EQ(scanWrites.count(), 1) << "and writes nothing back";
    EXPECT_EQ(generalWrites.count(), 1);
}

} // namespace

// The rows stand while the roots stay as they were: a change of the
// suggestions alone rebuilds none of them, so a row's button in use keeps
// its place and its focus.
TEST(ScanFoldersBlock, RowsAreRebuiltOnlyWhenTheRootsChange)
{
    // Stands without a store or presenter: its folders and suggestions come straight from
    // showFolders().
    ScanFoldersBlock block(ScanFoldersBlock::Look::settings, {});
    ScanRoot root;
    root.id = QUuid::createUuid();
    root.url = QStringLiteral("/home/me/Projects");
    block.showFolders({root}, {});
    const QList<ScanRootRow *> before = block.findChildren<ScanRootRow *>();
    ASSERT_EQ(before.size(), 1);

    block.showFolders({root}, {QStringLiteral("/home/me/Developer")});
    // Compares pointers, so an equal row in a new widget would not pass.
    EXPECT_EQ(block.findChildren<ScanRootRow *>(), before) << "the row was made anew";

    ScanRoot another = root;
    // The same folder under a new id counts as a second root with its own row.
    another.id = QUuid::createUuid();
    block.showFolders({root, another}, {});
    // A widget given to deleteLater() remains a child until its deferred deletion is delivered, so
    // a replaced row could still be counted beside the two new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(block.findChildren<ScanRootRow *>().size(), 2);
}
