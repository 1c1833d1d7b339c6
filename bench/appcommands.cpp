// The application state, the clean run and the clean history under load.

#include "appcommands.h"
#include "arguments.h"
#include "measuring.h"
#include "treegenerator.h"

#include "app/appstore.h"
#include "app/cleanrecordfiles.h"
#include "base/uuidtext.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <unistd.h>

using namespace tarnel;
using namespace Qt::StringLiterals;
using tarnel::bench::printValue;

namespace {

// Runs `work` once on the calling thread and returns whole milliseconds, so a step shorter than
// one millisecond reports 0. What `work` returns is dropped; callers carry results out through
// captured references.
template <typename F>
qint64 timed(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.elapsed();
}

} // namespace

namespace tarnel::bench {

// Repositories of fifty artefacts each under `root`, every fifth one needing
// review and every tenth recently active, as a large developer folder holds.
QList<ArtefactItem> generatedArtefacts(qint64 count, const QString &root)
{
    QList<ArtefactItem> artefacts;
    artefacts.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        // Integer division gives each repository fifty artefacts in five packages of ten. Artefact
        // 123 lands in repository 123 / 50 = 2 and package 123 % 50 / 10 = 2.
        const QString repository = root + QStringLiteral("/repository-%1").arg(i / 50);
        ProjectContext project;
        project.projectName = QStringLiteral("package-%1").arg(i % 50 / 10);
        project.projectPath = repository + QStringLiteral("/packages/") + project.projectName;
        project.repositoryPath = repository;
        project.subprojectPath = project.projectPath;
        ArtefactItem item;
        item.id = QUuid::createUuid();
        item.path = project.projectPath + QStringLiteral("/artefact-%1").arg(i);
        item.displayName = QStringLiteral("artefact-%1").arg(i);
        item.ecosystem = EcosystemCategory::node;
        item.artefactType = i % 7 == 0 ? ArtefactType::dist : ArtefactType::nodeModules;
        item.project = project;
        item.sizeBytes = 1000 + i;
        item.measurementStatus = MeasurementStatus::calculated;
        // Multiples of five need review, while the recently active ones end in 3 (3, 13, 23), so a
        // recently active artefact is here always a safe one as well.
        item.safetyLevel = i % 5 == 0 ? SafetyLevel::reviewFirst : SafetyLevel::safe;
        item.isRecentlyActive = i % 10 == 3;
        item.isSelectedByDefault = item.safetyLevel == SafetyLevel::safe;
        artefacts.append(item);
    }
    return artefacts;
}

// The variables are process-wide and inherited by child processes, so this has to run before
// anything looks up its data, settings or cache folder.
void pointDataAt(const QString &folder)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + u"/data"_s));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + u"/config"_s));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder + u"/cache"_s));
}

std::unique_ptr<AppStore> storeIn(const QString &stateFolder)
{
    auto *settings = new SettingsStore(stateFolder + QStringLiteral("/settings.json"));
    auto *rules = new IgnoreRuleStore(stateFolder + QStringLiteral("/ignore-rules.json"));
    auto *records = new CleanRecordStore(platform::posixFileSystem(), stateFolder + QStringLiteral("/clean-records"));
    AppStore::Services services;
    // Reports success without deleting a device, so a clean run by the bench leaves the simulators
    // alone.
    services.deleteDevice = [](const QString &, const CancellationToken &) { return true; };
    // The store starts from an empty result, and its callback answers every request with a success
    // that holds no string.
    return std::make_unique<AppStore>(
        ScanResult::empty(), settings, rules, records,
        [](const QByteArray &, const QString &) { return Result<std::optional<QString>>(std::nullopt); }, services);
}

std::unique_ptr<AppStore> storeShowing(const QList<ArtefactItem> &artefacts, const QString &stateFolder,
                                       const QStringList &roots)
{
    std::unique_ptr<AppStore> store = storeIn(stateFolder);
    showAsCompletedScan(*store, artefacts, roots);
    return store;
}

// Replaces the scan starter with one that returns a finished future, then goes through the
// ordinary scan action. The store thus takes in the artefacts by the same path as the outcome of a
// real scan, while no folder is read.
void showAsCompletedScan(AppStore &store, const QList<ArtefactItem> &artefacts, const QStringList &roots)
{
    // Built once out here and captured by copy, so the starter still holds a valid result after
    // this function has returned.
    const ScanResult result = ScanResult::build(artefacts, {}, 0, 0);
    store.scanSession().setScanStarter([result](const ScanCoordinator &, const QStringList &,
                                                const QList<ScanIssue> &issues, QObject *,
                                                ScanCoordinator::UpdateCallback, CancellationToken) {
        // The result has to be added before finish(), and finish() called before the promise goes
        // out of scope, because a QPromise destroyed unfinished cancels its future.
        QPromise<ScanOutcome> promise;
        promise.start();
        promise.addResult(ScanOutcome{result, issues, false});
        promise.finish();
        return promise.future();
    });
    // Waits with events running, since the store continues its futures on the event loop and would
    // otherwise not show the result yet.
    waitRunningEvents(store.scanActions().scan(roots, {}));
}

} // namespace tarnel::bench

using bench::generatedArtefacts;
using bench::storeShowing;

// Runs the steps one after another on a single store, so each starts from the selection, filter
// and rules the earlier ones left. The rules come last because applying them changes the result
// that the other figures are taken from. Returns 2 for a usage error and 1 when the generated scan
// is not authorised.
int runAppStateCommand(const QStringList &arguments)
{
    const std::optional<qint64> items = bench::positiveNumberAfter(arguments, "--items"_L1);
    if (!items) {
        std::fputs("appstate: --items N is required\n", stderr);
        return 2;
    }
    // Declared before the store, so it is destroyed after it and the folder outlasts everything
    // that keeps its state there.
    QTemporaryDir state;
    const QString root = state.path() + QStringLiteral("/work");
    std::unique_ptr<AppStore> store = storeShowing(generatedArtefacts(*items, root), state.path(), {root});
    if (!store->scanSession().hasWriteAuthorization()) {
        std::fputs("appstate: the generated scan carries no authorisation\n", stderr);
        return 1;
    }

    // Selects on the untouched result, before the loop below adds the artefacts that Select Safe
    // left out.
    printValue("select_safe_ms", timed([&] { store->selection().selectSafe(); }));
    // Untimed preparation: brings the selection up to every artefact for the scope figure. The
    // test is needed because toggling an artefact that is already selected would take it out
    // again.
    for (const ArtefactItem &item : store->scanSession().result().artefacts) {
        if (!store->selection().selectedItemIDs().contains(item.id))
            store->selection().toggleSelection(item);
    }
    qsizetype scoped = 0;
    printValue("items_for_scope_all_ms",
               timed([&] { scoped = store->selection().itemsForScope(CleanScope::allSelected()).size(); }));
    // The cards are built outside the timed call, so the figure covers only fetching the items of
    // the first card.
    const QList<GroupCard> cards = GroupCard::build(store->scanSession().result().artefacts, GroupingMode::project);
    qsizetype grouped = 0;
    printValue(
        "largest_group_items_ms", timed([&] {
            grouped =
                store->resultViews().groupItems(OpenedGroup::fromCard(cards.first(), GroupingMode::project)).size();
        }));
    // The filter is set before the clock starts; the figure covers working out the overview items
    // under it.
    store->navigation().setOverviewSafetyFilter(OverviewSafetyFilter::safe);
    qsizetype filtered = 0;
    printValue("overview_items_ms", timed([&] { filtered = store->resultViews().overviewItems().artefacts.size(); }));
    // Asked again for the same result and filter (every redraw of the overview).
    printValue("overview_items_again_ms",
               timed([&] { filtered = store->resultViews().overviewItems().artefacts.size(); }));
    // Another filter, then back: each filters the result again.
    store->navigation().setOverviewSafetyFilter(OverviewSafetyFilter::review);
    // The count is dropped on purpose: `filtered` is printed as overview_safe and must keep the
    // number for the safe filter.
    printValue("overview_items_review_ms", timed([&] { store->resultViews().overviewItems(); }));
    store->navigation().setOverviewSafetyFilter(OverviewSafetyFilter::safe);
    printValue("overview_items_refilter_ms",
               timed([&] { filtered = store->resultViews().overviewItems().artefacts.size(); }));

    // Twenty rules of every kind, none matching most artefacts, so that every
    // artefact is tested against all of them.
    for (int i = 0; i < 5; ++i) {
        // Generated repositories have a plain number after the hyphen, as in repository-3, so a
        // folder named repository-x3 matches none of them.
        store->ignoreRules().add(IgnoreRule(IgnoreRule::Kind::folder, root + QStringLiteral("/repository-x%1").arg(i)));
        store->ignoreRules().add(IgnoreRule(IgnoreRule::Kind::project, QStringLiteral("no-such-project-%1").arg(i)));
        // Only the dist rule finds anything, since the generated types are dist and nodeModules.
        // Every seventh artefact is dist, so 700 artefacts hold 100 of them.
        store->ignoreRules().add(
            IgnoreRule(IgnoreRule::Kind::artefactType, i == 0 ? QStringLiteral("dist") : QStringLiteral("pycache")));
        store->ignoreRules().add(IgnoreRule(IgnoreRule::Kind::pathPattern, QStringLiteral("**/nothing-%1/*").arg(i)));
    }
    qsizetype matched = 0;
    // Fetching the enabled rules and building the matcher are inside the timed call, so the figure
    // includes preparing the rules as well as testing the artefacts.
    printValue("rule_tests_ms", timed([&] {
                   const QList<IgnoreRule> rules = store->ignoreRules().enabledRules();
                   IgnoreRuleMatcher matcher(rules);
                   for (const ArtefactItem &item : store->scanSession().result().artefacts)
                       matched += matcher.anyMatches(item) ? 1 : 0;
               }));
    printValue("apply_ignore_rules_ms", timed([&] { store->ignoreActions().applyIgnoreRules(); }));
    printValue("items", *items);
    printValue("selected_in_scope", scoped);
    printValue("largest_group", grouped);
    printValue("overview_safe", filtered);
    printValue("after_rules", store->scanSession().result().artefacts.size());
    return 0;
}

// Builds the projects, lists them with the application's own scan, selects the safe ones and times
// the clean run up to its end. Returns 0 only if the clean record counts all N folders as moved;
// how `gio trash` fared does not change the exit code.
int runCleanCommand(const QStringList &arguments)
{
    const std::optional<qint64> items = bench::positiveNumberAfter(arguments, "--items"_L1);
    if (!items) {
        std::fputs("clean: --items N is required\n", stderr);
        return 2;
    }
    // --beside-gio: three files per folder, and the same tree once more
    // moved by `gio trash` (into a data home of its own), timed alike.
    const bool besideGio = arguments.contains("--beside-gio"_L1);
    QTemporaryDir state;
    // Has to come before the store is built and before the clean, so that both find the temporary
    // folders and not the user's.
    bench::pointDataAt(state.path());
    // The projects and the data home share one temporary folder, which puts the folders to be
    // moved and the Trash on the same file system.
    const QString root = state.path() + QStringLiteral("/work");
    const QString gioRoot = state.path() + QStringLiteral("/gio-work");
    const int moduleFiles = besideGio ? 3 : 1;
    if (!bench::generateProjects(root, *items, moduleFiles)
        || (besideGio && !bench::generateProjects(gioRoot, *items, moduleFiles))) {
        std::fputs("clean: could not create the tree\n", stderr);
        return 1;
    }

    // The clean moves only what a scan saw where the scan saw it, so the
    // folders are listed by the application's own scan of the projects
    // alone: no developer location of the user's is looked at. The projects
    // were made a moment ago, which recent-activity protection would hold.
    std::unique_ptr<AppStore> store = bench::storeIn(state.path());
    SettingsStore &settings = store->settings();
    // Goes through pointers to the bool members of ScanSettings, so one loop can switch off
    // settings of different names. A new kind of scan location has to be added here too, or its
    // finds would upset the count checked below.
    for (bool ScanSettings::*setting :
         {&ScanSettings::scanXcode, &ScanSettings::scanSwiftPM, &ScanSettings::scanPackageManagerCaches,
          &ScanSettings::scanOSCaches, &ScanSettings::scanSimulators, &ScanSettings::scanDocker,
          &ScanSettings::protectRecentlyActive})
        settings.setScanSetting(setting, false);
    settings.setDownloadsReportEnabled(false);
    settings.setShowReportAfterCleaning(true);
    bench::waitRunningEvents(store->scanActions().scan({root}, {}));
    // A reference into the store's current result, not a copy. It is read only before the clean,
    // which takes artefacts out of that result.
    const QList<ArtefactItem> &listed = store->scanSession().result().artefacts;
    // The slash is part of the prefix so that a neighbour such as work-old does not pass as lying
    // below work.
    const bool allBelowRoot = std::all_of(listed.cbegin(), listed.cend(), [&root](const ArtefactItem &item) {
        return item.path.startsWith(root + u'/');
    });
    // Nothing is cleaned unless the scan found exactly the generated folders and all of them below
    // the temporary root. This also guarantees that the list is not empty further down.
    if (listed.size() != *items || !allBelowRoot) {
        std::fprintf(stderr, "clean: the scan listed %lld items, not the %lld generated\n",
                     static_cast<long long>(listed.size()), static_cast<long long>(*items));
        return 1;
    }
    QStringList gioPaths;
    if (besideGio) {
        // Maps each folder to its twin in the second tree. With the root /tmp/x/work, the path
        // /tmp/x/work/a/node_modules becomes /tmp/x/gio-work/a/node_modules: mid() keeps the
        // leading slash. The paths are collected now because the clean empties the list.
        for (const ArtefactItem &item : listed)
            gioPaths.append(gioRoot + item.path.mid(root.size()));
    }
    store->selection().selectSafe();
    // The artefacts a user cleans were written long before: both trees go to
    // disk first, so that neither clean pays for writing out what was just
    // made (a sync of the file system during the clean would).
    ::sync();

    // Ends when the future of the clean has finished with events running, so the time covers the
    // whole run and not just the moves.
    const qint64 elapsed = timed([&] {
        bench::waitRunningEvents(
            store->cleanRun().performClean(CleanScope::allSelected(), store->selection().selectedItemIDs()));
    });
    printValue("clean_ms", elapsed);
    printValue("items", *items);
    if (besideGio) {
        QProcess gio;
        // Starts from this process's environment and replaces only the data home, so gio fills a
        // Trash of its own and not the one the clean has just filled.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, state.path() + QStringLiteral("/gio-data"));
        gio.setProcessEnvironment(environment);
        gio.setStandardOutputFile(QProcess::nullDevice());
        gio.setStandardErrorFile(QProcess::nullDevice());
        // Includes the start of the gio process. All paths go to one call, and the wait has no
        // time limit.
        const qint64 gioElapsed = timed([&] {
            gio.start(u"gio"_s, QStringList{u"trash"_s} + gioPaths);
            gio.waitForFinished(-1);
        });
        // A QProcess that could not be started still reports a normal exit with code 0, so the
        // first folder must also be gone before the run counts.
        const bool gioMoved = gio.exitStatus() == QProcess::NormalExit && gio.exitCode() == 0
                              && !QFileInfo::exists(gioPaths.constFirst());
        // Prints -1 for a run that failed, since 0 can be a real time on a fast disk.
        printValue("gio_trash_ms", gioMoved ? gioElapsed : -1);
        // A ratio below 1 means the clean was quicker: 30 ms against 120 ms prints 0.25. A time of
        // 0 is left out to avoid dividing by it.
        if (gioMoved && gioElapsed > 0)
            std::printf("clean_per_gio_trash %.2f\n", double(elapsed) / double(gioElapsed));
    }
    printValue("moved", store->cleanRun().lastCleanRecord() ? store->cleanRun().lastCleanRecord()->movedCount : 0);
    printValue("record_written", store->cleanRun().lastRecordURL() ? 1 : 0);
    printValue("left_in_result", store->scanSession().result().artefacts.size());
    return store->cleanRun().lastCleanRecord() && store->cleanRun().lastCleanRecord()->movedCount == *items ? 0 : 1;
}

// Writes the N records untimed and then times loading the first history page. Returns 1 if a
// record cannot be written or the page has the wrong number of entries.
int runRecordsCommand(const QStringList &arguments)
{
    const std::optional<qint64> count = bench::positiveNumberAfter(arguments, "--count"_L1);
    if (!count) {
        std::fputs("records: --count N is required\n", stderr);
        return 2;
    }
    QTemporaryDir state;
    const CleanRecordFiles files(platform::posixFileSystem(), state.path() + QStringLiteral("/clean-records"));
    // A fixed start in UTC gives the same timestamps on every run and in every time zone.
    const QDateTime base(QDate(2026, 1, 1), QTime(8, 0, 0), Qt::UTC);
    for (qint64 i = 0; i < *count; ++i) {
        CleanOperationRecord record;
        record.id = QUuid::createUuid();
        // Records lie one minute apart, so each has a distinct time: record 90 is stamped 09:30.
        record.timestamp = base.addSecs(i * 60);
        for (int item = 0; item < 20; ++item)
            record.items.append({QStringLiteral("/Users/dev/work/repo-%1/node_modules").arg(item),
                                 QStringLiteral("node_modules"),
                                 QStringLiteral("nodeModules"),
                                 QStringLiteral("repo-%1").arg(item),
                                 {},
                                 {},
                                 123456,
                                 QStringLiteral("movedToTrash"),
                                 {},
                                 {}});
        record.movedCount = 20;
        if (!files.saveRecord(record)) {
            std::fputs("records: could not write a record\n", stderr);
            return 1;
        }
    }
    qsizetype loaded = 0;
    printValue("page_ms", timed([&] {
                   const Result<CleanHistoryPage> page = files.loadHistory(0, CleanHistory::pageSize);
                   // A page that failed to load becomes -1, which can never equal the expected
                   // count below.
                   loaded = page ? page->entries.size() : -1;
               }));
    printValue("records", *count);
    printValue("page_entries", loaded);
    // A short history fills less than a page: with a page size of 50, 30 records must give 30
    // entries and 200 records must give 50.
    return loaded == std::min<qint64>(*count, CleanHistory::pageSize) ? 0 : 1;
}
