#include "scan/sizeengine.h"

#include "platform/blockingqueue.h"
#include "scan/treemeasure.h"

#include <QFile>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

namespace tarnel {

namespace {

Measurement measurementOf(const TreeTotal &total)
{
    if (total.openError != 0) {
        // Unreadable is what the user should hear; the folder exists.
        if (total.openError == EACCES || total.openError == EPERM)
            return Measurement::ofPermissionDenied();
        return Measurement::ofFailed();
    }
    if (total.cutShort)
        return Measurement::ofCancelled();
    if (total.bytes != 0)
        return Measurement::ofBytes(total.bytes);
    if (total.errorSeen)
        return Measurement::ofPermissionDenied();
    return Measurement::ofBytes(0);
}

int walkerCount(const SizeEngine::Options &options)
{
    return options.walkerThreads > 0 ? options.walkerThreads : TreeMeasurer::defaultThreadCount();
}

} // namespace

int SizeEngine::concurrencyLimit(bool lowPowerMode)
{
    return lowPowerMode ? 4 : 8;
}

SizeEngine::Options SizeEngine::scanOptions(const platform::LowPowerProbe &lowPowerMode)
{
    Options options;
    const bool savingPower = lowPowerMode ? lowPowerMode() : platform::isLowPowerModeEnabled();
    options.maxConcurrent = concurrencyLimit(savingPower);
    // The walking threads are halved with the fan-out: a machine saving power
    // should not have every core busy with one scan.
    if (savingPower)
        options.walkerThreads = std::max(2, TreeMeasurer::defaultThreadCount() / 2);
    options.cacheFile = sizecache::defaultCacheFile();
    return options;
}

SizeEngine::SizeEngine(Options options)
    : m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : systemClock())
    , m_fs(m_options.fileSystem ? *m_options.fileSystem : platform::posixFileSystem())
{
    m_options.maxConcurrent = std::max(1, m_options.maxConcurrent);
    if (m_options.cacheFile)
        m_entries = sizecache::load(*m_options.cacheFile, m_fs);
    if (!m_options.threads) {
        // Room for everything a run does at once: its producer, the fan-out
        // and the walkers. Threads start only as they are needed.
        m_ownThreads = std::make_unique<QThreadPool>();
        m_ownThreads->setObjectName(QStringLiteral("tarnel-size"));
        m_ownThreads->setMaxThreadCount(1 + m_options.maxConcurrent + walkerCount(m_options));
    }
}

QThreadPool &SizeEngine::threads() const
{
    return m_options.threads ? *m_options.threads : *m_ownThreads;
}

SizeEngine::~SizeEngine() = default;

QHash<QString, Measurement> SizeEngine::measure(const QStringList &paths, const ResultCallback &onResult,
                                                const CancellationToken &cancel)
{
    return run(paths, onResult, RunCancellation(cancel));
}

QHash<QString, Measurement> SizeEngine::run(const QStringList &paths, const ResultCallback &onResult,
                                            const RunCancellation &cancel)
{
    QHash<QString, Measurement> results;
    auto deliver = [&](const QString &path, const Measurement &measurement) {
        results.insert(path, measurement);
        if (onResult)
            onResult(path, measurement);
    };

    QStringList uncached;
    QStringList candidates;
    for (const QString &path : paths)
        (m_entries.contains(path) ? candidates : uncached).append(path);

    // Stamps of every cached folder come first, so unchanged folders are
    // answered without walking their contents. Each is decided, in list
    // order, as soon as its stamp and those before it are made: the caller
    // takes the first hits while later folders are still being stamped.
    QHash<QString, SizeStamp> stamps;
    stamps.reserve(candidates.size());
    QStringList toMeasure = uncached;
    std::vector<sizecache::StampOutcome> outcomes(static_cast<size_t>(candidates.size()));
    runEach(
        candidates.size(),
        [&](qsizetype index) {
            outcomes[static_cast<size_t>(index)] = sizecache::makeStamp(
                m_fs, candidates.at(index), sizecache::stampDepth, sizecache::stampBudget,
                [&cancel] { return cancel.isCancelled(); }, stampLister());
        },
        cancel,
        [&](qsizetype index) {
            const QString &path = candidates.at(index);
            sizecache::StampOutcome &outcome = outcomes[static_cast<size_t>(index)];
            // A walk cut short hashed only part of the folder.
            if (outcome.stamp && !outcome.cutShort) {
                const SizeStamp &stamp = *stamps.insert(path, std::move(*outcome.stamp));
                const SizeCacheEntry &entry = *m_entries.constFind(path);
                const double age = secondsSinceReferenceDate(m_clock()) - entry.measuredAt;
                if (age >= 0 && age <= sizecache::maximumAgeSeconds && stamp == entry.stamp) {
                    deliver(path, Measurement::ofCachedBytes(entry.bytes));
                    return;
                }
            }
            toMeasure.append(path);
        });

    // Without a cache file nothing is ever stored, so no stamp is taken.
    // With one, every part of a folder's stamp is read before the walk lists
    // that part: a change during the walk then shows as a different stamp
    // next time instead of hiding behind it.
    const bool stamping = m_options.cacheFile.has_value();
    std::vector<std::optional<SizeStamp>> walkStamps(static_cast<size_t>(toMeasure.size()));
    auto takeStamp = [&](qsizetype index) {
        const QString &path = toMeasure.at(index);
        std::optional<SizeStamp> &stamp = walkStamps[static_cast<size_t>(index)];
        if (const auto made = stamps.constFind(path); made != stamps.cend()) {
            stamp = *made;
            return;
        }
        sizecache::StampOutcome outcome = sizecache::makeStamp(
            m_fs, path, sizecache::stampDepth, sizecache::stampBudget, [&cancel] { return cancel.isCancelled(); },
            stampLister());
        if (!outcome.cutShort)
            stamp = std::move(outcome.stamp);
    };
    auto store = [&](qsizetype index, const Measurement &measurement) {
        const QString &path = toMeasure.at(index);
        storeMeasurement(path, measurement, walkStamps[static_cast<size_t>(index)]);
        deliver(path, measurement);
    };

    if (m_options.measure) {
        std::vector<Measurement> measured(static_cast<size_t>(toMeasure.size()));
        runBoundedIndexed(
            toMeasure.size(),
            [&](qsizetype index) {
                if (stamping)
                    takeStamp(index);
                measured[static_cast<size_t>(index)] = m_options.measure(toMeasure.at(index), cancel);
            },
            [&](qsizetype index) { store(index, measured[static_cast<size_t>(index)]); }, cancel);
    } else {
        // The walks are jobs on the walking threads: no thread waits for one,
        // and as one walk runs out of folders the threads take up the next.
        // A folder stamped a moment ago for its stale cache entry keeps that
        // stamp; any other gets its stamp from the first levels its own walk
        // lists, instead of a second listing of them.
        std::vector<TreeTotal> totals(static_cast<size_t>(toMeasure.size()));
        runBoundedStarts(
            toMeasure.size(),
            [&](qsizetype index, FinishedCallback finished) {
                const QString &path = toMeasure.at(index);
                std::optional<SizeStamp> &stamp = walkStamps[static_cast<size_t>(index)];
                bool stampFromWalk = false;
                if (stamping) {
                    if (const auto made = stamps.constFind(path); made != stamps.cend())
                        stamp = *made;
                    else
                        stampFromWalk = true;
                }
                QByteArray folder = QFile::encodeName(path);
                auto done = [&totals, &stamp, index, stampFromWalk, folder,
                             finished = std::move(finished)](const TreeTotal &total) {
                    TreeTotal &kept = totals[static_cast<size_t>(index)];
                    kept = total;
                    kept.levels.reset();
                    // A cut-short walk is never stored, so its stamp is not made.
                    if (stampFromWalk && total.levels && !total.cutShort)
                        stamp = sizecache::stampFromWalk(folder, *total.levels);
                    finished();
                };
                treeMeasurer().start(
                    folder, [&cancel] { return cancel.isCancelled(); }, std::move(done),
                    stampFromWalk ? sizecache::stampDepth : 0);
            },
            [&](qsizetype index) { store(index, measurementOf(totals[static_cast<size_t>(index)])); }, cancel,
            HandledOn::finishingThread, [this] { treeMeasurer().helpWhileStalled(); });
    }

    saveCache();
    return results;
}

void SizeEngine::runFed(PathFeed &feed, const ResultCallback &onResult, const RunCancellation &cancel)
{
    // A measure function runs on the calling thread's terms (runBounded):
    // the paths are measured as a list once the feed has ended.
    if (m_options.measure) {
        QStringList paths;
        while (std::optional<QString> path = feed.pop())
            paths.append(std::move(*path));
        run(paths, onResult, cancel);
        return;
    }

    // A walk waits in `walks` until fewer than maxConcurrent run; each one
    // that finishes starts the next on its finishing thread, as run() does.
    // Every walk of the run stays listed until the run ends, so a walk holds
    // no more than its path: its stamp goes straight into the cache entry.
    struct Walk {
        QString path;
    };
    // Shared with the walkers, which may still be signalling as this thread
    // sees the last walk end. The handlers run under the lock, one at a
    // time, and so does every look at the cache entries while walks run.
    struct Live {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Walk> walks; // in feed order; a walk's place stays put as others are added
        size_t next = 0;        // the next walk to start
        int running = 0;
        bool stopped = false; // cancelled: no handler and no start any more
    };
    const auto live = std::make_shared<Live>();
    const int limit = m_options.maxConcurrent;
    const bool stamping = m_options.cacheFile.has_value();

    // Under the lock: the walks that may start now.
    auto takeStarts = [&live = *live, limit] {
        std::vector<Walk *> starts;
        while (!live.stopped && live.running < limit && live.next < live.walks.size()) {
            starts.push_back(&live.walks[live.next++]);
            ++live.running;
        }
        return starts;
    };
    // Without the lock: a walk may finish before start() returns.
    std::function<void(Walk &)> startWalk;
    startWalk = [&, live](Walk &walk) {
        QByteArray folder = QFile::encodeName(walk.path);
        auto done = [&, live, walk = &walk, folder](const TreeTotal &total) {
            std::optional<SizeStamp> stamp;
            if (stamping && total.levels && !total.cutShort)
                stamp = sizecache::stampFromWalk(folder, *total.levels);
            std::vector<Walk *> following;
            {
                const std::lock_guard lock(live->mutex);
                if (!live->stopped) {
                    const Measurement measurement = measurementOf(total);
                    storeMeasurement(walk->path, measurement, stamp);
                    if (onResult)
                        onResult(walk->path, measurement);
                    live->stopped = cancel.isCancelled();
                }
                --live->running;
                following = takeStarts();
                // Under the lock: the waiting thread may end the run, and
                // with it `live`'s other users, as soon as it sees this.
                live->changed.notify_all();
            }
            for (Walk *next : following)
                startWalk(*next);
        };
        treeMeasurer().start(
            folder, [&cancel] { return cancel.isCancelled(); }, std::move(done), stamping ? sizecache::stampDepth : 0);
    };

    QStringList known;
    while (std::optional<QString> path = feed.pop()) {
        std::vector<Walk *> starts;
        {
            const std::lock_guard lock(live->mutex);
            if (live->stopped)
                break;
            if (m_entries.contains(*path)) {
                known.append(std::move(*path));
                continue;
            }
            live->walks.push_back(Walk{std::move(*path)});
            starts = takeStarts();
        }
        for (Walk *walk : starts)
            startWalk(*walk);
    }

    // The walks end (cut short when cancelled) before the known folders are
    // stamped: both change the cache entries.
    for (;;) {
        treeMeasurer().helpWhileStalled();
        std::unique_lock lock(live->mutex);
        if (live->running == 0 && (live->stopped || live->next == live->walks.size()))
            break;
        live->changed.wait(lock);
    }
    // Also saves the cache, which now holds the walks' entries too.
    run(known, onResult, cancel);
}

void SizeEngine::runEach(qsizetype count, const std::function<void(qsizetype)> &work, const RunCancellation &cancel,
                         const std::function<void(qsizetype)> &inOrder)
{
    if (count == 0)
        return;
    // Each thread takes the next index as soon as it is done with one: a
    // stamp takes about as long as handing it to a thread and back, so
    // thousands of them are not handed out one by one. The helpers are
    // whatever free threads the pool has. The calling thread is one of them,
    // unless it hands results on in order: then it does works only when no
    // helper could start, so that a long work never holds up the hand-over.
    //
    // Shared with the helpers, which may still be signalling as this thread
    // sees the last of them finish and returns.
    struct Shared {
        std::atomic<qsizetype> next{0};
        std::unique_ptr<std::atomic<bool>[]> done; // with a hand-over only
        std::atomic<qsizetype> awaited{-1};        // the index the calling thread sleeps on
        std::mutex mutex;
        std::condition_variable changed;
        qsizetype helpersRunning = 0;
    };
    const auto shared = std::make_shared<Shared>();
    if (inOrder)
        shared->done.reset(new std::atomic<bool>[static_cast<size_t>(count)]());
    auto runOne = [&work, &inOrder, &shared = *shared](qsizetype index) {
        work(index);
        if (!inOrder)
            return;
        shared.done[index].store(true);
        if (shared.awaited.load() == index) {
            // Taken so that the wake cannot fall between the sleeper's look
            // at the flag and its sleep.
            {
                const std::lock_guard lock(shared.mutex);
            }
            shared.changed.notify_all();
        }
    };
    auto takeIndexes = [&runOne, &cancel, count, &next = shared->next] {
        for (qsizetype index = 0; !cancel.isCancelled() && (index = next.fetch_add(1)) < count;)
            runOne(index);
    };

    const qsizetype wanted = std::min<qsizetype>(m_options.maxConcurrent, count) - (inOrder ? 0 : 1);
    for (qsizetype i = 0; i < wanted && !cancel.isCancelled(); ++i) {
        {
            const std::lock_guard lock(shared->mutex);
            ++shared->helpersRunning;
        }
        const bool started = threads().tryStart([&takeIndexes, shared] {
            takeIndexes();
            const std::lock_guard lock(shared->mutex);
            --shared->helpersRunning;
            shared->changed.notify_all();
        });
        if (!started) {
            const std::lock_guard lock(shared->mutex);
            --shared->helpersRunning;
            break;
        }
    }

    qsizetype handedOn = 0;
    if (!inOrder) {
        takeIndexes();
    } else {
        bool helping = false;
        {
            const std::lock_guard lock(shared->mutex);
            helping = shared->helpersRunning > 0;
        }
        if (!helping) {
            for (qsizetype index = 0; !cancel.isCancelled() && (index = shared->next.fetch_add(1)) < count;) {
                runOne(index);
                while (handedOn < count && shared->done[handedOn].load())
                    inOrder(handedOn++);
            }
        }
        while (handedOn < count) {
            if (shared->done[handedOn].load()) {
                inOrder(handedOn++);
                continue;
            }
            // Being worked on, or never to be once every helper has stopped
            // (cancelled): then the rest is handed on below.
            std::unique_lock lock(shared->mutex);
            shared->awaited.store(handedOn);
            shared->changed.wait(lock, [&] { return shared->done[handedOn].load() || shared->helpersRunning == 0; });
            shared->awaited.store(-1);
            if (!shared->done[handedOn].load())
                break;
        }
    }
    {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->helpersRunning == 0; });
    }
    // Cancelled: whatever is left, done or never started, in order.
    if (inOrder) {
        for (; handedOn < count; ++handedOn)
            inOrder(handedOn);
    }
}

void SizeEngine::runBoundedIndexed(qsizetype count, const std::function<void(qsizetype)> &work,
                                   const std::function<void(qsizetype)> &handler, const RunCancellation &cancel)
{
    runBoundedStarts(
        count,
        [this, &work](qsizetype index, FinishedCallback finished) {
            auto run = [&work, index, finished = std::move(finished)] {
                work(index);
                finished();
            };
            // With no thread free the work runs here: the next one then
            // starts only after it, but nothing waits for a thread.
            if (!threads().tryStart(run))
                run();
        },
        handler, cancel, HandledOn::callingThread);
}

void SizeEngine::runBoundedStarts(qsizetype count, const std::function<void(qsizetype, FinishedCallback)> &start,
                                  const std::function<void(qsizetype)> &handler, const RunCancellation &cancel,
                                  const HandledOn handledOn, const std::function<void()> &beforeWait)
{
    // Nothing starts once the run is cancelled; it would only be thrown away.
    if (count == 0 || cancel.isCancelled())
        return;

    // Shared with the works: the last may still be inside push() when this
    // thread has taken its index and returns. The queue is closed by no one:
    // this thread knows how many it waits for.
    struct Shared {
        BlockingQueue<qsizetype> finished;
        // Held while a handler runs, so that handlers run one at a time, and
        // while the next index is taken.
        std::mutex mutex;
        qsizetype next = 0;   // the next index to start
        bool stopped = false; // cancelled: no handler and no start any more
    };
    const auto shared = std::make_shared<Shared>();

    // Handles a finished work and takes the next index to start: -1 once
    // the list is done or the run is cancelled. A cancellation is seen after
    // the handler; the works that finish after it are dropped.
    auto handleAndTakeNext = [&shared = *shared, &handler, &cancel, count](qsizetype index) -> qsizetype {
        const std::lock_guard lock(shared.mutex);
        if (shared.stopped)
            return -1;
        handler(index);
        if (cancel.isCancelled()) {
            shared.stopped = true;
            return -1;
        }
        return shared.next < count ? shared.next++ : -1;
    };

    // On the finishing thread the next work starts as soon as the handler
    // has run, without waiting for this thread to wake up for it.
    const bool onFinishingThread = handledOn == HandledOn::finishingThread;
    std::function<void(qsizetype)> startIndex;
    startIndex = [&start, &startIndex, &handleAndTakeNext, shared, onFinishingThread](qsizetype index) {
        start(index, [&startIndex, &handleAndTakeNext, shared, onFinishingThread, index] {
            if (onFinishingThread) {
                if (const qsizetype following = handleAndTakeNext(index); following >= 0)
                    startIndex(following);
            }
            shared->finished.push(index);
        });
    };

    const qsizetype limit = std::min<qsizetype>(m_options.maxConcurrent, count);
    {
        const std::lock_guard lock(shared->mutex);
        shared->next = limit;
    }
    for (qsizetype index = 0; index < limit; ++index)
        startIndex(index);

    // Every started work pushes its index once; the count of started works
    // is final once this thread has seen them all finish.
    auto started = [&shared = *shared] {
        const std::lock_guard lock(shared.mutex);
        return shared.next;
    };
    for (qsizetype taken = 0; taken < started(); ++taken) {
        if (beforeWait)
            beforeWait();
        const qsizetype index = *shared->finished.pop();
        if (onFinishingThread)
            continue;
        if (const qsizetype following = handleAndTakeNext(index); following >= 0)
            startIndex(following);
    }
}

TreeMeasurer &SizeEngine::treeMeasurer() const
{
    std::call_once(m_treeMeasurerStarted, [this] {
        m_treeMeasurer = std::make_unique<TreeMeasurer>(m_fs, walkerCount(m_options), &threads());
    });
    return *m_treeMeasurer;
}

sizecache::ParallelFor SizeEngine::stampLister() const
{
    // A folder with hundreds of sub-folders is listed by the walking threads
    // together; the stamp's hash still takes them in order.
    return [this](size_t count, const std::function<void(size_t)> &job) { treeMeasurer().forEach(count, job); };
}

Measurement SizeEngine::defaultMeasure(const QString &path, const RunCancellation &cancel) const
{
    return measurementOf(treeMeasurer().measure(QFile::encodeName(path), [&cancel] { return cancel.isCancelled(); }));
}

void SizeEngine::storeMeasurement(const QString &path, const Measurement &measurement,
                                  const std::optional<SizeStamp> &stamp)
{
    if (measurement.kind != Measurement::Kind::bytes || !stamp)
        return;
    m_entries.insert(path, SizeCacheEntry{*stamp, measurement.bytes, secondsSinceReferenceDate(m_clock())});
    // The file keeps the newest entries only: a run over many folders
    // keeps no more of its own in between.
    m_stored.append(path);
    if (m_stored.size() >= 2 * sizecache::maximumEntries)
        sizecache::pruneAmong(m_entries, m_stored);
}

void SizeEngine::saveCache()
{
    // Written also when no entry changed: the file then always holds what
    // this run kept, pruned, whatever another writer left in it before.
    if (m_options.cacheFile)
        sizecache::save(*m_options.cacheFile, m_entries, m_fs);
}

// --- The stream -------------------------------------------------------------

struct MeasurementStream::State {
    // No token of its own: the run ends on cancellation and closes it, so
    // the consumer still takes what was delivered before.
    BlockingQueue<MeasurementResult> results;
    CancellationToken own;
    std::future<void> runEnded;
    // Set when the engine's threads had none free: the run then happens on
    // the consumer's thread at its first next(), and its results follow it.
    std::function<void()> runHere;
    // The paths of a fed run, closed as the stream goes so that the run does
    // not wait for more.
    std::shared_ptr<SizeEngine::PathFeed> feed;
};

MeasurementStream::MeasurementStream(std::shared_ptr<State> state) : m_state(std::move(state)) {}

MeasurementStream::~MeasurementStream()
{
    m_state->own.cancel();
    if (m_state->feed)
        m_state->feed->close();
    // A run that never started breaks its promise here, which ends the wait.
    m_state->runHere = nullptr;
    m_state->runEnded.wait();
}

bool MeasurementStream::next(MeasurementResult &out)
{
    if (m_state->runHere)
        std::exchange(m_state->runHere, nullptr)();
    std::optional<MeasurementResult> result = m_state->results.pop();
    if (!result)
        return false;
    out = std::move(*result);
    return true;
}

void MeasurementStream::cancel()
{
    m_state->own.cancel();
}

std::unique_ptr<MeasurementStream> SizeEngine::measurements(const QStringList &paths, const CancellationToken &cancel)
{
    return startStream([this, paths](const ResultCallback &onResult,
                                     const RunCancellation &runCancel) { run(paths, onResult, runCancel); },
                       cancel, nullptr);
}

std::unique_ptr<MeasurementStream> SizeEngine::measurements(std::shared_ptr<PathFeed> feed,
                                                            const CancellationToken &cancel)
{
    PathFeed *source = feed.get();
    return startStream([this, source](const ResultCallback &onResult,
                                      const RunCancellation &runCancel) { runFed(*source, onResult, runCancel); },
                       cancel, std::move(feed));
}

std::unique_ptr<MeasurementStream> SizeEngine::startStream(RunBody body, const CancellationToken &cancel,
                                                           std::shared_ptr<PathFeed> feed)
{
    auto state = std::make_shared<MeasurementStream::State>();
    state->feed = std::move(feed);
    auto ended = std::make_shared<std::promise<void>>();
    state->runEnded = ended->get_future();
    std::function<void()> produce = [body = std::move(body), cancel, state = state.get(), ended] {
        body(
            [state](const QString &path, const Measurement &measurement) {
                state->results.push({path, measurement});
            },
            RunCancellation(cancel, state->own));
        state->results.close();
        ended->set_value();
    };
    // The consumer waits for this job, so it never waits in the pool's queue
    // behind busy threads.
    if (!threads().tryStart(produce))
        state->runHere = std::move(produce);
    return std::unique_ptr<MeasurementStream>(new MeasurementStream(std::move(state)));
}

} // namespace tarnel
