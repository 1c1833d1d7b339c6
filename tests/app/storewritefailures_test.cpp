// Every store that saves through the atomic write, with each step of that
// write failing once below the seam: the store reports the failure (the
// size cache, which is measured again instead, excepted), and no failure
// before the rename changes a file on disk or leaves one beside.

#include "app/cleanrecord.h"
#include "app/cleanrecordfiles.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "model/sampledata.h"
#include "platform/locks/creationlock.h"
#include "scan/sizecache.h"
#include "session/scanhistorystore.h"
#include "session/scansnapshotstore.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>

using namespace tarnel;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::TreeBuilder;
using WriteStep = platform::PosixFileSystem::AtomicWriteStep;

namespace {

// Every file below the folder with its bytes, hidden ones included.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    // Keys are paths relative to the folder: the folder's length plus one for the slash is cut
    // off, so the folder must be passed without a trailing slash. A missing folder gives an empty
    // map. A file that cannot be opened still gets an entry, so two maps differ when a file
    // becomes unreadable.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(path.mid(folder.size() + 1), file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
    }
    return files;
}

QStringList temporariesBelow(const QString &folder)
{
    return filesBelow(folder).keys().filter(QStringLiteral(".tarnel-tmp-"));
}

// One row of the table the first test runs through. Each save function builds a new store over the
// data folder, so the second generation meets what the first left on disk and nothing kept in
// memory.
struct Store {
    const char *name;
    // Where it writes, below the data folder: its file, or the folder where
    // each save makes a file of its own.
    const char *place;
    // Saves through the store; the failure its user is shown, if any. Each
    // generation saves something else.
    std::function<std::optional<QString>(const platform::FileSystem &, const QString &dataFolder, int generation)> save;
    // False for a store that swallows a failed save; the test then expects no message at all.
    bool showsFailures = true;
};

// Turns a result into the form the table uses: nullopt means saved, a text means failed.
std::optional<QString> failureOf(const Result<void> &done)
{
    return done ? std::nullopt : std::optional<QString>(done.error());
}

const Store stores[] = {
    {"settings", "settings.json",
     [](const platform::FileSystem &fs, const QString &data, int generation) {
         SettingsStore store(data + QStringLiteral("/settings.json"), platform::platformBookmarkService(), fs);
         // Generation 1 stores true and generation 2 false, so the second save has a different
         // value to write. The setter returns nothing, so the failure is read back from the store
         // afterwards.
         store.setHasCompletedOnboarding(generation % 2 == 1);
         return store.persistenceErrorMessage();
     }},
    {"ignore rules", "ignore-rules.json",
     [](const platform::FileSystem &fs, const QString &data, int generation) {
         IgnoreRuleStore store(data + QStringLiteral("/ignore-rules.json"), fs);
         // The generation is part of the path, /work/1 and then /work/2, so the second rule is not
         // a duplicate of the first.
         store.add(IgnoreRule(IgnoreRule::Kind::folder, QStringLiteral("/work/%1").arg(generation)));
         return store.persistenceErrorMessage();
     }},
    {"saved scan", "scan-snapshot.json",
     [](const platform::FileSystem &fs, const QString &data, int generation) {
         ScanSnapshot snapshot;
         // The generation serves as the day of the month, so it has to stay within 1 to 31 for the
         // date to be valid.
         snapshot.capturedAt = QDateTime(QDate(2026, 3, generation), QTime(9, 30), Qt::UTC);
         snapshot.rootPaths = {QStringLiteral("/Users/dev")};
         snapshot.configurationFingerprint = QString(64, QLatin1Char('c'));
         snapshot.result = demoScanResult();
         return failureOf(ScanSnapshotStore(data + QStringLiteral("/scan-snapshot.json"), fs).saveNow(snapshot));
     }},
    {"scan history", "scan-history.json",
     [](const platform::FileSystem &fs, const QString &data, int generation) {
         ScanHistoryRecord record;
         // A new id for each save makes the second one another record, not the first recorded
         // again.
         record.id = QUuid::createUuid();
         record.capturedAt = QDateTime(QDate(2026, 3, generation), QTime(9, 30), Qt::UTC);
         record.configurationFingerprint = QString(64, QLatin1Char('a'));
         record.totalDetectedBytes = generation;
         const ScanHistoryStore store(data + QStringLiteral("/scan-history.json"), fs);
         const Result<ScanHistoryMatch> recorded = store.recordScanNow(record);
         return recorded ? std::nullopt : std::optional<QString>(recorded.error());
     }},
    {"clean records", "clean-records",
     [](const platform::FileSystem &fs, const QString &data, int generation) {
         CleanOperationRecord record;
         record.id = QUuid::createUuid();
         record.timestamp = QDateTime(QDate(2026, 3, generation), QTime(9, 30), Qt::UTC);
         const Result<QString> saved = CleanRecordFiles(fs, data + QStringLiteral("/clean-records")).saveRecord(record);
         return saved ? std::nullopt : std::optional<QString>(saved.error());
     }},
    {"size cache", "size-cache.json",
     [](const platform::FileSystem &fs, const QString &data, int generation) {
         SizeCacheEntries entries;
         SizeCacheEntry entry;
         entry.bytes = generation;
         entry.measuredAt = 787000000.0;
         entries.insert(QStringLiteral("/work/app/node_modules"), entry);
         // The save gives nothing back, so this row can only return an empty optional.
         sizecache::save(data + QStringLiteral("/size-cache.json"), entries, fs);
         return std::optional<QString>();
     },
     false},
};

struct FailingStep {
    WriteStep step;
    const char *name;
    int error;
};

// Each step fails with an error code of its own. Finding that code's text in the message therefore
// shows that the injected failure was the one reported, and not some other.
const FailingStep failingSteps[] = {
    {WriteStep::create, "the temporary's creation", EACCES},
    {WriteStep::write, "a write of the contents", ENOSPC},
    {WriteStep::sync, "the contents' sync", EIO},
    {WriteStep::link, "the unnamed temporary's link", EDQUOT},
    {WriteStep::rename, "the rename over the old file", EBUSY},
    {WriteStep::syncFolder, "the folder's sync after the rename", EROFS},
};

} // namespace

TEST(StoreWriteFailures, EachStepOfTheRealAtomicWriteFailingIsReportedByEveryStoreAndKeepsTheOldFileWhole)
{
    for (const Store &store : stores) {
        for (const FailingStep &failing : failingSteps) {
            SCOPED_TRACE(std::string(store.name) + ", " + failing.name);
            TreeBuilder tree;
            const QString data = tree.path(QStringLiteral("Tarnel"));
            // The first save goes through the real file system and leaves the old file that the
            // failing save must not harm. Without the check that something was written, comparing
            // two empty maps below would prove nothing.
            ASSERT_EQ(store.save(platform::posixFileSystem(), data, 1), std::nullopt);
            const QMap<QString, QByteArray> before = filesBelow(data);
            ASSERT_FALSE(before.isEmpty());

            FaultyFileSystem fs;
            // The fault is tied to the path that the row names, for example Tarnel/settings.json,
            // or the folder Tarnel/clean-records.
            fs.failAtomicWriteStep(failing.step, data + QLatin1Char('/') + QLatin1String(store.place), failing.error);
            const std::optional<QString> shown = store.save(fs, data, 2);

            // A fault that was never reached proves nothing about the store, so the remaining
            // checks are skipped. For any step but the link this fails the test, which also
            // catches a store that stops using the atomic write.
            if (!fs.reachedAtomicWriteStep(failing.step)) {
                // Only a file system without unnamed files has no link step.
                EXPECT_EQ(failing.step, WriteStep::link);
                continue;
            }
            if (store.showsFailures) {
                ASSERT_TRUE(shown.has_value()) << "a failed save reported as saved";
                EXPECT_TRUE(shown->contains(platform::fileErrorText(failing.error))) << shown->toStdString();
            } else {
                EXPECT_EQ(shown, std::nullopt);
            }
            EXPECT_TRUE(temporariesBelow(data).isEmpty()) << temporariesBelow(data).join(u' ').toStdString();
            // Once the rename is done the new contents are in place, so after a failed folder sync
            // the old bytes are no longer expected. The check for leftover temporaries above still
            // applies to that step.
            if (failing.step != WriteStep::syncFolder) {
                EXPECT_EQ(filesBelow(data), before) << "the files on disk are as they were";
            }
        }
    }
}

TEST(StoreWriteFailures, AHistoryWhoseLockIsHeldOrCannotBeMadeIsLeftUntouchedAndSaysSo)
{
    using namespace std::chrono_literals;
    struct Case {
        const char *name;
        bool lockFileIsAFolder; // else another holder keeps the lock
        const char *shown;
    };
    const Case cases[] = {
        {"held by another for longer than the recording waits", false, "Another process is saving the file: "},
        {"a folder where the lock file belongs", true, "scan-history.json.lock is not a regular file. Remove it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        const QString path = tree.path(QStringLiteral("scan-history.json"));
        // The last argument limits how long a recording waits for the lock. It is kept at 50 ms so
        // that the held case ends quickly, and the byte limit is spelled out only to reach it.
        const ScanHistoryStore store(path, platform::posixFileSystem(), ScanHistoryStore::defaultFileByteLimit, 50ms);
        ScanHistoryRecord record;
        record.id = QUuid::createUuid();
        record.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        ASSERT_TRUE(store.recordScanNow(record));
        const QMap<QString, QByteArray> before = filesBelow(tree.root());

        // The operand of decltype is not evaluated, so nothing is locked here; it only names the
        // type. The optional is declared outside the branch so that the lock stays held until the
        // end of this round, past the second recording.
        std::optional<decltype(platform::CreationLock::acquire(path, 0ms))> held;
        if (c.lockFileIsAFolder) {
            tree.folder(QStringLiteral("scan-history.json.lock"));
        } else {
            // Uses the same path as the store, so both compete for one lock. No one holds it yet,
            // so a wait of zero is enough.
            held.emplace(platform::CreationLock::acquire(path, 0ms));
            ASSERT_TRUE(held->hasValue());
        }
        record.id = QUuid::createUuid();
        const Result<ScanHistoryMatch> recorded = store.recordScanNow(record);

        ASSERT_FALSE(recorded);
        EXPECT_TRUE(recorded.error().contains(QLatin1String(c.shown))) << recorded.error().toStdString();
        QMap<QString, QByteArray> after = filesBelow(tree.root());
        // Only the history's own entry is compared and not the whole map, because the lock takes
        // its place beside it as scan-history.json.lock.
        EXPECT_EQ(after.value(QStringLiteral("scan-history.json")), before.value(QStringLiteral("scan-history.json")));
        EXPECT_EQ(after.keys().filter(QStringLiteral(".tarnel-tmp-")), QStringList());
    }
}
