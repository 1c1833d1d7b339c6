#include "model/sampledata.h"
#include "session/scanhistorystore.h"
#include "session/scansnapshotstore.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace tarnel;
using tarnel::testing::TreeBuilder;

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a store writes and reads, the same bytes every time.
struct LimitedStore {
    const char *name;
    const char *fileName;
    // Writes the store's one fixed content under the limit: empty on
    // success, else the error.
    std::function<QString(const QString &path, qint64 limit)> write;
    // Reads it back under the limit: empty when what was written came back.
    std::function<QString(const QString &path, qint64 limit)> read;
};

const QUuid recordedId = QUuid::fromString(QStringLiteral("{6f1c2b3a-0d4e-4f5a-8b6c-7d8e9fa0b1c2}"));

ScanHistoryRecord fixedRecord()
{
    ScanHistoryRecord made;
    made.id = recordedId;
    made.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5, 700), Qt::UTC);
    made.configurationFingerprint = QString(64, QLatin1Char('f'));
    made.totalDetectedBytes = 10;
    made.projects = {ScanHistoryProject{QString(64, QLatin1Char('a')), QStringLiteral("shop"), 10, true}};
    return made;
}

ScanSnapshot fixedSnapshot()
{
    ScanSnapshot snapshot;
    snapshot.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5, 400), Qt::UTC);
    snapshot.rootPaths = {QStringLiteral("/Users/dev")};
    snapshot.configurationFingerprint = QString(64, QLatin1Char('c'));
    snapshot.historyRecordID = recordedId;
    snapshot.result = demoScanResult();
    return snapshot;
}

const LimitedStore limitedStores[] = {
    {"the scan history", "scan-history.json",
     [](const QString &path, qint64 limit) {
         const Result<ScanHistoryMatch> recorded =
             ScanHistoryStore(path, platform::posixFileSystem(), limit).recordScanNow(fixedRecord());
         return recorded ? QString() : recorded.error();
     },
     [](const QString &path, qint64 limit) {
         const Result<std::optional<ScanHistoryMatch>> found =
             ScanHistoryStore(path, platform::posixFileSystem(), limit).loadGrowthMatchNow(recordedId);
         if (!found)
             return found.error();
         return found->has_value() ? QString() : QStringLiteral("the record is not there");
     }},
    {"the saved scan", "scan-snapshot.json",
     [](const QString &path, qint64 limit) {
         const Result<void> saved =
             ScanSnapshotStore(path, platform::posixFileSystem(), limit).saveNow(fixedSnapshot());
         return saved ? QString() : saved.error();
     },
     [](const QString &path, qint64 limit) {
         const ScanSnapshotLoadResult loaded = ScanSnapshotStore(path, platform::posixFileSystem(), limit).loadNow();
         if (loaded.kind != ScanSnapshotLoadResult::Kind::loaded)
             return loaded.message.isEmpty() ? QStringLiteral("not loaded") : loaded.message;
         return loaded.snapshot->result.artefacts.size() == demoScanResult().artefacts.size()
                    ? QString()
                    : QStringLiteral("loaded something else");
     }},
};

// Files beside the store's that were not there before: a file moved aside.
QStringList besideTheStore(const QString &folder, const char *fileName)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QString::fromLatin1(fileName));
    return names;
}

} // namespace

// Whatever a store writes under its limit it reads back under the same
// limit: a file of exactly the limit is written, read and kept where it is;
// one byte over is neither written nor read, and the file stays as it was.
TEST(StoreLimitsTest, AFileOfExactlyItsStoresLimitIsWrittenAndReadBackAndOneByteMoreIsNeither)
{
    for (const LimitedStore &store : limitedStores) {
        SCOPED_TRACE(store.name);
        TreeBuilder measuring;
        const QString measured = measuring.path(QString::fromLatin1(store.fileName));
        ASSERT_EQ(store.write(measured, qint64(1) << 40), QString());
        const qint64 size = QFileInfo(measured).size();
        ASSERT_GT(size, 0);

        struct Limit {
            qint64 limit;
            bool fits;
        };
        for (const Limit c : {Limit{size - 1, false}, Limit{size, true}, Limit{size + 1, true}}) {
            SCOPED_TRACE(c.limit - size);
            TreeBuilder tree;
            const QString path = tree.path(QString::fromLatin1(store.fileName));

            const QString written = store.write(path, c.limit);
            if (!c.fits) {
                EXPECT_TRUE(written.startsWith(QStringLiteral("The file would be larger than")))
                    << written.toStdString();
                EXPECT_FALSE(QFileInfo::exists(path));
                continue;
            }
            ASSERT_EQ(written, QString());
            EXPECT_EQ(QFileInfo(path).size(), size);
            EXPECT_EQ(store.read(path, c.limit), QString());
            // Written again over itself: read, not moved aside, and the
            // same file once more.
            EXPECT_EQ(store.write(path, c.limit), QString());
            EXPECT_EQ(besideTheStore(tree.root(), store.fileName), QStringList());
            EXPECT_EQ(contentsOf(path), contentsOf(measured));
        }

        // The file of that size read under a limit one byte under it, at it
        // and over it.
        for (const Limit c : {Limit{size - 1, false}, Limit{size, true}, Limit{size + 1, true}}) {
            SCOPED_TRACE(c.limit - size);
            const QString read = store.read(measured, c.limit);
            if (c.fits) {
                EXPECT_EQ(read, QString());
            } else {
                EXPECT_TRUE(read.contains(QStringLiteral("The file is larger than %1 bytes").arg(c.limit)))
                    << read.toStdString();
            }
            EXPECT_EQ(besideTheStore(measuring.root(), store.fileName), QStringList());
            EXPECT_EQ(QFileInfo(measured).size(), size);
        }
    }
}
