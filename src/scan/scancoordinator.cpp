#include "scan/scancoordinator.h"

#include "base/paths.h"
#include "base/saturating.h"
#include "platform/blockingqueue.h"
#include "scan/dockeradapter.h"
#include "scan/simulatoradapter.h"
#include "scan/systempathsscanner.h"
#include "scan/treemeasure.h"

#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace tarnel {

namespace {

// How many updates may wait for the receiver. The worker runs ahead of the
// receiver by at most this many, which bounds the memory that waiting
// interim results hold while the GUI thread is busy.
constexpr qint64 deliveryWindow = 64;

// Interim results share their item lists with the scan (see MeasuredItems):
// at most this many lists, the scan's own among them. A receiver of the
// latest result only lets go of the one it shows when it takes the next, so
// two lists take turns: one shown, one brought up to date and sent. A
// receiver of every update may hold more than one: the scan keeps a third
// rather than wait for it as often.
constexpr size_t latestOnlyRingSize = 2;
constexpr size_t everyUpdateRingSize = 3;

class UpdateReceiver;

// Shared by the worker and the receiver: the updates not yet handed on, how
// many were, and whether the receiver still can take any.
struct DeliveryChannel {
    std::mutex mutex;
    std::condition_variable signal;
    std::deque<ScanUpdate> pending;
    bool drainPosted = false;
    bool senderFinished = false;
    qint64 delivered = 0;
    bool receiverGone = false;

    void markGone()
    {
        {
            const std::lock_guard lock(mutex);
            receiverGone = true;
            pending.clear();
        }
        signal.notify_all();
    }

    // True once `count` updates were delivered; false when the receiver is
    // gone or the scan was cancelled first. The sender wakes this wait when
    // the scan is cancelled (see UpdateSender).
    bool waitForDelivered(qint64 count, const CancellationToken &cancellation)
    {
        std::unique_lock lock(mutex);
        signal.wait(lock, [&] { return delivered >= count || receiverGone || cancellation.isCancelled(); });
        return delivered >= count && !receiverGone;
    }
};

// Lives on the caller's thread and hands each update to the callback there,
// one at a time and in order. One posted event drains what has piled up, so a
// busy receiver is not woken once per update.
class UpdateReceiver final : public QObject {
public:
    UpdateReceiver(QObject *context, ScanCoordinator::UpdateCallback callback, std::shared_ptr<DeliveryChannel> channel,
                   CancellationToken cancellation)
        : m_context(context)
        , m_callback(std::move(callback))
        , m_channel(std::move(channel))
        , m_cancellation(std::move(cancellation))
    {
        if (context) {
            connect(context, &QObject::destroyed, this, [channel = m_channel] { channel->markGone(); });
        } else {
            m_channel->markGone();
        }
    }

    void drain()
    {
        // Only what is there now: updates that keep arriving must not keep
        // the thread from its other events.
        qsizetype available = 0;
        {
            const std::lock_guard lock(m_channel->mutex);
            available = static_cast<qsizetype>(m_channel->pending.size());
        }
        for (qsizetype i = 0; i < available; ++i) {
            // Whoever cancelled wants nothing more, not even what was queued;
            // an owner that is gone cannot take it.
            if (!m_context || m_cancellation.isCancelled()) {
                const std::lock_guard lock(m_channel->mutex);
                m_channel->pending.clear();
                if (!m_context)
                    m_channel->receiverGone = true;
                break;
            }
            {
                // Taken out and destroyed before the worker hears of it, so
                // the worker finds the item list it used free again.
                std::optional<ScanUpdate> update;
                {
                    const std::lock_guard lock(m_channel->mutex);
                    if (m_channel->pending.empty())
                        break;
                    update = std::move(m_channel->pending.front());
                    m_channel->pending.pop_front();
                }
                if (m_callback)
                    m_callback(*update);
            }
            {
                const std::lock_guard lock(m_channel->mutex);
                ++m_channel->delivered;
            }
            m_channel->signal.notify_all();
        }

        bool more = false;
        bool finished = false;
        {
            const std::lock_guard lock(m_channel->mutex);
            more = !m_channel->pending.empty();
            m_channel->drainPosted = more;
            finished = !more && m_channel->senderFinished;
        }
        m_channel->signal.notify_all();
        if (more)
            postDrain();
        else if (finished)
            deleteLater();
    }

    void postDrain() { QMetaObject::invokeMethod(this, &UpdateReceiver::drain, Qt::QueuedConnection); }

private:
    QPointer<QObject> m_context;
    ScanCoordinator::UpdateCallback m_callback;
    std::shared_ptr<DeliveryChannel> m_channel;
    CancellationToken m_cancellation;
};

// The worker's side of the delivery.
class UpdateSender {
public:
    UpdateSender(UpdateReceiver *receiver, std::shared_ptr<DeliveryChannel> channel, CancellationToken cancellation,
                 bool everyUpdate)
        : m_receiver(receiver)
        , m_channel(std::move(channel))
        , m_cancellation(std::move(cancellation))
        , m_everyUpdate(everyUpdate)
    {
        // A sender waiting for the receiver wakes as the scan is cancelled.
        m_wakeOnCancel = m_cancellation.onCancel([channel = m_channel.get()] {
            {
                const std::lock_guard lock(channel->mutex);
            }
            channel->signal.notify_all();
        });
    }

    ~UpdateSender()
    {
        // The receiver goes once it has handed on everything: now when it is
        // idle, else at the end of its last drain.
        bool idle = false;
        {
            const std::lock_guard lock(m_channel->mutex);
            m_channel->senderFinished = true;
            idle = !m_channel->drainPosted;
        }
        if (idle)
            m_receiver->deleteLater();
    }

    // Queues one update; false when nothing more should be sent (cancelled,
    // or the receiver's owner is gone).
    bool send(ScanUpdate update)
    {
        if (m_cancellation.isCancelled())
            return false;
        if (m_everyUpdate && m_posted >= deliveryWindow
            && !m_channel->waitForDelivered(m_posted - deliveryWindow, m_cancellation))
            return false;
        bool postDrain = false;
        bool replaced = false;
        {
            const std::lock_guard lock(m_channel->mutex);
            if (m_channel->receiverGone)
                return false;
            if (!m_everyUpdate) {
                // The receiver keeps only the latest of each kind, so one
                // still waiting is replaced (and counts as handed on): the
                // worker never waits for a receiver that is behind.
                for (ScanUpdate &waiting : m_channel->pending) {
                    if (waiting.value.index() == update.value.index()) {
                        waiting = std::move(update);
                        ++m_channel->delivered;
                        replaced = true;
                        break;
                    }
                }
            }
            if (!replaced)
                m_channel->pending.push_back(std::move(update));
            postDrain = !m_channel->drainPosted;
            m_channel->drainPosted = true;
        }
        ++m_posted;
        if (replaced)
            m_channel->signal.notify_all();
        if (postDrain) {
            // A caller that waits for the future before the pool has started
            // the scan runs it on its own thread (Qt lets a waiting thread
            // take the task over); the receiver is then handed each update
            // at once instead of waiting for an event loop that cannot run.
            if (QThread::currentThread() == m_receiver->thread())
                m_receiver->drain();
            else
                m_receiver->postDrain();
        }
        return true;
    }

    qint64 posted() const { return m_posted; }
    qint64 delivered() const
    {
        const std::lock_guard lock(m_channel->mutex);
        return m_channel->delivered;
    }
    bool waitForDelivered(qint64 count) { return m_channel->waitForDelivered(count, m_cancellation); }
    bool everyUpdate() const { return m_everyUpdate; }

    // Takes back an interim result the receiver has not taken yet; it counts
    // as handed on, like one replaced. Its item list is released here.
    void withdrawWaitingResult()
    {
        std::optional<ScanUpdate> withdrawn;
        {
            const std::lock_guard lock(m_channel->mutex);
            std::deque<ScanUpdate> &pending = m_channel->pending;
            const auto waiting = std::find_if(pending.begin(), pending.end(),
                                              [](const ScanUpdate &update) { return update.interimResult(); });
            if (waiting == pending.end())
                return;
            withdrawn = std::move(*waiting);
            pending.erase(waiting);
            ++m_channel->delivered;
        }
        m_channel->signal.notify_all();
    }

private:
    UpdateReceiver *m_receiver;
    std::shared_ptr<DeliveryChannel> m_channel;
    CancellationToken m_cancellation;
    qint64 m_posted = 0;
    bool m_everyUpdate = false;
    CancellationToken::Subscription m_wakeOnCancel; // released first, before the channel
};

// The item list of the scan as it is measured, kept in a small ring of
// lists that interim results share with the scan: there is no list of the
// scan's own beside them. Each list holds the changes up to some point of a
// log of changes; the list for the next interim result is one nobody else
// holds any longer, brought up to date in place (a few item writes instead of
// a copy of every item). A scan's peak so holds two lists of its items for a
// receiver of the latest result: the one the receiver shows and the one
// waiting for it (or brought up to date); a receiver of every update may
// make it three. The final list is copied only when every list is still
// held as the scan ends.
class MeasuredItems {
public:
    struct Change {
        qsizetype index;
        MeasurementStatus status;
        std::optional<qint64> sizeBytes;
    };

    // What nextList gives: a list to send, nothing to send this time (every
    // list is still held; the next change tries again), or the end of the
    // updates (cancelled, or no one left to receive them).
    struct Next {
        std::optional<QList<ArtefactItem>> list;
        bool stop = false;
    };

    explicit MeasuredItems(QList<ArtefactItem> items)
    {
        m_totals = ScanTotals::of(items);
        m_counted.reserve(static_cast<size_t>(items.size()));
        for (const ArtefactItem &item : items)
            m_counted.push_back(Counted{item.safetyLevel, item.sizeBytes});
        m_slots.push_back(Slot{std::move(items), 0, 0});
    }

    // The items before any change was applied.
    const QList<ArtefactItem> &discovered() const { return m_slots.front().items; }
    const ScanTotals &totals() const { return m_totals; }

    void apply(const Change &change)
    {
        // Only the safety level and the size count for the totals.
        Counted &counted = m_counted[static_cast<size_t>(change.index)];
        ArtefactItem before;
        before.safetyLevel = counted.safetyLevel;
        before.sizeBytes = counted.sizeBytes;
        ArtefactItem after = before;
        after.sizeBytes = change.sizeBytes;
        m_totals.replace(before, after);
        counted.sizeBytes = change.sizeBytes;
        m_changes.push_back(change);
    }

    // A list for the next interim result, holding every change so far.
    Next nextList(UpdateSender &sender)
    {
        // The receiver keeps only the latest interim result, so one still
        // waiting for it is taken back: the next one replaces it anyway, and
        // its list is free again.
        if (!sender.everyUpdate())
            sender.withdrawWaitingResult();
        int chosen = freeSlot();
        const size_t ringSize = sender.everyUpdate() ? everyUpdateRingSize : latestOnlyRingSize;
        if (chosen < 0 && m_slots.size() < ringSize) {
            // A copy of the list with the most changes applied.
            const Slot &newest = m_slots[static_cast<size_t>(newestSlot())];
            Slot slot{newest.items, newest.applied, 0};
            slot.items.detach();
            m_slots.push_back(std::move(slot));
            chosen = static_cast<int>(m_slots.size()) - 1;
        }
        if (chosen < 0) {
            // Every list is held. A receiver of the latest only holds a list
            // a short while (the one it shows, and one that its views still
            // compare): this result is left out rather than copy every item.
            // A receiver of every update may hold each one it takes; the scan
            // waits (cancellably) until it has moved past the list superseded
            // longest ago, and a list it still holds is copied on the first
            // write.
            if (!sender.everyUpdate())
                return Next{};
            chosen = oldestSuperseded();
            if (chosen < 0 || !sender.waitForDelivered(m_slots[static_cast<size_t>(chosen)].supersededAt))
                return Next{std::nullopt, true};
        }
        bringUpToDate(m_slots[static_cast<size_t>(chosen)]);
        m_handedOut = chosen;
        return Next{m_slots[static_cast<size_t>(chosen)].items, false};
    }

    // Records that the list handed out last went out as update number
    // `updateNumber` (counting from 1), which supersedes the one before.
    void sent(qint64 updateNumber)
    {
        if (m_latest >= 0 && m_latest != m_handedOut)
            m_slots[static_cast<size_t>(m_latest)].supersededAt = updateNumber;
        m_latest = m_handedOut;
        m_slots[static_cast<size_t>(m_latest)].supersededAt = 0;
    }

    // The final list, holding every change: a list nobody else holds if
    // there is one, else the newest, copied by its first write.
    QList<ArtefactItem> takeItems()
    {
        int chosen = freeSlot();
        if (chosen < 0)
            chosen = newestSlot();
        Slot &slot = m_slots[static_cast<size_t>(chosen)];
        bringUpToDate(slot);
        QList<ArtefactItem> items = std::move(slot.items);
        m_slots.clear();
        m_latest = m_handedOut = -1;
        return items;
    }

private:
    struct Slot {
        QList<ArtefactItem> items;
        size_t applied = 0;      // how many of m_changes it holds
        qint64 supersededAt = 0; // the update that replaced it; 0 while it is the latest or unsent
    };
    struct Counted {
        SafetyLevel safetyLevel;
        std::optional<qint64> sizeBytes;
    };

    void bringUpToDate(Slot &slot)
    {
        for (size_t i = slot.applied; i < m_changes.size(); ++i) {
            const Change &change = m_changes[i];
            ArtefactItem &item = slot.items[change.index];
            item.measurementStatus = change.status;
            item.sizeBytes = change.sizeBytes;
        }
        slot.applied = m_changes.size();
    }

    // A slot whose list nobody else holds, the one with the most changes
    // applied; -1 when every list is held.
    int freeSlot() const
    {
        int chosen = -1;
        for (size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].items.isDetached()
                && (chosen < 0 || m_slots[i].applied > m_slots[static_cast<size_t>(chosen)].applied))
                chosen = static_cast<int>(i);
        }
        // The receiver let go of the list on its thread; what it did with
        // the list before happens before the writes that follow here.
        std::atomic_thread_fence(std::memory_order_acquire);
        return chosen;
    }

    int newestSlot() const
    {
        int chosen = 0;
        for (size_t i = 1; i < m_slots.size(); ++i) {
            if (m_slots[i].applied > m_slots[static_cast<size_t>(chosen)].applied)
                chosen = static_cast<int>(i);
        }
        return chosen;
    }

    // The slot superseded longest ago; -1 when none was superseded yet.
    int oldestSuperseded() const
    {
        int chosen = -1;
        for (size_t i = 0; i < m_slots.size(); ++i) {
            const qint64 at = m_slots[i].supersededAt;
            if (at > 0 && (chosen < 0 || at < m_slots[static_cast<size_t>(chosen)].supersededAt))
                chosen = static_cast<int>(i);
        }
        return chosen;
    }

    ScanTotals m_totals;
    std::vector<Counted> m_counted; // by index: what the totals hold of each item
    std::vector<Change> m_changes;
    std::vector<Slot> m_slots;
    int m_handedOut = -1; // the slot of the list handed out last
    int m_latest = -1;    // the slot of the latest interim result sent
};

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

QString ScanProgress::discoveringPhase()
{
    return QStringLiteral("Discovering projects\u2026");
}

QString ScanProgress::measuringPhase()
{
    return QStringLiteral("Measuring artefacts\u2026");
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
        const QString path = standardizedPath(items.at(i).path);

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
    // Discovery; each artefact no ignore rule matches goes into `feed` as
    // it is found, and those a rule matches into `ignored`.
    ProjectScanner::Discovery discover(SizeEngine::PathFeed &feed, QSet<QString> &ignored);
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
        send(ScanUpdate{ScanProgress{ScanProgress::measuringPhase(), std::nullopt, total, measuredBytes}});
    }

    const ScanCoordinator &m_coordinator;
    QStringList m_roots;
    QList<ScanIssue> m_issues;
    UpdateSender &m_sender;
    CancellationToken m_cancellation;
    QThreadPool &m_threads;
    bool m_delivering = true;
};

ProjectScanner::Discovery ScanCoordinator::Run::discover(SizeEngine::PathFeed &feed, QSet<QString> &ignored)
{
    // The rules are matched on the walking thread, once per artefact: what
    // they leave out is never measured.
    std::optional<IgnoreRuleMatcher> matcher;
    if (!m_coordinator.m_ignoreRules.isEmpty())
        matcher.emplace(m_coordinator.m_ignoreRules);
    const ProjectScanner::ArtefactCallback found = [&feed, &ignored, &matcher](const ArtefactItem &item) {
        if (matcher && matcher->anyMatches(item))
            ignored.insert(item.path);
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
        send(ScanUpdate{ScanProgress{ScanProgress::discoveringPhase(), value->currentPath, value->artefactsFound, 0}});
    return discovery.get();
}

QList<ArtefactItem> ScanCoordinator::Run::furtherItems()
{
    const ScanSettings &options = m_coordinator.m_settings;
    const Environment &environment = m_coordinator.m_environment;
    QList<ArtefactItem> items;
    if ((options.scanXcode || options.scanSwiftPM || options.scanPackageManagerCaches || options.scanOSCaches)
        && !m_cancellation.isCancelled()) {
        const SystemPathsScanner locations(SystemPathsScanner::Options{options.scanXcode, options.scanSwiftPM,
                                                                       options.scanPackageManagerCaches,
                                                                       options.scanOSCaches},
                                           environment.homeOverride);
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
    QSet<QString> ignored;
    ProjectScanner::Discovery discovery = discover(*feed, ignored);
    QList<ScanIssue> issues = m_issues + discovery.issues;
    if (m_cancellation.isCancelled())
        return ScanOutcome{ScanResult::empty(), issues, true};

    // 2. Further sources, then the ignore rules, each list on its own. Items
    // are heavy to copy, so the one list is filtered in place and moved on.
    QList<ArtefactItem> list = std::move(discovery.artefacts);
    if (!ignored.isEmpty())
        list.removeIf([&ignored](const ArtefactItem &item) { return ignored.contains(item.path); });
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
