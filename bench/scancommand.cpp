#include "scancommand.h"

#include "config/recentactivitywindow.h"
#include "model/paths.h"
#include "model/scanresult.h"
#include "scan/scancoordinator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QTemporaryDir>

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
    QStringList roots;
};

void printScanUsage()
{
    std::fputs("usage: tarnel-bench scan [--cache FILE] [--home DIR] [--locations] [--simulators] [--docker]\n"
               "                         [--baseline] ROOT...\n"
               "  --baseline  also time discovery alone and measurement alone over the same folders,\n"
               "              and print the pipeline's overhead over their sum\n",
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
        else if (argument.startsWith(QLatin1String("--")))
            return std::nullopt;
        else
            parsed.roots.append(standardizedPath(argument));
    }
    return parsed;
}

// The scan a session builds from default settings.
ProjectScanner defaultScanner()
{
    const double window =
        static_cast<double>(recentActivitySeconds(RecentActivityWindow::h48, /*protectRecentlyActive=*/true));
    return ProjectScanner(ProjectScanner::Options{}, ProjectContextResolver(window));
}

SizeEngine::Options engineOptions(const std::optional<QString> &cacheFile)
{
    SizeEngine::Options options = SizeEngine::scanOptions();
    options.cacheFile = cacheFile; // none unless named, so that repeated runs stay comparable
    return options;
}

// Processor time of every thread of the process so far: on a busy machine a
// steadier figure of the pipeline's own cost than the wall clock.
qint64 processorMs()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return (static_cast<qint64>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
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
    const qint64 processorStart = processorMs();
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
    baseline.processorMs = processorMs() - processorStart;
    return baseline;
}

long peakResidentKilobytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int runScanCommand(const QStringList &arguments)
{
    const std::optional<ScanArguments> parsed = parse(arguments);
    if (!parsed) {
        printScanUsage();
        return 2;
    }

    std::optional<Baseline> baseline;
    if (parsed->baseline) {
        defaultScanner().discover(parsed->roots, {}); // warms the file-system caches for both runs
        baseline = runBaseline(*parsed);
    }

    ScanCoordinator::Options options;
    options.scanXcode = options.scanSwiftPM = options.scanPackageManagerCaches = options.scanOSCaches =
        parsed->locations;
    options.scanSimulators = parsed->simulators;
    options.scanDocker = parsed->docker;
    ScanEnvironment environment;
    environment.homeOverride = parsed->home;
    const std::optional<QString> cacheFile = parsed->cacheFile;
    environment.sizeEngineOptions = [cacheFile] { return engineOptions(cacheFile); };
    const ScanCoordinator coordinator(defaultScanner(), options, {}, environment);

    // The receiver behaves like the scan session: it keeps the latest
    // progress and interim result and drops the previous ones.
    QObject receiver;
    ScanProgress latestProgress;
    ScanResult latestResult;
    qint64 progressCount = 0;
    qint64 interimCount = 0;
    qint64 discoveryDoneMs = -1;
    const qint64 processorStart = processorMs();
    QElapsedTimer timer;
    timer.start();
    QFuture<ScanOutcome> future = coordinator.run(parsed->roots, {}, &receiver, [&](const ScanUpdate &update) {
        if (const ScanProgress *progress = update.progress()) {
            if (discoveryDoneMs < 0 && progress->phase == ScanProgress::measuringPhase())
                discoveryDoneMs = timer.elapsed();
            latestProgress = *progress;
            ++progressCount;
        } else if (const ScanResult *result = update.interimResult()) {
            latestResult = *result;
            ++interimCount;
        }
    });
    QFutureWatcher<ScanOutcome> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<ScanOutcome>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    QCoreApplication::processEvents(); // updates queued before the end
    const qint64 totalMs = timer.elapsed();
    const qint64 totalProcessorMs = processorMs() - processorStart;
    const ScanOutcome outcome = future.result();

    const QByteArray json = QJsonDocument(toJson(outcome.result)).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);

    const qint64 discoveryMs = discoveryDoneMs < 0 ? totalMs : discoveryDoneMs;
    std::fprintf(stderr,
                 "artefacts=%lld\nprojects=%lld\nissues=%lld\nmeasured_bytes=%lld\n"
                 "progress_updates=%lld\ninterim_results=%lld\n"
                 "discovery_ms=%lld\nmeasurement_ms=%lld\ntotal_ms=%lld\ncpu_ms=%lld\n",
                 static_cast<long long>(outcome.result.artefacts.size()),
                 static_cast<long long>(outcome.result.totalProjectCount),
                 static_cast<long long>(outcome.issues.size()), static_cast<long long>(outcome.result.measuredBytes),
                 static_cast<long long>(progressCount), static_cast<long long>(interimCount),
                 static_cast<long long>(discoveryMs), static_cast<long long>(totalMs - discoveryMs),
                 static_cast<long long>(totalMs), static_cast<long long>(totalProcessorMs));
    if (baseline) {
        const qint64 sum = baseline->discoveryMs + baseline->measureMs;
        std::fprintf(stderr,
                     "baseline_discovery_ms=%lld\nbaseline_measurement_ms=%lld\nbaseline_total_ms=%lld\n"
                     "baseline_cpu_ms=%lld\n",
                     static_cast<long long>(baseline->discoveryMs), static_cast<long long>(baseline->measureMs),
                     static_cast<long long>(sum), static_cast<long long>(baseline->processorMs));
        if (sum > 0)
            std::fprintf(stderr, "pipeline_overhead_percent=%.1f\n",
                         100.0 * (static_cast<double>(totalMs) / static_cast<double>(sum) - 1.0));
        if (baseline->processorMs > 0)
            std::fprintf(stderr, "pipeline_cpu_overhead_percent=%.1f\n",
                         100.0 * (static_cast<double>(totalProcessorMs) / static_cast<double>(baseline->processorMs)
                                  - 1.0));
    }
    std::fprintf(stderr, "peak_rss_kb=%ld\n", peakResidentKilobytes());
    return 0;
}
