#pragma once

#include "base/datetext.h"
#include "model/enumerations.h"
#include "platform/blockingqueue.h"
#include "platform/cancellation.h"
#include "platform/files/filesystem.h"
#include "platform/lowpowermode.h"
#include "scan/sizecache.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThreadPool;

namespace tarnel {

class TreeMeasurer;
class MeasurementStream;

// The outcome of measuring one folder.
//  bytes            measured now: allocated bytes of the regular files below it
//  cachedBytes      answered from a still valid cache entry
//  permissionDenied nothing counted and the walk met at least one error, or
//                   the folder itself may not be opened (EACCES, EPERM)
//  failed           the folder could not be opened for any other reason
//                   (missing, not a folder)
//  cancelled        the scan was cancelled before this measurement finished;
//                   whatever was counted is not a size, and is never cached
// The status a scan shows for each kind is in the kind's table below.
struct Measurement {
    enum class Kind : quint8 { bytes, cachedBytes, permissionDenied, failed, cancelled };
    Kind kind = Kind::failed;
    qint64 bytes = 0; // meaningful for bytes and cachedBytes only

    static Measurement ofBytes(qint64 n) { return {Kind::bytes, n}; }
    static Measurement ofCachedBytes(qint64 n) { return {Kind::cachedBytes, n}; }
    static Measurement ofPermissionDenied() { return {Kind::permissionDenied, 0}; }
    static Measurement ofFailed() { return {Kind::failed, 0}; }
    static Measurement ofCancelled() { return {Kind::cancelled, 0}; }

    bool hasSize() const { return kind == Kind::bytes || kind == Kind::cachedBytes; }
    bool operator==(const Measurement &other) const
    {
        return kind == other.kind && (!hasSize() || bytes == other.bytes);
    }
};

struct MeasurementKindRow {
    Measurement::Kind value;
    const char *raw;
    MeasurementStatus status;
};

template <>
struct EnumTable<Measurement::Kind> {
    static constexpr const char *noun = "kind of measurement";
    static constexpr MeasurementKindRow rows[] = {
        {Measurement::Kind::bytes, "bytes", MeasurementStatus::calculated},
        {Measurement::Kind::cachedBytes, "cachedBytes", MeasurementStatus::estimated},
        {Measurement::Kind::permissionDenied, "permissionDenied", MeasurementStatus::permissionDenied},
        {Measurement::Kind::failed, "failed", MeasurementStatus::failed},
        // A cut-short walk is not a size.
        {Measurement::Kind::cancelled, "cancelled", MeasurementStatus::cancelled},
    };
};
static_assert(enumTableIsComplete<Measurement::Kind>(5));

inline MeasurementStatus measurementStatus(Measurement::Kind kind)
{
    return enumRow(kind).status;
}

struct MeasurementResult {
    QString path;
    Measurement measurement;
    bool operator==(const MeasurementResult &) const = default;
};

// What a running measurement tests to stop early: the scan's token, or the
// stream's own when its consumer went away.
class RunCancellation final {
public:
    RunCancellation() = default;
    explicit RunCancellation(CancellationToken scan, CancellationToken stream = CancellationToken())
        : m_scan(std::move(scan))
        , m_stream(std::move(stream))
    {
    }
    bool isCancelled() const { return m_scan.isCancelled() || m_stream.isCancelled(); }

private:
    CancellationToken m_scan;
    CancellationToken m_stream;
};

// Measures one folder; called from several threads at once. It must test
// `cancel` often and answer `cancelled` when it stopped early because of it.
using MeasureFunction = std::function<Measurement(const QString &path, const RunCancellation &cancel)>;

// Measures the folders a scan found, answering unchanged ones from the size
// cache. One engine serves one scan: it loads the cache file when built and
// writes it back at the end of every measuring run.
//
// Not thread-safe: one run at a time, from one thread (the thread that calls
// measure(), or the producer job of a stream). The work itself fans out to at
// most maxConcurrent folders at once, and each folder is walked by walkers
// shared by those measurements. Every thread it uses is a job on one pool:
// the scan's, or one of the engine's own. A job that some thread waits for
// is only ever started on a free thread; with none free, the waiting thread
// does the work itself, so even a pool of one thread finishes a run.
class SizeEngine final {
public:
    struct Options {
        int maxConcurrent = 8; // at least 1
        std::optional<QString> cacheFile;
        MeasureFunction measure;                          // empty: the engine's own tree walk
        Clock clock;                                      // empty: the system clock
        const platform::FileSystem *fileSystem = nullptr; // null: the real file system
        int walkerThreads = 0;                            // 0: chosen from the processor count
        // The scan's threads, owned by whoever owns the scan; it must outlive
        // the engine. Null: a pool of the engine's own.
        QThreadPool *threads = nullptr;
    };

    // 4 in low-power mode, else 8.
    static int concurrencyLimit(bool lowPowerMode);
    // What a scan runs with: the limit for the power mode the probe reports
    // now (the system's when none is given; half the walking threads too when
    // saving power) and the default cache file.
    static Options scanOptions(const platform::LowPowerProbe &lowPowerMode = {});

    // Loads the cache (an unreadable file gives an empty cache).
    explicit SizeEngine(Options options);
    ~SizeEngine();
    SizeEngine(const SizeEngine &) = delete;
    SizeEngine &operator=(const SizeEngine &) = delete;

    using ResultCallback = std::function<void(const QString &path, const Measurement &measurement)>;

    // Cache hits first (in input order), then measured folders as they finish.
    // `onResult` runs once per result, one call at a time: on the calling
    // thread for cache hits and a measure function of the options', on the
    // walking thread that finished the folder for a walk. The next folder
    // starts only after it returns. The cache file is saved at the end of
    // every run, also an empty or cancelled one and one that changed no
    // entry. Returns the last result of every path.
    QHash<QString, Measurement> measure(const QStringList &paths, const ResultCallback &onResult,
                                        const CancellationToken &cancel = CancellationToken::never());

    // The same run as a job on the engine's threads, feeding an unbounded
    // queue so that a slow consumer never holds up the measurements. When no
    // thread is free the run happens on the consumer's thread at its first
    // next() instead of waiting for one. The engine must outlive the stream.
    // Cancelling `cancel` (or the stream) ends the run; the stream then ends
    // after the cache is saved.
    std::unique_ptr<MeasurementStream> measurements(const QStringList &paths,
                                                    const CancellationToken &cancel = CancellationToken::never());

    // Paths handed to a run while its caller is still finding them; the
    // caller closes the feed once it has found them all. Give it the scan's
    // token, so that a run waiting for the next path wakes as it is cancelled.
    using PathFeed = BlockingQueue<QString>;

    // The same stream over paths that arrive while it runs: a folder the cache
    // does not know is walked as soon as it arrives (at most maxConcurrent at
    // once, the next as one finishes), so measuring goes on while the caller
    // finds more. Folders the cache knows wait for the end of the feed and
    // are then answered as measure() answers them: their stamps are made
    // together, hits first in feed order, then the changed ones walked. With
    // a measure function of the options' the whole feed is taken first, then
    // measured as a list. Destroying the stream closes the feed.
    std::unique_ptr<MeasurementStream> measurements(std::shared_ptr<PathFeed> feed,
                                                    const CancellationToken &cancel = CancellationToken::never());

    // At most maxConcurrent works at once, started in list order; the next
    // starts only after the handler has run for a finished one. Handlers run
    // on the calling thread, in the order the works finish. When `cancel` is
    // seen after a handler, no further work starts and the values of works
    // still running are dropped without the handler.
    template <typename Value>
    void runBounded(const QStringList &paths, const std::function<Value(const QString &)> &work,
                    const std::function<void(const QString &, Value &&)> &handler, const RunCancellation &cancel);

    // The engine's own measurement: allocated bytes (st_blocks × 512) of every
    // regular file below the folder, a hard-linked file once per measurement;
    // symbolic links are never followed and the folder's own blocks and those
    // of its sub-folders are not counted.
    Measurement defaultMeasure(const QString &path, const RunCancellation &cancel) const;

    // Keeps only complete `bytes` results that have a complete stamp.
    void storeMeasurement(const QString &path, const Measurement &measurement, const std::optional<SizeStamp> &stamp);
    void saveCache();

    int maxConcurrent() const { return m_options.maxConcurrent; }
    const std::optional<QString> &cacheFile() const { return m_options.cacheFile; }
    const SizeCacheEntries &entries() const { return m_entries; }

private:
    friend class MeasurementStream;
    QHash<QString, Measurement> run(const QStringList &paths, const ResultCallback &onResult,
                                    const RunCancellation &cancel);
    void runFed(PathFeed &feed, const ResultCallback &onResult, const RunCancellation &cancel);
    using RunBody = std::function<void(const ResultCallback &onResult, const RunCancellation &cancel)>;
    std::unique_ptr<MeasurementStream> startStream(RunBody body, const CancellationToken &cancel,
                                                   std::shared_ptr<PathFeed> feed);
    // At most maxConcurrent works at once, started in list order, each thread
    // going on to the next index when it is done with one; returns when every
    // started work has returned. Nothing starts once `cancel` is seen.
    // `inOrder`, when given, gets every index in list order on the calling
    // thread as soon as its work and all before it are done (between works of
    // that thread's own), and once cancelled, the rest of them, whether their
    // work ran or not.
    void runEach(qsizetype count, const std::function<void(qsizetype)> &work, const RunCancellation &cancel,
                 const std::function<void(qsizetype)> &inOrder = {});
    void runBoundedIndexed(qsizetype count, const std::function<void(qsizetype)> &work,
                           const std::function<void(qsizetype)> &handler, const RunCancellation &cancel);
    // The bound itself: `start` begins work `index` and arranges for
    // `finished` to be called from any thread once it is done. Handlers run
    // one at a time, each before the next work starts: on the calling
    // thread, or, for a `start` that only hands its work on and never runs
    // it where it is called, on the thread that finishes the work, so that
    // the next one begins without waiting for the calling thread to wake.
    // `beforeWait` runs on the calling thread before each wait for a
    // finished work (to lend it to works that found no thread).
    using FinishedCallback = std::function<void()>;
    enum class HandledOn { callingThread, finishingThread };
    void runBoundedStarts(qsizetype count, const std::function<void(qsizetype, FinishedCallback)> &start,
                          const std::function<void(qsizetype)> &handler, const RunCancellation &cancel,
                          HandledOn handledOn, const std::function<void()> &beforeWait = {});
    QThreadPool &threads() const;
    TreeMeasurer &treeMeasurer() const;
    sizecache::ParallelFor stampLister() const;

    Options m_options;
    Clock m_clock;
    const platform::FileSystem &m_fs;
    SizeCacheEntries m_entries;
    QStringList m_stored; // the paths of entries this engine stored, pruned among themselves (pruneAmong)
    // Before the measurer: its walkers are jobs on this pool.
    std::unique_ptr<QThreadPool> m_ownThreads;
    // Started on the first walk: a re-scan answered from the cache needs none.
    mutable std::once_flag m_treeMeasurerStarted;
    mutable std::unique_ptr<TreeMeasurer> m_treeMeasurer;
};

// The consumer's end of SizeEngine::measurements.
class MeasurementStream final {
public:
    ~MeasurementStream(); // cancels the run and waits for it to end
    MeasurementStream(const MeasurementStream &) = delete;
    MeasurementStream &operator=(const MeasurementStream &) = delete;

    // Blocks until the next result; false once the run has ended and every
    // result was taken.
    bool next(MeasurementResult &out);
    void cancel();

private:
    friend class SizeEngine;
    struct State;
    explicit MeasurementStream(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

template <typename Value>
void SizeEngine::runBounded(const QStringList &paths, const std::function<Value(const QString &)> &work,
                            const std::function<void(const QString &, Value &&)> &handler,
                            const RunCancellation &cancel)
{
    // Each slot is written by one worker and read by the caller only after the
    // worker has reported it finished.
    std::vector<std::optional<Value>> values(static_cast<size_t>(paths.size()));
    runBoundedIndexed(
        paths.size(), [&](qsizetype index) { values[static_cast<size_t>(index)] = work(paths.at(index)); },
        [&](qsizetype index) {
            Value value = std::move(*values[static_cast<size_t>(index)]);
            values[static_cast<size_t>(index)].reset();
            handler(paths.at(index), std::move(value));
        },
        cancel);
}

} // namespace tarnel
