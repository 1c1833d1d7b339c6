#include "scan/sizecache.h"

#include "base/digest.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sizecache = tarnel::sizecache;
using tarnel::SizeCacheEntries;
using tarnel::SizeCacheEntry;

namespace {

SizeCacheEntry measuredEntry(qint64 bytes)
{
    SizeCacheEntry entry;
    entry.stamp.modified = 787000000.25;
    entry.stamp.inode = 1234567;
    entry.stamp.device = 66306;
    entry.stamp.depth = 2;
    entry.stamp.directoryCount = 3;
    entry.stamp.digest = tarnel::sha256Hex("stamp");
    entry.bytes = bytes;
    entry.measuredAt = 787000100.5;
    return entry;
}

QByteArray cacheFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An entry for a folder whose path is `length` bytes long, beside another: the
// file grows by one byte per byte of the path.
SizeCacheEntries entriesWithPathOf(qint64 length)
{
    SizeCacheEntries entries;
    entries.insert(QStringLiteral("/short"), measuredEntry(1));
    entries.insert(QLatin1Char('/') + QString(qsizetype(length - 1), QLatin1Char('d')), measuredEntry(2));
    return entries;
}

} // namespace

// The cache never writes a file that its next load would refuse, which would
// throw every entry away: up to exactly the size load reads it is written and
// read back whole; one byte more and the file already there stays.
TEST(SizeCacheCap, AFileOfExactlyTheSizeLoadReadsIsWrittenAndReadAndOneByteMoreKeepsTheOldFile)
{
    constexpr qint64 measuredLength = 100;
    const qint64 base = sizecache::encode(entriesWithPathOf(measuredLength)).size() - measuredLength;
    for (const qint64 over : {qint64(-1), qint64(0), qint64(1)}) {
        SCOPED_TRACE(over);
        const qint64 length = sizecache::maximumFileBytes + over - base;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Tarnel/size-cache.json"));
        SizeCacheEntries old;
        old.insert(QStringLiteral("/old"), measuredEntry(7));
        sizecache::save(file, old);
        const QByteArray before = cacheFileBytes(file);
        ASSERT_FALSE(before.isEmpty());

        SizeCacheEntries entries = entriesWithPathOf(length);
        ASSERT_EQ(sizecache::encode(entries).size(), sizecache::maximumFileBytes + over);
        sizecache::save(file, entries);

        const SizeCacheEntries loaded = sizecache::load(file);
        if (over > 0) {
            EXPECT_EQ(cacheFileBytes(file), before);
            EXPECT_EQ(loaded.keys(), QStringList{QStringLiteral("/old")});
        } else {
            EXPECT_EQ(cacheFileBytes(file).size(), sizecache::maximumFileBytes + over);
            EXPECT_EQ(loaded, entries);
        }
    }
}
