/*
 * Runs the size engine over real temporary trees and compares its results with sizes taken from
 * the same files by lstat. The tests steer the engine through its options: a file system that
 * counts, fails, holds or cancels, a fake clock, a measure function, a thread pool. Blocking runs,
 * streams and path feeds are covered, along with the limit on concurrent measurements and the
 * effects of cancelling. Where cache behaviour is tested, successive engines share nothing but the
 * cache file, which a run writes before it returns. Tests with a gate must release each folder it
 * holds, since the gated thread waits without a time limit and the run could not end. The last
 * test covers the reading of the power mode that sets the scan's limit.
 */
#include "scan/sizeengine.h"

#include "platform/lowpowermode.h"
#include "support/fakeclock.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using tarnel::CancellationToken;
using tarnel::Measurement;
using tarnel::RunCancellation;
using tarnel::SizeEngine;
using tarnel::testing::FakeClock;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::TreeBuilder;
namespace platform = tarnel::platform;
using namespace Qt::StringLiterals;

namespace {

// Uses lstat, so a symbolic link would give its own blocks and not its target's. st_blocks is in
// units of 512 bytes whatever block size the file system has: 8 blocks are 4096 bytes. If lstat
// fails, the test is marked failed but goes on, with the zeroed struct giving 0.
qint64 allocatedBytes(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return static_cast<qint64>(st.st_blocks) * 512;
}

// A null file system leaves the choice to the engine. No cache file is set, so a test that wants
// the cache has to name one itself. The walker threads are fixed at 4 to keep the tests from
// depending on the number of cores of the machine.
SizeEngine::Options engineOptions(const platform::FileSystem *fs = nullptr, int maxConcurrent = 8)
{
    SizeEngine::Options options;
    options.maxConcurrent = maxConcurrent;
    options.fileSystem = fs;
    options.walkerThreads = 4;
    return options;
}

// One call of the result callback. Tests collect these in a vector because the hash that measure
// returns can show neither the order of the calls nor a path that was delivered twice.
struct Delivery {
    QString path;
    Measurement measurement;
};

// The callback appends without a lock and captures a local by reference. That holds because the
// engine makes its calls one at a time and measure returns only after the last of them; the
// fan-out tests check the first of these rules.
std::vector<Delivery> measureAll(SizeEngine &engine, const QStringList &paths,
                                 const CancellationToken &cancel = CancellationToken::never())
{
    std::vector<Delivery> deliveries;
    engine.measure(
        paths,
        [&](const QString &path, const Measurement &m) {
            deliveries.push_back({path, m});
        },
        cancel);
    return deliveries;
}

// Builds a new engine without a cache file, so the answer comes from a walk and not from an
// earlier run. The count is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value; the default Measurement covers the empty case after such a failure.
Measurement measureOne(const QString &path, const platform::FileSystem *fs = nullptr)
{
    SizeEngine engine(engineOptions(fs));
    const std::vector<Delivery> deliveries = measureAll(engine, {path});
    EXPECT_EQ(deliveries.size(), 1u);
    return deliveries.empty() ? Measurement() : deliveries.front().measurement;
}

} // namespace

// Goes through the enum's own list of cases, so a kind added later is checked without a change
// here. The byte count is the same 1 for each kind, which leaves the kind alone to decide whether
// there is a size.
TEST(SizeEngineMeasure, EveryKindShowsAStatusThatAgreesWhetherItIsASize)
{
    for (Measurement::Kind kind : tarnel::allCases<Measurement::Kind>()) {
        const Measurement measurement{kind, 1};
        EXPECT_EQ(tarnel::hasSize(tarnel::measurementStatus(kind)), measurement.hasSize())
            << tarnel::rawValue(kind).toStdString();
    }
    EXPECT_EQ(tarnel::measurementStatus(Measurement::Kind::bytes), tarnel::MeasurementStatus::calculated);
    EXPECT_EQ(tarnel::measurementStatus(Measurement::Kind::cachedBytes), tarnel::MeasurementStatus::estimated);
}

// The expected sum names the six regular files; whatever else the tree holds must add nothing. The
// link targets lie outside the tree with 200000 and 300000 bytes, so following either link would
// make the total visibly too large, and the pipe must be neither counted nor opened in a way that
// blocks.
TEST(SizeEngineMeasure, CountsAllocatedBytesOfRegularFilesOnly)
{
    TreeBuilder outside;
    outside.file("big.bin", 200000).folder("elsewhere").file("elsewhere/more.bin", 300000);
    TreeBuilder tree;
    tree.file("a.txt", 1000)
        .file("sub/b.bin", 70000)
        .file("sub/deeper/c.bin", 5000)
        .file(".hidden/d.bin", 9000)
        .file("empty.txt", 0)
        .sparseFile("sparse.img", 50 * 1024 * 1024)
        .symlink("link-to-file", outside.path("big.bin"))
        .symlink("link-to-folder", outside.path("elsewhere"))
        .folder("empty-folder");
    ::mkfifo(QFile::encodeName(tree.path("pipe")).constData(), 0600);

    qint64 expected = 0;
    for (const char *file : {"a.txt", "sub/b.bin", "sub/deeper/c.bin", ".hidden/d.bin", "empty.txt", "sparse.img"})
        expected += allocatedBytes(tree.path(QString::fromLatin1(file)));
    // A sparse file counts by the blocks it really uses, not its length.
    EXPECT_LT(allocatedBytes(tree.path("sparse.img")), 1024 * 1024);

    EXPECT_EQ(measureOne(tree.root()), Measurement::ofBytes(expected));
}

// The blob has five names: one in the store, three in project-a and one in project-b. With
// 4096-byte blocks it takes 65536 bytes and own.js 4096, so project-a must give 69632; counting
// per path would give 200704.
TEST(SizeEngineMeasure, HardLinkedFileCountsOncePerMeasuredFolderNotOncePerPath)
{
    TreeBuilder tree;
    tree.file("store/blob", 64000)
        .hardLink("project-a/node_modules/x/blob", "store/blob")
        .hardLink("project-a/node_modules/y/blob", "store/blob")
        .hardLink("project-a/node_modules/z/blob", "store/blob")
        .hardLink("project-b/node_modules/x/blob", "store/blob")
        .file("project-a/node_modules/own.js", 3000);
    const qint64 blob = allocatedBytes(tree.path("store/blob"));
    const qint64 own = allocatedBytes(tree.path("project-a/node_modules/own.js"));

    // Both folders go through one engine in one call on purpose. If the record of files already
    // seen were shared between measured folders, whichever came second would lose the blob, and
    // project-b could come out as 0.
    SizeEngine engine(engineOptions());
    const QString a = tree.path("project-a/node_modules");
    const QString b = tree.path("project-b/node_modules");
    const auto results = engine.measure({a, b}, {});
    EXPECT_EQ(results.value(a), Measurement::ofBytes(blob + own));
    // Each measured folder holds the file, so each counts it.
    EXPECT_EQ(results.value(b), Measurement::ofBytes(blob));
}

TEST(SizeEngineMeasure, LargeFlatFolderAndDeepChainAreCountedExactlyAndLeaveNoDescriptorOpen)
{
    TreeBuilder tree;
    qint64 expected = 0;
    // Enough files in one folder for its stat calls to be shared out in batches.
    for (int i = 0; i < 3000; ++i)
        tree.file(QStringLiteral("flat/f%1").arg(i), 1 + (i % 5) * 1000);
    // Gives every seventh file a second name in the same folder, 429 links in all. Their blocks
    // are left out of the expected sum, so the total is right only if files with several names are
    // recognised even when the stat calls are split between threads.
    for (int i = 0; i < 3000; i += 7)
        tree.hardLink(QStringLiteral("flat/link%1").arg(i), QStringLiteral("flat/f%1").arg(i));
    for (int i = 0; i < 3000; ++i)
        expected += allocatedBytes(tree.path(QStringLiteral("flat/f%1").arg(i)));
    // A chain of folders deeper than the walker has threads, with a sibling
    // waiting at every level.
    QString chain = QStringLiteral("flat/chain");
    // Each turn puts a sibling folder with one file beside the next link of the chain, then goes
    // one level down. After 120 turns the path ends in 120 nested d folders, and bottom.bin is
    // added below the last of them.
    for (int depth = 0; depth < 120; ++depth) {
        tree.file(chain + "/sibling/s.bin", 100);
        expected += allocatedBytes(tree.path(chain + "/sibling/s.bin"));
        chain += QStringLiteral("/d");
    }
    tree.file(chain + "/bottom.bin", 9000);
    expected += allocatedBytes(tree.path(chain + "/bottom.bin"));

    // The list is taken once the tree is built and before an engine exists, and compared after
    // three engines have come and gone. A descriptor left open by a walk would show up as an extra
    // entry.
    const QStringList before = tarnel::testing::openDescriptors();
    for (int round = 0; round < 3; ++round) {
        SizeEngine engine(engineOptions());
        EXPECT_EQ(engine.measure({tree.path("flat")}, {}).value(tree.path("flat")), Measurement::ofBytes(expected));
    }
    EXPECT_EQ(tarnel::testing::openDescriptors(), before);
}

// A folder with nothing to count is a valid size of zero, not a failure. The link points at a
// 10000-byte file outside the measured folder, so following it would give a result above zero.
TEST(SizeEngineMeasure, FolderOfOnlyLinksAndEmptyFoldersIsZeroBytes)
{
    TreeBuilder tree;
    tree.file("target.bin", 10000).folder("f/empty/deeper").folder("f/other").symlink("f/link", tree.path("target.bin"));
    EXPECT_EQ(measureOne(tree.path("f")), Measurement::ofBytes(0));
}

// The status depends on where the error falls and on whether anything was counted. A missing root
// is a failure; a root that cannot be opened for lack of rights, or cannot be listed, is denied.
// An unreadable sub-folder is denied if nothing else was counted, and otherwise the size of the
// rest stands. A file whose status cannot be read is passed over.
TEST(SizeEngineMeasure, ReadErrorsGiveTheStatusOfWhatWasCounted)
{
    struct Case {
        const char *name;
        FaultyFileSystem::Operation operation;
        const char *failingPath; // relative to the tree
        int error;
        const char *measured; // relative to the tree
        // The first of these stands for the blocks of mixed/visible.bin alone, as the file in
        // mixed/locked is out of reach. The second is a real size of 0 bytes, which must not be
        // confused with denied: the folders could be read, just not the one file.
        enum { counted, zero, denied, failed } expect;
    };
    const Case cases[] = {
        {"root cannot be opened for lack of rights", FaultyFileSystem::Operation::open, "only-sub", EACCES, "only-sub",
         Case::denied},
        {"root does not exist", FaultyFileSystem::Operation::open, "only-sub", ENOENT, "only-sub", Case::failed},
        {"root cannot be listed", FaultyFileSystem::Operation::read, "only-sub", EIO, "only-sub", Case::denied},
        {"only sub-folder unreadable, nothing counted", FaultyFileSystem::Operation::open, "only-sub/locked", EACCES,
         "only-sub", Case::denied},
        {"sub-folder unreadable, siblings counted", FaultyFileSystem::Operation::open, "mixed/locked", EACCES, "mixed",
         Case::counted},
        {"sub-folder listing fails, siblings counted", FaultyFileSystem::Operation::read, "mixed/locked", EIO, "mixed",
         Case::counted},
        {"a file that cannot be inspected is skipped silently", FaultyFileSystem::Operation::status,
         "only-sub/locked/secret.bin", EACCES, "only-sub", Case::zero},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.file("only-sub/locked/secret.bin", 8000).file("mixed/visible.bin", 12000).file("mixed/locked/x.bin", 4000);
        FaultyFileSystem fs;
        // One fault at one path, set on a new tree and a new file system for each case, so no case
        // sees the error of the one before.
        fs.fail(c.operation, tree.path(QString::fromLatin1(c.failingPath)), c.error);
        const Measurement result = measureOne(tree.path(QString::fromLatin1(c.measured)), &fs);
        switch (c.expect) {
        case Case::counted:
            EXPECT_EQ(result, Measurement::ofBytes(allocatedBytes(tree.path("mixed/visible.bin"))));
            break;
        case Case::zero:
            EXPECT_EQ(result, Measurement::ofBytes(0));
            break;
        case Case::denied:
            EXPECT_EQ(result, Measurement::ofPermissionDenied());
            break;
        case Case::failed:
            EXPECT_EQ(result, Measurement::ofFailed());
            break;
        }
    }
}

TEST(SizeEngineMeasure, FolderMetWhileOutOfDescriptorsIsCountedOnceSomeAreFree)
{
    // Every sub-folder fails to open three times for want of descriptors.
    class ShortOfDescriptors final : public platform::PosixFileSystem {
    public:
        // Refuses the first three opens of each path and then hands over to the real call. The
        // result is an error number, as the interface expects, not -1 with errno. The tree has 20
        // folders d and an e in each, so a complete walk meets 120 refusals and must come back to
        // each folder until it opens.
        int openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                            platform::DirectoryHandle &out) const override
        {
            {
                // The lock covers the counting and is given up before the real open, so that
                // walker threads are not made to open folders one after another.
                const std::lock_guard lock(m_mutex);
                // The count is read before it is raised: the calls see 0, 1 and 2 and are refused,
                // the fourth sees 3 and goes through. The key is the full path, since a bare name
                // such as e occurs in many folders and would share one count.
                if (m_failures[platform::childPath(parent.path, name)]++ < 3)
                    return EMFILE;
            }
            return PosixFileSystem::openDirectoryAt(parent, name, out);
        }

    private:
        mutable std::mutex m_mutex;
        mutable QHash<QByteArray, int> m_failures;
    };
    TreeBuilder tree;
    qint64 expected = 0;
    for (int i = 0; i < 20; ++i) {
        const QString file = QStringLiteral("root/d%1/e/f.bin").arg(i);
        tree.file(file, 3000);
        expected += allocatedBytes(tree.path(file));
    }
    ShortOfDescriptors fs;
    // A folder given up after a refusal would make the sum too small, and one queued twice could
    // make it too large; the exact total rules out both.
    EXPECT_EQ(measureOne(tree.path("root"), &fs), Measurement::ofBytes(expected));
}

// The folders data/Tarnel do not exist beforehand, so saving has to create them as well as the
// file. The comparison is byte for byte and fixes the form of an empty cache: compact, with the
// keys in this order.
TEST(SizeEngineMeasure, EmptyListDeliversNothingAndStillWritesTheCache)
{
    QTemporaryDir dir;
    const QString cacheFile = dir.filePath("data/Tarnel/size-cache.json");
    SizeEngine::Options options = engineOptions();
    options.cacheFile = cacheFile;
    SizeEngine engine(options);
    EXPECT_TRUE(engine.measure({}, [](const QString &, const Measurement &) { ADD_FAILURE(); }).isEmpty());
    QFile file(cacheFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(R"({"entries":{},"version":1})"));
}

// Looks at the deliveries and not at the returned hash, in which the two results would fall under
// one key. A caller that counts results against its list relies on getting as many as it asked
// for.
TEST(SizeEngineMeasure, PathListedTwiceIsMeasuredAndDeliveredTwice)
{
    TreeBuilder tree;
    tree.file("x/a.bin", 5000);
    SizeEngine engine(engineOptions());
    const std::vector<Delivery> deliveries = measureAll(engine, {tree.path("x"), tree.path("x")});
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].path, tree.path("x"));
    EXPECT_EQ(deliveries[1].path, tree.path("x"));
    EXPECT_EQ(deliveries[0].measurement, deliveries[1].measurement);
}

// --- the bounded fan-out ---------------------------------------------------------------

namespace {

// Holds every stat of a gated folder (the first thing a measurement does)
// until the test lets it through, and logs starts and handled results in one
// sequence so their order can be checked without any timing.
class GateFileSystem final : public platform::PosixFileSystem {
public:
    // Takes full paths as the tree builder gives them. A path that is not in the list passes
    // through the gate at once, so folders below a gated one are not held.
    explicit GateFileSystem(QStringList gated) : m_gated(std::move(gated)) {}

    // A folder is held at its first use, by its stamp or by its walk.
    int status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const override
    {
        hold(path);
        return PosixFileSystem::status(path, followLinks, out);
    }
    int openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const override
    {
        hold(path);
        return PosixFileSystem::openDirectory(path, out);
    }

    // Called by the engine's threads. It records the start, wakes the test and sleeps until the
    // test releases this name; the wait gives up the mutex, so other folders can arrive meanwhile.
    // There is no time limit here, so a test that does not release a held folder leaves its thread
    // asleep.
    void hold(const QByteArray &path) const
    {
        const QString name = QFile::decodeName(path);
        std::unique_lock lock(m_mutex);
        // Looking the name up and marking it as seen happen under one lock, so a folder is held
        // once even if its stamp and its walk, or two threads, reach it. Uses after the first pass
        // straight through, including those made while the first is still held.
        if (m_gated.contains(name) && !m_seen.contains(name)) {
            m_seen.append(name);
            m_log.append(QStringLiteral("start ") + name);
            m_waiting.append(name);
            m_running++;
            m_maxRunning = std::max(m_maxRunning, m_running);
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_released.contains(name); });
            m_released.removeOne(name);
            m_running--;
        }
    }

    // Meant to be called from the result callback. Because starts and results go into one list
    // under one mutex, a start that stands after a result in the log really came after it.
    void logResult(const QString &path)
    {
        const std::lock_guard lock(m_mutex);
        m_log.append(QStringLiteral("result ") + path);
        m_changed.notify_all();
    }

    // Waits until `count` folders are held, then lets the oldest go.
    QString releaseOldestWhenHolding(qsizetype count)
    {
        // The count is a minimum to wait for before anything is let go. Asking for as many as the
        // limit allows makes the peak certain to be reached; asking for more than can ever be held
        // at once would wait for ever. Folders leave in the order in which they arrived, not in
        // list order.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waiting.size() >= count; });
        const QString name = m_waiting.takeFirst();
        m_released.append(name);
        m_changed.notify_all();
        return name;
    }

    QStringList log() const
    {
        const std::lock_guard lock(m_mutex);
        return m_log;
    }
    int maxRunning() const
    {
        const std::lock_guard lock(m_mutex);
        return m_maxRunning;
    }

private:
    QStringList m_gated;
    // The members below are mutable because the file system's methods are const, yet the gate has
    // to record what passes through it. The mutex guards them all, as engine threads and the test
    // thread use them together.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable QStringList m_log;
    mutable QStringList m_waiting;
    mutable QStringList m_released;
    mutable QStringList m_seen;
    // Counts the folders standing at the gate and not whole measurements: it falls as soon as a
    // released thread wakes, before the rest of that walk is done.
    mutable int m_running = 0;
    mutable int m_maxRunning = 0;
};

} // namespace

TEST(SizeEngineFanOut, RunsAtMostTheLimitAndStartsTheNextOnlyAfterAHandledResult)
{
    TreeBuilder tree;
    QStringList folders;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("f%1").arg(i);
        tree.file(name + "/data.bin", 100);
        folders.append(tree.path(name));
    }
    GateFileSystem fs(folders);
    SizeEngine engine(engineOptions(&fs, 4));

    // The blocking call needs a thread of its own: it cannot return until the gates are opened,
    // and opening them is the job of the test's thread.
    std::thread run(
        [&] { engine.measure(folders, [&](const QString &path, const Measurement &) { fs.logResult(path); }); });
    // Waits for a full house before each release. The counts asked for are 4 for the first seven
    // releases, then 3, 2 and 1 as the list runs out; a fixed 4 would wait for folders that no
    // longer exist.
    for (int released = 0; released < 10; ++released)
        fs.releaseOldestWhenHolding(std::min(4, 10 - released));
    run.join();

    EXPECT_EQ(fs.maxRunning(), 4);
    const QStringList log = fs.log();
    // Ten starts and ten results. It is an ASSERT because the code below takes the first four
    // lines of the log for granted.
    ASSERT_EQ(log.size(), 20);
    // The first four of the list start before anything is handled (the
    // threads may reach the file system in any order).
    QStringList firstStarts = log.mid(0, 4);
    firstStarts.sort();
    QStringList expectedStarts;
    for (int i = 0; i < 4; ++i)
        expectedStarts.append(QStringLiteral("start ") + folders[i]);
    EXPECT_EQ(firstStarts.join('\n').toStdString(), expectedStarts.join('\n').toStdString());
    // Every later start follows one more handled result.
    int results = 0;
    int starts = 0;
    for (const QString &entry : log) {
        if (entry.startsWith(QLatin1String("result"))) {
            ++results;
        } else {
            ++starts;
            // Walks through the log with running counts. With no result yet at most four starts
            // are allowed, the fifth needs one result before it, and the tenth needs six. A start
            // made when a walk ends, but before its result was handled, would break this.
            EXPECT_LE(starts, 4 + results) << entry.toStdString();
        }
    }
}

TEST(SizeEngineFanOut, AScansEngineMeasuresAtMostItsPowerModesLimitAtOnce)
{
    for (const bool savingPower : {true, false}) {
        SCOPED_TRACE(savingPower ? "saving power" : "on mains");
        const int limit = SizeEngine::concurrencyLimit(savingPower);
        // Three times the limit leaves plenty waiting, so an engine without a working limit would
        // go past it. At a limit of 4 that makes 12 folders.
        const int count = 3 * limit;
        TreeBuilder tree;
        QStringList folders;
        for (int i = 0; i < count; ++i) {
            tree.file(QStringLiteral("f%1/data.bin").arg(i), 100);
            folders.append(tree.path(QStringLiteral("f%1").arg(i)));
        }

        // Walked through a stream, as a scan measures.
        GateFileSystem fs(folders);
        SizeEngine::Options options = SizeEngine::scanOptions([savingPower] { return savingPower; });
        // Drops whatever cache file the scan's options name, so the test neither reads nor writes
        // one and no folder can be answered without being measured.
        options.cacheFile.reset();
        options.fileSystem = &fs;
        SizeEngine walking(options);
        std::thread consumer([&] {
            auto stream = walking.measurements(folders);
            tarnel::MeasurementResult result;
            while (stream->next(result))
                fs.logResult(result.path);
        });
        for (int released = 0; released < count; ++released)
            fs.releaseOldestWhenHolding(std::min(limit, count - released));
        consumer.join();
        EXPECT_EQ(fs.maxRunning(), limit);

        // A measure function of the options' is held to the same limit.
        std::mutex mutex;
        std::condition_variable changed;
        int running = 0;
        int peak = 0;
        options.fileSystem = nullptr;
        options.measure = [&](const QString &, const RunCancellation &) {
            std::unique_lock lock(mutex);
            // The peak is raised under the lock before the call waits, and it never falls. At a
            // limit of 4 the first three calls sleep, the fourth brings the peak to 4 and wakes
            // them, and later calls find the condition met and return at once. If fewer ever ran
            // together, the calls would time out and the peak would stay too low.
            peak = std::max(peak, ++running);
            changed.notify_all();
            // Held until the limit was reached once, or one too many runs; the
            // bound only keeps a fault from holding each call for ever.
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return peak >= limit || running > limit; });
            --running;
            return Measurement::ofBytes(1);
        };
        SizeEngine measuring(options);
        EXPECT_EQ(measureAll(measuring, folders).size(), std::size_t(count));
        EXPECT_EQ(peak, limit);
    }
}

TEST(SizeEngineFanOut, ResultsOfManyWalksAreHandedOnOneAtATimeEachOnceAndCached)
{
    // Walks hand their results on from whichever walking thread finishes
    // them: the calls must still never overlap, and each folder's result
    // and cache entry must arrive whole.
    TreeBuilder tree;
    QStringList folders;
    // The folders differ in size, from 2 blocks of 4096 bytes for the first to 65 for the last, so
    // a result handed on under the wrong path would be noticed when sizes are compared with the
    // cache.
    for (int i = 0; i < 64; ++i) {
        const QString name = QStringLiteral("m%1").arg(i);
        tree.file(name + "/a.bin", 4096 * (i + 1)).file(name + "/sub/b.bin", 4096);
        folders.append(tree.path(name));
    }
    QTemporaryDir dir;
    SizeEngine::Options options = engineOptions(nullptr, 8);
    options.cacheFile = dir.filePath(QStringLiteral("size-cache.json"));
    SizeEngine engine(options);
    std::atomic<int> inside = 0;
    std::atomic<int> overlaps = 0;
    QStringList handed;
    const QHash<QString, Measurement> results = engine.measure(folders, [&](const QString &path, const Measurement &) {
        // fetch_add returns the value from before the call, so anything but 0 means that another
        // call is still inside. The yield further down gives a second thread a chance to enter
        // while this one is there, which makes an overlap more likely to be caught.
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        handed.append(path); // unguarded on purpose: calls must not overlap
        std::this_thread::yield();
        inside.fetch_sub(1);
    });
    EXPECT_EQ(overlaps.load(), 0);
    handed.sort();
    QStringList expected = folders;
    expected.sort();
    // Both lists are sorted because walks end in no fixed order. Comparing the whole lists finds a
    // folder handed on twice as well as a missing one, which the hash of results could not tell
    // apart.
    EXPECT_EQ(handed, expected);
    ASSERT_EQ(results.size(), folders.size());
    EXPECT_EQ(engine.entries().size(), folders.size());
    for (const QString &folder : std::as_const(folders)) {
        ASSERT_TRUE(results.value(folder).hasSize()) << folder.toStdString();
        EXPECT_EQ(engine.entries().value(folder).bytes, results.value(folder).bytes) << folder.toStdString();
    }
}

TEST(SizeEngineFanOut, CancellationStopsNewStartsAndDropsRunningResults)
{
    TreeBuilder tree;
    QStringList folders;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("f%1").arg(i);
        tree.file(name + "/data.bin", 100);
        folders.append(tree.path(name));
    }
    QTemporaryDir dir;
    GateFileSystem fs(folders);
    SizeEngine::Options options = engineOptions(&fs, 2);
    options.cacheFile = dir.filePath("size-cache.json");
    SizeEngine engine(options);
    CancellationToken cancel;

    std::vector<Delivery> deliveries;
    std::thread run([&] {
        engine.measure(
            folders,
            [&](const QString &path, const Measurement &m) {
                // The delivery is recorded before the cancellation. As calls do not overlap, the
                // other walk's result cannot be handed on before this callback returns, and by
                // then the run is cancelled.
                deliveries.push_back({path, m});
                cancel.cancel(); // the scan is cancelled while the second folder is in flight
            },
            cancel);
    });
    // The first release waits until both folders allowed by the limit are held, so the second is
    // certainly under way when the first result cancels the run. The second release is still
    // needed: a cancelled walk that stands at the gate could not end, and neither could the join.
    fs.releaseOldestWhenHolding(2);
    fs.releaseOldestWhenHolding(1);
    run.join();

    ASSERT_EQ(deliveries.size(), 1u);
    // Either of the first two may reach the gate first, and after release either may finish first,
    // so the test accepts both. The cache check below then uses whichever it was.
    EXPECT_TRUE(deliveries[0].path == folders[0] || deliveries[0].path == folders[1]);
    // Nothing beyond the first two ever started.
    EXPECT_EQ(fs.log().filter(QStringLiteral("start ")).size(), 2);
    // The cache is still written, with the one complete measurement.
    EXPECT_TRUE(QFile::exists(options.cacheFile.value()));
    EXPECT_EQ(tarnel::sizecache::load(options.cacheFile.value()).keys(), QStringList{deliveries[0].path});
}

// --- cancellation never becomes a size ---------------------------------------------

namespace {

// Cancels the scan when the walk opens a given folder, so the walk is cut
// short at a known point: the folder's first entry sees the cancellation.
class CancelOnOpeningFileSystem final : public platform::PosixFileSystem {
public:
    // Keeps a copy of the token. The tests rely on copies sharing one state: cancelling this one
    // has to be seen by the run that was given the test's token.
    CancelOnOpeningFileSystem(CancellationToken token, QByteArray trigger)
        : m_token(std::move(token))
        , m_trigger(std::move(trigger))
    {
    }
    int openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                        platform::DirectoryHandle &out) const override
    {
        // Compares bytes, so the trigger has to be the encoded full path. The open itself goes
        // ahead as usual after the cancellation; it is the walk that must notice and stop.
        if (platform::childPath(parent.path, name) == m_trigger)
            m_token.cancel();
        return PosixFileSystem::openDirectoryAt(parent, name, out);
    }

private:
    CancellationToken m_token;
    QByteArray m_trigger;
};

} // namespace

// The folder has 30 files of its own beside those in the sub-folder, so a walk stopped at the
// sub-folder may hold a believable but partial sum. It must come out as cancelled and not as
// bytes, or a size too small would be shown and then kept in the cache.
TEST(SizeEngineCancellation, CutShortMeasurementIsCancelledAndNeverCached)
{
    TreeBuilder tree;
    for (int i = 0; i < 30; ++i)
        tree.file(QStringLiteral("big/f%1.bin").arg(i), 5000).file(QStringLiteral("big/sub/g%1.bin").arg(i), 5000);
    QTemporaryDir dir;
    CancellationToken cancel;
    CancelOnOpeningFileSystem fs(cancel, QFile::encodeName(tree.path("big/sub")));
    SizeEngine::Options options = engineOptions(&fs, 1);
    options.cacheFile = dir.filePath("size-cache.json");
    {
        SizeEngine engine(options);
        const std::vector<Delivery> deliveries = measureAll(engine, {tree.path("big")}, cancel);
        ASSERT_EQ(deliveries.size(), 1u);
        EXPECT_EQ(deliveries[0].measurement, Measurement::ofCancelled());
        EXPECT_TRUE(engine.entries().isEmpty());
    }
    EXPECT_TRUE(tarnel::sizecache::load(options.cacheFile.value()).isEmpty());
    // An absent file also loads as an empty cache, so the check before this one proves little
    // alone. This one shows that the file was written, with no entry in it.
    EXPECT_TRUE(QFile::exists(options.cacheFile.value()));
}

TEST(SizeEngineCancellation, StampCutShortIsNeverStored)
{
    TreeBuilder tree;
    tree.folder("x/a/inner").folder("x/b/inner").file("x/a/inner/f.bin", 100);
    QTemporaryDir dir;
    CancellationToken cancel;
    // The scan is cancelled as the stamp reads the folder's attributes, so
    // the stamp's walk stops before it lists anything.
    class CancelOnStatus final : public platform::PosixFileSystem {
    public:
        CancelOnStatus(CancellationToken token, QByteArray trigger)
            : m_token(std::move(token))
            , m_trigger(std::move(trigger))
        {
        }
        // Cancels before passing the call on, so the attributes are read normally and the stamp
        // finds the run cancelled afterwards. Only the measured folder itself triggers it.
        int status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const override
        {
            if (path == m_trigger)
                m_token.cancel();
            return PosixFileSystem::status(path, followLinks, out);
        }

    private:
        CancellationToken m_token;
        QByteArray m_trigger;
    } fs(cancel, QFile::encodeName(tree.path("x")));
    SizeEngine::Options options = engineOptions(&fs, 1);
    options.cacheFile = dir.filePath("size-cache.json");
    // A measure function that finishes whatever happens, so only the stamp
    // decides whether the size may be kept.
    options.measure = [](const QString &, const RunCancellation &) { return Measurement::ofBytes(42); };
    SizeEngine engine(options);
    const std::vector<Delivery> deliveries = measureAll(engine, {tree.path("x")}, cancel);
    ASSERT_EQ(deliveries.size(), 1u);
    // The size is complete and is delivered, yet not stored: an entry needs a full stamp to be
    // compared with later, and one made from a part of the folders could never be told from a
    // changed folder.
    EXPECT_EQ(deliveries[0].measurement, Measurement::ofBytes(42));
    EXPECT_TRUE(engine.entries().isEmpty());
    EXPECT_TRUE(tarnel::sizecache::load(options.cacheFile.value()).isEmpty());
}

TEST(SizeEngineCancellation, CancelledBeforeTheRunStartsNothing)
{
    TreeBuilder tree;
    tree.file("a/x.bin", 100);
    FaultyFileSystem fs;
    SizeEngine engine(engineOptions(&fs));
    CancellationToken cancel;
    cancel.cancel();
    EXPECT_TRUE(measureAll(engine, {tree.path("a")}, cancel).empty());
    // No fault is set on this file system; it serves as a counter. Zero opens show that the run
    // stopped before any work, not just that its results were dropped.
    EXPECT_EQ(fs.openCount(), 0);
}

// --- the stream ---------------------------------------------------------------------------

TEST(SizeEngineStream, DeliversEveryResultThenEnds)
{
    TreeBuilder tree;
    QStringList folders;
    for (int i = 0; i < 12; ++i) {
        tree.file(QStringLiteral("p%1/a.bin").arg(i), 1000 * (i + 1));
        folders.append(tree.path(QStringLiteral("p%1").arg(i)));
    }
    SizeEngine engine(engineOptions(nullptr, 3));
    auto stream = engine.measurements(folders);
    QStringList seen;
    tarnel::MeasurementResult result;
    while (stream->next(result)) {
        EXPECT_EQ(result.measurement.kind, Measurement::Kind::bytes);
        seen.append(result.path);
    }
    seen.sort();
    folders.sort();
    EXPECT_EQ(seen, folders);
    // Asking again after the end must return false at once and not wait for a further result.
    // Within the loop, next fills the result and returns true as long as there is one.
    EXPECT_FALSE(stream->next(result));
}

TEST(SizeEngineStream, CancellingFromAnotherThreadEndsAWaitingConsumer)
{
    TreeBuilder tree;
    QStringList folders;
    for (int i = 0; i < 3; ++i) {
        tree.file(QStringLiteral("f%1/data.bin").arg(i), 100);
        folders.append(tree.path(QStringLiteral("f%1").arg(i)));
    }
    GateFileSystem fs(folders);
    SizeEngine engine(engineOptions(&fs, 3));
    CancellationToken cancel;
    auto stream = engine.measurements(folders, cancel);

    // The consumer waits for a result that cannot come until the gate opens;
    // the "GUI thread" cancels and then lets the held walks finish.
    std::thread gui([&] {
        // Waits for all three walks to be held before letting one go, so the cancellation comes
        // while the other two are still in flight. Those two have to be released as well, since
        // cancelling does not open the gate.
        fs.releaseOldestWhenHolding(3);
        cancel.cancel();
        fs.releaseOldestWhenHolding(2);
        fs.releaseOldestWhenHolding(1);
    });
    std::vector<tarnel::MeasurementResult> results;
    tarnel::MeasurementResult result;
    while (stream->next(result))
        results.push_back(result);
    gui.join();
    // The first folder's result may be handed on before the cancellation is
    // made; after it, the run hands on the one result it takes before it
    // looks at the cancellation, and drops the rest: never all three.
    EXPECT_LE(results.size(), 2u);
    stream.reset();
}

TEST(SizeEngineStream, DroppingTheStreamMidRunStopsIt)
{
    TreeBuilder tree;
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths.append(tree.folder(QStringLiteral("d%1").arg(i)).path(QStringLiteral("d%1").arg(i)));
    std::atomic<int> started = 0;
    std::atomic<int> stoppedByCancel = 0;
    SizeEngine::Options options = engineOptions(nullptr, 2);
    // Each measurement runs until it is told to stop, or gives up after ten
    // seconds so that a broken stop fails the test rather than hanging it.
    options.measure = [&](const QString &, const RunCancellation &cancel) {
        // Counted before the wait, so that the test can see a measurement running. On a time-out
        // the function returns a size without raising stoppedByCancel, and the two counts then
        // differ at the end.
        ++started;
        if (!tarnel::testing::waitUntil([&cancel] { return cancel.isCancelled(); }, std::chrono::seconds(10)))
            return Measurement::ofBytes(1);
        ++stoppedByCancel;
        return Measurement::ofCancelled();
    };
    SizeEngine engine(options);
    auto stream = engine.measurements(paths);
    // Dropping the stream before anything runs would be a different case, so the test waits for
    // the first start. At most two can start by the limit, and neither returns before it is
    // cancelled, so a third would have to start after the drop.
    ASSERT_TRUE(tarnel::testing::waitUntil([&started] { return started.load() > 0; }));
    stream.reset(); // cancels the run and waits for it to end

    EXPECT_GE(started.load(), 1);
    EXPECT_LE(started.load(), 2) << "no measurement starts once the stream is gone";
    EXPECT_EQ(stoppedByCancel.load(), started.load()) << "every running measurement was told to stop";
}

// --- the threads -------------------------------------------------------------------------

// Every part of a run is a job on one pool, and whoever waits for a job must
// never wait for a thread: with the pool's one thread free or busy, a run
// still finishes, on the waiting thread if need be.
TEST(SizeEngineThreads, EveryRunFinishesOnAPoolOfOneThreadFreeOrBusy)
{
    TreeBuilder tree;
    QStringList folders;
    for (int i = 0; i < 5; ++i) {
        const QString folder = QStringLiteral("p%1").arg(i);
        tree.file(folder + u"/a.bin"_s, 3000 * (i + 1))
            .file(folder + u"/sub/b.bin"_s, 7000)
            .file(folder + u"/sub/deeper/c.bin"_s, 500)
            .folder(folder + u"/empty"_s);
        folders.append(tree.path(folder));
    }
    QHash<QString, qint64> expected;
    // The sizes to compare with are measured beforehand by other engines, whose options name no
    // pool, so the one-thread pool plays no part in them.
    for (const QString &folder : std::as_const(folders))
        expected.insert(folder, measureOne(folder).bytes);

    enum class Via : quint8 { measure, stream };
    enum class Sizes : quint8 { walk, walkThenCache, measureFunction };
    struct Case {
        const char *name;
        Via via;
        Sizes sizes;
        bool busy; // the pool's one thread is held by other work throughout
    };
    const Case cases[] = {
        {"measure, walk, free", Via::measure, Sizes::walk, false},
        {"measure, walk, busy", Via::measure, Sizes::walk, true},
        {"measure, walk then cache, busy", Via::measure, Sizes::walkThenCache, true},
        {"measure, measure function, busy", Via::measure, Sizes::measureFunction, true},
        {"stream, walk, free", Via::stream, Sizes::walk, false},
        {"stream, walk then cache, free", Via::stream, Sizes::walkThenCache, false},
        {"stream, walk, busy", Via::stream, Sizes::walk, true},
        {"stream, measure function, busy", Via::stream, Sizes::measureFunction, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        std::atomic_bool release = false;
        std::atomic_bool holding = false;
        if (c.busy) {
            // Takes the pool's one thread and keeps it until release is set. The wait for holding
            // that follows makes sure the thread is really taken before the engine starts;
            // otherwise a busy case might run as a free one.
            ASSERT_TRUE(pool.tryStart([&] {
                holding = true;
                EXPECT_TRUE(tarnel::testing::waitUntil([&release] { return release.load(); }));
            }));
            ASSERT_TRUE(tarnel::testing::waitUntil([&holding] { return holding.load(); }));
        }
        QTemporaryDir cacheFolder;
        SizeEngine::Options options = engineOptions(nullptr, 3);
        options.threads = &pool;
        if (c.sizes == Sizes::walkThenCache)
            options.cacheFile = cacheFolder.filePath(u"cache.json"_s);
        if (c.sizes == Sizes::measureFunction) {
            options.measure = [&expected](const QString &path, const RunCancellation &) {
                return Measurement::ofBytes(expected.value(path));
            };
        }
        // The first run fills the cache file and the second must answer from it. A new engine is
        // built for each, so the sizes can reach the second run through the file alone.
        const int runs = c.sizes == Sizes::walkThenCache ? 2 : 1;
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(run);
            SizeEngine engine(options);
            QHash<QString, Measurement> results;
            if (c.via == Via::measure) {
                results = engine.measure(folders, {});
            } else {
                // The stream made here is dropped at the end of the block, while its run has no
                // thread to start on. If dropping it waited for that run to begin, the test would
                // stand still, as the thread is not given back until the end of the case.
                if (c.busy) {
                    // Dropped before its run could start: nothing to wait for.
                    auto unstarted = engine.measurements(folders);
                }
                auto stream = engine.measurements(folders);
                tarnel::MeasurementResult result;
                while (stream->next(result))
                    results.insert(result.path, result.measurement);
            }
            ASSERT_EQ(results.size(), folders.size());
            const Measurement::Kind kind = run == 0 ? Measurement::Kind::bytes : Measurement::Kind::cachedBytes;
            for (const QString &folder : std::as_const(folders))
                EXPECT_EQ(results.value(folder), (Measurement{kind, expected.value(folder)})) << folder.toStdString();
            // The blocking walk of one folder waits for its walkers the same way.
            if (c.sizes == Sizes::walk) {
                // Called directly and from the test's own thread. With the pool busy, the walk can
                // count on no helper and has to be done by the thread that waits for it.
                EXPECT_EQ(engine.defaultMeasure(folders.first(), RunCancellation()),
                          Measurement::ofBytes(expected.value(folders.first())));
            }
        }
        release = true;
        // The job on the pool refers to flags that are declared after the pool and so are
        // destroyed before it. Waiting here ends the job while they still exist; leaving it to the
        // pool's destructor would be too late.
        pool.waitForDone();
    }
}

// --- the cache as the engine uses it ---------------------------------------------------

namespace {

// The number of folders opened is kept beside the results because it tells how an answer was
// reached: a cached one still opens the folders that the stamp lists, but no deeper ones.
struct CachedRun {
    std::vector<Delivery> deliveries;
    int opens = 0;
};

// A new file system and a new engine for each call, so the cache file is the one thing that
// carries over and the open count starts at zero. The caller's clock decides the age of the
// entries; advance it between calls to make them older.
CachedRun runWithCache(const QString &cacheFile, const QStringList &paths, const FakeClock &clock)
{
    FaultyFileSystem fs;
    SizeEngine::Options options = engineOptions(&fs);
    options.cacheFile = cacheFile;
    options.clock = clock.clock();
    SizeEngine engine(options);
    CachedRun run;
    run.deliveries = measureAll(engine, paths);
    run.opens = fs.openCount();
    return run;
}

} // namespace

TEST(SizeEngineCache, UnchangedFolderIsAnsweredFromTheCacheWithoutWalkingIt)
{
    TreeBuilder tree;
    tree.file("proj/target/debug/deps/a.rlib", 30000)
        .file("proj/target/debug/deps/b.rlib", 20000)
        .file("proj/target/release/c.rlib", 10000)
        .file("proj/target/release/d/e/f/g.o", 4000);
    QTemporaryDir dir;
    const QString cacheFile = dir.filePath("size-cache.json");
    FakeClock clock;
    const QString target = tree.path("proj/target");

    const CachedRun first = runWithCache(cacheFile, {target}, clock);
    ASSERT_EQ(first.deliveries.size(), 1u);
    ASSERT_EQ(first.deliveries[0].measurement.kind, Measurement::Kind::bytes);

    // An hour is well inside the day for which an entry stays valid, so nothing but the stamp is
    // left to decide.
    clock.advance(3600);
    const CachedRun second = runWithCache(cacheFile, {target}, clock);
    ASSERT_EQ(second.deliveries.size(), 1u);
    EXPECT_EQ(second.deliveries[0].measurement, Measurement::ofCachedBytes(first.deliveries[0].measurement.bytes));
    // Only the stamp's two levels were opened: target and its two sub-folders.
    EXPECT_EQ(second.opens, 3);
    // The tree has seven folders from target down: debug, deps, release, d, e and f below it. A
    // walk has to open them all, while the stamp stops after target, debug and release.
    EXPECT_LT(second.opens, first.opens);
}

TEST(SizeEngineCache, FedFoldersAreWalkedAsTheyArriveAndKnownOnesAnsweredAtTheEnd)
{
    TreeBuilder tree;
    QStringList known;
    QStringList fresh;
    for (int i = 0; i < 4; ++i) {
        tree.file(QStringLiteral("known%1/sub/a.bin").arg(i), 3000 * (i + 1))
            .file(QStringLiteral("new%1/sub/deeper/b.bin").arg(i), 2000 * (i + 1));
        known.append(tree.path(QStringLiteral("known%1").arg(i)));
        fresh.append(tree.path(QStringLiteral("new%1").arg(i)));
    }
    QTemporaryDir dir;
    const QString cacheFile = dir.filePath("size-cache.json");
    FakeClock clock;
    const CachedRun first = runWithCache(cacheFile, known, clock);
    ASSERT_EQ(first.deliveries.size(), 4u);

    clock.advance(60);
    SizeEngine::Options options = engineOptions();
    options.cacheFile = cacheFile;
    options.clock = clock.clock();
    QHash<QString, Measurement> fed;
    {
        SizeEngine engine(options);
        // The feed is shared between the test, which pushes and closes, and the run behind the
        // stream, which takes from it.
        const auto feed = std::make_shared<SizeEngine::PathFeed>();
        auto stream = engine.measurements(feed);
        // A folder the cache does not know is measured while the feed is
        // still open.
        feed->push(fresh.first());
        tarnel::MeasurementResult result;
        // An engine that waited for the feed to close before measuring would block here for good,
        // since the close comes further down, after this result.
        ASSERT_TRUE(stream->next(result));
        EXPECT_EQ(result.path, fresh.first());
        EXPECT_EQ(result.measurement, Measurement::ofBytes(allocatedBytes(fresh.first() + "/sub/deeper/b.bin")));
        fed.insert(result.path, result.measurement);
        // Mixes known and new folders. The first new one was pushed above and is skipped here,
        // which makes eight paths in all, each pushed once.
        for (int i = 0; i < 4; ++i) {
            feed->push(known.at(i));
            if (i > 0)
                feed->push(fresh.at(i));
        }
        // Without the close the run would have to expect more paths, and the loop below would not
        // see its end.
        feed->close();
        while (stream->next(result)) {
            EXPECT_FALSE(fed.contains(result.path)) << result.path.toStdString();
            fed.insert(result.path, result.measurement);
        }
    }
    ASSERT_EQ(fed.size(), 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fed.value(known.at(i)), Measurement::ofCachedBytes(allocatedBytes(known.at(i) + "/sub/a.bin")));
        EXPECT_EQ(fed.value(fresh.at(i)), Measurement::ofBytes(allocatedBytes(fresh.at(i) + "/sub/deeper/b.bin")));
    }

    // The folders walked as they arrived were stored with their stamps.
    clock.advance(60);
    // Answers from the cache need a stamp that matches, so this run shows that folders measured
    // from a feed were stamped properly, though they were not known in advance as a list.
    const CachedRun third = runWithCache(cacheFile, fresh, clock);
    ASSERT_EQ(third.deliveries.size(), 4u);
    for (const Delivery &delivery : third.deliveries)
        EXPECT_EQ(delivery.measurement, Measurement::ofCachedBytes(fed.value(delivery.path).bytes));

    // A stream dropped while its feed is open ends its run.
    SizeEngine engine(options);
    const auto open = std::make_shared<SizeEngine::PathFeed>();
    auto dropped = engine.measurements(open);
    open->push(fresh.first());
    dropped.reset();
    // push returns false once the run behind the feed has ended. This is how whoever fills the
    // feed learns that nobody will take further paths.
    EXPECT_FALSE(open->push(fresh.last()));
}

// The oldest valid age is 24 hours, that is 86400000 ms, and that value itself still counts. An
// entry dated after the present is refused too; otherwise a clock set back would keep it valid for
// too long.
TEST(SizeEngineCache, ValidityByAgeAndStamp)
{
    struct Case {
        const char *name;
        qint64 advanceMs;
        bool changeSubfolder;
        bool hit;
    };
    const Case cases[] = {
        {"a day old exactly", 86400000, false, true},
        {"a millisecond past a day", 86400001, false, false},
        {"dated in the future", -1000, false, false},
        {"young but a sub-folder changed", 1000, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.file("a/sub/x.bin", 5000).file("b/y.bin", 7000);
        const QDateTime past(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC);
        // The sub-folder gets an old time before the first run, so adding a file later is certain
        // to move it, however coarse the file system's times are.
        tree.modified("a/sub", past);
        QTemporaryDir dir;
        const QString cacheFile = dir.filePath("size-cache.json");
        FakeClock clock;
        runWithCache(cacheFile, {tree.path("a"), tree.path("b")}, clock);

        clock.set(clock.now().addMSecs(c.advanceMs));
        if (c.changeSubfolder)
            tree.file("a/sub/new.bin", 100);
        const CachedRun run = runWithCache(cacheFile, {tree.path("a"), tree.path("b")}, clock);
        ASSERT_EQ(run.deliveries.size(), 2u);
        const Measurement::Kind expectedA = c.hit ? Measurement::Kind::cachedBytes : Measurement::Kind::bytes;
        // Folder b is not touched in any case, so its age alone decides. In the last case, 1000 ms
        // old with a changed, b is a hit while a is measured; b must then be delivered first
        // though it stands second in the list.
        const bool bHit = c.advanceMs >= 0 && c.advanceMs <= 86400000;
        const Measurement::Kind expectedB = bHit ? Measurement::Kind::cachedBytes : Measurement::Kind::bytes;
        for (const Delivery &d : run.deliveries)
            EXPECT_EQ(d.measurement.kind, d.path == tree.path("a") ? expectedA : expectedB) << d.path.toStdString();
        // Cache hits reach the caller before any measured result.
        if (expectedA != expectedB) {
            EXPECT_EQ(run.deliveries[0].measurement.kind, Measurement::Kind::cachedBytes);
        }
    }
}

TEST(SizeEngineCache, FolderChangedWithItsModificationTimeKeptIsMeasuredAgain)
{
    // Copying tools put a folder's modification time back after they change
    // it; its status-change time still moves, and the entry's creation time
    // is that, never the modification time, so the stamp no longer matches.
    const QDateTime past(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC);
    struct Case {
        const char *name;
        // Applied between the two runs. It has to leave the modification time and the inode of the
        // folder as they were, which the test checks before it runs the engine again.
        std::function<void(TreeBuilder &)> change;
        bool addsNewBin;
    };
    const Case cases[] = {
        {"permissions changed",
         [](TreeBuilder &t) { ASSERT_EQ(::chmod(QFile::encodeName(t.path("a")).constData(), 0700), 0); }, false},
        {"file added and the time put back",
         [&past](TreeBuilder &t) {
             t.file("a/new.bin", 9000);
             t.modified("a", past);
         },
         true},
        {"file renamed inside and the time put back",
         [&past](TreeBuilder &t) {
             ASSERT_EQ(::rename(QFile::encodeName(t.path("a/x.bin")).constData(),
                                QFile::encodeName(t.path("a/y.bin")).constData()),
                       0);
             t.modified("a", past);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.file("a/sub/z.bin", 3000).file("a/x.bin", 5000);
        tree.modified("a/sub", past).modified("a", past);
        QTemporaryDir dir;
        const QString cacheFile = dir.filePath("size-cache.json");
        FakeClock clock;
        const CachedRun first = runWithCache(cacheFile, {tree.path("a")}, clock);
        ASSERT_EQ(first.deliveries.size(), 1u);
        ASSERT_EQ(first.deliveries[0].measurement.kind, Measurement::Kind::bytes);

        // These comparisons guard the test itself: with the modification time equal to the
        // nanosecond and the inode unchanged, the second run can only have noticed the change by
        // the other attributes of the folder.
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(tree.path("a")).constData(), &before), 0);
        c.change(tree);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(tree.path("a")).constData(), &after), 0);
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        ASSERT_EQ(after.st_ino, before.st_ino);

        clock.advance(60);
        const CachedRun second = runWithCache(cacheFile, {tree.path("a")}, clock);
        ASSERT_EQ(second.deliveries.size(), 1u);
        // Measured anew, so the kind is bytes and not cachedBytes. Changing rights or a name moves
        // no blocks and leaves the sum alone; the added file puts its own blocks on top.
        EXPECT_EQ(second.deliveries[0].measurement,
                  Measurement::ofBytes(first.deliveries[0].measurement.bytes
                                       + (c.addsNewBin ? allocatedBytes(tree.path("a/new.bin")) : 0)));
    }
}

TEST(SizeEngineCache, StampFromTheWalkListsNothingTwiceAndAnswersTheNextRun)
{
    struct Case {
        const char *name;
        const char *touched; // a folder given a new time after the first run, or none
        bool hit;
    };
    const Case cases[] = {
        {"unchanged", nullptr, true},
        {"first-level folder changed", "t/a", false},
        {"second-level folder changed", "t/a/b", false},
        {"third-level folder changed", "t/a/b/c", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.file(u"t/a/b/c/deep.bin"_s, 3000).file(u"t/a/x.bin"_s, 2000).file(u"t/d/y.bin"_s, 1000);
        tree.folder(u"t/.hidden/inner"_s).symlink(u"t/link"_s, tree.path(u"t/a"_s));
        const QDateTime past(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC);
        // The times are set once the tree is complete, because creating an entry changes the time
        // of the folder it goes into. With all of them at one known value, one second more is a
        // sure change.
        for (const char *folder : {"t/a/b/c", "t/a/b", "t/a", "t/.hidden/inner", "t/.hidden", "t/d", "t"})
            tree.modified(QString::fromLatin1(folder), past);
        QTemporaryDir dir;
        const QString cacheFile = dir.filePath(u"size-cache.json"_s);
        const QString target = tree.path(u"t"_s);
        FakeClock clock;

        const CachedRun first = runWithCache(cacheFile, {target}, clock);
        ASSERT_EQ(first.deliveries.size(), 1u);
        EXPECT_EQ(first.deliveries[0].measurement.kind, Measurement::Kind::bytes);
        // Each of the seven folders was opened once, by the walk; the stamp
        // listed none of them again.
        EXPECT_EQ(first.opens, 7);
        // Builds the stamp a second way, by listing the folders afresh, and requires it to equal
        // the one gathered during the walk. If the two ways differed, a stored entry would not
        // match on the next run and the cache would be of no use.
        const tarnel::sizecache::StampOutcome listed = tarnel::sizecache::makeStamp(platform::posixFileSystem(),
                                                                                    target);
        ASSERT_TRUE(listed.stamp);
        EXPECT_EQ(tarnel::sizecache::load(cacheFile).value(target).stamp, *listed.stamp);

        clock.advance(60);
        // The stamp reaches two levels below the folder, so a new time on t/a or t/a/b spoils it,
        // while one on t/a/b/c goes unnoticed. Only times are changed, hence the same byte count
        // is expected either way.
        if (c.touched)
            tree.modified(QString::fromLatin1(c.touched), past.addSecs(1));
        const CachedRun second = runWithCache(cacheFile, {target}, clock);
        ASSERT_EQ(second.deliveries.size(), 1u);
        EXPECT_EQ(second.deliveries[0].measurement.kind,
                  c.hit ? Measurement::Kind::cachedBytes : Measurement::Kind::bytes);
        EXPECT_EQ(second.deliveries[0].measurement.bytes, first.deliveries[0].measurement.bytes);
    }
}

namespace {

// Holds one folder at its first use (the stamp's status or open) until the
// test lets it go, or ten seconds have passed; tells whether that use is over.
class HoldOneFolder final : public platform::PosixFileSystem {
public:
    explicit HoldOneFolder(const QString &folder) : m_folder(QFile::encodeName(folder)) {}
    int status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const override
    {
        hold(path);
        return PosixFileSystem::status(path, followLinks, out);
    }
    int openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const override
    {
        hold(path);
        return PosixFileSystem::openDirectory(path, out);
    }
    void release() { m_released = true; }
    // False as long as the folder is held, and also before it is reached. True means that its
    // first use is over, be it by release or by time-out.
    bool passed() const { return m_passed; }

private:
    // The result of the wait is dropped on purpose: after a time-out the folder passes as if it
    // were released, so the run can end, and the test sees the fault because passed is already
    // true at the first hit. The flag is set after the wait, and later uses do not wait again.
    void hold(const QByteArray &path) const
    {
        if (path != m_folder || m_passed)
            return;
        (void)tarnel::testing::waitUntil([this] { return m_released.load(); }, std::chrono::seconds(10));
        m_passed = true;
    }
    QByteArray m_folder;
    std::atomic_bool m_released = false;
    mutable std::atomic_bool m_passed = false;
};

} // namespace

TEST(SizeEngineCache, HitsReachTheCallerInListOrderWhileLaterFoldersAreStillStamped)
{
    TreeBuilder tree;
    QStringList folders;
    for (const char *name : {"a", "b", "c", "d", "e", "f"}) {
        tree.file(QString::fromLatin1(name) + u"/sub/x.bin"_s, 1000);
        folders.append(tree.path(QString::fromLatin1(name)));
    }
    QTemporaryDir dir;
    const QString cacheFile = dir.filePath(u"size-cache.json"_s);
    FakeClock clock;
    // Fills the cache for all six folders and checks that they were delivered; the runs below
    // depend on each of them being a hit.
    ASSERT_EQ(runWithCache(cacheFile, folders, clock).deliveries.size(), 6u);

    struct Case {
        const char *name;
        bool cancelAtFirstHit;
    };
    for (const Case &c : {Case{"to the end", false}, Case{"cancelled at the first hit", true}}) {
        SCOPED_TRACE(c.name);
        // The fourth folder's stamp waits until the caller has the first hit.
        HoldOneFolder fs(folders.at(3));
        SizeEngine::Options options = engineOptions(&fs, 2);
        options.cacheFile = cacheFile;
        options.clock = clock.clock();
        SizeEngine engine(options);
        CancellationToken cancel;
        bool heldAtFirstHit = false;
        std::vector<Delivery> deliveries;
        engine.measure(
            folders,
            [&](const QString &path, const Measurement &m) {
                if (deliveries.empty()) {
                    // Read before the release just below, or it would prove nothing. An engine
                    // that stamped the whole list before handing anything on would sit at the
                    // fourth folder until the ten seconds had passed, and this would be false.
                    heldAtFirstHit = !fs.passed();
                    // The cancellation comes before the release, so the fourth folder's stamp goes
                    // on in a run that is already cancelled and cannot be completed.
                    if (c.cancelAtFirstHit)
                        cancel.cancel();
                    fs.release();
                }
                deliveries.push_back({path, m});
            },
            cancel);
        EXPECT_TRUE(heldAtFirstHit);
        // Every hit in list order; once cancelled, only those whose stamps
        // were already made, never the held folder's cut-short one, and
        // nothing measured.
        QStringList delivered;
        for (const Delivery &delivery : deliveries) {
            delivered.append(delivery.path);
            EXPECT_EQ(delivery.measurement.kind, Measurement::Kind::cachedBytes);
        }
        if (c.cancelAtFirstHit) {
            ASSERT_FALSE(delivered.isEmpty());
            EXPECT_EQ(delivered.first(), folders.first());
            EXPECT_FALSE(delivered.contains(folders.at(3)));
            QStringList inListOrder = delivered;
            // The names a to f are in alphabetical order in the list, so sorting the paths gives
            // the list order. How many hits arrive after the cancellation is not fixed, hence no
            // exact list is expected.
            std::sort(inListOrder.begin(), inListOrder.end());
            EXPECT_EQ(delivered, inListOrder);
        } else {
            EXPECT_EQ(delivered, folders);
        }
    }
}

TEST(SizeEngineCache, FileIsRewrittenAtTheEndOfEveryRunWithWhatTheCacheKeeps)
{
    struct Case {
        const char *name;
        std::function<void(TreeBuilder &, const QString &cacheFile)> between; // after the first run
        qsizetype entriesAfter;
    };
    // Loads the file, changes the entries and writes the encoded bytes straight to the path,
    // without going through save. This puts content there that the next run has to deal with when
    // it loads.
    auto rewriteFile = [](const QString &cacheFile, const std::function<void(tarnel::SizeCacheEntries &)> &change) {
        tarnel::SizeCacheEntries entries = tarnel::sizecache::load(cacheFile);
        change(entries);
        QFile file(cacheFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(tarnel::sizecache::encode(entries));
    };
    const Case cases[] = {
        {"nothing changed", [](TreeBuilder &, const QString &) {}, 1},
        {"a folder measured anew", [](TreeBuilder &t, const QString &) { t.file(u"a/sub/new.bin"_s, 10); }, 1},
        {"a file that is no cache",
         [](TreeBuilder &, const QString &f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("not json");
         },
         1},
        {"an entry the cache leaves out",
         [&](TreeBuilder &, const QString &f) {
             rewriteFile(f, [](tarnel::SizeCacheEntries &e) { e.insert(u"/negative"_s, {{}, -1, 0}); });
         },
         1},
        {"more entries than the cache keeps",
         [&](TreeBuilder &, const QString &f) {
             rewriteFile(f, [](tarnel::SizeCacheEntries &e) {
                 // Adds as many entries as the cache may hold to the one already there, so one too
                 // many. All carry times long before that of the measured folder; the run must
                 // come back to the maximum without giving up that folder's entry, which is
                 // checked at the end.
                 for (int i = 0; i < tarnel::sizecache::maximumEntries; ++i)
                     e.insert(u"/old/"_s + QString::number(i), {{}, 1, -1000.0 - i});
             });
         },
         tarnel::sizecache::maximumEntries},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.file(u"a/sub/x.bin"_s, 5000);
        QTemporaryDir dir;
        const QString cacheFile = dir.filePath(u"size-cache.json"_s);
        FakeClock clock;
        runWithCache(cacheFile, {tree.path(u"a"_s)}, clock);
        c.between(tree, cacheFile);
        // An old time on the file shows whether the next run wrote it.
        const QDateTime past(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC);
        // Opens the cache folder as a tree just to set the file's time back. The real clock stamps
        // the rewritten file, so a time other than this one means that it was written, even where
        // its content stays the same.
        TreeBuilder(dir.path()).modified(u"size-cache.json"_s, past);

        clock.advance(60);
        const CachedRun run = runWithCache(cacheFile, {tree.path(u"a"_s)}, clock);
        ASSERT_EQ(run.deliveries.size(), 1u);
        EXPECT_NE(QFileInfo(cacheFile).lastModified().toUTC(), past) << "written again";
        const tarnel::SizeCacheEntries after = tarnel::sizecache::load(cacheFile);
        EXPECT_EQ(after.size(), c.entriesAfter);
        EXPECT_TRUE(after.contains(tree.path(u"a"_s)));
    }
}

// Follows one entry through a hit and a miss. After 600 s it is valid and must keep its time;
// 86400 s later it is 87000 s old, past the day, and is replaced. If a hit renewed the time, a
// folder asked for daily would never be measured again.
TEST(SizeEngineCache, HitKeepsItsMeasuredAtAndMissReplacesTheEntry)
{
    TreeBuilder tree;
    tree.file("a/x.bin", 5000);
    QTemporaryDir dir;
    const QString cacheFile = dir.filePath("size-cache.json");
    FakeClock clock;
    runWithCache(cacheFile, {tree.path("a")}, clock);
    const double firstMeasuredAt = tarnel::sizecache::load(cacheFile).value(tree.path("a")).measuredAt;
    EXPECT_DOUBLE_EQ(firstMeasuredAt, tarnel::secondsSinceReferenceDate(clock.now()));

    clock.advance(600);
    runWithCache(cacheFile, {tree.path("a")}, clock);
    EXPECT_DOUBLE_EQ(tarnel::sizecache::load(cacheFile).value(tree.path("a")).measuredAt, firstMeasuredAt);

    clock.advance(86400);
    runWithCache(cacheFile, {tree.path("a")}, clock);
    EXPECT_DOUBLE_EQ(tarnel::sizecache::load(cacheFile).value(tree.path("a")).measuredAt,
                     tarnel::secondsSinceReferenceDate(clock.now()));
}

TEST(SizeEngineCache, OnlyCompleteByteMeasurementsWithAStampAreStored)
{
    TreeBuilder tree;
    tree.file("ok/x.bin", 5000).file("denied/locked/y.bin", 100);
    FaultyFileSystem fs;
    // The locked folder is the only thing inside denied, so nothing is counted there and the
    // result is a refusal and not a partial size. The third path was never created and gives a
    // failure.
    fs.fail(FaultyFileSystem::Operation::open, tree.path("denied/locked"), EACCES);
    QTemporaryDir dir;
    SizeEngine::Options options = engineOptions(&fs);
    options.cacheFile = dir.filePath("size-cache.json");
    SizeEngine engine(options);
    const auto results = engine.measure({tree.path("ok"), tree.path("denied"), tree.path("missing")}, {});
    EXPECT_EQ(results.value(tree.path("denied")), Measurement::ofPermissionDenied());
    EXPECT_EQ(results.value(tree.path("missing")), Measurement::ofFailed());
    EXPECT_EQ(engine.entries().keys(), QStringList{tree.path("ok")});
}

TEST(SizeEngineCache, NoCacheFileReadsAndWritesNothing)
{
    TreeBuilder tree;
    tree.file("a/x.bin", 5000);
    SizeEngine engine(engineOptions());
    // Stores entries directly, without a measurement. With no cache file to write, saveCache has
    // to leave the engine's entries as they are, so all 4100 are still there.
    for (int i = 0; i < 4100; ++i)
        engine.storeMeasurement(QStringLiteral("/p/%1").arg(i), Measurement::ofBytes(i), tarnel::SizeStamp{});
    engine.saveCache();
    EXPECT_EQ(engine.entries().size(), 4100);
}

// --- low-power mode ------------------------------------------------------------------------

TEST(LowPowerMode, ReadsThePlatformProfileOrThePowerDaemonState)
{
    struct Case {
        const char *name;
        const char *profile; // nullptr: no such file
        const char *daemon;  // nullptr: no such file
        bool expected;
    };
    // A low-power report from one source is enough when the other file is missing, and two missing
    // files mean normal power. The daemon's key counts only under [State]; the same line in
    // another section must be ignored.
    const Case cases[] = {
        {"no sources", nullptr, nullptr, false},
        {"platform profile low-power", "low-power\n", nullptr, true},
        {"platform profile balanced", "balanced\n", nullptr, false},
        {"daemon power-saver", nullptr, "[State]\nProfile=power-saver\nCpuDriver=amd_pstate\n", true},
        {"daemon balanced", "performance\n", "[State]\nProfile=balanced\n", false},
        {"profile key outside its section", nullptr, "[Other]\nProfile=power-saver\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        platform::PowerProfileSources sources;
        sources.platformProfileFile = dir.filePath("platform_profile");
        sources.powerProfilesStateFile = dir.filePath("state.ini");
        for (const auto &[file, text] :
             {std::pair{sources.platformProfileFile, c.profile}, std::pair{sources.powerProfilesStateFile, c.daemon}}) {
            // A null text leaves the file out altogether, which is not the same as an empty file.
            // Those that are written get closed at the end of each turn, so their content is on
            // disk before the function reads it.
            if (!text)
                continue;
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
        EXPECT_EQ(platform::isLowPowerModeEnabled(sources), c.expected);
    }
    EXPECT_EQ(SizeEngine::scanOptions([] { return true; }).maxConcurrent, 4);
    EXPECT_EQ(SizeEngine::scanOptions([] { return false; }).maxConcurrent, 8);
    EXPECT_EQ(SizeEngine::scanOptions([] { return false; }).walkerThreads, 0); // chosen from the cores
    // Checks a lower bound and no exact number, since the saving mode may pick its own thread
    // count. In the normal mode above, 0 leaves the choice to the engine.
    EXPECT_GE(SizeEngine::scanOptions([] { return true; }).walkerThreads, 2);
}
