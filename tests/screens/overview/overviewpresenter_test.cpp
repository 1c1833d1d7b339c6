/*
 * Drives the overview's presenter over a real store in a temporary home and checks the screens it
 * works out. A change in the store or in the presenter's own choices is gathered with others and
 * delivered through a signal, and the presenter keeps the merged screen. Tests about content flush
 * the pending changes and read the kept screen; tests about timing let the event loop run and look
 * at the recorded deliveries. Where a scan must pause midway, the scripted engine has to be in
 * place before the scan starts, and the test then sends its progress, results and end by hand.
 */
#include "screens/overview/overviewpresenter.h"

#include "app/appclock.h"
#include "app/appstore.h"
#include "app/downloadsactions.h"
#include "app/scanactions.h"
#include "base/localdatetext.h"
#include "config/settingsstore.h"
#include "downloads/downloadsreportcontroller.h"
#include "overviewfixtures.h"
#include "screens/support/cleanunderway.h"
#include "screens/support/screenharness.h"
#include "support/futurewait.h"
#include "support/sessionstatefortests.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// A store over a fake home, settings of its own, and the presenter over the
// store's parts, with every delivery recorded.
struct PresenterFixture {
    // Builds the presenter over the harness's store and a settings file in a temporary folder, so
    // that what is kept never touches the user's settings. Both connections are made before a test
    // can change something, so the counters start with the first delivery after construction.
    explicit PresenterFixture(bool onboarded = true) : harness(onboarded)
    {
        choices = std::make_unique<QSettings>(choicesDir.filePath(QStringLiteral("settings.ini")),
                                              QSettings::IniFormat);
        presenter = makeOverviewPresenter(harness.store().parts(), choices.get());
        // The presenter is also the context object, so the connection ends with it. The lambdas
        // write into this fixture, which must therefore stay where it was built.
        QObject::connect(presenter.get(), &OverviewPresenter::changed, presenter.get(),
                         [this](const OverviewScreen &screen, ChangeCoalescer::Parts parts) {
                             // A copy is kept, as the tests read it long after the signal has
                             // returned. It holds what was delivered, which may be only some parts
                             // of a screen; the parts recorded beside it tell which.
                             last = screen;
                             lastParts = parts;
                             ++deliveries;
                         });
        // Counted apart from the deliveries, so that tests can tell a delivery that replaces the
        // cards from one that leaves them alone.
        QObject::connect(presenter.get(), &OverviewPresenter::storageWillChange, presenter.get(),
                         [this] { ++releases; });
    }

    AppStore &store() { return harness.store(); }

    // The namespace has to be spelt out: inside the struct the plain name finds this member, which
    // takes no harness.
    ScanResult threeRepositories() { return tarnel::testing::threeRepositories(harness); }

    // Puts a result into the store and returns the screen that follows from it, with no turn of
    // the event loop in between.
    OverviewScreen showing(const ScanResult &result)
    {
        harness.showScan(result);
        return shown();
    }

    // What the screen shows once the changes so far are delivered.
    OverviewScreen shown()
    {
        // Without this the kept screen could still be that of the changes before, as deliveries
        // are otherwise left to the event loop.
        presenter->deliverPending();
        return presenter->screen();
    }

    // Members are destroyed from the last to the first: the presenter goes before the settings and
    // the store it points into, and the settings go before the folder that holds their file. Keep
    // this order when adding members.
    QTemporaryDir choicesDir;
    ScreenHarness harness;
    std::unique_ptr<QSettings> choices;
    std::unique_ptr<OverviewPresenter> presenter;
    // Empty until the first delivery, so a test that reads it without waiting must check it first.
    std::optional<OverviewScreen> last;
    ChangeCoalescer::Parts lastParts = 0;
    int deliveries = 0;
    int releases = 0;
};

// Keeps the order of the cards, so comparing the result with a list also checks how they are
// sorted.
QStringList titles(const QList<GroupCard> &cards)
{
    QStringList result;
    for (const GroupCard &card : cards)
        result.append(card.title);
    return result;
}

} // namespace

// Walks one store through the three states in turn: nothing scanned, sample data, and a result of
// its own.
TEST(OverviewPresenter, ShowsTheStartingPanelTheSampleDataAndAResult)
{
    PresenterFixture fixture;
    OverviewScreen screen = fixture.shown();
    EXPECT_EQ(screen.content, OverviewContent::initialPanel);
    EXPECT_EQ(screen.initialState.title, QStringLiteral("Ready when you are."));
    EXPECT_FALSE(screen.downloads.buttonShown);

    fixture.store().scanActions().exploreSampleData();
    screen = fixture.shown();
    EXPECT_EQ(screen.content, OverviewContent::overview);
    EXPECT_TRUE(screen.showsSampleDataBanner);
    EXPECT_EQ(screen.statusArea.lead, OverviewStatusArea::Lead::none) << "no last scan over sample data";

    // Sample data is left before the result is shown, so the banner's absence below is checked
    // after it has been on screen.
    fixture.store().scanActions().leaveDemo();
    screen = fixture.showing(fixture.threeRepositories());
    EXPECT_EQ(screen.content, OverviewContent::overview);
    EXPECT_FALSE(screen.showsSampleDataBanner);
    EXPECT_EQ(screen.statusArea.lead, OverviewStatusArea::Lead::lastScanLabel);
    // The text can be read without a check of its own, as the lead just checked is the one that
    // shows it. Only its beginning is compared, because the rest depends on the time passed.
    EXPECT_TRUE(screen.statusArea.lastScanText->startsWith(QStringLiteral("Last scanned")));
    // 300 bytes safe plus 200 to review make the 500. The 100 protected bytes are not reclaimable,
    // yet their repository is still one of the three projects.
    EXPECT_EQ(screen.header.headline, QStringLiteral("500 bytes reclaimable across 3 projects"));
    EXPECT_EQ(screen.header.breakdown, QStringLiteral("300 bytes is rebuildable \u00B7 200 bytes needs review"));
    EXPECT_FALSE(screen.header.isScanning);
    EXPECT_EQ(screen.header.scanButtonTitle, QStringLiteral("Scan Again"));
    EXPECT_FALSE(screen.header.progress);
    EXPECT_EQ(screen.storage.parts.projectStorage, StorageSectionParts::ProjectStorage::treemap);
    EXPECT_EQ(titles(screen.storage.cards.groupCards),
              (QStringList{QStringLiteral("web"), QStringLiteral("api"), QStringLiteral("tools")}));
}

// While a scan runs over a shown result, the plan waits and the scan button
// cancels; the first scan shows its own panel instead.
TEST(OverviewPresenter, AScanRunningChangesTheButtonsOrShowsTheScanningPanel)
{
    // Nothing has been scanned yet, so the first scan has no result to stay over; the second one,
    // started after the first has finished, does.
    PresenterFixture fixture;
    ScriptedScanEngine &engine = fixture.harness.useScriptedEngine();
    QFuture<void> first = fixture.store().scanActions().scanAgain();
    engine.latest().sendProgress({QStringLiteral("Measuring artefacts\u2026"), QStringLiteral("/work/web"), 3, 4096});
    // The progress is awaited in the session before the screen is flushed; flushing earlier could
    // show a panel without the counts.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<ScanProgress> &progress = fixture.store().scanSession().progress();
            return progress && progress->artefactsFound == 3;
        },
        10'000));
    OverviewScreen screen = fixture.shown();
    EXPECT_EQ(screen.content, OverviewContent::scanningPanel);
    // Sizes use decimal units: 4096 bytes are 4.1 kB.
    EXPECT_EQ(screen.scanningState.counts, QStringLiteral("3 artefacts found \u00B7 4.1 kB measured so far."));
    engine.latest().finish(fixture.threeRepositories());
    // The first scan must have ended and left its result, or the next one would not run over a
    // shown overview.
    ASSERT_TRUE(waitForFuture(first));

    fixture.store().scanActions().scanAgain();
    screen = fixture.shown();
    EXPECT_EQ(screen.content, OverviewContent::overview);
    EXPECT_TRUE(screen.header.isScanning);
    EXPECT_EQ(screen.header.scanButtonTitle, QStringLiteral("Cancel Scan"));
    // The same call cancels or starts, depending on whether a scan runs. Here it cancels, and the
    // session reports the end at once, without a turn of the event loop.
    fixture.presenter->scanAgainOrCancel();
    EXPECT_FALSE(fixture.store().scanSession().isScanning());
    screen = fixture.shown();
    EXPECT_EQ(screen.statusArea.lead, OverviewStatusArea::Lead::scanNeededBanner);
    EXPECT_TRUE(screen.scanNeededButtonEnabled);
    // Taken while no scan runs, so the second press is shown to start exactly one new scan.
    const int started = engine.startCount();
    fixture.presenter->scanAgainOrCancel();
    EXPECT_EQ(engine.startCount(), started + 1);
    // While the scan runs, the banner's button must not offer to start another.
    EXPECT_FALSE(fixture.shown().scanNeededButtonEnabled);
    engine.latest().finish(fixture.threeRepositories());
}

// The header counts the whole result; the filter and the grouping narrow
// the storage only. The visualisation is kept in the settings it was given.
TEST(OverviewPresenter, StorageFollowsTheFilterTheGroupingAndTheKeptVisualization)
{
    PresenterFixture fixture;
    fixture.showing(fixture.threeRepositories());
    fixture.presenter->setSafetyFilter(OverviewSafetyFilter::protectedItems);
    OverviewScreen screen = fixture.shown();
    EXPECT_EQ(screen.storage.filter, OverviewSafetyFilter::protectedItems);
    // The protected repository alone is left, while the headline checked next still speaks of all
    // three.
    EXPECT_EQ(titles(screen.storage.cards.groupCards), QStringList{QStringLiteral("tools")});
    EXPECT_EQ(screen.header.headline, QStringLiteral("500 bytes reclaimable across 3 projects"));

    // Grouped by ecosystem the section shows a plain list; the treemap and the doughnut belong to
    // the grouping by project alone.
    fixture.presenter->setGroupingMode(GroupingMode::ecosystem);
    screen = fixture.shown();
    EXPECT_EQ(screen.storage.mode, GroupingMode::ecosystem);
    EXPECT_TRUE(screen.storage.parts.groupList);
    EXPECT_EQ(screen.storage.parts.projectStorage, StorageSectionParts::ProjectStorage::none);

    // The grouping goes back to projects first, since otherwise no visualisation would be on
    // screen to check.
    fixture.presenter->setGroupingMode(GroupingMode::project);
    fixture.presenter->setProjectVisualization(OverviewVisualizationMode::doughnut);
    EXPECT_EQ(fixture.shown().storage.parts.projectStorage, StorageSectionParts::ProjectStorage::doughnut);
    EXPECT_EQ(fixture.choices->value(QLatin1String(projectVisualizationKey)).toString(), QStringLiteral("doughnut"));
    // A second presenter over the same settings stands for the next start of the application: it
    // has to find the choice without being told.
    EXPECT_EQ(makeOverviewPresenter(fixture.store().parts(), fixture.choices.get())->projectVisualization(),
              OverviewVisualizationMode::doughnut);
    // A stored value that names no known visualisation falls back to the treemap instead of
    // failing.
    fixture.choices->setValue(QLatin1String(projectVisualizationKey), QStringLiteral("pie"));
    EXPECT_EQ(makeOverviewPresenter(fixture.store().parts(), fixture.choices.get())->projectVisualization(),
              OverviewVisualizationMode::treemap);
}

// Calls the presenter's actions and looks for the effect in the part of the store that owns it,
// not only on the screen.
TEST(OverviewPresenter, EachActionAsksItsPart)
{
    PresenterFixture fixture;
    fixture.showing(fixture.threeRepositories());
    AppStore &store = fixture.store();
    Navigation &navigation = store.navigation();
    // Copied once before the table runs, because later rows change the section and the screen
    // while still needing these three cards.
    const QList<GroupCard> cards = fixture.shown().storage.cards.groupCards;
    ASSERT_EQ(cards.size(), 3);
    // The rows share one store and build on each other, so their order matters: the whole plan is
    // asked for after a narrowed review has left its focus, and the Downloads sheet is closed
    // after the row that opened it.
    const struct {
        const char *name;
        std::function<void()> act;
        std::function<bool()> done;
    } cases[] = {
        {"review a safety class", [&] { fixture.presenter->reviewSafetyLevel(SafetyLevel::reviewFirst); },
         [&] { return navigation.reviewFocus()->safetyLevel == SafetyLevel::reviewFirst; }},
        {"review a repository", [&] { fixture.presenter->reviewRepository(cards.at(1)); },
         [&] {
             // The first row left a focus on a safety class. Choosing a repository has to replace
             // that focus, not add to it, so the class must be gone.
             return navigation.reviewFocus()->repositoryName == QStringLiteral("api")
                    && !navigation.reviewFocus()->safetyLevel;
         }},
        {"review the smaller repositories",
         [&] { fixture.presenter->reviewSmallerRepositories(cards.mid(1), SafetyLevel::safe); },
         [&] { return navigation.reviewFocus()->safetyLevel == SafetyLevel::safe; }},
        // After a narrowed review: the whole plan again.
        {"review the plan", [&] { fixture.presenter->reviewCleanPlan(); },
         [&] { return navigation.selectedSection() == AppSection::review && !navigation.reviewFocus(); }},
        {"open a group by the grouping at the tap",
         [&] {
             // The grouping is set right before the group is opened, as the opened group records
             // the mode in force at that moment.
             navigation.setGroupingMode(GroupingMode::project);
             fixture.presenter->openGroup(cards.at(0));
         },
         [&] {
             return navigation.openedGroup() && navigation.openedGroup()->mode == GroupingMode::project
                    && navigation.openedGroup()->name == QStringLiteral("web");
         }},
        {"open the settings", [&] { fixture.presenter->openSettings(); },
         [&] { return navigation.selectedSection() == AppSection::settings; }},
        {"add a folder", [&] { fixture.presenter->addScanRoot(fixture.harness.tree().path(QStringLiteral("new"))); },
         [&] { return store.settings().scanRoots().size() == 2; }},
        {"show the Downloads report",
         [&] {
             // The report has to be enabled in the settings first; it is off limits to reading
             // otherwise.
             store.settings().setDownloadsReportEnabled(true);
             fixture.presenter->showDownloadsReport();
         },
         [&] { return store.downloadsActions().showsReport() && fixture.shown().downloads.showsSheet; }},
        {"close the Downloads sheet", [&] { fixture.presenter->downloadsSheetClosed(); },
         [&] { return !store.downloadsActions().showsReport(); }},
        {"leave the sample data",
         [&] {
             // Sample data is entered within the row. Leaving it ends at the initial panel,
             // although a result was shown when the test began: that result does not come back.
             store.scanActions().exploreSampleData();
             fixture.presenter->leaveSampleData();
         },
         [&] { return !store.scanActions().isDemo() && fixture.shown().content == OverviewContent::initialPanel; }},
    };
    // The table above only holds the calls, so creating the folder here is still in time for the
    // row that adds it.
    fixture.harness.tree().folder(QStringLiteral("new"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        // Checked straight after the call, so an action that took effect only on a later turn
        // would fail here.
        EXPECT_TRUE(c.done());
    }
}

// A thousand results in one turn are one delivery; while a scan runs, the
// next one waits for the interval instead of following on the next turn.
TEST(OverviewPresenter, DeliversOncePerTurnAndHoldsTheIntervalWhileAScanRuns)
{
    PresenterFixture fixture;
    fixture.showing(fixture.threeRepositories());
    // Lets what is still due from showing the result go out first, so that it is not counted among
    // the deliveries below.
    QCoreApplication::processEvents();
    ScanSessionController &session = fixture.store().scanSession();
    const ArtefactItem base = fixture.harness.folderItem(QStringLiteral("many/node_modules"), SafetyLevel::safe, 1);
    const int before = fixture.deliveries;
    // Each round sets a different size, from 1 to 1000 bytes, so each one is a real change and the
    // last can be told from the others.
    for (int i = 1; i <= 1000; ++i) {
        ArtefactItem item = base;
        item.sizeBytes = i;
        SessionStateForTests::setResult(session, ScreenHarness::resultOf({item}));
    }
    // The loop never gave control back to the event loop, so nothing may have gone out yet.
    EXPECT_EQ(fixture.deliveries, before);
    QCoreApplication::processEvents();
    ASSERT_EQ(fixture.deliveries, before + 1);
    // 1000 bytes read as 1 kB: the one delivery carries the last result, not the first.
    EXPECT_EQ(fixture.last->header.headline, QStringLiteral("1 kB reclaimable across 1 project"));
    // Both counters run from the fixture's start, so this covers the deliveries before the loop
    // too. It holds because none of them was for the relative texts alone.
    EXPECT_EQ(fixture.releases, fixture.deliveries) << "the cards are let go of before each delivery";

    ScriptedScanEngine &engine = fixture.harness.useScriptedEngine();
    fixture.store().scanActions().scanAgain();
    // Flushes the start of the scan, so that the count taken next is followed only by the change
    // made below.
    fixture.presenter->refresh();
    const int during = fixture.deliveries;
    SessionStateForTests::setIssues(session, {ScanIssue{}});
    QCoreApplication::processEvents();
    // One turn was enough while no scan ran; now the same turn must bring nothing.
    EXPECT_EQ(fixture.deliveries, during) << "held to the interval while the scan runs";
    // The five seconds are only a limit for slow machines. The count has to be exactly one higher,
    // so two deliveries for the single change would fail.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.deliveries == during + 1; }, 5000));
    // Ends the scan by hand, so that it is not still waiting when the fixture is torn down.
    engine.latest().finish(fixture.threeRepositories());
}

// The clock moving on works out only the relative texts, and lets go of no
// cards.
TEST(OverviewPresenter, TheMinuteRefreshesOnlyTheRelativeTexts)
{
    PresenterFixture fixture;
    fixture.showing(fixture.threeRepositories());
    QCoreApplication::processEvents();
    const int releases = fixture.releases;
    fixture.harness.advanceClock(5 * 60);
    // The timer is found by its object name, so renaming it in the clock makes this test fail at
    // the assertion below.
    auto *timer = fixture.store().clock().findChild<QTimer *>(QStringLiteral("minuteTimer"));
    ASSERT_TRUE(timer);
    // Shortened to a millisecond, so the test need not wait for a real minute.
    timer->setInterval(1);
    // The parts must equal this one flag. A delivery that brought the relative texts together with
    // others would not end the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.lastParts == OverviewPresenter::relativeTexts; }, 5000));
    EXPECT_EQ(fixture.last->statusArea.lastScanText, QStringLiteral("Last scanned 5 minutes ago"));
    // The headline is not a relative text, so the delivered screen leaves it empty. A receiver
    // must look at the parts before it takes over a field.
    EXPECT_TRUE(fixture.last->header.headline.isEmpty());
    // The cards stay in use, since nothing announced that they would be replaced.
    EXPECT_EQ(fixture.releases, releases);
    // The kept screen takes the new texts and keeps the rest.
    EXPECT_EQ(fixture.presenter->screen().statusArea.lastScanText, QStringLiteral("Last scanned 5 minutes ago"));
    EXPECT_EQ(fixture.presenter->screen().header.headline, QStringLiteral("500 bytes reclaimable across 3 projects"));
}

// "No change detected · since Dec 16" once followed a scan made minutes
// before, the same day.
TEST(OverviewPresenter, TheGrowthLineSaysTheTimeOfABaselineOfTodayAndTheDayOfAnOlderOne)
{
    // The presenter works with the machine's locale and time zone, so the expected texts are
    // computed from the same two instead of being written out. That is also why some rows cannot
    // be checked at certain hours or days.
    PresenterFixture fixture;
    fixture.showing(fixture.threeRepositories());
    const QDateTime now = fixture.store().clock().now();
    const QLocale locale;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const struct {
        const char *name;
        QDateTime baseline;
        QString when;
        QString comparedWith;
    } cases[] = {
        {"minutes before", now.addSecs(-5 * 60), shortTimeText(now.addSecs(-5 * 60), locale, zone),
         shortTimeText(now.addSecs(-5 * 60), locale, zone)},
        {"days before", now.addDays(-3), locale.toString(now.addDays(-3).toLocalTime().date(), QStringLiteral("MMM d")),
         locale.toString(now.addDays(-3).toLocalTime().date(), QStringLiteral("MMM d, yyyy"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // At 00:03, five minutes before is 23:58 of the day before, only 300 seconds ago, so the
        // row is left out. The row three days back is far beyond the hour and is not affected.
        if (c.baseline.toLocalTime().date() != now.toLocalTime().date() && c.baseline.secsTo(now) < 3600)
            continue; // just after midnight the minutes before were yesterday
        // On 2 January, three days before is 30 December. The short text would then carry the
        // year, which the expected one lacks.
        if (c.baseline.toLocalTime().date().year() != now.toLocalTime().date().year())
            continue; // early in January three days before was last year
        ScanGrowthComparison comparison;
        comparison.baselineDate = c.baseline;
        comparison.totalChange = ScanGrowthChange::comparable(600, 600);
        // The growth state is set directly, so no second scan is needed. Equal totals of 600 bytes
        // keep the change itself out of the matter.
        SessionStateForTests::setGrowthState(fixture.store().scanSession(), ScanGrowthState::compared(comparison));
        const OverviewScreen shown = fixture.shown();
        EXPECT_EQ(shown.header.growthSince, QStringLiteral("since ") + c.when);
        EXPECT_EQ(shown.storage.comparedWith,
                  QStringLiteral("Compared with %1 using the same folders and scan settings.").arg(c.comparedWith));
    }
}

// "since 13:35" and "Compared with 13:35 …" said of a baseline of today once
// stayed so on the next day: the minute says both again.
TEST(OverviewPresenter, TheBaselinesDateFollowsTheClocksMinute)
{
    PresenterFixture fixture;
    fixture.showing(fixture.threeRepositories());
    const QDateTime now = fixture.store().clock().now();
    ScanGrowthComparison comparison;
    comparison.baselineDate = now;
    comparison.totalChange = ScanGrowthChange::comparable(600, 600);
    SessionStateForTests::setGrowthState(fixture.store().scanSession(), ScanGrowthState::compared(comparison));
    const QString today = shortTimeText(now, QLocale(), QTimeZone::systemTimeZone());
    // Asserted first, as the rest only means something if the text began as a time of day.
    ASSERT_EQ(fixture.shown().header.growthSince, QStringLiteral("since ") + today);

    fixture.harness.advanceClock(2 * 24 * 3600);
    // Cleared so that the check of the parts below cannot be met by a delivery from before the
    // clock moved.
    fixture.lastParts = 0;
    // The signal is sent by hand, which stands for the timer and avoids waiting for it.
    Q_EMIT fixture.store().clock().minutePassed();
    const OverviewScreen shown = fixture.shown();
    EXPECT_EQ(fixture.lastParts, OverviewPresenter::relativeTexts);
    const QString day = momentText(now, now.addDays(2), QLocale(), QTimeZone::systemTimeZone());
    // Guards the test itself: if both texts were equal, the comparison below would pass without
    // the date having been worked out again.
    EXPECT_NE(day, today);
    EXPECT_EQ(shown.header.growthSince, QStringLiteral("since ") + day);
    EXPECT_EQ(shown.storage.comparedWith, QStringLiteral("Compared with %1 using the same folders and scan settings.")
                                              .arg(monthDayYearText(now, QLocale(), QTimeZone::systemTimeZone())));
    ASSERT_TRUE(fixture.last);
    // The subtitle lies in the storage part of the screen, yet it travels with the relative texts.
    // A receiver that updated only the header would keep the old day.
    EXPECT_EQ(fixture.last->storage.comparedWith, shown.storage.comparedWith) << "delivered to the widget too";
}

// Where the window opens groups in the overview's place, an opened group is
// all the screen shows; elsewhere the overview stays.
TEST(OverviewPresenter, AnOpenedGroupTakesThePlaceOnlyWhereGroupsOpenInPlace)
{
    PresenterFixture fixture;
    const OverviewScreen shown = fixture.showing(fixture.threeRepositories());
    fixture.presenter->openGroup(shown.storage.cards.groupCards.first());
    // The group is open in the navigation by now, but the presenter has not been told to show it
    // here, so the overview is unchanged.
    EXPECT_FALSE(fixture.shown().openedGroup);
    EXPECT_EQ(fixture.shown().content, OverviewContent::overview);
    // Takes effect on the group that is already open; it does not have to be opened again.
    fixture.presenter->setOpensGroupsInPlace(true);
    const OverviewScreen group = fixture.shown();
    ASSERT_TRUE(group.openedGroup);
    EXPECT_EQ(group.openedGroup->name, QStringLiteral("web"));
    // The cards are left out while a group has the place, so nothing may rely on them then.
    EXPECT_TRUE(group.storage.cards.groupCards.isEmpty());
}

// A scan over a shown result, delivered in the turns the application uses:
// its progress and its interim results arrive one per turn, held to the
// interval while it runs, with the project cards made on a worker, and the
// result lands with its end. Once each step has been delivered, the screen
// shows that step whole: no card, count or line of the result before it.
TEST(OverviewPresenter, AScanDeliveredTurnByTurnShowsEachStepWhole)
{
    PresenterFixture fixture;
    fixture.showing(fixture.threeRepositories());
    // Clears what showing the first result left behind, so the deliveries that follow belong to
    // the scan.
    settleEvents();
    ArtefactItem web = fixture.harness.folderItem(QStringLiteral("web/node_modules"), SafetyLevel::safe, 0);
    ArtefactItem shop = fixture.harness.folderItem(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 100);
    ScriptedScanEngine &engine = fixture.harness.useScriptedEngine();
    fixture.presenter->scanAgainOrCancel();
    // No scan was running, so the button's call must have started one; the engine has no latest
    // scan to script before that.
    ASSERT_EQ(engine.startCount(), 1);

    // What the last delivery must show once a step is in: the headline over
    // the step's result and its cards by title and size.
    const auto shows = [&fixture](const ScanResult &result, bool scanning) {
        // The expected cards are derived from the step's own items, largest first. The sizes in
        // one step differ, so the order is not left to chance by the sort.
        QList<ArtefactItem> largestFirst = result.artefacts;
        std::sort(largestFirst.begin(), largestFirst.end(), [](const ArtefactItem &a, const ArtefactItem &b) {
            return a.sizeBytes.value_or(0) > b.sizeBytes.value_or(0);
        });
        QStringList cards;
        // Title and size together, so a card that kept its name but not its new size is caught.
        for (const ArtefactItem &item : largestFirst)
            cards.append(item.project->projectName + QLatin1Char(' ') + QString::number(item.sizeBytes.value_or(0)));
        const auto shown = [&fixture] {
            QStringList cards;
            for (const GroupCard &card : fixture.last->storage.cards.groupCards)
                cards.append(card.title + QLatin1Char(' ') + QString::number(card.reclaimableBytes.value_or(0)));
            return cards;
        };
        // Polls, because the step reaches the screen over several turns. All conditions are
        // checked on one delivered screen, so a new headline over old cards does not count. The
        // number of items serves as the number of projects, which holds only while each item has
        // its own.
        const bool whole = QTest::qWaitFor(
            [&] {
                return fixture.last && fixture.last->content == OverviewContent::overview
                       && fixture.last->header.isScanning == scanning
                       && fixture.last->header.headline
                              == overviewHeadline(result.totalReclaimableBytes, result.artefacts.size())
                       && shown() == cards;
            },
            5000);
        // On a timeout this prints what was on screen last, which tells whether the headline or
        // the cards fell behind.
        EXPECT_TRUE(whole) << "shown: " << fixture.last->header.headline.toStdString() << " / "
                           << shown().join(QStringLiteral(", ")).toStdString();
    };

    engine.latest().sendProgress({QStringLiteral("Measuring artefacts\u2026"), web.path, 2, 0});
    // Waits on the delivered screen, not on the session, as the delivery is held back while the
    // scan runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.last && fixture.last->header.progress.has_value(); }, 5000));
    EXPECT_EQ(titles(fixture.last->storage.cards.groupCards),
              (QStringList{QStringLiteral("web"), QStringLiteral("api"), QStringLiteral("tools")}))
        << "the shown result stays until the scan sends its own";

    // 400 and 100 bytes add up to 500, the total of the result before. The two steps are told
    // apart by the two projects instead of three, and by the cards.
    web.sizeBytes = 400;
    ScanResult step = ScreenHarness::resultOf({web, shop});
    engine.latest().sendInterimResult(step);
    shows(step, true);
    // With 900 bytes shop overtakes web, so this step also has to turn the order of the cards
    // round, and the total becomes 1.3 kB.
    shop.sizeBytes = 900;
    step = ScreenHarness::resultOf({web, shop});
    engine.latest().sendInterimResult(step);
    shows(step, true);
    // The final result equals the last interim one, so the end is seen only in the header no
    // longer scanning.
    engine.latest().finish(step);
    shows(step, false);
    EXPECT_FALSE(fixture.last->header.progress.has_value());
}

// The header's scan button is a way to start a scan while a clean moves
// items: the scan starts, the clean moves nothing more and its report lists
// what it left. Each turn shows the button as it then acts.
TEST(OverviewPresenter, TheScanButtonDuringACleanStopsItsRemainingMoves)
{
    // Brings a store of its own with a clean ready to start, so the fixture above is not used. It
    // is declared first and so outlives the presenter built over its store.
    CleanUnderWay clean;
    QTemporaryDir choicesDir;
    QSettings choices(choicesDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    const auto presenter = makeOverviewPresenter(clean.store().parts(), &choices);
    std::optional<OverviewScreen> last;
    QObject::connect(presenter.get(), &OverviewPresenter::changed, presenter.get(),
                     [&last](const OverviewScreen &screen) { last = screen; });
    // The clean is now under way and stays so until it is finished below, which leaves room to
    // press the button in between.
    clean.start();
    settleEvents();
    ASSERT_TRUE(last);
    // Moving items is not scanning: the button must offer a scan and not a cancellation.
    EXPECT_FALSE(last->header.isScanning);
    EXPECT_EQ(last->header.scanButtonTitle, QStringLiteral("Scan Again"));

    presenter->scanAgainOrCancel();
    // The scan has begun while the clean is still unfinished; it does not wait for it.
    ASSERT_EQ(clean.scans().startCount(), 1);
    clean.finish();
    clean.expectTheRemainingMovesSkipped();
    settleEvents();
    // The end of the clean must not end the scan that was started during it.
    EXPECT_TRUE(last->header.isScanning);
    EXPECT_EQ(last->header.scanButtonTitle, QStringLiteral("Cancel Scan"));
    // Ends the scripted scan, so that none is left running at the end of the test.
    clean.scans().latest().finish(clean.scanResult());
}

// Files put back from the Trash into the Downloads, then the folders scanned
// again: the Downloads button kept the count of the report before. A held
// report is read again with each scan; without one nothing is read.
TEST(OverviewPresenter, TheDownloadsCountFollowsTheDownloadsAfterAScan)
{
    // Follows the button's title through four states: no report held, a report just read, a scan
    // after new files, and a scan with the report turned off.
    PresenterFixture fixture;
    fixture.showing(fixture.threeRepositories());
    fixture.store().settings().setDownloadsReportEnabled(true);
    // Built inside the harness's home, which is where the store looks for the Downloads.
    TreeBuilder downloads(fixture.harness.home().path() + QStringLiteral("/Downloads"));
    downloads.file(QStringLiteral("a.zip"), 500).file(QStringLiteral("b.zip"), 500);
    fixture.harness.setNextScanResult(fixture.threeRepositories());

    ASSERT_TRUE(waitForFuture(fixture.store().scanActions().scanAgain()));
    EXPECT_FALSE(fixture.store().downloads()->report()) << "no report was held: the Downloads are not read";
    // Without a report the title carries no count, even though two files are already there.
    EXPECT_EQ(fixture.shown().downloads.buttonTitle, QStringLiteral("Downloads"));

    ASSERT_TRUE(waitForFuture(fixture.store().downloadsActions().showFreshReport()));
    // Closing the sheet does not drop the report. It stays held, which is what makes the next scan
    // read it again.
    fixture.store().downloadsActions().setShowsReport(false);
    // Two files of 500 bytes each make 1 kB.
    EXPECT_EQ(fixture.shown().downloads.buttonTitle, QStringLiteral("Downloads \u00B7 2 \u00B7 1 kB"));

    downloads.file(QStringLiteral("c.zip"), 1000).file(QStringLiteral("d.zip"), 1000);
    ASSERT_TRUE(waitForFuture(fixture.store().scanActions().scanAgain()));
    // Two more files of 1000 bytes each bring it to four and 3 kB, with no call for a fresh
    // report, only the scan.
    EXPECT_EQ(fixture.shown().downloads.buttonTitle, QStringLiteral("Downloads \u00B7 4 \u00B7 3 kB"));

    // Turned off, the report is not read, even with one held.
    fixture.store().settings().setDownloadsReportEnabled(false);
    downloads.file(QStringLiteral("e.zip"), 1000);
    ASSERT_TRUE(waitForFuture(fixture.store().scanActions().scanAgain()));
    ASSERT_TRUE(fixture.store().downloads()->report());
    // Five files lie in the folder by now, but the held report still lists the four it was read
    // with: turning the setting off stops the reading and keeps what is held.
    EXPECT_EQ(fixture.store().downloads()->report()->items.size(), 4);
}
