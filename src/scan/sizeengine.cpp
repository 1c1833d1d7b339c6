#include "scan/sizeengine.h"

#include "scan/treemeasure.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tarnel {

// The threads that run the fan-out's works that block (stamps, and a measure
// function other than the engine's own walk), one per allowed concurrent
// work, started on first use and kept for the engine's life so that
// thousands of cached folders do not each pay for a thread. The engine's own
// walks need none: they run on the walking threads and report back.
struct SizeEngine::Workers {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    std::vector<std::unique_ptr<WorkerThread>> threads;

    explicit Workers(int count)
    {
        threads.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            threads.push_back(std::make_unique<WorkerThread>([this] { loop(); }));
    }

    ~Workers()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        threads.clear();
    }

    void post(std::function<void()> work)
    {
        {
            const std::lock_guard lock(mutex);
            queue.push_back(std::move(work));
        }
        wake.notify_one();
    }

    void loop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            std::function<void()> work = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            work();
            lock.lock();
        }
    }
};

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
}

SizeEngine::Workers &SizeEngine::workers()
{
    if (!m_workers)
        m_workers = std::make_unique<Workers>(m_options.maxConcurrent);
    return *m_workers;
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
    // answered without walking their contents.
    QHash<QString, SizeStamp> stamps;
    {
        std::vector<sizecache::StampOutcome> outcomes(static_cast<size_t>(candidates.size()));
        runEach(
            candidates.size(),
            [&](qsizetype index) {
                outcomes[static_cast<size_t>(index)] = sizecache::makeStamp(
                    m_fs, candidates.at(index), sizecache::stampDepth, sizecache::stampBudget,
                    [&cancel] { return cancel.isCancelled(); }, stampLister());
            },
            cancel);
        stamps.reserve(candidates.size());
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            sizecache::StampOutcome &outcome = outcomes[static_cast<size_t>(i)];
            // A walk cut short hashed only part of the folder.
            if (outcome.stamp && !outcome.cutShort)
                stamps.insert(candidates.at(i), std::move(*outcome.stamp));
        }
    }

    QStringList toMeasure = uncached;
    for (const QString &path : std::as_const(candidates)) {
        const auto entry = m_entries.constFind(path);
        const auto stamp = stamps.constFind(path);
        if (entry != m_entries.cend() && stamp != stamps.cend()) {
            const double age = secondsSinceReferenceDate(m_clock()) - entry->measuredAt;
            if (age >= 0 && age <= sizecache::maximumAgeSeconds && *stamp == entry->stamp) {
                deliver(path, Measurement::ofCachedBytes(entry->bytes));
                continue;
            }
        }
        toMeasure.append(path);
    }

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
            [&](qsizetype index) { store(index, measurementOf(totals[static_cast<size_t>(index)])); }, cancel);
    }

    saveCache();
    return results;
}

void SizeEngine::runEach(qsizetype count, const std::function<void(qsizetype)> &work, const RunCancellation &cancel)
{
    if (count == 0 || cancel.isCancelled())
        return;
    // Each thread takes the next index as soon as it is done with one: a
    // stamp takes about as long as handing it to a thread and back, so
    // thousands of them are not handed out one by one.
    std::atomic<qsizetype> next{0};
    struct Done {
        std::mutex mutex;
        std::condition_variable signal;
        qsizetype left = 0;
    } done;
    done.left = std::min<qsizetype>(m_options.maxConcurrent, count);
    for (qsizetype i = done.left; i > 0; --i) {
        workers().post([&] {
            for (qsizetype index = 0; !cancel.isCancelled() && (index = next.fetch_add(1)) < count;)
                work(index);
            // Signalled under the lock: the caller cannot return (and destroy
            // `done`) before this thread is done touching it.
            const std::lock_guard lock(done.mutex);
            if (--done.left == 0)
                done.signal.notify_all();
        });
    }
    std::unique_lock lock(done.mutex);
    done.signal.wait(lock, [&] { return done.left == 0; });
}

void SizeEngine::runBoundedIndexed(qsizetype count, const std::function<void(qsizetype)> &work,
                                   const std::function<void(qsizetype)> &handler, const RunCancellation &cancel)
{
    runBoundedStarts(
        count,
        [this, &work](qsizetype index, FinishedCallback finished) {
            workers().post([&work, index, finished = std::move(finished)] {
                work(index);
                finished();
            });
        },
        handler, cancel);
}

void SizeEngine::runBoundedStarts(qsizetype count, const std::function<void(qsizetype, FinishedCallback)> &start,
                                  const std::function<void(qsizetype)> &handler, const RunCancellation &cancel)
{
    // Nothing starts once the run is cancelled; it would only be thrown away.
    if (count == 0 || cancel.isCancelled())
        return;

    struct Finished {
        std::mutex mutex;
        std::condition_variable signal;
        std::deque<qsizetype> indexes;
    } finished;

    qsizetype next = 0;
    qsizetype running = 0;
    auto startNext = [&](qsizetype index) {
        ++running;
        start(index, [&finished, index] {
            // Signalled under the lock: once the caller has seen the last
            // index it destroys `finished`, so nothing may touch it after.
            const std::lock_guard lock(finished.mutex);
            finished.indexes.push_back(index);
            finished.signal.notify_one();
        });
    };
    auto takeFinished = [&] {
        std::unique_lock lock(finished.mutex);
        finished.signal.wait(lock, [&] { return !finished.indexes.empty(); });
        const qsizetype index = finished.indexes.front();
        finished.indexes.pop_front();
        --running;
        return index;
    };

    const qsizetype limit = std::min<qsizetype>(m_options.maxConcurrent, count);
    while (next < limit)
        startNext(next++);
    while (running > 0) {
        handler(takeFinished());
        if (cancel.isCancelled())
            break;
        if (next < count)
            startNext(next++);
    }
    // The works still running see the same cancellation; wait for them and
    // drop what they return.
    while (running > 0)
        takeFinished();
}

TreeMeasurer &SizeEngine::treeMeasurer() const
{
    std::call_once(m_treeMeasurerStarted,
                   [this] { m_treeMeasurer = std::make_unique<TreeMeasurer>(m_fs, m_options.walkerThreads); });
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
    std::mutex mutex;
    std::condition_variable signal;
    std::deque<MeasurementResult> queue;
    bool ended = false;
    CancellationToken own;
    std::thread producer;
};

MeasurementStream::MeasurementStream(std::shared_ptr<State> state) : m_state(std::move(state)) {}

MeasurementStream::~MeasurementStream()
{
    m_state->own.cancel();
    if (m_state->producer.joinable())
        m_state->producer.join();
}

bool MeasurementStream::next(MeasurementResult &out)
{
    std::unique_lock lock(m_state->mutex);
    m_state->signal.wait(lock, [&] { return !m_state->queue.empty() || m_state->ended; });
    if (m_state->queue.empty())
        return false;
    out = std::move(m_state->queue.front());
    m_state->queue.pop_front();
    return true;
}

void MeasurementStream::cancel()
{
    m_state->own.cancel();
}

std::unique_ptr<MeasurementStream> SizeEngine::measurements(const QStringList &paths, const CancellationToken &cancel)
{
    auto state = std::make_shared<MeasurementStream::State>();
    std::unique_ptr<MeasurementStream> stream(new MeasurementStream(state));
    state->producer = std::thread([this, paths, cancel, state = state.get()] {
        run(
            paths,
            [state](const QString &path, const Measurement &measurement) {
                {
                    const std::lock_guard lock(state->mutex);
                    state->queue.push_back({path, measurement});
                }
                state->signal.notify_one();
            },
            RunCancellation(cancel, state->own));
        {
            const std::lock_guard lock(state->mutex);
            state->ended = true;
        }
        state->signal.notify_all();
    });
    return stream;
}

} // namespace tarnel
