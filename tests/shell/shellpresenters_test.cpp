/*
 * Drives the menu and window presenters through a real AppStore, with its files under a fake home
 * and scans that answer with prepared results. A test changes the store or calls the presenter,
 * ends the turn by running the event loop, then compares the presenter's screen and its `changed`
 * signals with what that change should give. The steps in a table share one store and build on
 * each other, so their order matters. Changes are expected to be gathered within a turn and
 * delivered at its end, except that triggering a command delivers pending changes at once.
 */
#include "app/appstore.h"
#include "app/cleanrecordstore.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "session/scansessioncontroller.h"
#include "shell/commandspresenter.h"
#include "shell/windowpresenter.h"
#include "support/fakeexporter.h"
#include "support/fakehome.h"
#include "support/futurewait.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnel;
using namespace Qt::StringLiterals;
using tarnel::testing::waitForFuture;

namespace {

// The application's parts over a fake home, without a window: the frame's
// and the menus' presenters are made from them alone.
struct ShellParts {
    ShellParts()
    {
        auto *settings = new SettingsStore(home.path() + u"/.config/settings.json"_s);
        auto *rules = new IgnoreRuleStore(home.path() + u"/.config/ignore-rules.json"_s);
        auto *records = new CleanRecordStore(platform::posixFileSystem(), home.path() + u"/records"_s);
        AppStore::Services services;
        services.deleteDevice = [](const QString &, const CancellationToken &) { return true; };
        store = std::make_unique<AppStore>(ScanResult::empty(), settings, rules, records, exporter.handler(), services);
        // The lambda keeps `this` and reads `nextResult` when it is called, so a test sets the
        // result just before it scans. It also ties the store to this object's address: ShellParts
        // must stay where it was built.
        store->scanSession().setScanStarter(tarnel::testing::immediateScanStarter([this] { return nextResult; }));
    }

    // Lets the turn of the event loop end, as the application does between
    // one thing the user does and the next.
    static void nextTurn() { QCoreApplication::processEvents(); }

    // The two paths, web/node_modules and api/node_modules, are just names in the result; nothing
    // is created on disk. A failed ASSERT here leaves this helper, not the test that called it.
    void scanTwoSafeItems()
    {
        QList<ArtefactItem> items;
        for (const QString &name : {u"web"_s, u"api"_s}) {
            ArtefactItem item;
            // Selection goes by item ID, so the two items need distinct ones to count as two.
            item.id = QUuid::createUuid();
            item.path = tree.path(name + u"/node_modules"_s);
            item.displayName = u"node_modules"_s;
            item.sizeBytes = 1000;
            item.safetyLevel = SafetyLevel::safe;
            item.isSelectedByDefault = true;
            items << item;
        }
        nextResult = ScanResult::build(items, {}, 0, 0);
        ASSERT_TRUE(waitForFuture(store->scanActions().scanAgain()));
    }

    // The member order matters: `tree` takes its root from `home`, so `home` is built first.
    // `store` comes last and is destroyed first, while the exporter and `nextResult` that its
    // callbacks use still exist.
    tarnel::testing::FakeHome home;
    tarnel::testing::TreeBuilder tree{home.path() + u"/work"_s};
    tarnel::testing::FakeExporter exporter;
    ScanResult nextResult;
    std::unique_ptr<AppStore> store;
};

} // namespace

TEST(CommandsPresenter, EachTurnsChangeShowsInTheItemsOnTheNextTurn)
{
    ShellParts parts;
    AppStore &store = *parts.store;
    const std::unique_ptr<CommandsPresenter> presenter = makeCommandsPresenter(store.parts());
    QSignalSpy deliveries(presenter.get(), &CommandsPresenter::changed);
    const auto enabled = [&presenter](MenuCommand command) { return presenter->screen().item(command).enabled; };
    EXPECT_EQ(presenter->screen().items.size(), qsizetype(menuCommandRows().size()));
    EXPECT_FALSE(enabled(MenuCommand::overview)) << "onboarding not completed";

    // One step a turn; each is shown once its turn has ended.
    const struct Step {
        // `change` runs before the turn ends and `check` after it. A step starts from the state
        // the previous one left: the scan needs the added root, and Select Safe needs both the
        // scan's items and the Review.
        const char *what;
        std::function<void()> change;
        std::function<void()> check;
    } steps[] = {
        {"onboarding completed", [&] { ASSERT_TRUE(store.scanActions().completeOnboarding()); },
         [&] {
             EXPECT_TRUE(enabled(MenuCommand::overview));
             EXPECT_FALSE(enabled(MenuCommand::scan)) << "no roots yet";
         }},
        {"a root added", [&] { store.settings().addScanRoot(parts.tree.root()); },
         [&] {
             EXPECT_TRUE(enabled(MenuCommand::scan));
             EXPECT_EQ(presenter->screen().item(MenuCommand::scan).title, u"Scan"_s);
         }},
        {"scanned", [&] { parts.scanTwoSafeItems(); },
         [&] {
             EXPECT_EQ(presenter->screen().item(MenuCommand::scan).title, u"Scan Again"_s);
             EXPECT_FALSE(enabled(MenuCommand::selectSafe)) << "only on the Review";
         }},
        {"the Review chosen", [&] { store.navigation().setSelectedSection(AppSection::review); },
         [&] {
             EXPECT_TRUE(enabled(MenuCommand::selectSafe));
             // Nothing is selected yet, although the scanned items are marked as selected by
             // default.
             EXPECT_FALSE(enabled(MenuCommand::clearSelection));
         }},
        {"everything safe selected", [&] { presenter->trigger(MenuCommand::selectSafe); },
         [&] {
             EXPECT_EQ(store.selection().selectedItemIDs().size(), 2);
             EXPECT_FALSE(enabled(MenuCommand::selectSafe));
             EXPECT_TRUE(enabled(MenuCommand::clearSelection));
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // A copy, so that it keeps the old state for the comparison after the turn.
        const CommandsScreen before = presenter->screen();
        const qsizetype delivered = deliveries.count();
        step.change();
        ShellParts::nextTurn();
        // At least one delivery is asked for, not exactly one, so a step may deliver more than
        // once.
        EXPECT_GT(deliveries.count(), delivered);
        EXPECT_NE(presenter->screen(), before);
        step.check();
    }
}

// A shortcut can come in the turn of a change that disables its command,
// before the menus were told: it acts on the state as it is by then.
TEST(CommandsPresenter, ACommandTriggeredInTheTurnOfAChangeActsOnTheStateAsItIsNow)
{
    ShellParts parts;
    AppStore &store = *parts.store;
    ASSERT_TRUE(store.scanActions().completeOnboarding());
    store.settings().addScanRoot(parts.tree.root());
    parts.scanTwoSafeItems();
    store.navigation().setSelectedSection(AppSection::review);
    const std::unique_ptr<CommandsPresenter> presenter = makeCommandsPresenter(store.parts());
    // Lets the changes made during setup settle, so that the spy created below counts just what
    // follows.
    ShellParts::nextTurn();
    ASSERT_TRUE(presenter->screen().item(MenuCommand::selectSafe).enabled);
    QSignalSpy deliveries(presenter.get(), &CommandsPresenter::changed);

    store.navigation().setSelectedSection(AppSection::overview);
    // The menus still show Select Safe as enabled from the last turn. The trigger has to deliver
    // the section change first and then find the command disabled, which gives one delivery and an
    // empty selection.
    presenter->trigger(MenuCommand::selectSafe);
    EXPECT_TRUE(store.selection().selectedItemIDs().isEmpty()) << "Select Safe acts on the Review only";
    EXPECT_EQ(deliveries.count(), 1) << "delivered before acting";
    EXPECT_FALSE(presenter->screen().item(MenuCommand::selectSafe).enabled);
    ShellParts::nextTurn();
    EXPECT_EQ(deliveries.count(), 1) << "nothing left for the turn's end";
}

TEST(WindowPresenter, TheFrameFollowsSectionCleanResultNoticeAndOnboardingTurnByTurn)
{
    ShellParts parts;
    AppStore &store = *parts.store;
    const std::unique_ptr<WindowPresenter> presenter = makeWindowPresenter(store.parts());
    // Bound once and read again after later turns, so the checks rely on the presenter updating
    // this same object in place.
    const WindowScreen &screen = presenter->screen();
    EXPECT_TRUE(screen.showsOnboarding);
    EXPECT_EQ(screen.detail, DetailScreen::overview);
    QList<ChangeCoalescer::Parts> delivered;
    QObject::connect(presenter.get(), &WindowPresenter::changed,
                     [&delivered](const WindowScreen &, ChangeCoalescer::Parts changed) { delivered << changed; });

    const CleanNotice notice{CleanNotice::Kind::success, u"Moved to Trash"_s, u"1 item."_s};
    CleanResult result;
    result.artefactCount = 1;
    // `parts` is what the single delivery must name; the fields after it are the whole frame once
    // the turn has ended, including what the step left alone.
    const struct Step {
        const char *what;
        std::function<void()> change;
        ChangeCoalescer::Parts parts;
        AppSection section;
        DetailScreen detail;
        bool showsNotice;
        bool showsOnboarding;
    } steps[] = {
        {"onboarding completed", [&] { ASSERT_TRUE(store.scanActions().completeOnboarding()); },
         WindowPresenter::onboardingPart, AppSection::overview, DetailScreen::overview, false, false},
        {"a section chosen", [&] { presenter->chooseSection(AppSection::history); },
         WindowPresenter::sectionPart | WindowPresenter::detailPart, AppSection::history, DetailScreen::history, false,
         false},
        {"a clean's result", [&] { store.cleanRun().setCleanResult(result); }, WindowPresenter::detailPart,
         AppSection::history, DetailScreen::cleaningResult, false, false},
        {"a section chosen over the result", [&] { presenter->chooseSection(AppSection::settings); },
         WindowPresenter::sectionPart | WindowPresenter::detailPart, AppSection::settings, DetailScreen::cleaningResult,
         false, false},
        {"a notice", [&] { store.cleanRun().setCleanNotice(notice); }, WindowPresenter::noticePart,
         AppSection::settings, DetailScreen::cleaningResult, true, false},
        {"the notice dismissed", [&] { presenter->dismissNotice(); }, WindowPresenter::noticePart, AppSection::settings,
         DetailScreen::cleaningResult, false, false},
        {"the result closed", [&] { store.cleanRun().setCleanResult(std::nullopt); }, WindowPresenter::detailPart,
         AppSection::settings, DetailScreen::settings, false, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        delivered.clear();
        step.change();
        EXPECT_TRUE(delivered.isEmpty()) << "not on the turn of the change";
        ShellParts::nextTurn();
        // Comparing the whole list checks two things at once: there was one delivery, and its
        // flags are exactly those expected, with none missing or added.
        EXPECT_EQ(delivered, QList<ChangeCoalescer::Parts>{step.parts});
        EXPECT_EQ(screen.section, step.section);
        EXPECT_EQ(screen.detail, step.detail);
        EXPECT_EQ(screen.notice.has_value(), step.showsNotice);
        EXPECT_EQ(screen.showsOnboarding, step.showsOnboarding);
    }
    // The notice must be gone from the store as well, not merely hidden in the frame.
    EXPECT_FALSE(store.cleanRun().cleanNotice()) << "dismissing drops the notice";

    // Choices made within one turn are one delivery of where they ended.
    delivered.clear();
    // The section was Settings before this loop and ends on Overview, so there is a real change to
    // deliver; Review and History are passed through within the turn.
    for (const AppSection section : {AppSection::review, AppSection::history, AppSection::overview})
        presenter->chooseSection(section);
    ShellParts::nextTurn();
    EXPECT_EQ(delivered.size(), 1);
    EXPECT_EQ(screen.detail, DetailScreen::overview);
}
