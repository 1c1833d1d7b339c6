/*
 * Tests the cache of measured folder sizes: the stamps that tell whether a folder has changed, and
 * the JSON file that keeps sizes with their stamps. Stamps come either from makeStamp, which lists
 * the folders itself, or from the levels a TreeMeasurer walk kept, and are compared with digests
 * the tests compute on their own. The file tests send entries through save, load, prune and encode
 * and check the bytes against Qt's JSON classes. Trees and files are temporary, and a faulty file
 * system supplies the errors.
 */
#include "scan/sizecache.h"

#include "base/digest.h"
#include "base/jsonwriting.h"
#include "scan/treemeasure.h"
#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace sizecache = tarnel::sizecache;
using tarnel::SizeCacheEntries;
using tarnel::SizeCacheEntry;
using tarnel::SizeStamp;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::TreeBuilder;
namespace platform = tarnel::platform;
using namespace Qt::StringLiterals;

namespace {

const platform::FileSystem &fs()
{
    return platform::posixFileSystem();
}

// Rebuilds one line of the text a stamp hashes: the path below the stamped folder, byte 0x01, the
// modification time in Unix seconds and a line break. For /b changed at 1700000000.5 that is "/b",
// 0x01, "1700000000.5". The relative path starts with a slash, so it can be appended to the
// stamped folder directly.
QByteArray line(const TreeBuilder &tree, const QString &stamped, const QString &relative)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(tree.path(stamped + relative)).constData(), &st), 0);
    // Whole seconds and nanoseconds are converted separately and then added; 500000000 ns become
    // 0.5. The digest matches only if the code under test arrives at the same double.
    const double seconds = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    return QFile::encodeName(relative) + '\x01' + sizecache::shortestDecimal(seconds) + '\n';
}

// Hashes the lines in the order given, so a test that passes them in another order gets another
// digest. Adding them one by one equals hashing them joined.
QString digestOf(const QList<QByteArray> &lines)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &l : lines)
        hash.addData(l);
    return tarnel::hexEncodeDigest(hash.result()).join(QString());
}

// For tests where a stamp must exist. Reaching the budget doesn't count as cut short: the test
// with 5000 sub-folders comes through here too. On failure an empty stamp is returned, so the
// caller's own checks still run.
SizeStamp stampOf(const QString &folder, int depth = 2, int budget = 4096)
{
    const sizecache::StampOutcome outcome = sizecache::makeStamp(fs(), folder, depth, budget);
    EXPECT_TRUE(outcome.stamp.has_value());
    EXPECT_FALSE(outcome.cutShort);
    return outcome.stamp.value_or(SizeStamp{});
}

// A fixed old time for folders, so that a later change made at the current time can't end up with
// the same modification time.
const QDateTime past(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC);

} // namespace

// The folders are created out of order, c before a and y before x, so only real sorting gives the
// expected digest. Three first-level and six second-level folders make nine; the third-level
// folder and the files don't count.
TEST(SizeStamp, HashesTwoLevelsOfSubFoldersInSortedBreadthFirstOrder)
{
    TreeBuilder tree;
    for (const char *top : {"c", "a", "b"})
        for (const char *inner : {"y", "x"})
            tree.folder(QStringLiteral("s/%1/%2").arg(QLatin1String(top), QLatin1String(inner)));
    tree.folder("s/a/x/third-level").file("s/a/file.txt", 10).file("s/top-file.txt", 10);
    // Half a second has an exact binary form, so the expected text for this folder can be written
    // out below.
    tree.modified("s/b", QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC));

    const SizeStamp stamp = stampOf(tree.path("s"));
    EXPECT_EQ(stamp.directoryCount, 9);
    EXPECT_EQ(stamp.depth, 2);
    // Breadth first: the three first-level lines come before the six lines of the level below.
    QList<QByteArray> lines;
    for (const char *top : {"/a", "/b", "/c"})
        lines.append(line(tree, "s", QLatin1String(top)));
    for (const char *second : {"/a/x", "/a/y", "/b/x", "/b/y", "/c/x", "/c/y"})
        lines.append(line(tree, "s", QLatin1String(second)));
    EXPECT_EQ(stamp.digest, digestOf(lines));
    // The literal is split after \x01 because the digits that follow would otherwise be read as
    // part of the hex escape.
    EXPECT_TRUE(lines[1].endsWith("\x01"
                                  "1700000000.5\n"));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(tree.path("s")).constData(), &st), 0);
    EXPECT_EQ(stamp.inode, static_cast<quint64>(st.st_ino));
    EXPECT_EQ(stamp.device, static_cast<qint64>(st.st_dev));
    // The stamp's own time is shifted by 978307200 seconds from Unix time, while the times inside
    // the digest stay Unix seconds.
    EXPECT_DOUBLE_EQ(stamp.modified.value(), static_cast<double>(st.st_mtim.tv_sec - 978307200)
                                                 + static_cast<double>(st.st_mtim.tv_nsec) / 1e9);
}

// With a budget of 5 and eight sub-folders, d0 to d4 are hashed. The sixth is counted but not
// hashed and ends the walk, so the count is 6, one more than the budget.
TEST(SizeStamp, BudgetStopsTheWalkAtTheFirstFolderBeyondIt)
{
    TreeBuilder tree;
    for (int i = 0; i < 8; ++i)
        tree.folder(QStringLiteral("s/d%1/inner").arg(i));
    FaultyFileSystem counting;
    const sizecache::StampOutcome outcome = sizecache::makeStamp(counting, tree.path("s"), 2, 5);
    ASSERT_TRUE(outcome.stamp);
    EXPECT_EQ(outcome.stamp->directoryCount, 6);
    QList<QByteArray> lines;
    for (int i = 0; i < 5; ++i)
        lines.append(line(tree, "s", QStringLiteral("/d%1").arg(i)));
    EXPECT_EQ(outcome.stamp->digest, digestOf(lines));
    // The one open is that of the stamped folder itself.
    EXPECT_EQ(counting.openCount(), 1); // the second level is never listed
}

// The count stops at 4096 + 1, however many folders follow, so a folder beyond the budget can be
// told from one that just fits.
TEST(SizeStamp, RealBudgetOnFiveThousandSubFolders)
{
    TreeBuilder tree;
    for (int i = 0; i < 5000; ++i)
        tree.folder(QStringLiteral("s/%1").arg(i, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(stampOf(tree.path("s")).directoryCount, 4097);
}

// At depth 0 only the folder's own status is read. The hash gets no lines and the count stays 0,
// although sub-folders exist.
TEST(SizeStamp, DepthZeroListsNothing)
{
    TreeBuilder tree;
    tree.folder("s/a/b");
    const SizeStamp stamp = stampOf(tree.path("s"), 0);
    EXPECT_EQ(stamp.directoryCount, 0);
    EXPECT_EQ(stamp.digest, tarnel::sha256Hex(QByteArray()));
}

TEST(SizeStamp, UnreadableFolderHasNoStampAndUnlistableSubFolderIsSkipped)
{
    TreeBuilder tree;
    tree.folder("s/a/x").folder("s/b/y");
    FaultyFileSystem faulty;
    // Without the status of the stamped folder there is nothing to compare later, so no stamp is
    // made at all.
    faulty.fail(FaultyFileSystem::Operation::status, tree.path("s"), EACCES);
    EXPECT_FALSE(sizecache::makeStamp(faulty, tree.path("s")).stamp);

    FaultyFileSystem unlistable;
    // The folder a still has a readable status, so it is counted; only its child a/x is lost. A
    // full listing would give four.
    unlistable.fail(FaultyFileSystem::Operation::read, tree.path("s/a"), EIO);
    const sizecache::StampOutcome outcome = sizecache::makeStamp(unlistable, tree.path("s"));
    ASSERT_TRUE(outcome.stamp);
    EXPECT_EQ(outcome.stamp->directoryCount, 3); // a, b and b/y
}

// Adding an entry moves the modification time of the folder that holds it. For s itself that shows
// in modified, for s/a and s/a/b in the digest, and for s/a/b/c, three levels down, nowhere.
// Rewriting a file in place moves only the file's own time, so the stamp can't see it.
TEST(SizeStamp, WhatChangesAStampAndWhatDoesNot)
{
    struct Case {
        const char *name;
        std::function<void(TreeBuilder &)> change;
        bool changesModified;
        bool changesDigest;
    };
    const Case cases[] = {
        {"new file directly inside", [](TreeBuilder &t) { t.file("s/new.txt", 1); }, true, false},
        {"new file in a first-level folder", [](TreeBuilder &t) { t.file("s/a/new.txt", 1); }, false, true},
        {"new file in a second-level folder", [](TreeBuilder &t) { t.file("s/a/b/new.txt", 1); }, false, true},
        {"new file three levels down", [](TreeBuilder &t) { t.file("s/a/b/c/new.txt", 1); }, false, false},
        {"file rewritten in place", [](TreeBuilder &t) { t.file("s/a/existing.txt", QByteArray("changed")); }, false,
         false},
        {"hidden sub-folder added", [](TreeBuilder &t) { t.folder("s/a/.hidden"); }, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.folder("s/a/b/c").file("s/a/existing.txt", QByteArray("original"));
        // Done after the whole tree exists, because creating an entry would move the time of its
        // folder again.
        for (const char *folder : {"s/a/b/c", "s/a/b", "s/a", "s"})
            tree.modified(QLatin1String(folder), past);
        const SizeStamp before = stampOf(tree.path("s"));
        c.change(tree);
        const SizeStamp after = stampOf(tree.path("s"));
        EXPECT_EQ(before.modified != after.modified, c.changesModified);
        EXPECT_EQ(before.digest != after.digest, c.changesDigest);
    }
}

// If the link were followed, its target's folders would join the count. The modified times aren't
// compared, since adding the link changes that of s.
TEST(SizeStamp, SymbolicLinkToAFolderIsNeitherHashedNorCounted)
{
    TreeBuilder tree;
    tree.folder("s/real").folder("elsewhere/inner");
    const SizeStamp without = stampOf(tree.path("s"));
    tree.symlink("s/link", tree.path("elsewhere"));
    const SizeStamp with = stampOf(tree.path("s"));
    EXPECT_EQ(with.directoryCount, 1);
    EXPECT_EQ(with.digest, without.digest);
}

// Whole numbers get ".0" added, so 1700000000 is written as 1700000000.0. The text goes into the
// digest, so another way of writing the same number would make old stamps stop matching.
TEST(SizeStamp, ShortestDecimalAlwaysHasAFraction)
{
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {1700000000.0, "1700000000.0"},           {0.0, "0.0"},         {0.5, "0.5"},
        {1700000000.123456, "1700000000.123456"}, {1234.25, "1234.25"}, {-2.5, "-2.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sizecache::shortestDecimal(c.value), QByteArray(c.text)) << c.text;
}

// --- the file -------------------------------------------------------------------------------

namespace {

// A full entry with every optional field set; tests change or reset the fields they are about. The
// fractions make lost decimals show up.
SizeCacheEntry sampleEntry(double measuredAt, qint64 bytes = 4096)
{
    SizeCacheEntry entry;
    entry.stamp.modified = 787000000.123456;
    entry.stamp.created = 786000000.5;
    entry.stamp.inode = 1234567;
    entry.stamp.device = 66306;
    entry.stamp.depth = 2;
    entry.stamp.directoryCount = 17;
    entry.stamp.digest = tarnel::sha256Hex("x");
    entry.bytes = bytes;
    entry.measuredAt = measuredAt;
    return entry;
}

// ASSERT ends only this helper, not the calling test. The bytes reach the disk when the file
// object is destroyed on return.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Gives empty bytes for a file that can't be opened, so a caller that needs the file to exist has
// to check for that.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SizeCacheFile, RoundTripsCompactWithEscapedSlashesAndReferenceDates)
{
    QTemporaryDir dir;
    // The folders nested and Tarnel don't exist yet; save has to create them.
    const QString file = dir.filePath("nested/Tarnel/size-cache.json");
    SizeCacheEntries entries;
    entries.insert("/home/dev/app/node_modules", sampleEntry(787000100.25));
    // A size beyond 32 bits, to show that it isn't narrowed on the way through the file.
    SizeCacheEntry large = sampleEntry(787000200.0, 9000000000LL);
    large.stamp.created.reset();
    entries.insert("/home/dev/app/target", large);

    // Saving works on a copy because save takes the entries by reference and prunes them in place.
    SizeCacheEntries saved = entries;
    sizecache::save(file, saved);
    const QByteArray text = readFile(file);
    // None of the stored paths contains a space or a line break, so one found here would come from
    // the layout.
    EXPECT_FALSE(text.contains(' '));
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_TRUE(text.contains(R"("\/home\/dev\/app\/node_modules")"));
    EXPECT_FALSE(text.contains("\"/home"));
    EXPECT_TRUE(text.contains(R"("version":1)"));
    EXPECT_TRUE(text.contains(R"("measuredAt":787000100.25)"));

    const SizeCacheEntries loaded = sizecache::load(file);
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded.value("/home/dev/app/node_modules"), entries.value("/home/dev/app/node_modules"));
    const SizeCacheEntry target = loaded.value("/home/dev/app/target");
    EXPECT_FALSE(target.stamp.created);
    EXPECT_EQ(target.bytes, 9000000000LL);
    EXPECT_EQ(target, large);
}

// A null field and a missing one both load as absent: modified is null, while created, inode and
// device aren't there. The unknown members extra and other are ignored.
TEST(SizeCacheFile, ReadsUnescapedSlashesAndNullOptionals)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("size-cache.json");
    writeFile(file, R"({"version":1,"entries":{"/a/b":{"stamp":{"modified":null,"depth":2,"directoryCount":0,)"
                    R"("digest":"abc"},"bytes":12,"measuredAt":5,"extra":true}},"other":1})");
    const SizeCacheEntries loaded = sizecache::load(file);
    ASSERT_EQ(loaded.keys(), QStringList{"/a/b"});
    EXPECT_FALSE(loaded.value("/a/b").stamp.modified);
    EXPECT_EQ(loaded.value("/a/b").bytes, 12);
}

// The file is taken whole or not at all: in the row with /ok and /bad, the valid entry is lost
// together with the broken one. The caller sees an empty cache in place of an error.
TEST(SizeCacheFile, AnyReadOrDecodeProblemGivesAnEmptyCache)
{
    const QByteArray good = R"({"stamp":{"depth":2,"directoryCount":0,"digest":"d"},"bytes":1,"measuredAt":1})";
    struct Case {
        const char *name;
        QByteArray contents;
    };
    const Case cases[] = {
        {"not JSON", "{nope"},
        {"an array", "[]"},
        {"version 2", R"({"version":2,"entries":{}})"},
        {"version missing", R"({"entries":{}})"},
        {"entries missing", R"({"version":1})"},
        {"entry without stamp", R"({"version":1,"entries":{"/ok":)" + good + R"(,"/bad":{"bytes":1,"measuredAt":1}}})"},
        {"bytes not an integer",
         R"({"version":1,"entries":{"/x":{"stamp":{"depth":2,"directoryCount":0,"digest":"d"},"bytes":1.5,"measuredAt":1}}})"},
        {"digest not a string",
         R"({"version":1,"entries":{"/x":{"stamp":{"depth":2,"directoryCount":0,"digest":7},"bytes":1,"measuredAt":1}}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("size-cache.json");
        writeFile(file, c.contents);
        EXPECT_TRUE(sizecache::load(file).isEmpty());
    }
    QTemporaryDir dir;
    EXPECT_TRUE(sizecache::load(dir.filePath("missing.json")).isEmpty());
    EXPECT_TRUE(sizecache::load(dir.path()).isEmpty()); // a folder, not a file
}

// Entries with the latest measuredAt stay. At exactly 4096 nothing is removed; the 4097th pushes
// out one of the two dated 1000, and /p/00000-twin sorts after /p/00000, so it goes.
TEST(SizeCacheFile, PrunesToTheNewestEntriesWithPathsBreakingTies)
{
    SizeCacheEntries entries;
    for (int i = 0; i < 4096; ++i)
        entries.insert(QStringLiteral("/p/%1").arg(i, 5, 10, QLatin1Char('0')), sampleEntry(1000.0 + i));
    SizeCacheEntries exact = entries;
    sizecache::prune(exact);
    EXPECT_EQ(exact.size(), 4096);

    // Two entries share the oldest date: the greater path goes.
    entries.insert("/p/00000-twin", sampleEntry(1000.0));
    QTemporaryDir dir;
    const QString file = dir.filePath("size-cache.json");
    sizecache::save(file, entries);
    // Pruning in save shows in the caller's own entries, not only in the written file.
    EXPECT_EQ(entries.size(), 4096);
    EXPECT_TRUE(entries.contains("/p/00000"));
    EXPECT_FALSE(entries.contains("/p/00000-twin"));
    const SizeCacheEntries loaded = sizecache::load(file);
    EXPECT_EQ(loaded.size(), 4096);
    EXPECT_FALSE(loaded.contains("/p/00000-twin"));
}

TEST(SizeCacheFile, PruningAmongNewEntriesAsTheyComeKeepsWhatOnePruneAtTheEndKeeps)
{
    // Entries read from the file, then a run storing far more than the file
    // keeps, pruned among its own every 2 × the maximum as the engine does:
    // with dates in order, out of order, tied, and re-measured paths (a new
    // entry replacing one read from the file, or an earlier one of the run).
    struct Case {
        const char *name;
        std::function<double(int)> dateOfNew;
        std::function<QString(int)> pathOfNew;
    };
    // 12805 new entries, enough to reach the pruning threshold of 8192 during the run and to leave
    // more to prune at its end.
    const int count = 3 * 4096 + 517;
    // Multiplying by 7919 or 31 modulo the count visits each date once in mixed order, as neither
    // shares a factor with 12805. The tied row uses integer division, so a thousand entries in a
    // row get one date. In the last row the new dates run from 10 to 12814, on both sides of the
    // 1000 to 1049 read from the file.
    const Case cases[] = {
        {"in order", [](int i) { return 5000.0 + i; }, [](int i) { return QStringLiteral("/n/%1").arg(i); }},
        {"out of order", [](int i) { return 5000.0 + (i * 7919) % count; },
         [](int i) { return QStringLiteral("/n/%1").arg(i); }},
        {"tied", [](int i) { return 5000.0 + i / 1000; }, [](int i) { return QStringLiteral("/n/%1").arg(i); }},
        {"re-measured", [](int i) { return 5000.0 + i; },
         [](int i) {
             // Every fifth entry replaces one read from the file, for example i = 10 writes
             // /old/10. The others repeat after 6000, so i = 6001 replaces the /n/1 that i = 1
             // stored.
             return i % 5 == 0 ? QStringLiteral("/old/%1").arg(i % 300) : QStringLiteral("/n/%1").arg(i % 6000);
         }},
        {"older than the file", [](int i) { return 10.0 + (i * 31) % count; },
         [](int i) { return QStringLiteral("/n/%1").arg(i); }},
    };
    for (const Case &c : cases) {
        SizeCacheEntries read;
        // 3000 entries share 50 dates, 60 to a date, so the tie rule matters among the entries
        // read as well.
        for (int i = 0; i < 3000; ++i)
            read.insert(QStringLiteral("/old/%1").arg(i), sampleEntry(1000.0 + i % 50));
        SizeCacheEntries once = read;
        SizeCacheEntries asTheyCome = read;
        QStringList stored;
        for (int i = 0; i < count; ++i) {
            const QString path = c.pathOfNew(i);
            once.insert(path, sampleEntry(c.dateOfNew(i)));
            asTheyCome.insert(path, sampleEntry(c.dateOfNew(i)));
            // A re-measured path is appended again, so pruneAmong has to cope with duplicates in
            // this list.
            stored.append(path);
            if (stored.size() >= 2 * sizecache::maximumEntries) {
                sizecache::pruneAmong(asTheyCome, stored);
                // Entries read from the file may all still be there, plus one full cache of new
                // ones: at most 3000 + 4096.
                EXPECT_LE(asTheyCome.size(), read.size() + sizecache::maximumEntries) << c.name;
            }
        }
        // Both maps get a final prune, because pruning on the way only limits the run's own
        // entries. After it they must be equal in paths and in contents.
        sizecache::prune(once);
        sizecache::prune(asTheyCome);
        EXPECT_EQ(asTheyCome, once) << c.name;
    }
}

// No folder can be made below a plain file, so the write must fail. save reports nothing; the test
// checks that the file in the way keeps its contents.
TEST(SizeCacheFile, WriteErrorsAreIgnored)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("plain-file"), "x");
    SizeCacheEntries entries;
    entries.insert("/a", sampleEntry(1));
    sizecache::save(dir.filePath("plain-file/Tarnel/size-cache.json"), entries); // parent is a file
    EXPECT_EQ(readFile(dir.filePath("plain-file")), QByteArray("x"));
}

TEST(SizeCacheFile, DefaultLocationIsTheDataFolder)
{
    const tarnel::testing::FakeHome home;
    EXPECT_EQ(sizecache::defaultCacheFile(), home.dataFolder() + QStringLiteral("/size-cache.json"));
}

// The first path mixes characters JSON has to escape with text beyond ASCII, and the second entry
// lacks every optional field. The output is parsed again and compared as objects, so this test
// doesn't depend on layout or member order.
TEST(SizeCacheFile, EncodingHoldsEveryEntryWithEverySlashEscaped)
{
    SizeCacheEntries entries;
    entries.insert(QStringLiteral("/odd \"quoted\" back\\slash\ttab\nline/ünïcødé/😀"), sampleEntry(787000100.125));
    SizeCacheEntry sparse = sampleEntry(1.0e9, 0);
    sparse.stamp.modified.reset();
    sparse.stamp.created.reset();
    sparse.stamp.inode.reset();
    sparse.stamp.device.reset();
    entries.insert(QStringLiteral("/plain"), sparse);

    QJsonObject expectedEntries;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QJsonObject entry;
        entry.insert("stamp", sizecache::toJson(it.value().stamp));
        entry.insert("bytes", it.value().bytes);
        entry.insert("measuredAt", it.value().measuredAt);
        expectedEntries.insert(it.key(), entry);
    }
    const QJsonObject expected{{"version", 1}, {"entries", expectedEntries}};

    const QByteArray encoded = sizecache::encode(entries);
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(encoded, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << encoded.constData();
    EXPECT_EQ(parsed.object(), expected);
    // The escaped slashes are taken out first, so any slash still found was written without its
    // backslash.
    EXPECT_FALSE(QByteArray(encoded).replace("\\/", "").contains('/')); // every slash escaped
}

TEST(SizeCacheFile, EncodingGivesTheBytesQtsJsonWriterGives)
{
    // What Qt's own classes write for the same entries, slashes escaped.
    auto qtBytes = [](const SizeCacheEntries &entries) {
        QJsonObject members;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            QJsonObject entry;
            entry.insert("stamp", sizecache::toJson(it.value().stamp));
            entry.insert("bytes", it.value().bytes);
            entry.insert("measuredAt", std::isfinite(it.value().measuredAt) ? it.value().measuredAt : 0.0);
            members.insert(it.key(), entry);
        }
        return tarnel::compactJson(QJsonObject{{"version", 1}, {"entries", members}}, tarnel::SlashEscaping::escape);
    };
    // Applies a change to a fresh sample entry, so that a table row can be written as one
    // expression.
    auto with = [](auto change) {
        SizeCacheEntry entry = sampleEntry(787000100.125);
        change(entry);
        return entry;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        QString path;
        SizeCacheEntry entry;
    };
    // Each row aims at a place where a hand-made writer could part from Qt: control characters, a
    // surrogate without its partner, exponents, infinities and the ends of the integer range. A
    // file number of 2^63 doesn't fit a signed 64-bit integer, so it is left out.
    const Case cases[] = {
        {"plain", u"/home/dev/app/node_modules"_s, sampleEntry(787000100.25)},
        {"quotes and backslashes", u"/a \"b\" c\\d"_s, sampleEntry(1)},
        {"control characters", u"/tab\tline\nret\rbell\u0007unit\u001f del\u007f"_s, sampleEntry(2)},
        {"non-ASCII", u"/ünïcødé/\u2028/\uFFFD/\uFEFF"_s, sampleEntry(3)},
        {"beyond the BMP", u"/😀/𝄞"_s, sampleEntry(4)},
        {"a lone surrogate", u"/bad"_s + QChar(0xD800) + u"/x"_s, sampleEntry(5)},
        {"no optional fields", u"/sparse"_s, with([](SizeCacheEntry &e) {
             e.stamp.modified.reset();
             e.stamp.created.reset();
             e.stamp.inode.reset();
             e.stamp.device.reset();
         })},
        {"whole-number and far dates", u"/dates"_s, with([](SizeCacheEntry &e) {
             e.stamp.modified = 787000000.0;
             e.stamp.created = -1.5e-7;
             e.measuredAt = 9007199254740994.0;
         })},
        {"dates that are not finite", u"/broken-clock"_s, with([infinity](SizeCacheEntry &e) {
             e.stamp.modified = infinity;
             e.measuredAt = std::nan("");
         })},
        {"extreme integers", u"/big"_s, with([](SizeCacheEntry &e) {
             e.bytes = std::numeric_limits<qint64>::max();
             e.stamp.inode = static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1; // left out
             e.stamp.device = std::numeric_limits<qint64>::min();
             e.stamp.directoryCount = 4097;
         })},
    };
    SizeCacheEntries all;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Alone first, so that a difference points at its row; later all rows together, which also
        // tests key order and commas.
        const SizeCacheEntries one{{c.path, c.entry}};
        EXPECT_EQ(sizecache::encode(one), qtBytes(one));
        all.insert(c.path, c.entry);
    }
    EXPECT_EQ(sizecache::encode(all), qtBytes(all));
    EXPECT_EQ(sizecache::encode({}), qtBytes({}));
    // Many entries: keys in Qt's order, one comma between each.
    SizeCacheEntries many;
    // The paths come in unsorted order and don't repeat, since 7919 and 1000 share no factor.
    // Dividing by 3 gives dates with long decimals, such as 1000.333 and so on.
    for (int i = 0; i < 300; ++i)
        many.insert(QStringLiteral("/p/%1/%2").arg(i % 7).arg(i * 7919 % 1000), sampleEntry(1000.0 + i / 3.0, i));
    EXPECT_EQ(sizecache::encode(many), qtBytes(many));
}

// Fixes where the loader is lenient and where it is strict. A row that loads must give at least
// one entry; one that doesn't must give an empty cache, whether through broken JSON, a wrong type
// or a value that may not be served.
TEST(SizeCacheFile, ReadsWhatTheJsonReaderReadsAndNothingElse)
{
    const QByteArray stamp = R"({"depth":2,"directoryCount":0,"digest":"d"})";
    // Wraps one entry in a complete file under the path /a, with its slash escaped.
    auto file = [&](const QByteArray &entry) -> QByteArray {
        return R"({"version":1,"entries":{"\/a":)" + entry + "}}";
    };
    struct Case {
        const char *name;
        QByteArray text;
        bool loads;
    };
    const Case cases[] = {
        {"plain", file(R"({"stamp":)" + stamp + R"(,"bytes":1,"measuredAt":1})"), true},
        {"spaces and line breaks everywhere",
         " {\n \"entries\" : { \"/a\" : { \"measuredAt\" : 1.5e3 ,\t\"bytes\" : 1 , \"stamp\" : " + stamp
             + " } } ,\r\n \"version\" : 1 } \n",
         true},
        {"unknown members of every kind",
         file(R"({"x":[1,{"y":[true,false,null]},"s"],"stamp":)" + stamp + R"(,"bytes":1,"measuredAt":1,"z":-0.5e-3})"),
         true},
        {"integral bytes written with a fraction", file(R"({"stamp":)" + stamp + R"(,"bytes":2.0,"measuredAt":1})"),
         true},
        // Left out as an entry the cache must not serve; it was the only one.
        {"largest file number",
         file(
             R"({"stamp":{"inode":18446744073709551615,"depth":2,"directoryCount":0,"digest":"d"},"bytes":1,"measuredAt":1})"),
         false},
        {"trailing garbage", file(R"({"stamp":)" + stamp + R"(,"bytes":1,"measuredAt":1})") + "x", false},
        {"truncated", file(R"({"stamp":)" + stamp + R"(,"bytes":1,"measuredAt":1})").chopped(1), false},
        {"trailing comma", file(R"({"stamp":)" + stamp + R"(,"bytes":1,"measuredAt":1,})"), false},
        {"leading zero", file(R"({"stamp":)" + stamp + R"(,"bytes":01,"measuredAt":1})"), false},
        // Qt's JSON reader lets these three through; for a cache that only
        // means an entry that will never match a path.
        {"bare fraction point", file(R"({"stamp":)" + stamp + R"(,"bytes":1,"measuredAt":1.})"), true},
        {"bad escape", R"({"version":1,"entries":{"\q":{"stamp":)" + stamp + R"(,"bytes":1,"measuredAt":1}}})", true},
        {"raw line break inside a string",
         "{\"version\":1,\"entries\":{\"a\nb\":{\"stamp\":" + stamp + ",\"bytes\":1,\"measuredAt\":1}}}", true},
        {"measuredAt null", file(R"({"stamp":)" + stamp + R"(,"bytes":1,"measuredAt":null})"), false},
        {"bytes beyond qint64", file(R"({"stamp":)" + stamp + R"(,"bytes":9223372036854775808,"measuredAt":1})"),
         false},
        {"version as text", R"({"version":"1","entries":{}})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("size-cache.json");
        writeFile(path, c.text);
        const SizeCacheEntries loaded = sizecache::load(path);
        EXPECT_EQ(!loaded.isEmpty(), c.loads) << c.text.constData();
        // The general JSON reader agrees about what is JSON at all.
        if (c.loads) {
            // Checked in one direction only, since a refused text can still be valid JSON, as the
            // version written as text is.
            EXPECT_FALSE(QJsonDocument::fromJson(c.text).isNull());
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("size-cache.json");
    writeFile(path, R"({"version":1,"entries":{"\/caf\u00e9\/\ud83d\ude00":{"stamp":)" + stamp
                        + R"(,"bytes":7,"measuredAt":1}}})");
    EXPECT_EQ(sizecache::load(path).keys(), QStringList{QStringLiteral("/café/😀")});
}

// Unlike a wrong type, a well-formed number out of range costs only its own entry: /bad goes and
// /good stays. Numbers too large for a double are different, as they make the whole text
// unreadable.
TEST(SizeCacheFile, NegativeSizesAndFileNumbersThatWouldChangeOnSaveAreNoLongerServed)
{
    const QByteArray good =
        R"("\/good":{"stamp":{"inode":7,"depth":2,"directoryCount":0,"digest":"d"},"bytes":1,"measuredAt":1})";
    // Writes a file with the good entry and a second one whose numbers are pasted in as raw text,
    // so that values no C++ integer could hold can be tried.
    auto withBad = [&](const QByteArray &inode, const QByteArray &bytes, const QByteArray &measuredAt,
                       const QByteArray &modified = "1") -> QByteArray {
        return R"({"version":1,"entries":{)" + good + R"(,"\/bad":{"stamp":{"inode":)" + inode + R"(,"modified":)"
               + modified + R"(,"depth":2,"directoryCount":0,"digest":"d"},"bytes":)" + bytes + R"(,"measuredAt":)"
               + measuredAt + "}}}";
    };
    struct Case {
        const char *name;
        QByteArray text;
        bool keepsTheRest;
    };
    const Case cases[] = {
        {"negative size", withBad("7", "-1", "1"), true},
        {"negative file number", withBad("-1", "1", "1"), true},
        {"file number 2^63", withBad("9223372036854775808", "1", "1"), true},
        {"largest file number", withBad("18446744073709551615", "1", "1"), true},
        // The JSON reader refuses a number beyond a double's range; the file
        // then is no cache at all, and nothing is served as infinite.
        {"infinite date", withBad("7", "1", "1e999"), false},
        {"infinite stamp date", withBad("7", "1", "1", "-1e400"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("size-cache.json");
        writeFile(path, c.text);
        const SizeCacheEntries loaded = sizecache::load(path);
        EXPECT_FALSE(loaded.contains("/bad"));
        EXPECT_EQ(loaded.contains("/good"), c.keepsTheRest) << c.text.constData();
        // Covers whatever did load, and passes without a check when the cache is empty.
        for (const SizeCacheEntry &entry : loaded) {
            EXPECT_GE(entry.bytes, 0);
            EXPECT_TRUE(std::isfinite(entry.measuredAt));
        }
    }
}

// Folder d<i> gets i % 4 sub-folders, 223 in all, which with the 150 above them makes 373. The
// third-level folders named deeper must not count.
TEST(SizeStamp, ListingSideBySideGivesTheSameStampAsOneByOne)
{
    TreeBuilder tree;
    for (int i = 0; i < 150; ++i) {
        tree.folder(QStringLiteral("s/d%1").arg(i));
        for (int j = 0; j < i % 4; ++j)
            tree.folder(QStringLiteral("s/d%1/e%2/deeper").arg(QString::number(i), QString::number(j)));
    }
    tarnel::TreeMeasurer pool(fs(), 4);
    // Passes the jobs on to the pool. makeStamp needs the results afterwards, so forEach may
    // return only when all jobs are done.
    const sizecache::ParallelFor parallel = [&](size_t count, const std::function<void(size_t)> &job) {
        pool.forEach(count, job);
    };
    const auto never = [] { return false; };
    // Budgets that end in the first level, inside the second level across a
    // chunk boundary, and never.
    for (const int budget : {100, 230, 4096}) {
        SCOPED_TRACE(budget);
        const sizecache::StampOutcome one = sizecache::makeStamp(fs(), tree.path("s"), 2, budget, never);
        const sizecache::StampOutcome side = sizecache::makeStamp(fs(), tree.path("s"), 2, budget, never, parallel);
        ASSERT_TRUE(one.stamp && side.stamp);
        EXPECT_EQ(*one.stamp, *side.stamp);
        // Budgets of 100 and 230 stop at 101 and 231 folders; 4096 is never reached, so the count
        // is the full 373.
        EXPECT_EQ(side.stamp->directoryCount, std::min(budget + 1, 150 + 223));
    }
}

TEST(SizeStamp, ModificationTimeAQuarterPastASecondIsNotRoundedDown)
{
    TreeBuilder tree;
    tree.folder("s/a");
    // Set once s/a exists, because creating it would move s to the current time.
    tree.modified("s", QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC))
        .modified("s/a", QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC));
    // 1700000000.25 less the shift of 978307200 is 721692800.25. The digest keeps the unshifted
    // value.
    const SizeStamp stamp = stampOf(tree.path("s"));
    // Both values are exact in a double, so they must come out exactly.
    EXPECT_EQ(stamp.modified.value(), 721692800.25);
    EXPECT_EQ(stamp.digest, digestOf({QByteArray("/a\x01"
                                                 "1700000000.25\n")}));
}

TEST(SizeCacheFile, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Tarnel/size-cache.json");
    SizeCacheEntries entries;
    entries.insert("/a", sampleEntry(1));
    sizecache::save(file, entries);
    // Checked for content first, because readFile gives empty bytes for a missing file too, and
    // comparing two empty results would prove nothing.
    const QByteArray before = readFile(file);
    ASSERT_FALSE(before.isEmpty());

    FaultyFileSystem full;
    // The failure is reported as a full disk. The entries in memory now hold /b, but the file must
    // still hold only /a.
    full.fail(FaultyFileSystem::Operation::write, file, ENOSPC);
    entries.insert("/b", sampleEntry(2));
    sizecache::save(file, entries, full);
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(sizecache::load(file, full).keys(), QStringList{QStringLiteral("/a")});

    FaultyFileSystem unreadable;
    unreadable.fail(FaultyFileSystem::Operation::readFile, file, EACCES);
    // The file is intact, yet a read that fails gives an empty cache, the same as a missing file
    // does.
    EXPECT_TRUE(sizecache::load(file, unreadable).isEmpty());
}

// --- the stamp a walk makes from its own listing ----------------------------------------------

namespace {

// Walks `folder` keeping the stamp's levels and returns the stamp made from
// them; absent when the walk could not read the folder's own status.
std::optional<SizeStamp> stampFromWalk(const platform::FileSystem &fileSystem, const QString &folder,
                                       int budget = sizecache::stampBudget)
{
    tarnel::TreeMeasurer pool(fileSystem, 3);
    std::mutex mutex;
    std::condition_variable signal;
    // Filled by the pool's callback and read here, so both sides take the mutex.
    std::optional<tarnel::TreeTotal> total;
    pool.start(
        QFile::encodeName(folder), [] { return false; },
        [&](const tarnel::TreeTotal &t) {
            // Notifying with the lock held keeps the waiting function from returning, and
            // destroying the condition variable, before notify_all is done.
            const std::lock_guard lock(mutex);
            total = t;
            signal.notify_all();
        },
        sizecache::stampDepth);
    std::unique_lock lock(mutex);
    // The predicate also covers a walk that finished before the wait began.
    signal.wait(lock, [&] { return total.has_value(); });
    // The levels are kept even when the folder's status can't be read. In that case it is
    // sizecache::stampFromWalk that gives no stamp.
    EXPECT_TRUE(total->levels);
    if (!total->levels)
        return std::nullopt;
    return sizecache::stampFromWalk(QFile::encodeName(folder), *total->levels, budget);
}

// Removes one folder as the listing of its parent hands its name on: the
// folder was listed but is gone by the time anyone looks at it.
class VanishingFileSystem final : public platform::PosixFileSystem {
public:
    explicit VanishingFileSystem(QByteArray victim) : m_victim(std::move(victim)) {}
    int readEntries(platform::DirectoryHandle &handle, const platform::EntryCallback &onEntry) const override
    {
        return PosixFileSystem::readEntries(handle, [&](const char *name, platform::EntryType type) {
            // Compares full paths, so a folder of the same name elsewhere in the tree is left
            // alone.
            if (platform::childPath(handle.path, name) == m_victim)
                QDir(QFile::decodeName(m_victim)).removeRecursively();
            // The name is still handed on after the removal, so the walk meets a folder that no
            // longer exists.
            return onEntry(name, type);
        });
    }

private:
    QByteArray m_victim;
};

} // namespace

TEST(SizeStamp, StampFromTheWalksOwnListingEqualsAListingOfTheLevels)
{
    struct Case {
        const char *name;
        QStringList folders; // below the stamped folder "s"
        int budget;
        qint64 directoryCount;
    };
    // Four folders on the first level and four on the second give the expected 8; what lies below
    // a/b isn't counted.
    const QStringList nested = {u"a/b/c/d/e"_s, u"a/x"_s, u"b/y/z"_s, u".hidden/inner"_s, u"c"_s};
    // Byte order puts "B" and "Z" before "_" before "a", where a locale would
    // mix the cases, and U+FFFD (EF BF BD) before "😀" (F0 9F 98 80), which
    // UTF-16 order reverses (a surrogate pair sorts below U+FFFD).
    const QStringList awkward = {u"a"_s, u"B"_s,      u"_"_s,   u"Z"_s,   u"a-b"_s, u"a.b"_s, u"é"_s,
                                 u"😀"_s, u"\uFFFD"_s, u"é/é"_s, u"é/E"_s, u"B/b"_s, u"B/A"_s};
    // With a budget of 7 the nested tree gives 8 as well, but the eighth folder is only counted
    // and not hashed, so here the comparison of stamps matters more than the count. The awkward
    // names give nine folders plus four below them.
    const Case cases[] = {
        {"flat", {u"one"_s, u"two"_s, u"three"_s}, sizecache::stampBudget, 3},
        {"nested beyond the stamp depth", nested, sizecache::stampBudget, 8},
        {"names whose byte and text orders differ", awkward, sizecache::stampBudget, 13},
        {"budget spent inside the second level", nested, 7, 8},
        {"budget spent inside the first level", awkward, 4, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.folder(u"s"_s).file(u"s/top.txt"_s, 10);
        for (const QString &folder : c.folders)
            tree.folder(u"s/"_s + folder).file(u"s/"_s + folder + u"/f.bin"_s, 100);
        // Both ways of stamping must pass over the link. In the flat row it points at nothing, as
        // there is no s/a.
        tree.symlink(u"s/link"_s, tree.path(u"s/a"_s));
        const std::optional<SizeStamp> walked = stampFromWalk(fs(), tree.path(u"s"_s), c.budget);
        const sizecache::StampOutcome listed = sizecache::makeStamp(fs(), tree.path(u"s"_s), 2, c.budget);
        ASSERT_TRUE(walked && listed.stamp);
        // Compares whole stamps, so times, inode and device must agree as well as the digest.
        EXPECT_EQ(*walked, *listed.stamp);
        EXPECT_EQ(walked->directoryCount, c.directoryCount);
    }
}

TEST(SizeStamp, StampFromAWalkKeepsTheTimesFromBeforeASubFolderVanished)
{
    TreeBuilder tree;
    tree.folder(u"s/a/inner"_s).folder(u"s/b/inner"_s).folder(u"s/c"_s);
    // An old time for s, so that removing s/b during the walk visibly moves it.
    tree.modified(u"s"_s, past);
    VanishingFileSystem vanishing(QFile::encodeName(tree.path(u"s/b"_s)));
    const std::optional<SizeStamp> walked = stampFromWalk(vanishing, tree.path(u"s"_s));
    const SizeStamp after = stampOf(tree.path(u"s"_s));
    ASSERT_TRUE(walked);
    // The folder that was gone when its time was read is left out, as a
    // listing made afterwards leaves it out ...
    EXPECT_EQ(walked->digest, after.digest);
    // These are a, c and a/inner. The folder b was named by the listing but had no status any
    // more, so neither it nor b/inner is counted.
    EXPECT_EQ(walked->directoryCount, 3);
    // ... but the stamped folder's time was read before the removal, so the
    // next stamp differs and the walk's size is not trusted again.
    EXPECT_NE(walked->modified, after.modified);

    FaultyFileSystem unreadable;
    // The same rule as for makeStamp: no status for the stamped folder, no stamp.
    unreadable.fail(FaultyFileSystem::Operation::status, tree.path(u"s"_s), EACCES);
    EXPECT_FALSE(stampFromWalk(unreadable, tree.path(u"s"_s)));
}
