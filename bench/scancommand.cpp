/*
 * Times complete scans and cancelled scans from the command line. The scan command parses its
 * arguments, then either walks and classifies alone or runs the full pipeline, with baseline
 * rounds in turn if asked; its figures go to standard error and the result document to standard
 * output. The cancel command generates or reuses trees, fills a cache with one complete scan, then
 * cancels further scans after set delays and prints a table. Pipeline and cancelled scans each get
 * a new scanner, thread pool and coordinator, and the event loop runs while they work, so that
 * updates reach the receiver.
 */
#include "scancommand.h"
#include "arguments.h"
#include "measuring.h"
#include "treegenerator.h"

#include "base/paths.h"
#include "config/recentactivitywindow.h"
#include "model/scanresult.h"
#include "model/scanresultjson.h"
#include "scan/scancoordinator.h"
#include "scan/scantexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

using namespace tarnel;

namespace {

// What the scan command was asked for. The cache path is kept as typed, while the home folder and
// the roots have gone through standardizedPath().
struct ScanArguments {
    std::optional<QString> cacheFile;
    std::optional<QString> home;
    bool locations = false;
    bool simulators = false;
    bool docker = false;
    bool baseline = false;
    bool discoveryOnly = false;
    bool printResult = true;
    QStringList roots;
};

void printScanUsage()
{
    std::fputs("usage: tarnel-bench scan [--cache FILE] [--home DIR] [--locations] [--simulators] [--docker]\n"
               "                         [--baseline | --discovery-only] [--no-result] ROOT...\n"
               "  --baseline        also time discovery alone and measurement alone over the same folders\n"
               "                    (three rounds in turn, medians) and print the pipeline's overhead\n"
               "  --discovery-only  only walk and classify, measuring nothing: what a re-scan cannot\n"
               "                    go below\n"
               "  --no-result       leave out the result document on standard output (its encoding\n"
               "                    is this tool's, not the scan's)\n",
               stderr);
}

// Nothing when the arguments cannot be used, which the caller answers with the usage text and
// status 2. Arguments that do not begin with two dashes are roots, in the order given.
std::optional<ScanArguments> parse(const QStringList &arguments)
{
    ScanArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // An option with a value needs an argument after it. A `--cache` in last place fails this
        // test, matches none of the names below and ends at the check for unknown options, so it
        // is refused and not taken for a root.
        if (argument == QLatin1String("--cache") && i + 1 < arguments.size())
            parsed.cacheFile = arguments.at(++i);
        else if (argument == QLatin1String("--home") && i + 1 < arguments.size())
            parsed.home = standardizedPath(arguments.at(++i));
        else if (argument == QLatin1String("--locations"))
            parsed.locations = true;
        else if (argument == QLatin1String("--simulators"))
            parsed.simulators = true;
        else if (argument == QLatin1String("--docker"))
            parsed.docker = true;
        else if (argument == QLatin1String("--baseline"))
            parsed.baseline = true;
        else if (argument == QLatin1String("--discovery-only"))
            parsed.discoveryOnly = true;
        else if (argument == QLatin1String("--no-result"))
            parsed.printResult = false;
        else if (argument.startsWith(QLatin1String("--")))
            return std::nullopt;
        else
            parsed.roots.append(standardizedPath(argument));
    }
    // The two exclude each other: discovery-only returns before any pipeline has run, so there
    // would be nothing to compare a baseline with.
    if (parsed.baseline && parsed.discoveryOnly)
        return std::nullopt;
    return parsed;
}

// The scan a session builds from default settings.
ProjectScanner defaultScanner()
{
    const double window = static_cast<double>(
        recentActivitySeconds(RecentActivityWindow::h48, /*protectRecentlyActive=*/true));
    return ProjectScanner(ProjectScanner::Options{}, ProjectContextResolver(window));
}

// The engine options that the baseline and the pipeline share, so that both measure alike. Without
// a value the cache file is cleared, whatever scanOptions() had set.
SizeEngine::Options engineOptions(const std::optional<QString> &cacheFile)
{
    SizeEngine::Options options = SizeEngine::scanOptions();
    options.cacheFile = cacheFile; // none unless named, so that repeated runs stay comparable
    return options;
}

struct Baseline {
    qint64 discoveryMs = 0;
    qint64 measureMs = 0;
    qint64 processorMs = 0;
};

// Discovery alone, then the size engine alone over what it found, the way a
// scan would call them but without the pipeline around them.
Baseline runBaseline(const ScanArguments &arguments)
{
    // The two steps run strictly one after the other, so the caller can add their times to get the
    // baseline's total.
    Baseline baseline;
    const qint64 processorStart = bench::processorMs();
    QElapsedTimer timer;
    timer.start();
    const ProjectScanner::Discovery discovery = defaultScanner().discover(arguments.roots, {});
    baseline.discoveryMs = timer.elapsed();

    QStringList paths;
    for (const ArtefactItem &item : discovery.artefacts)
        paths.append(item.path);

    // Measure against a copy of the cache so that the pipeline run afterwards
    // finds the cache as it was.
    QTemporaryDir scratch;
    // Stays empty without `--cache`, and the engine then works without a cache file, as the
    // pipeline does. The copy lives in the scratch folder, which is declared before the engine and
    // therefore removed only after the engine is gone.
    std::optional<QString> cacheCopy;
    if (arguments.cacheFile) {
        cacheCopy = scratch.filePath(QStringLiteral("size-cache.json"));
        QFile::copy(*arguments.cacheFile, *cacheCopy);
    }
    // Restarted here so that collecting the paths and copying the cache stay out of measureMs. The
    // processor time, in contrast, runs from before discovery to the end and includes both.
    timer.restart();
    SizeEngine engine(engineOptions(cacheCopy));
    // The callback ignores each measurement, since only the time counts here.
    engine.measure(paths, [](const QString &, const Measurement &) {});
    baseline.measureMs = timer.elapsed();
    baseline.processorMs = bench::processorMs() - processorStart;
    return baseline;
}

// What one pass through the pipeline gave. Both totals come from a single reading of the timer;
// the counts tell how many updates of each kind reached the receiver.
struct PipelineRun {
    ScanOutcome outcome;
    qint64 discoveryMs = 0; // until the measuring phase began, as the receiver saw it (measuring runs beside discovery)
    qint64 totalMs = 0;
    qint64 totalUs = 0;
    qint64 processorMs = 0;
    qint64 progressCount = 0;
    qint64 interimCount = 0;
};

PipelineRun runPipeline(const ScanArguments &arguments)
{
    // The single `--locations` switch turns on four kinds of location together; simulators and
    // Docker have switches of their own.
    ScanSettings options;
    options.scanXcode = options.scanSwiftPM = options.scanPackageManagerCaches = options.scanOSCaches =
        arguments.locations;
    options.scanSimulators = arguments.simulators;
    options.scanDocker = arguments.docker;
    ScanEnvironment environment;
    environment.homeOverride = arguments.home;
    // Threads of its own, as the scan session gives every scan.
    const std::unique_ptr<QThreadPool> threads = makeScanThreadPool();
    // Only a plain pointer is handed over, and the pool stays owned by this function. It is
    // declared before the coordinator, so it is destroyed after it.
    environment.threads = threads.get();
    const std::optional<QString> cacheFile = arguments.cacheFile;
    // The function holds its own copy of the path, so it does not depend on `arguments` whenever
    // it is called.
    environment.sizeEngineOptions = [cacheFile] { return engineOptions(cacheFile); };
    const ScanCoordinator coordinator(defaultScanner(), options, {}, environment);

    // The receiver behaves like the scan session: it keeps the latest
    // progress and interim result and drops the previous ones.
    PipelineRun run;
    QObject receiver;
    ScanProgress latestProgress;
    ScanResult latestResult;
    // -1 means that no measuring phase has been seen yet; 0 would not do, as it is a possible
    // time.
    qint64 discoveryDoneMs = -1;
    const qint64 processorStart = bench::processorMs();
    QElapsedTimer timer;
    timer.start();
    // The callback writes to local variables by reference, so this function must not return before
    // the future has finished and its updates have been delivered.
    QFuture<ScanOutcome> future = coordinator.run(arguments.roots, {}, &receiver, [&](const ScanUpdate &update) {
        if (const ScanProgress *progress = update.progress()) {
            // Only the first progress of the measuring phase sets the time; later ones find it no
            // longer negative.
            if (discoveryDoneMs < 0 && progress->phase == scantext::measuringPhase())
                discoveryDoneMs = timer.elapsed();
            latestProgress = *progress;
            ++run.progressCount;
        } else if (const ScanResult *result = update.interimResult()) {
            latestResult = *result;
            ++run.interimCount;
        }
    });
    bench::waitRunningEvents(future);
    // The timer is read once and the milliseconds are derived from the microseconds, so the two
    // figures agree: 12,999 µs is reported as 12 ms.
    run.totalUs = timer.nsecsElapsed() / 1000;
    run.totalMs = run.totalUs / 1000;
    run.processorMs = bench::processorMs() - processorStart;
    // A scan that never reported the measuring phase counts as discovery throughout, which leaves
    // 0 for its measurement.
    run.discoveryMs = discoveryDoneMs < 0 ? run.totalMs : discoveryDoneMs;
    run.outcome = future.result();
    // Objects released with deleteLater() wait for an event loop, and the one above has ended.
    // Sending their events here frees them before the next round, so that they do not pile up in
    // its memory or time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

void printToStandardError(const char *name, qint64 value)
{
    std::fprintf(stderr, "%s=%lld\n", name, static_cast<long long>(value));
}

} // namespace

// Returns 2 for arguments it cannot use and 0 otherwise. All figures go to standard error, so that
// standard output holds nothing but the result document and can be piped to another program.
int runScanCommand(const QStringList &arguments)
{
    const std::optional<ScanArguments> parsed = parse(arguments);
    if (!parsed) {
        printScanUsage();
        return 2;
    }

    // Only the roots matter on this path: the cache, home and location options have no effect, and
    // no result document is printed.
    if (parsed->discoveryOnly) {
        const qint64 processorStart = bench::processorMs();
        QElapsedTimer timer;
        timer.start();
        const ProjectScanner::Discovery discovery = defaultScanner().discover(parsed->roots, {});
        printToStandardError("artefacts", discovery.artefacts.size());
        printToStandardError("discovery_ms", timer.elapsed());
        printToStandardError("cpu_ms", bench::processorMs() - processorStart);
        std::fprintf(stderr, "peak_rss_kb=%ld\n", peakResidentKilobytes());
        return 0;
    }

    // With a baseline, both are run in turn several times and the medians
    // compared, so that neither gets the warmer file-system caches.
    const int rounds = parsed->baseline ? 3 : 1;
    // An untimed walk whose result is dropped. Without it the first baseline round, which comes
    // before the first pipeline run, would alone pay for folders the system has not read yet.
    if (parsed->baseline)
        defaultScanner().discover(parsed->roots, {});
    // One entry per round in every list. Each figure gets its own median, so the printed parts
    // need not add up to the printed total: discoveries of 10, 20, 30 and measurements of 50, 10,
    // 20 have medians of 20 and 20, but their totals 60, 30, 50 have a median of 50.
    QList<qint64> discovery, measurement, total, totalUs, processor;
    QList<qint64> baseDiscovery, baseMeasurement, baseTotal, baseProcessor;
    // Overwritten in each round. The result document and the counts printed below therefore
    // describe the last round, while the times are medians over all rounds.
    PipelineRun run;
    for (int round = 0; round < rounds; ++round) {
        if (parsed->baseline) {
            const Baseline baseline = runBaseline(*parsed);
            baseDiscovery.append(baseline.discoveryMs);
            baseMeasurement.append(baseline.measureMs);
            baseTotal.append(baseline.discoveryMs + baseline.measureMs);
            baseProcessor.append(baseline.processorMs);
        }
        run = runPipeline(*parsed);
        discovery.append(run.discoveryMs);
        // Measuring overlaps with discovery in the pipeline, so this is the time left after the
        // measuring phase was first reported, not all the time spent measuring.
        measurement.append(run.totalMs - run.discoveryMs);
        total.append(run.totalMs);
        totalUs.append(run.totalUs);
        processor.append(run.processorMs);
    }

    const ScanResult &result = run.outcome.result;
    if (parsed->printResult) {
        const QByteArray json = encodeScanResult(result);
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    }

    printToStandardError("artefacts", result.artefacts.size());
    printToStandardError("projects", result.totalProjectCount);
    printToStandardError("issues", run.outcome.issues.size());
    printToStandardError("measured_bytes", result.measuredBytes);
    printToStandardError("progress_updates", run.progressCount);
    printToStandardError("interim_results", run.interimCount);
    printToStandardError("discovery_ms", bench::median(discovery));
    printToStandardError("measurement_ms", bench::median(measurement));
    printToStandardError("total_ms", bench::median(total));
    // The scan alone, without the process's start-up, as `floor` reports its walk.
    printToStandardError("walk_us", bench::median(totalUs));
    printToStandardError("cpu_ms", bench::median(processor));
    if (parsed->baseline) {
        printToStandardError("baseline_discovery_ms", bench::median(baseDiscovery));
        printToStandardError("baseline_measurement_ms", bench::median(baseMeasurement));
        printToStandardError("baseline_total_ms", bench::median(baseTotal));
        printToStandardError("baseline_cpu_ms", bench::median(baseProcessor));
        // The test avoids a division by zero when a small tree takes less than a millisecond. A
        // pipeline of 105 ms against a baseline of 100 ms prints 5.0; one of 80 ms prints -20.0,
        // which is possible because the pipeline measures while it still discovers.
        if (bench::median(baseTotal) > 0)
            std::fprintf(
                stderr, "pipeline_overhead_percent=%.1f\n",
                100.0
                    * (static_cast<double>(bench::median(total)) / static_cast<double>(bench::median(baseTotal))
                       - 1.0));
        // Tested apart from the wall-clock total, as either median can be 0 without the other.
        if (bench::median(baseProcessor) > 0)
            std::fprintf(
                stderr, "pipeline_cpu_overhead_percent=%.1f\n",
                100.0
                    * (static_cast<double>(bench::median(processor)) / static_cast<double>(bench::median(baseProcessor))
                       - 1.0));
    }
    // The peak of the whole process, so with `--baseline` it covers the baseline rounds and the
    // walk before them too.
    std::fprintf(stderr, "peak_rss_kb=%ld\n", peakResidentKilobytes());
    return 0;
}

// The largest resident size the process has had so far. It does not fall when memory is freed, so
// it cannot tell apart two pieces of work done in one process. Linux gives the figure in
// kilobytes, hence no conversion.
long peakResidentKilobytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

namespace {

// One kind of tree to cancel a scan in. The name serves three purposes: it is the argument on the
// command line, the kind passed to generateTree() and the folder's name below the trees folder.
struct CancelShape {
    const char *name;
    const char *root; // below the shape's folder
    const char *home; // below it too; null: the scan looks at no developer locations
};

// Only the last shape has a home, so it is the only one whose scans look at developer locations.
const CancelShape cancelShapes[] = {
    {"wide-folders", "", nullptr},
    {"wide-artefact", "", nullptr},
    {"deep-artefact", "", nullptr},
    {"wide-locations", "code", "home"},
};

// Times of one scan, counted from the cancel. They mean nothing when finishedFirst is set, and for
// a scan that was never cancelled they count from its start instead.
struct CancelledRun {
    qint64 endUs = 0;     // from cancel() until the scan's future ended
    qint64 drainedUs = 0; // until its threads were idle as well
    bool finishedFirst = false;
};

// One scan, cancelled `afterMs` after it started; never cancelled without it.
CancelledRun runCancelled(const QString &root, const std::optional<QString> &home,
                          const std::optional<QString> &cacheFile, std::optional<qint64> afterMs)
{
    ScanSettings options;
    // Locations are scanned only together with a home override, so that the scan looks at the
    // generated home and not at the user's own.
    options.scanXcode = options.scanSwiftPM = options.scanPackageManagerCaches = options.scanOSCaches =
        home.has_value();
    options.scanSimulators = options.scanDocker = false;
    ScanEnvironment environment;
    environment.homeOverride = home;
    const std::unique_ptr<QThreadPool> threads = makeScanThreadPool();
    environment.threads = threads.get();
    environment.sizeEngineOptions = [cacheFile] { return engineOptions(cacheFile); };
    const ScanCoordinator coordinator(defaultScanner(), options, {}, environment);

    CancellationToken cancellation;
    QObject receiver;
    QElapsedTimer timer;
    timer.start();
    // Written by the cancelling thread and read by this one, hence atomic. It stays 0 when nothing
    // is cancelled.
    std::atomic<qint64> cancelledAtNs{0};
    QFuture<ScanOutcome> future = coordinator.run(
        {root}, {}, &receiver, [](const ScanUpdate &) {}, cancellation);
    std::thread canceller;
    if (afterMs) {
        // The cancel comes from a thread of its own because this one is busy running events; its
        // delay does not depend on how quickly updates are handled.
        canceller = std::thread([&, afterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(*afterMs));
            // The time is taken before cancel() is called, so whatever that call itself costs
            // counts towards the end of the scan.
            cancelledAtNs.store(timer.nsecsElapsed());
            cancellation.cancel();
        });
    }
    bench::waitRunningEvents(future);
    const qint64 endNs = timer.nsecsElapsed();
    // The future can finish while workers are still winding down. Reading the timer before and
    // after this wait keeps the two delays apart.
    threads->waitForDone();
    const qint64 drainedNs = timer.nsecsElapsed();
    // Joined after both readings, so that a canceller still asleep because the scan was quicker
    // does not lengthen them. It must happen before the function returns: the thread uses local
    // variables, and destroying a joinable std::thread ends the program. It also makes sure the
    // cancel time is stored before it is used below.
    if (canceller.joinable())
        canceller.join();

    CancelledRun run;
    run.finishedFirst = !future.result().wasCancelled;
    // A scan that ended at 300 ms with its cancel at 500 ms would give -200 ms; that is cut to 0.
    run.endUs = std::max<qint64>(0, endNs - cancelledAtNs.load()) / 1000;
    run.drainedUs = std::max<qint64>(0, drainedNs - cancelledAtNs.load()) / 1000;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

void printCancelUsage()
{
    std::fputs("usage: tarnel-bench cancel [--trees DIR] [--after MS,...] [--runs N] [SHAPE...]\n"
               "  SHAPE   wide-folders, wide-artefact, deep-artefact, wide-locations (default: all)\n"
               "  --trees where the trees are kept between runs (default /tmp/tarnel-cancel-trees)\n"
               "  --after when to cancel, in milliseconds after the start (default 20,100,500)\n"
               "  --runs  runs of each case; the median and the largest are printed (default 3)\n",
               stderr);
}

} // namespace

// Prints one table row for each shape, cache state and delay. Returns 2 for arguments it cannot
// use, 1 when a tree or its marker cannot be made, and 0 otherwise.
int runCancelCommand(const QStringList &arguments)
{
    QString trees = QStringLiteral("/tmp/tarnel-cancel-trees");
    QList<qint64> afters{20, 100, 500};
    // Read ahead of the loop below, which only steps over the option and its value. An unusable
    // number is reported after the loop with the usage text.
    const std::optional<qint64> runs = bench::positiveNumberAfter(arguments, QLatin1StringView("--runs"), 3);
    QStringList shapes;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--trees") && i + 1 < arguments.size()) {
            trees = arguments.at(++i);
        } else if (argument == QLatin1String("--after") && i + 1 < arguments.size()) {
            // The given delays replace the default ones and do not add to them: `--after 5,50`
            // leaves just 5 and 50.
            afters.clear();
            for (const QString &part : arguments.at(++i).split(QLatin1Char(','))) {
                bool ok = false;
                const qint64 value = part.toLongLong(&ok);
                // An empty part is refused as well, as in `5,,50`. Zero is allowed and cancels as
                // soon as the cancelling thread gets to run.
                if (!ok || value < 0) {
                    printCancelUsage();
                    return 2;
                }
                afters.append(value);
            }
        } else if (argument == QLatin1String("--runs") && i + 1 < arguments.size()) {
            ++i;
        } else if (argument.startsWith(QLatin1String("--"))) {
            printCancelUsage();
            return 2;
        } else {
            shapes.append(argument);
        }
    }
    if (!runs || afters.isEmpty()) {
        printCancelUsage();
        return 2;
    }
    if (shapes.isEmpty()) {
        for (const CancelShape &shape : cancelShapes)
            shapes.append(QString::fromLatin1(shape.name));
    }

    std::printf("%-15s %-6s %9s %8s %8s %11s %8s\n", "shape", "cache", "after_ms", "end_ms", "max_ms", "drained_ms",
                "ended");
    for (const QString &name : std::as_const(shapes)) {
        // Only names from the table get past this search, so the folder that is cleared and filled
        // below always bears the name of a shape.
        const auto shape = std::find_if(std::begin(cancelShapes), std::end(cancelShapes),
                                        [&](const CancelShape &s) { return name == QLatin1String(s.name); });
        if (shape == std::end(cancelShapes)) {
            printCancelUsage();
            return 2;
        }
        const QString folder = QDir(trees).filePath(name);
        // The marker lies beside the folder and is written only after the tree is complete. A
        // generation that was broken off leaves no marker, so the next run clears the remains and
        // starts again. Deleting the marker forces a new tree.
        const QString done = folder + QStringLiteral(".done");
        if (!QFile::exists(done)) {
            std::fprintf(stderr, "Generating %s in %s…\n", qPrintable(name), qPrintable(folder));
            QDir(folder).removeRecursively();
            if (bench::generateTree(name, folder) != 0)
                return 1;
            // Opening the file for writing is enough to create it; it stays empty, as only its
            // existence is tested.
            QFile marker(done);
            if (!marker.open(QIODevice::WriteOnly))
                return 1;
        }
        const QString root = QDir(folder).filePath(QString::fromLatin1(shape->root));
        const std::optional<QString> home = shape->home ? std::optional<QString>(
                                                QDir(folder).filePath(QString::fromLatin1(shape->home)))
                                                        : std::nullopt;

        // Without a cache every artefact is walked; with one that knows
        // them from a complete scan, each is stamped before it is answered.
        QTemporaryDir scratch;
        // The scratch folder is made anew for each shape, so the cache never holds entries from
        // another shape's tree.
        const QString cacheFile = scratch.filePath(QStringLiteral("size-cache.json"));
        // This scan runs to its end to fill the cache for the warm rows, and its times are
        // dropped. It has to come before the loop, whose scans are cancelled and may stop before
        // they have measured everything.
        runCancelled(standardizedPath(root), home, cacheFile, std::nullopt);
        for (const bool cached : {false, true}) {
            for (const qint64 after : std::as_const(afters)) {
                QList<qint64> ends;
                qint64 most = 0;
                qint64 drainedMost = 0;
                int ended = 0;
                for (qint64 run = 0; run < *runs; ++run) {
                    const CancelledRun result = runCancelled(
                        standardizedPath(root), home, cached ? std::optional<QString>(cacheFile) : std::nullopt, after);
                    // Such runs are left out of the median and both maxima. With three runs of
                    // which one finished first, ends of 400 and 900 µs remain and the median shows
                    // 0.9 ms. If all three finished first, the times read 0.0 beside 3/3.
                    if (result.finishedFirst) {
                        ++ended;
                        continue;
                    }
                    ends.append(result.endUs);
                    most = std::max(most, result.endUs);
                    drainedMost = std::max(drainedMost, result.drainedUs);
                }
                // "ended": runs that finished before the cancel came, and so
                // tell nothing of how quickly a cancel ends a scan.
                std::printf("%-15s %-6s %9lld %8.1f %8.1f %11.1f %5d/%lld\n", qPrintable(name),
                            cached ? "warm" : "none", static_cast<long long>(after),
                            static_cast<double>(bench::median(ends)) / 1000.0, static_cast<double>(most) / 1000.0,
                            static_cast<double>(drainedMost) / 1000.0, ended, static_cast<long long>(*runs));
                // Output to a pipe or file is buffered in blocks, so without this the rows would
                // not show until much later in a long series.
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
