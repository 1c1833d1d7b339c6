#include "scancommand.h"
#include "measuring.h"

#include "base/paths.h"
#include "config/recentactivitywindow.h"
#include "model/scanresult.h"
#include "model/scanresultjson.h"
#include "scan/scancoordinator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace tarnel;

namespace {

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

std::optional<ScanArguments> parse(const QStringList &arguments)
{
    ScanArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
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
    std::optional<QString> cacheCopy;
    if (arguments.cacheFile) {
        cacheCopy = scratch.filePath(QStringLiteral("size-cache.json"));
        QFile::copy(*arguments.cacheFile, *cacheCopy);
    }
    timer.restart();
    SizeEngine engine(engineOptions(cacheCopy));
    engine.measure(paths, [](const QString &, const Measurement &) {});
    baseline.measureMs = timer.elapsed();
    baseline.processorMs = bench::processorMs() - processorStart;
    return baseline;
}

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
    ScanSettings options;
    options.scanXcode = options.scanSwiftPM = options.scanPackageManagerCaches = options.scanOSCaches =
        arguments.locations;
    options.scanSimulators = arguments.simulators;
    options.scanDocker = arguments.docker;
    ScanEnvironment environment;
    environment.homeOverride = arguments.home;
    // Threads of its own, as the scan session gives every scan.
    const std::unique_ptr<QThreadPool> threads = makeScanThreadPool();
    environment.threads = threads.get();
    const std::optional<QString> cacheFile = arguments.cacheFile;
    environment.sizeEngineOptions = [cacheFile] { return engineOptions(cacheFile); };
    const ScanCoordinator coordinator(defaultScanner(), options, {}, environment);

    // The receiver behaves like the scan session: it keeps the latest
    // progress and interim result and drops the previous ones.
    PipelineRun run;
    QObject receiver;
    ScanProgress latestProgress;
    ScanResult latestResult;
    qint64 discoveryDoneMs = -1;
    const qint64 processorStart = bench::processorMs();
    QElapsedTimer timer;
    timer.start();
    QFuture<ScanOutcome> future = coordinator.run(arguments.roots, {}, &receiver, [&](const ScanUpdate &update) {
        if (const ScanProgress *progress = update.progress()) {
            if (discoveryDoneMs < 0 && progress->phase == ScanProgress::measuringPhase())
                discoveryDoneMs = timer.elapsed();
            latestProgress = *progress;
            ++run.progressCount;
        } else if (const ScanResult *result = update.interimResult()) {
            latestResult = *result;
            ++run.interimCount;
        }
    });
    bench::waitRunningEvents(future);
    run.totalUs = timer.nsecsElapsed() / 1000;
    run.totalMs = run.totalUs / 1000;
    run.processorMs = bench::processorMs() - processorStart;
    run.discoveryMs = discoveryDoneMs < 0 ? run.totalMs : discoveryDoneMs;
    run.outcome = future.result();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

void printToStandardError(const char *name, qint64 value)
{
    std::fprintf(stderr, "%s=%lld\n", name, static_cast<long long>(value));
}

} // namespace

int runScanCommand(const QStringList &arguments)
{
    const std::optional<ScanArguments> parsed = parse(arguments);
    if (!parsed) {
        printScanUsage();
        return 2;
    }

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
    if (parsed->baseline)
        defaultScanner().discover(parsed->roots, {});
    QList<qint64> discovery, measurement, total, totalUs, processor;
    QList<qint64> baseDiscovery, baseMeasurement, baseTotal, baseProcessor;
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
        if (bench::median(baseTotal) > 0)
            std::fprintf(
                stderr, "pipeline_overhead_percent=%.1f\n",
                100.0
                    * (static_cast<double>(bench::median(total)) / static_cast<double>(bench::median(baseTotal))
                       - 1.0));
        if (bench::median(baseProcessor) > 0)
            std::fprintf(
                stderr, "pipeline_cpu_overhead_percent=%.1f\n",
                100.0
                    * (static_cast<double>(bench::median(processor)) / static_cast<double>(bench::median(baseProcessor))
                       - 1.0));
    }
    std::fprintf(stderr, "peak_rss_kb=%ld\n", peakResidentKilobytes());
    return 0;
}

long peakResidentKilobytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
