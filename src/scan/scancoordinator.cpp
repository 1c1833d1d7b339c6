#include "scan/scancoordinator.h"

#include "base/paths.h"
#include "base/saturating.h"
#include "platform/blockingqueue.h"
#include "platform/files/files.h"
#include "scan/dockeradapter.h"
#include "scan/measureditems.h"
#include "scan/scantexts.h"
#include "scan/simulatoradapter.h"
#include "scan/systempathsscanner.h"
#include "scan/treemeasure.h"
#include "scan/updatedelivery.h"

#include <QHash>
#include <QPromise>
#include <QSet>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <future>
#include <memory>
#include <set>
#include <vector>

namespace tarnel {

namespace {

// The scan's size engine and its measuring run, started on one of the scan's
// threads while discovery walks: building the engine reads the size cache
// file, which then no longer holds up measuring, and the run measures the
// folders discovery feeds it as they are found. Without a free thread both
// start when taken.
class SizeEngineBuild {
public:
    using MakeOptions = std::function<SizeEngine::Options()>;

    struct Measuring {
        std::unique_ptr<SizeEngine> engine;
        std::unique_ptr<MeasurementStream> stream; // after the engine, so it goes first
    };

    SizeEngineBuild(MakeOptions makeOptions, std::shared_ptr<SizeEngine::PathFeed> feed, CancellationToken cancellation,
                    QThreadPool &threads)
        : m_build(std::make_shared<std::packaged_task<Measuring()>>(
            [makeOptions = std::move(makeOptions), feed = std::move(feed), cancellation = std::move(cancellation)] {
                Measuring measuring;
                measuring.engine = std::make_unique<SizeEngine>(makeOptions());
                measuring.stream = measuring.engine->measurements(feed, cancellation);
                return measuring;
            }))
        , m_measuring(m_build->get_future())
        , m_started(threads.tryStart([build = m_build] { (*build)(); }))
    {
    }

    // A build still running is waited for, and a run not taken is ended
    // here, on the scan's thread: the options may name objects the scan's
    // caller owns, such as the file system the engine reads through, and
    // nothing of the scan may still run once its outcome is out.
    ~SizeEngineBuild()
    {
        if (m_started && m_measuring.valid())
            m_measuring.get();
    }

    SizeEngineBuild(const SizeEngineBuild &) = delete;
    SizeEngineBuild &operator=(const SizeEngineBuild &) = delete;

    Measuring take()
    {
        if (!m_started) {
            (*m_build)();
            m_started = true;
        }
        return m_measuring.get();
    }

private:
    std::shared_ptr<std::packaged_task<Measuring()>> m_build;
    std::future<Measuring> m_measuring;
    bool m_started = false;
};

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

int scanThreadCount()
{
    return 3 + std::max(maxReadAheadThreads, TreeMeasurer::defaultThreadCount());
}

std::unique_ptr<QThreadPool> makeScanThreadPool()
{
    auto pool = std::make_unique<QThreadPool>();
    pool->setObjectName(QStringLiteral("tarnel-scan"));
    pool->setMaxThreadCount(scanThreadCount());
    return pool;
}

ScanCoordinator::ScanCoordinator(ProjectScanner scanner, ScanSettings settings, QList<IgnoreRule> ignoreRules,
                                 Environment environment)
    : m_scanner(std::move(scanner))
    // Declared before the environment, so read before it is moved.
    , m_settings(offeredScanSettings(settings, environment.developerCategories))
    , m_ignoreRules(std::move(ignoreRules))
    , m_environment(std::move(environment))
{
}

QList<ArtefactItem> ScanCoordinator::applyIgnoreRules(QList<ArtefactItem> items) const
{
    if (m_ignoreRules.isEmpty())
        return items;
    // The matcher resolves an item's paths once for all the rules, and the
    // folders items share (parents, projects, repositories) once.
    IgnoreRuleMatcher matcher(m_ignoreRules, m_scanner.resolver().fileSystem());
    items.removeIf([&matcher](const ArtefactItem &item) { return matcher.anyMatches(item); });
    return items;
}

ScanResult ScanCoordinator::buildResult(const QList<SharedProject> &projects, const QList<ArtefactItem> &items,
                                        qint64 measuredBytes)
{
    return ScanResult::build(items, projects, countProjectRoots(projects, items), measuredBytes);
}

namespace {

// Which items withoutOverlaps leaves out, by index.
std::vector<bool> overlappingItems(const QList<ArtefactItem> &items)
{
    std::set<QString> kept; // standardized paths, sorted so a folder's descendants are adjacent
    QHash<QString, qsizetype> indexOfPath;
    std::vector<bool> dropped(static_cast<size_t>(items.size()), false);

    for (qsizetype i = 0; i < items.size(); ++i) {
        // Two names of one folder (a link followed into a listed cache) are
        // one folder: compared where each really lies.
        const QString path = standardizedPath(items.at(i).diskPath());

        bool covered = false;
        for (QString ancestor = path;;) {
            if (kept.count(ancestor)) {
                covered = true;
                break;
            }
            if (ancestor == QLatin1String("/"))
                break;
            ancestor = parentPath(ancestor);
        }
        if (covered) {
            dropped[static_cast<size_t>(i)] = true;
            continue;
        }

        const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
        auto inside = kept.lower_bound(prefix);
        while (inside != kept.end() && inside->startsWith(prefix)) {
            dropped[static_cast<size_t>(indexOfPath.value(*inside))] = true;
            indexOfPath.remove(*inside);
            inside = kept.erase(inside);
        }
        kept.insert(path);
        indexOfPath.insert(path, i);
    }

    return dropped;
}

// Removes the items whose flag is set, moving the rest; a list nobody else
// holds is not copied.
void removeFlagged(QList<ArtefactItem> &items, const std::vector<bool> &flags)
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (flags[static_cast<size_t>(i)])
            continue;
        if (kept != i)
            items[kept] = std::move(items[i]);
        ++kept;
    }
    items.resize(kept);
}

} // namespace

QList<ArtefactItem> ScanCoordinator::withoutOverlaps(const QList<ArtefactItem> &items)
{
    QList<ArtefactItem> result = items;
    removeFlagged(result, overlappingItems(items));
    return result;
}

class ScanCoordinator::Run {
public:
    Run(const ScanCoordinator &coordinator, QStringList roots, QList<ScanIssue> issues, UpdateSender &sender,
        CancellationToken cancellation, QThreadPool &threads)
        : m_coordinator(coordinator)
        , m_roots(std::move(roots))
        , m_issues(std::move(issues))
        , m_sender(sender)
        , m_cancellation(std::move(cancellation))
        , m_threads(threads)
    {
    }

    ScanOutcome execute();

private:
    // Discovery; each artefact goes into `feed` as it is found, but those
    // left out (an ignore rule matches, or it is the Gradle user home) into
    // `leftOut`.
    ProjectScanner::Discovery discover(SizeEngine::PathFeed &feed, QSet<QString> &leftOut);
    QList<ArtefactItem> furtherItems();
    QList<ArtefactItem> dockerItems();
    // Once a send fails (cancelled, or no one left to receive) nothing more
    // is sent.
    void send(ScanUpdate update)
    {
        if (m_delivering)
            m_delivering = m_sender.send(std::move(update));
    }
    void sendMeasuringProgress(qint64 total, qint64 measuredBytes)
    {
        send(ScanUpdate{ScanProgress{scantext::measuringPhase(), std::nullopt, total, measuredBytes}});
    }

    const ScanCoordinator &m_coordinator;
    QStringList m_roots;
    QList<ScanIssue> m_issues;
    UpdateSender &m_sender;
    CancellationToken m_cancellation;
    QThreadPool &m_threads;
    bool m_delivering = true;
};

namespace {

// The Gradle user home as the walk meets it: by what it is, under any name
// (the home reached through a link, a home that is itself one, a bind
// mount), where a look can tell; else by its path.
struct GradleUserHome {
    QString path;
    std::optional<platform::FileIdentity> identity;

    bool is(const ArtefactItem &item) const
    {
        if (identity)
            return item.realPlace && item.realPlace->identity == *identity;
        return item.path == path || item.diskPath() == path;
    }
};

GradleUserHome gradleUserHome(const ScanEnvironment &environment, const platform::FileSystem &fs)
{
    const SystemPathsScanner locations({}, environment.homeOverride, fs, environment.developerCategories);
    GradleUserHome home{locations.gradleUserHome(), std::nullopt};
    if (const auto status = platform::Files(fs).status(home.path, true))
        home.identity = platform::identityOf(*status);
    return home;
}

} // namespace

ProjectScanner::Discovery ScanCoordinator::Run::discover(SizeEngine::PathFeed &feed, QSet<QString> &leftOut)
{
    // The rules are matched on the walking thread, once per artefact: what
    // they leave out is never measured.
    std::optional<IgnoreRuleMatcher> matcher;
    if (!m_coordinator.m_ignoreRules.isEmpty())
        matcher.emplace(m_coordinator.m_ignoreRules);
    // The walk knows a project's ".gradle" by its name alone; the one that
    // is Gradle's user home is left to the developer locations, which list
    // its cache.
    const GradleUserHome gradleHome = gradleUserHome(m_coordinator.m_environment,
                                                     m_coordinator.m_scanner.resolver().fileSystem());
    const ProjectScanner::ArtefactCallback found = [&feed, &leftOut, &matcher, &gradleHome](const ArtefactItem &item) {
        if (gradleHome.is(item) || (matcher && matcher->anyMatches(item)))
            leftOut.insert(item.path);
        else
            feed.push(item.path);
    };

    // The walk never waits for the receiver: its progress goes into an
    // unbounded queue that this thread hands on, one value at a time.
    BlockingQueue<ProjectScanner::Progress> progress(m_cancellation);
    auto walked = std::make_shared<std::promise<ProjectScanner::Discovery>>();
    std::future<ProjectScanner::Discovery> discovery = walked->get_future();
    const std::function<void()> walk = [this, &progress, walked, &found] {
        ProjectScanner::Discovery discovery = m_coordinator.m_scanner.discover(
            m_roots, [&progress](const ProjectScanner::Progress &value) { progress.push(value); }, m_cancellation,
            &m_threads, found);
        progress.close();
        walked->set_value(std::move(discovery));
    };
    // The walk is a job on the scan's threads. This thread waits for it, so
    // it must not wait in the pool's queue behind busy threads: when none is
    // free the walk runs here and its progress is handed on after it.
    if (!m_threads.tryStart(walk))
        walk();
    while (const std::optional<ProjectScanner::Progress> value = progress.pop())
        send(ScanUpdate{ScanProgress{scantext::discoveringPhase(), value->currentPath, value->artefactsFound, 0}});
    return discovery.get();
}

QList<ArtefactItem> ScanCoordinator::Run::furtherItems()
{
    const ScanSettings &options = m_coordinator.m_settings;
    const Environment &environment = m_coordinator.m_environment;
    QList<ArtefactItem> items;
    if ((options.scanXcode || options.scanSwiftPM || options.scanPackageManagerCaches || options.scanOSCaches)
        && !m_cancellation.isCancelled()) {
        const SystemPathsScanner locations(
            SystemPathsScanner::Options{options.scanXcode, options.scanSwiftPM, options.scanPackageManagerCaches,
                                        options.scanOSCaches},
            environment.homeOverride, platform::posixFileSystem(), environment.developerCategories);
        items += locations.scan(m_cancellation);
    }
    if (options.scanSimulators && !m_cancellation.isCancelled())
        items += SimulatorAdapter(environment.simulatorTool, environment.homeOverride).scan(m_cancellation);
    return items;
}

QList<ArtefactItem> ScanCoordinator::Run::dockerItems()
{
    if (!m_coordinator.m_settings.scanDocker || m_cancellation.isCancelled())
        return {};
    const DockerAdapter docker(m_coordinator.m_environment.dockerPaths);
    if (!docker.isAvailable(m_cancellation))
        return {};
    const std::optional<QByteArray> output = docker.run(
        {QStringLiteral("system"), QStringLiteral("df"), QStringLiteral("--format"), QStringLiteral("{{json .}}")},
        m_cancellation);
    if (!output)
        return {};
    const std::optional<QString> text = strictUtf8(*output);
    if (!text)
        return {};
    return DockerAdapter::makeItems(*text);
}

ScanOutcome ScanCoordinator::Run::execute()
{
    // Measuring starts with the first folder discovery finds: discovery
    // feeds the paths to the engine's run as it goes, the further sources
    // add theirs after it, and the scan takes the results once the list of
    // items is complete.
    const auto feed = std::make_shared<SizeEngine::PathFeed>(m_cancellation);
    SizeEngineBuild engineBuild(
        [makeOptions = m_coordinator.m_environment.sizeEngineOptions, threads = &m_threads] {
            SizeEngine::Options options = makeOptions ? makeOptions() : SizeEngine::scanOptions();
            if (!options.threads)
                options.threads = threads;
            return options;
        },
        feed, m_cancellation, m_threads);

    // 1. Discovery, its progress handed on as it comes.
    QSet<QString> leftOut;
    ProjectScanner::Discovery discovery = discover(*feed, leftOut);
    QList<ScanIssue> issues = m_issues + discovery.issues;
    if (m_cancellation.isCancelled())
        return ScanOutcome{ScanResult::empty(), issues, true};

    // 2. Further sources, then the ignore rules, each list on its own. Items
    // are heavy to copy, so the one list is filtered in place and moved on.
    QList<ArtefactItem> list = std::move(discovery.artefacts);
    if (!leftOut.isEmpty())
        list.removeIf([&leftOut](const ArtefactItem &item) { return leftOut.contains(item.path); });
    const qsizetype discovered = list.size();
    list.append(m_coordinator.applyIgnoreRules(furtherItems()));
    QList<ArtefactItem> docker = m_coordinator.applyIgnoreRules(dockerItems());
    // Cancelled while the further sources looked: what they had found so far
    // (hundreds of thousands of builds can be among it) is not sorted and
    // indexed only to be thrown away; the cancelled scan keeps what
    // discovery found.
    if (m_cancellation.isCancelled()) {
        list.resize(discovered);
        docker.clear();
    }
    const std::vector<bool> overlapping = overlappingItems(list);
    // The discovered items are being measured already; the others join them.
    for (qsizetype i = discovered; i < list.size(); ++i) {
        if (!overlapping[static_cast<size_t>(i)])
            feed->push(list.at(i).path);
    }
    feed->close();
    removeFlagged(list, overlapping);

    const qsizetype measuredCount = list.size();
    const qint64 total = measuredCount + docker.size();
    qint64 dockerBytes = 0;
    for (const ArtefactItem &item : docker)
        dockerBytes = saturatingAdd(dockerBytes, item.sizeBytes.value_or(0));

    QHash<QString, qsizetype> indexOfPath;
    indexOfPath.reserve(measuredCount);
    for (qsizetype i = 0; i < measuredCount; ++i)
        indexOfPath.insert(list.at(i).path, i);
    list.append(docker);
    // Both lists grew by doubling while discovery walked; they stay for the
    // whole scan, shared by every interim result.
    list.squeeze();
    discovery.projects.squeeze();

    // The project count cannot change while sizes arrive: it is counted once.
    MeasuredItems items(std::move(list));
    const qint64 projectCount = countProjectRoots(discovery.projects, items.discovered());
    auto resultOf = [&](QList<ArtefactItem> artefacts, qint64 measuredBytes) {
        ScanResult result;
        result.artefacts = std::move(artefacts);
        result.projects = discovery.projects;
        result.totalProjectCount = projectCount;
        result.setTotals(items.totals());
        result.measuredBytes = measuredBytes;
        return result;
    };
    auto sendInterim = [&](qint64 measuredBytes) {
        if (!m_delivering)
            return;
        MeasuredItems::Next next = items.nextList(m_sender);
        if (next.stop) {
            m_delivering = false;
            return;
        }
        if (!next.list)
            return;
        m_delivering = m_sender.send(ScanUpdate{resultOf(std::move(*next.list), measuredBytes)});
        if (m_delivering)
            items.sent(m_sender.posted());
    };
    auto cancelledOutcome = [&](qint64 measuredBytes) {
        QList<ArtefactItem> artefacts = items.takeItems();
        for (ArtefactItem &item : artefacts) {
            if (item.measurementStatus == MeasurementStatus::pending)
                item.measurementStatus = MeasurementStatus::cancelled;
        }
        return ScanOutcome{resultOf(std::move(artefacts), saturatingAdd(measuredBytes, dockerBytes)), issues, true};
    };

    if (m_cancellation.isCancelled())
        return cancelledOutcome(0);

    // 3. Measuring: every file-system item through the size engine; Docker's
    // own figures are never measured.
    sendMeasuringProgress(total, 0);
    sendInterim(dockerBytes);

    qint64 measured = 0;
    {
        // Results of folders that are no item (an overlapping one, or one
        // found inside a root that a later artefact holds) are passed over.
        const SizeEngineBuild::Measuring measuring = engineBuild.take();
        MeasurementResult pair;
        while (measuring.stream->next(pair)) {
            if (m_cancellation.isCancelled())
                break;
            const qsizetype index = indexOfPath.value(pair.path, -1);
            if (index < 0)
                continue;
            MeasuredItems::Change change{index, measurementStatus(pair.measurement.kind), std::nullopt};
            if (pair.measurement.hasSize()) {
                change.sizeBytes = pair.measurement.bytes;
                measured = saturatingAdd(measured, pair.measurement.bytes);
            }
            items.apply(change);
            sendMeasuringProgress(total, measured);
            sendInterim(saturatingAdd(measured, dockerBytes));
        }
    }
    if (m_cancellation.isCancelled())
        return cancelledOutcome(measured);

    const qint64 finalBytes = saturatingAdd(measured, dockerBytes);
    sendMeasuringProgress(total, finalBytes);
    return ScanOutcome{resultOf(items.takeItems(), finalBytes), issues, m_cancellation.isCancelled()};
}

QFuture<ScanOutcome> ScanCoordinator::run(const QStringList &roots, const QList<ScanIssue> &issues, QObject *context,
                                          UpdateCallback onUpdate, CancellationToken cancellation) const
{
    auto channel = std::make_shared<DeliveryChannel>();
    auto *receiver = new UpdateReceiver(context, std::move(onUpdate), channel, cancellation);
    if (context)
        receiver->moveToThread(context->thread());

    QThreadPool *threads = m_environment.threads ? m_environment.threads : QThreadPool::globalInstance();
    return QtConcurrent::run(threads, [coordinator = *this, roots, issues, receiver, channel, cancellation,
                                       threads](QPromise<ScanOutcome> &promise) {
        UpdateSender sender(receiver, channel, cancellation, coordinator.m_environment.deliverEveryUpdate);
        Run run(coordinator, roots, issues, sender, cancellation, *threads);
        ScanOutcome outcome = run.execute();
        // The outcome comes after the last update, never before it.
        sender.waitForDelivered(sender.posted());
        promise.addResult(std::move(outcome));
    });
}

} // namespace tarnel
