#include "model/sampledata.h"
#include "platform/locks/creationlock.h"
#include "session/scanhistorystore.h"
#include "session/scansnapshotstore.h"
#include "support/faultyfilesystem.h"
#include "support/futurewait.h"
#include "support/otheruser.h"
#include "support/scanresultchecks.h"
#include "support/scratchmount.h"
#include "support/secondmount.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using tarnel::testing::entriesIn;
using tarnel::testing::TreeBuilder;
using tarnel::testing::waitForFuture;
using namespace std::chrono_literals;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList asideFiles(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + QStringLiteral("*.json")}, QDir::Files);
}

ScanSnapshot snapshotOf(const ScanResult &result)
{
    ScanSnapshot snapshot;
    snapshot.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5, 400), Qt::UTC);
    snapshot.rootPaths = {QStringLiteral("/Users/dev")};
    snapshot.configurationFingerprint = QString(64, QLatin1Char('c'));
    snapshot.historyRecordID = QUuid::createUuid();
    snapshot.result = result;
    return snapshot;
}

template <typename T>
T awaited(QFuture<T> future)
{
    EXPECT_TRUE(waitForFuture(future));
    return future.result();
}

ScanHistoryRecord record(const QString &fingerprint, qint64 total = 10)
{
    ScanHistoryRecord made;
    made.id = QUuid::createUuid();
    made.capturedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5, 700), Qt::UTC);
    made.configurationFingerprint = fingerprint;
    made.totalDetectedBytes = total;
    made.projects = {ScanHistoryProject{QString(64, QLatin1Char('a')), QStringLiteral("shop"), total, true}};
    return made;
}

} // namespace

TEST(ScanSnapshotStoreTest, MissingFileLoadsAsMissingAndCreatesNothing)
{
    TreeBuilder tree;
    ScanSnapshotStore store(tree.path(QStringLiteral("data/scan-snapshot.json")));
    EXPECT_EQ(awaited(store.loadSnapshot()).kind, ScanSnapshotLoadResult::Kind::missing);
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("data"))));
}

TEST(ScanSnapshotStoreTest, SaveCreatesTheFolderChainAndReplacesTheFileWhole)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("a/b/c/scan-snapshot.json"));
    ScanSnapshotStore store(path);
    ASSERT_TRUE(awaited(store.saveSnapshot(snapshotOf(demoScanResult()))));
    ScanSnapshot second = snapshotOf(ScanResult());
    second.completion = ScanSnapshot::Completion::partial;
    second.historyRecordID.reset();
    ASSERT_TRUE(awaited(store.saveSnapshot(second)));

    const ScanSnapshotLoadResult loaded = awaited(store.loadSnapshot());
    ASSERT_EQ(loaded.kind, ScanSnapshotLoadResult::Kind::loaded);
    EXPECT_EQ(loaded.snapshot->completion, ScanSnapshot::Completion::partial);
    EXPECT_FALSE(loaded.snapshot->historyRecordID);
    EXPECT_TRUE(loaded.snapshot->result.artefacts.isEmpty());
    EXPECT_EQ(loaded.snapshot->capturedAt, QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5), Qt::UTC));
    EXPECT_EQ(QDir(tree.path(QStringLiteral("a/b/c"))).entryList(QDir::Files),
              QStringList{QStringLiteral("scan-snapshot.json")});
}

TEST(ScanSnapshotStoreTest, UndecodableFilesAreMovedAsideOneFileEach)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        ScanSnapshotIsolationIssue::Kind kind;
        const char *message;
    };
    const Case cases[] = {
        {"newer schema", QByteArrayLiteral("{\"schemaVersion\": 3}"),
         ScanSnapshotIsolationIssue::Kind::unsupportedSchema,
         "The saved scan could not be restored: The saved scan was created by a newer Tarnel version (schema 3; "
         "supported 2). The invalid file was moved aside."},
        {"not JSON", QByteArrayLiteral("garbage"), ScanSnapshotIsolationIssue::Kind::corrupt, nullptr},
        {"no schema", QByteArrayLiteral("{}"), ScanSnapshotIsolationIssue::Kind::corrupt, nullptr},
        // Deeper than any call stack: read without recursing, refused like any other.
        {"nested 200,000 deep", QByteArray(200'000, '['), ScanSnapshotIsolationIssue::Kind::corrupt, nullptr},
        {"nested deep inside a valid start",
         "{\"schemaVersion\": 2, \"result\": " + QByteArray(200'000, '[') + QByteArray(200'000, ']') + "}",
         ScanSnapshotIsolationIssue::Kind::corrupt, nullptr},
    };
    for (const Case &c : cases) {
        TreeBuilder tree;
        // A custom file name still names the moved file after the snapshot.
        const QString path = tree.path(QStringLiteral("mine.json"));
        ScanSnapshotStore store(path);
        for (int round = 1; round <= 2; ++round) {
            tree.file(QStringLiteral("mine.json"), c.bytes);
            const ScanSnapshotLoadResult loaded = awaited(store.loadSnapshot());
            ASSERT_EQ(loaded.kind, ScanSnapshotLoadResult::Kind::isolated) << c.name;
            EXPECT_EQ(loaded.issue->kind, c.kind) << c.name;
            if (c.message) {
                EXPECT_EQ(loaded.issue->message, QString::fromUtf8(c.message));
            }
            EXPECT_TRUE(loaded.issue->message.endsWith(QStringLiteral(" The invalid file was moved aside.")));
            ASSERT_TRUE(loaded.issue->quarantinedURL);
            EXPECT_EQ(readBytes(*loaded.issue->quarantinedURL), c.bytes) << c.name;
            EXPECT_EQ(asideFiles(tree.root(), QStringLiteral("scan-snapshot.invalid-")).size(), round) << c.name;
            EXPECT_EQ(awaited(store.loadSnapshot()).kind, ScanSnapshotLoadResult::Kind::missing) << c.name;
        }
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^scan-snapshot\\.invalid-[0-9A-F-]{36}\\.json$"))
                        .match(asideFiles(tree.root(), QStringLiteral("scan-snapshot.invalid-")).first())
                        .hasMatch());
    }
}

TEST(ScanSnapshotStoreTest, FileThatCannotBeReadStaysWithAMessage)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("scan-snapshot.json")); // a folder where the file should be
    ScanSnapshotStore store(tree.path(QStringLiteral("scan-snapshot.json")));
    const ScanSnapshotLoadResult loaded = awaited(store.loadSnapshot());
    ASSERT_EQ(loaded.kind, ScanSnapshotLoadResult::Kind::failed);
    EXPECT_TRUE(loaded.message.startsWith(QStringLiteral("The saved scan could not be read: ")))
        << loaded.message.toStdString();
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("scan-snapshot.json"))).isDir());
}

TEST(ScanHistoryStoreTest, FirstRecordingCreatesTheFileAndAwaitsABaseline)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("data/scan-history.json"));
    ScanHistoryStore store(path);
    const ScanHistoryRecord first = record(QStringLiteral("A"));
    const Result<ScanHistoryMatch> match = awaited(store.recordScan(first));
    ASSERT_TRUE(match) << match.error().toStdString();
    EXPECT_TRUE(match->isAwaitingBaseline());

    const QJsonObject file = QJsonDocument::fromJson(readBytes(path)).object();
    EXPECT_EQ(file.value(QStringLiteral("schemaVersion")).toInt(), 1);
    const QJsonArray records = file.value(QStringLiteral("records")).toArray();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject stored = records.at(0).toObject();
    EXPECT_EQ(stored.value(QStringLiteral("capturedAt")).toString(), QStringLiteral("2026-03-01T09:30:05Z"));
    EXPECT_EQ(stored.value(QStringLiteral("id")).toString(), first.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(stored.keys(), (QStringList{QStringLiteral("capturedAt"), QStringLiteral("configurationFingerprint"),
                                          QStringLiteral("id"), QStringLiteral("isTotalComparable"),
                                          QStringLiteral("projects"), QStringLiteral("totalDetectedBytes")}));
}

// The record of a result is made on the store's thread and stored as the
// same record made beforehand would be.
TEST(ScanHistoryStoreTest, RecordOfAResultMatchesTheRecordMadeBeforehand)
{
    TreeBuilder tree;
    const ScanResult &result = demoScanResult();
    const QUuid id = QUuid::createUuid();
    const QDateTime capturedAt(QDate(2026, 3, 1), QTime(9, 30, 5), Qt::UTC);
    ScanHistoryStore made(tree.path(QStringLiteral("made/scan-history.json")));
    ScanHistoryStore ofResult(tree.path(QStringLiteral("of-result/scan-history.json")));
    ASSERT_TRUE(awaited(made.recordScan(makeHistoryRecord(id, capturedAt, QStringLiteral("A"), result))));
    ASSERT_TRUE(awaited(ofResult.recordScanOf(id, capturedAt, QStringLiteral("A"), result)));
    const QByteArray stored = readBytes(tree.path(QStringLiteral("of-result/scan-history.json")));
    EXPECT_TRUE(stored.contains("\"projects\""));
    EXPECT_EQ(stored, readBytes(tree.path(QStringLiteral("made/scan-history.json"))));
}

TEST(ScanHistoryStoreTest, KeepsTheLast30ByPositionAndMatchesABA)
{
    TreeBuilder tree;
    ScanHistoryStore store(tree.path(QStringLiteral("scan-history.json")));
    const ScanHistoryRecord a1 = record(QStringLiteral("A"), 100);
    ASSERT_TRUE(awaited(store.recordScan(a1)));
    ASSERT_TRUE(awaited(store.recordScan(record(QStringLiteral("B")))));
    const ScanHistoryRecord a2 = record(QStringLiteral("A"), 150);
    const Result<ScanHistoryMatch> aba = awaited(store.recordScan(a2));
    ASSERT_TRUE(aba && !aba->isAwaitingBaseline());
    EXPECT_EQ(aba->comparison->totalChange, ScanGrowthChange::comparable(150, 100));
    // Restored dates carry whole seconds.
    EXPECT_EQ(aba->comparison->baselineDate, QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5), Qt::UTC));

    // Recording an id again moves it to the end.
    ScanHistoryRecord again = a1;
    again.totalDetectedBytes = 170;
    const Result<ScanHistoryMatch> rerecorded = awaited(store.recordScan(again));
    ASSERT_TRUE(rerecorded && !rerecorded->isAwaitingBaseline());
    EXPECT_EQ(rerecorded->comparison->totalChange, ScanGrowthChange::comparable(170, 150));

    // 29 more of B push the A records out; whatever their dates, by position.
    for (int i = 0; i < 29; ++i) {
        ScanHistoryRecord b = record(QStringLiteral("B"));
        b.capturedAt = b.capturedAt.addYears(-i);
        ASSERT_TRUE(awaited(store.recordScan(b)));
    }
    const Result<std::optional<ScanHistoryMatch>> gone = awaited(store.loadGrowthMatch(a2.id));
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
    const Result<std::optional<ScanHistoryMatch>> kept = awaited(store.loadGrowthMatch(again.id));
    ASSERT_TRUE(kept && *kept);
    EXPECT_TRUE((*kept)->isAwaitingBaseline()); // its baseline has left the history
    EXPECT_TRUE(awaited(store.recordScan(record(QStringLiteral("C")))));
    const QJsonObject file =
        QJsonDocument::fromJson(readBytes(tree.path(QStringLiteral("scan-history.json")))).object();
    EXPECT_EQ(file.value(QStringLiteral("records")).toArray().size(), 30);
}

TEST(ScanHistoryStoreTest, UnusableFilesFailARestoreAndAreMovedAsideByARecording)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *restoreError;
    };
    const Case cases[] = {
        {"not JSON", QByteArrayLiteral("nope"), nullptr},
        {"nested 200,000 deep", QByteArray(200'000, '['), nullptr},
        {"newer schema", QByteArrayLiteral("{\"schemaVersion\": 2, \"records\": []}"),
         "The scan history was created by a newer Tarnel version (schema 2; supported 1)."},
        {"record without isTotalComparable",
         QByteArrayLiteral("{\"schemaVersion\": 1, \"records\": [{\"capturedAt\": \"2026-03-01T09:30:00Z\", "
                           "\"configurationFingerprint\": \"A\", \"id\": \"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\", "
                           "\"projects\": [], \"totalDetectedBytes\": 1}]}"),
         "The required value \u201Crecords[0].isTotalComparable\u201D is missing."},
        {"project that is no object",
         QByteArrayLiteral("{\"schemaVersion\": 1, \"records\": [{\"capturedAt\": \"2026-03-01T09:30:00Z\", "
                           "\"configurationFingerprint\": \"A\", \"id\": \"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\", "
                           "\"isTotalComparable\": true, \"projects\": [3], \"totalDetectedBytes\": 1}]}"),
         "The value \u201Crecords[0].projects[0]\u201D is not a JSON object."},
    };
    for (const Case &c : cases) {
        TreeBuilder tree;
        tree.file(QStringLiteral("scan-history.json"), c.bytes);
        ScanHistoryStore store(tree.path(QStringLiteral("scan-history.json")));
        const Result<std::optional<ScanHistoryMatch>> restored = awaited(store.loadGrowthMatch(QUuid::createUuid()));
        ASSERT_FALSE(restored) << c.name;
        if (c.restoreError) {
            EXPECT_EQ(restored.error(), QString::fromUtf8(c.restoreError));
        }
        EXPECT_EQ(readBytes(tree.path(QStringLiteral("scan-history.json"))), c.bytes) << c.name;

        const Result<ScanHistoryMatch> recorded = awaited(store.recordScan(record(QStringLiteral("A"))));
        ASSERT_TRUE(recorded) << c.name;
        EXPECT_TRUE(recorded->isAwaitingBaseline());
        const QStringList aside = asideFiles(tree.root(), QStringLiteral("scan-history.invalid-"));
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_EQ(readBytes(tree.path(aside.first())), c.bytes);
    }
}

TEST(ScanHistoryStoreTest, SchemaZeroReadsLikeOneAndAMissingFileOrIdMatchesNothing)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("scan-history.json"));
    ScanHistoryStore store(path);
    const Result<std::optional<ScanHistoryMatch>> none = awaited(store.loadGrowthMatch(QUuid::createUuid()));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    const ScanHistoryRecord first = record(QStringLiteral("A"));
    ASSERT_TRUE(awaited(store.recordScan(first)));
    QJsonObject file = QJsonDocument::fromJson(readBytes(path)).object();
    file.insert(QStringLiteral("schemaVersion"), 0);
    tree.file(QStringLiteral("scan-history.json"), QJsonDocument(file).toJson());
    const Result<std::optional<ScanHistoryMatch>> found = awaited(store.loadGrowthMatch(first.id));
    ASSERT_TRUE(found && *found);
    const Result<ScanHistoryMatch> second = awaited(store.recordScan(record(QStringLiteral("A"))));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isAwaitingBaseline());
    EXPECT_TRUE(asideFiles(tree.root(), QStringLiteral("scan-history.invalid-")).isEmpty());
}

TEST(ScanSnapshotStoreTest, FailuresThroughTheFileSystemBecomeMessagesAndLeaveTheFile)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("scan-snapshot.json"));
    tree.file(QStringLiteral("scan-snapshot.json"), QByteArray("garbage"));
    tarnel::testing::FaultyFileSystem fs;
    ScanSnapshotStore store(path, fs);

    fs.fail(tarnel::testing::FaultyFileSystem::Operation::readFile, path, EIO);
    ScanSnapshotLoadResult loaded = awaited(store.loadSnapshot());
    ASSERT_EQ(loaded.kind, ScanSnapshotLoadResult::Kind::failed);
    EXPECT_TRUE(loaded.message.startsWith(QStringLiteral("The saved scan could not be read: ")))
        << loaded.message.toStdString();
    EXPECT_EQ(readBytes(path), QByteArray("garbage"));

    tarnel::testing::FaultyFileSystem noMove;
    noMove.fail(tarnel::testing::FaultyFileSystem::Operation::rename, path, EACCES);
    ScanSnapshotStore stuck(path, noMove);
    loaded = awaited(stuck.loadSnapshot());
    ASSERT_EQ(loaded.kind, ScanSnapshotLoadResult::Kind::failed);
    EXPECT_TRUE(loaded.message.startsWith(QStringLiteral("The saved scan is invalid and could not be moved aside: ")));
    EXPECT_EQ(readBytes(path), QByteArray("garbage"));
    EXPECT_TRUE(asideFiles(tree.root(), QStringLiteral("scan-snapshot.invalid-")).isEmpty());

    tarnel::testing::FaultyFileSystem full;
    full.fail(tarnel::testing::FaultyFileSystem::Operation::write, path, ENOSPC);
    ScanSnapshotStore noSpace(path, full);
    const Result<void> saved = awaited(noSpace.saveSnapshot(snapshotOf(demoScanResult())));
    ASSERT_FALSE(saved);
    EXPECT_FALSE(saved.error().isEmpty());
    EXPECT_EQ(readBytes(path), QByteArray("garbage"));

    tarnel::testing::FaultyFileSystem noFolder;
    const QString nested = tree.path(QStringLiteral("new/scan-snapshot.json"));
    noFolder.fail(tarnel::testing::FaultyFileSystem::Operation::makeDirectory, tree.path(QStringLiteral("new")),
                  EACCES);
    ScanSnapshotStore unplaced(nested, noFolder);
    EXPECT_FALSE(awaited(unplaced.saveSnapshot(snapshotOf(ScanResult()))));
    EXPECT_FALSE(QFileInfo::exists(nested));
}

// A history that cannot be looked at, read or written fails the recording
// and stays as it was: a disk's error (a stale network handle, an I/O error)
// says nothing of the file, so it is never set aside for one, and a file that
// cannot be used is set aside only when the move is done, also where the
// rename that must not replace is refused and the one that may fails. A
// write refused for room or by the disk names the file and its folder.
TEST(ScanHistoryStoreTest, FailuresThroughTheFileSystemFailTheRecordingAndKeepTheFile)
{
    using Operation = tarnel::testing::FaultyFileSystem::Operation;
    struct Fault {
        Operation operation;
        int error;
    };
    struct Case {
        const char *name;
        QByteArray existing; // empty: a good history
        std::vector<Fault> faults;
        const char *said; // how the message begins, "%1" the folder
    };
    const Case cases[] = {
        {"a stale handle at the first look", {}, {{Operation::status, ESTALE}, {Operation::readFile, ESTALE}}, ""},
        {"an I/O error reading", {}, {{Operation::readFile, EIO}}, ""},
        {"no room for the new file",
         {},
         {{Operation::write, ENOSPC}},
         "scan-history.json could not be written in %1 (No space left on device): make room"},
        {"over the quota", {}, {{Operation::write, EDQUOT}}, "scan-history.json could not be written in %1 (Disk quota"},
        {"an I/O error writing", {}, {{Operation::write, EIO}}, "scan-history.json could not be written in %1 (Input"},
        {"an unusable file that cannot be moved", "nope", {{Operation::rename, EACCES}}, ""},
        {"an unusable file whose fallback rename fails too", "nope", {{Operation::rename, EINVAL}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        const QString path = tree.path(QStringLiteral("scan-history.json"));
        if (c.existing.isEmpty()) {
            ASSERT_TRUE(ScanHistoryStore(path).recordScanNow(record(QStringLiteral("A"))));
        } else {
            tree.file(QStringLiteral("scan-history.json"), c.existing);
        }
        const QByteArray before = readBytes(path);
        tarnel::testing::FaultyFileSystem fs;
        for (const Fault &fault : c.faults)
            fs.fail(fault.operation, path, fault.error);

        const Result<ScanHistoryMatch> recorded = ScanHistoryStore(path, fs).recordScanNow(record(QStringLiteral("B")));

        ASSERT_FALSE(recorded);
        const QString said = QString::fromUtf8(c.said);
        EXPECT_TRUE(recorded.error().startsWith(said.isEmpty() ? said : said.arg(tree.root())))
            << recorded.error().toStdString();
        EXPECT_EQ(readBytes(path), before);
        EXPECT_TRUE(asideFiles(tree.root(), QStringLiteral("scan-history.invalid-")).isEmpty());
        EXPECT_EQ(QDir(tree.root()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("scan-history.json")});
    }
}

// A disk with room for the lock but not for the new history: the recording
// fails naming the file and its folder, and the history stays.
TEST(ScanHistoryStoreTest, ARecordingWithNoRoomForTheNewHistoryNamesItAndItsFolder)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("mount"));
    const auto mount = tarnel::testing::ScratchMount::over(tree.path(QStringLiteral("mount")));
    if (!mount)
        GTEST_SKIP() << "no file system can be mounted here";
    const QString path = tree.path(QStringLiteral("mount/scan-history.json"));
    ASSERT_TRUE(ScanHistoryStore(path).recordScanNow(record(QStringLiteral("A"))));
    const QByteArray before = readBytes(path);
    ScanHistoryRecord large = record(QStringLiteral("A"));
    for (int i = 0; i < 20'000; ++i)
        large.projects.append(ScanHistoryProject{QString(64, QLatin1Char('b')), QString::number(i), i, true});

    const Result<ScanHistoryMatch> recorded = ScanHistoryStore(path).recordScanNow(large);

    ASSERT_FALSE(recorded);
    EXPECT_EQ(recorded.error(), QStringLiteral("scan-history.json could not be written in ")
                                    + tree.path(QStringLiteral("mount"))
                                    + QStringLiteral(" (No space left on device): make room on that disk, and the "
                                                     "file can be saved again."));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(QDir(tree.path(QStringLiteral("mount"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("scan-history.json")});
}

// Two processes recording into one history at once: each recording reads,
// changes and writes the file under its lock, so none replaces a file that
// another recording has changed since it was read.
namespace {

// What each of two recorders (`program`) said it recorded, with their exit codes and errors.
struct TwoRecorders {
    QSet<QUuid> recorded;
    QList<int> exitCodes;
    QString errors;
};

// One recorder for each path, all at once: each records into its path (the
// same file, or the same file through two mounts).
TwoRecorders runRecorders(const QString &program, const QStringList &paths, int perProcess)
{
    TwoRecorders run;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString &path : paths) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProgram(program);
        processes.back()->setArguments({path, QString::number(perProcess)});
        processes.back()->start();
    }
    for (const auto &process : processes) {
        EXPECT_TRUE(process->waitForFinished(120'000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        run.exitCodes.append(process->exitCode());
        run.errors += QString::fromLocal8Bit(process->readAllStandardError());
        const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.isEmpty())
                run.recorded.insert(QUuid::fromString(QLatin1String(line)));
        }
    }
    return run;
}

TwoRecorders runTwoRecorders(const QString &program, const QString &firstPath, const QString &secondPath,
                             int perProcess)
{
    return runRecorders(program, {firstPath, secondPath}, perProcess);
}

QSet<QUuid> recordIdsIn(const QString &path)
{
    QSet<QUuid> kept;
    const QJsonArray records =
        QJsonDocument::fromJson(readBytes(path)).object().value(QStringLiteral("records")).toArray();
    for (const QJsonValue &stored : records)
        kept.insert(QUuid::fromString(stored.toObject().value(QStringLiteral("id")).toString()));
    return kept;
}

} // namespace

TEST(ScanHistoryStoreTest, RecordingsOfTwoProcessesAtOnceAreAllKept)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("data/scan-history.json"));
    constexpr int perProcess = int(ScanHistoryStore::recordLimit / 2);
    const TwoRecorders run = runTwoRecorders(QStringLiteral(TARNEL_HISTORY_RECORDER), path, path, perProcess);
    EXPECT_EQ(run.exitCodes, QList<int>({0, 0})) << run.errors.toStdString();
    ASSERT_EQ(run.recorded.size(), 2 * perProcess) << "each process says every recording succeeded";

    const QSet<QUuid> kept = recordIdsIn(path);
    EXPECT_EQ(kept.size(), 2 * perProcess);
    EXPECT_EQ((run.recorded - kept).size(), 0) << "recordings lost";
    EXPECT_TRUE(asideFiles(tree.path(QStringLiteral("data")), QStringLiteral("scan-history.invalid-")).isEmpty());
}

#if defined(TARNEL_HISTORY_RECORDER_UNSHARED_LOCKS)
// Two machines on one network home whose flocks each keeps to itself, and a
// file system without flocks (an NFS home without its lock daemon): the
// history's lock is a file only one of them can make, judged by what it says
// (here a lock left when its holder's boot ended, taken over), so every
// recording reported as saved is in the file.
TEST(ScanHistoryStoreTest, RecordingsOfTwoProcessesWhoseLocksAreNotSharedOrMissingAreNeverLostUnsaid)
{
    constexpr int rounds = 3;
    constexpr int perProcess = int(ScanHistoryStore::recordLimit / 2);
    for (const char *program : {TARNEL_HISTORY_RECORDER_UNSHARED_LOCKS, TARNEL_HISTORY_RECORDER_NO_FLOCKS}) {
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(QStringLiteral("%1, round %2").arg(QLatin1String(program)).arg(round).toStdString());
            TreeBuilder tree;
            tree.file(QStringLiteral("data/scan-history.json.lock"),
                      "tarnel-lock 2\nhost " + QSysInfo::machineHostName().toUtf8() + "\nmachine "
                          + QSysInfo::machineUniqueId() + "\nboot earlier\nspace x\nprocess 42\ntoken gone\n");
            const QString path = tree.path(QStringLiteral("data/scan-history.json"));
            const TwoRecorders run = runTwoRecorders(QString::fromUtf8(program), path, path, perProcess);
            const QSet<QUuid> kept = recordIdsIn(path);
            EXPECT_EQ((run.recorded - kept).size(), 0) << "recordings reported as saved were lost";
            EXPECT_EQ(run.exitCodes, QList<int>({0, 0})) << run.errors.toStdString();
            EXPECT_EQ(kept.size(), 2 * perProcess);
            EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList{QStringLiteral("scan-history.json")});
        }
    }
}
#endif

#if defined(TARNEL_HISTORY_RECORDER_NO_LINKS)
// Sixteen recorders at once where hard links and renames that must not
// replace are refused (FAT through FUSE), over a lock
// its holder left when its boot ended: each takes the lock in turn, every
// recording is kept, and nothing but the history is left.
TEST(ScanHistoryStoreTest, RecordingsOfSixteenProcessesWhereLinksAreRefusedAreAllKept)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("data/scan-history.json.lock"),
              "tarnel-lock 2\nhost " + QSysInfo::machineHostName().toUtf8() + "\nmachine " + QSysInfo::machineUniqueId()
                  + "\nboot earlier\nspace x\nprocess 42\ntoken gone\n");
    const QString path = tree.path(QStringLiteral("data/scan-history.json"));
    const TwoRecorders run = runRecorders(QStringLiteral(TARNEL_HISTORY_RECORDER_NO_LINKS), QStringList(16, path), 1);
    EXPECT_EQ(run.exitCodes, QList<int>(16, 0)) << run.errors.toStdString();
    EXPECT_EQ(run.recorded.size(), 16);
    EXPECT_EQ(recordIdsIn(path), run.recorded);
    EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList{QStringLiteral("scan-history.json")});
}
#endif

// Sixteen recorders at once on a real FAT file system mounted through FUSE,
// as a USB stick is: links are refused, so each lock is made, flocked and
// then written. Every recording is kept, and no lock is left.
TEST(ScanHistoryStoreTest, RecordingsOfSixteenProcessesOnAFatFileSystemAreAllKept)
{
    tarnel::testing::FatMount fat;
    if (!fat.isMounted())
        GTEST_SKIP() << fat.whyNot().toStdString();
    const QString path = fat.folder() + QStringLiteral("/scan-history.json");
    const TwoRecorders run = runRecorders(QStringLiteral(TARNEL_HISTORY_RECORDER), QStringList(16, path), 1);
    EXPECT_EQ(run.exitCodes, QList<int>(16, 0)) << run.errors.toStdString();
    EXPECT_EQ(run.recorded.size(), 16);
    EXPECT_EQ(recordIdsIn(path), run.recorded);
    EXPECT_EQ(entriesIn(fat.folder()), QStringList{QStringLiteral("scan-history.json")});
}

// A network mount that shows this user's files under another owner number
// (NFS with squashed ids, sshfs without id mapping). Recorders through it
// take over a lock their gone predecessor left and wait for each other's,
// for a lock is judged against the owner the mount shows for this process's
// own files; a lock of a real other user there is still refused and kept.
TEST(ScanHistoryStoreTest, AMountThatShowsThisUserAsAnotherKeepsRecordingsAndRefusesAnotherUsersLock)
{
    constexpr uid_t shownAs = 65534;
    tarnel::testing::TwoMountsOfOneFolder mounts(shownAs);
    if (!mounts.isMounted())
        GTEST_SKIP() << mounts.whyNot().toStdString();
    const QString name = QStringLiteral("/scan-history.json");
    const QString lockName = name + QStringLiteral(".lock");
    {
        QFile gone(mounts.folder() + lockName);
        ASSERT_TRUE(gone.open(QIODevice::WriteOnly));
        gone.write("tarnel-lock 2\nhost " + QSysInfo::machineHostName().toUtf8() + "\nmachine "
                   + QSysInfo::machineUniqueId() + "\nboot earlier\nspace x\nprocess 42\ntoken gone\n");
    }
    ASSERT_EQ(QFileInfo(mounts.first() + lockName).ownerId(), shownAs) << "the mount shows this user as another";
    QStringList paths;
    for (int i = 0; i < 8; ++i)
        paths.append((i % 2 == 0 ? mounts.first() : mounts.second()) + name);
    const TwoRecorders run = runRecorders(QStringLiteral(TARNEL_HISTORY_RECORDER), paths, 2);
    EXPECT_EQ(run.exitCodes, QList<int>(8, 0)) << run.errors.toStdString();
    EXPECT_EQ(run.recorded.size(), 8 * 2);
    EXPECT_EQ(recordIdsIn(mounts.folder() + name), run.recorded);
    EXPECT_EQ(entriesIn(mounts.folder()), QStringList{QStringLiteral("scan-history.json")});

    const std::optional<tarnel::testing::OtherUser> user = tarnel::testing::otherUser();
    if (!user)
        GTEST_SKIP() << "no other user to own a lock";
    ASSERT_NE(user->uid, shownAs);
    {
        QFile theirs(mounts.folder() + lockName);
        ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
        theirs.write("theirs");
    }
    ASSERT_TRUE(tarnel::testing::giveTo(mounts.folder() + lockName, *user));
    ASSERT_TRUE(tarnel::testing::ageBy(mounts.folder() + lockName, 60)) << "older than a lock being made";
    const QByteArray before = readBytes(mounts.folder() + name);
    const Result<ScanHistoryMatch> refused =
        ScanHistoryStore(mounts.first() + name).recordScanNow(record(QStringLiteral("B")));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), mounts.first() + lockName
                                   + QStringLiteral(" belongs to another user. Remove it, and the file can be saved "
                                                    "again."));
    EXPECT_EQ(readBytes(mounts.folder() + lockName), "theirs");
    EXPECT_EQ(readBytes(mounts.folder() + name), before);
}

// The same through two real mounts of one folder that do not share locks.
TEST(ScanHistoryStoreTest, RecordingsThroughTwoMountsThatDoNotShareLocksAreNeverLostUnsaid)
{
    tarnel::testing::TwoMountsOfOneFolder mounts;
    if (!mounts.isMounted())
        GTEST_SKIP() << mounts.whyNot().toStdString();
    constexpr int perProcess = int(ScanHistoryStore::recordLimit / 2);
    const QString name = QStringLiteral("/scan-history.json");
    const TwoRecorders run = runTwoRecorders(QStringLiteral(TARNEL_HISTORY_RECORDER), mounts.first() + name,
                                             mounts.second() + name, perProcess);
    const QSet<QUuid> kept = recordIdsIn(mounts.folder() + name);
    EXPECT_EQ((run.recorded - kept).size(), 0) << "recordings reported as saved were lost";
    EXPECT_EQ(run.exitCodes, QList<int>({0, 0})) << run.errors.toStdString();
    EXPECT_EQ(kept.size(), 2 * perProcess);
}

// Eight recorders at once, four through each of two mounts that do not
// share flocks: every recording reported as saved is in the file.
TEST(ScanHistoryStoreTest, RecordingsOfEightProcessesThroughTwoMountsAreAllKept)
{
    tarnel::testing::TwoMountsOfOneFolder mounts;
    if (!mounts.isMounted())
        GTEST_SKIP() << mounts.whyNot().toStdString();
    constexpr int perProcess = 3;
    const QString name = QStringLiteral("/scan-history.json");
    QStringList paths;
    for (int i = 0; i < 8; ++i)
        paths.append((i % 2 == 0 ? mounts.first() : mounts.second()) + name);
    const TwoRecorders run = runRecorders(QStringLiteral(TARNEL_HISTORY_RECORDER), paths, perProcess);
    EXPECT_EQ(run.exitCodes, QList<int>(8, 0)) << run.errors.toStdString();
    EXPECT_EQ(run.recorded.size(), 8 * perProcess);
    EXPECT_EQ(recordIdsIn(mounts.folder() + name), run.recorded);
    EXPECT_EQ(entriesIn(mounts.folder()), QStringList{QStringLiteral("scan-history.json")});
}

namespace {

// The real file system, counting the whole-file reads it is asked for.
class CountedReads final : public platform::PosixFileSystem {
public:
    int readFile(const QByteArray &path, QByteArray &out, qint64 maxBytes) const override
    {
        ++m_reads;
        return PosixFileSystem::readFile(path, out, maxBytes);
    }
    int reads() const { return m_reads.load(); }

private:
    mutable std::atomic<int> m_reads{0};
};

struct FileIdentity {
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

FileIdentity identity(const QString &path)
{
    platform::FileStatus status;
    if (platform::posixFileSystem().status(QFile::encodeName(path), false, status) != 0)
        return {};
    return {status.size, status.inode};
}

} // namespace

// A file over what its store can hold (here one byte over, sparse, so it
// costs nothing to make however large) is refused by its size before it is
// opened, with a sentence that says so, and its bytes stay as they were.
TEST(ScanStoresTest, AFileOverItsStoresLimitIsRefusedUnreadAndKept)
{
    const QString tooLarge = QStringLiteral("The file is larger than ");
    struct Case {
        const char *name;
        const char *fileName;
        qint64 limit;
        std::function<QString(const QString &path, const platform::FileSystem &fs)> use;
    };
    const Case cases[] = {
        {"restoring a growth match", "scan-history.json", ScanHistoryStore::defaultFileByteLimit,
         [](const QString &path, const platform::FileSystem &fs) {
             ScanHistoryStore store(path, fs);
             const auto match = store.loadGrowthMatchNow(QUuid::createUuid());
             return match ? QStringLiteral("restored") : match.error();
         }},
        {"loading the saved scan", "scan-snapshot.json", ScanSnapshotStore::defaultFileByteLimit,
         [](const QString &path, const platform::FileSystem &fs) {
             ScanSnapshotStore store(path, fs);
             const ScanSnapshotLoadResult loaded = store.loadNow();
             EXPECT_EQ(loaded.kind, ScanSnapshotLoadResult::Kind::failed);
             return loaded.message;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        const QString path = tree.path(QString::fromLatin1(c.fileName));
        tree.sparseFile(QString::fromLatin1(c.fileName), c.limit + 1);
        const FileIdentity before = identity(path);
        CountedReads fs;
        const QString message = c.use(path, fs);
        EXPECT_TRUE(message.contains(tooLarge + QString::number(c.limit / (1024 * 1024)) + QStringLiteral(" MiB")))
            << message.toStdString();
        EXPECT_EQ(fs.reads(), 0) << "refused before it is opened";
        EXPECT_EQ(identity(path), before);
    }

    // A recording moves the file aside whole, and starts a new history.
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("scan-history.json"));
    tree.sparseFile(QStringLiteral("scan-history.json"), ScanHistoryStore::defaultFileByteLimit + 1);
    const FileIdentity before = identity(path);
    CountedReads fs;
    ScanHistoryStore store(path, fs);
    const Result<ScanHistoryMatch> recorded = store.recordScanNow(record(QStringLiteral("A")));
    ASSERT_TRUE(recorded) << recorded.error().toStdString();
    EXPECT_EQ(fs.reads(), 0);
    const QStringList aside = asideFiles(tree.root(), QStringLiteral("scan-history.invalid-"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(identity(tree.path(aside.first())), before);
    EXPECT_EQ(QJsonDocument::fromJson(readBytes(path)).object().value(QStringLiteral("records")).toArray().size(), 1);
}

// A store never writes a file larger than it reads back: the history keeps
// fewer of its oldest records, a single record or a saved scan over the
// limit fails and leaves the old file.
TEST(ScanStoresTest, NoStoreWritesAFileItsLimitWouldRefuse)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("scan-history.json"));
    ScanHistoryRecord sized = record(QStringLiteral("A"));
    for (int i = 0; i < 20; ++i)
        sized.projects.append(ScanHistoryProject{QString(64, QLatin1Char('0' + i % 10)), QStringLiteral("p"), 1, true});
    qint64 oneRecord = 0;
    {
        ScanHistoryStore measuring(tree.path(QStringLiteral("measure.json")));
        ASSERT_TRUE(measuring.recordScanNow(sized));
        oneRecord = QFileInfo(tree.path(QStringLiteral("measure.json"))).size();
    }
    // Room for three such records, not four.
    const qint64 limit = oneRecord * 3 + oneRecord / 2;
    ScanHistoryStore store(path, platform::posixFileSystem(), limit);
    QList<QUuid> recorded;
    for (int i = 0; i < 6; ++i) {
        sized.id = QUuid::createUuid();
        ASSERT_TRUE(store.recordScanNow(sized));
        recorded.append(sized.id);
        EXPECT_LE(QFileInfo(path).size(), limit);
    }
    const QJsonArray kept =
        QJsonDocument::fromJson(readBytes(path)).object().value(QStringLiteral("records")).toArray();
    ASSERT_GE(kept.size(), 2) << "only what does not fit is dropped";
    EXPECT_LE(kept.size(), 3);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(QUuid::fromString(kept.at(i).toObject().value(QStringLiteral("id")).toString()),
                  recorded.at(recorded.size() - kept.size() + i))
            << "the newest are kept, in order";
    }

    const QByteArray before = readBytes(path);
    ScanHistoryRecord huge = sized;
    huge.id = QUuid::createUuid();
    for (int i = 0; i < 200; ++i)
        huge.projects.append(sized.projects.first());
    const Result<ScanHistoryMatch> refused = store.recordScanNow(huge);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), QStringLiteral("The file would be larger than %1 bytes, more than could be read back, "
                                              "so it was not written.")
                                   .arg(limit));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(store.loadGrowthMatchNow(recorded.constLast()).value().has_value());

    const QString snapshotPath = tree.path(QStringLiteral("scan-snapshot.json"));
    const ScanSnapshot snapshot = snapshotOf(demoScanResult());
    ASSERT_TRUE(ScanSnapshotStore(snapshotPath).saveNow(snapshot));
    const QByteArray saved = readBytes(snapshotPath);
    ScanSnapshotStore small(snapshotPath, platform::posixFileSystem(), saved.size() - 1);
    const Result<void> notSaved = small.saveNow(snapshot);
    ASSERT_FALSE(notSaved);
    EXPECT_TRUE(notSaved.error().startsWith(QStringLiteral("The file would be larger than")))
        << notSaved.error().toStdString();
    EXPECT_EQ(readBytes(snapshotPath), saved);
}

// What stands at the history's lock file cannot hold a recording, nor the
// application's quitting: a FIFO, a socket, a folder or a link there is
// refused at once (opening a FIFO would wait for a writer), named with its
// path, and a recording that waits for another holder's lock is given up
// when the store goes.
TEST(ScanHistoryStoreTest, ALockThatCannotBeTakenNeverHoldsARecordingOrTheQuitting)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("data"));
    const QString path = tree.path(QStringLiteral("data/scan-history.json"));
    const QString lockPath = path + QStringLiteral(".lock");
    const QByteArray lockBytes = QFile::encodeName(lockPath);
    const struct {
        const char *what;
        std::function<bool()> stage;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(lockBytes.constData(), 0600) == 0; }},
        {"a socket",
         [&] {
             tree.socket(QStringLiteral("data/scan-history.json.lock"));
             return true;
         }},
        {"a folder", [&] { return QDir().mkdir(lockPath); }},
        {"a link", [&] { return ::symlink("scan-history.json", lockBytes.constData()) == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto store = std::make_unique<ScanHistoryStore>(path);
        ASSERT_EQ(store->lockFilePath(), lockPath);
        ASSERT_TRUE(c.stage());
        QFuture<Result<ScanHistoryMatch>> recording = store->recordScan(record(QStringLiteral("A")));
        if (!waitForFuture(recording)) {
            // What frees a recording stuck in opening the FIFO, so that the
            // test fails rather than hangs.
            const int writer = ::open(lockBytes.constData(), O_WRONLY | O_NONBLOCK);
            ADD_FAILURE() << "the recording waits on the FIFO";
            ASSERT_TRUE(waitForFuture(recording));
            ::close(writer);
        }
        ASSERT_FALSE(recording.result());
        EXPECT_EQ(recording.result().error(),
                  lockPath + QStringLiteral(" is not a regular file. Remove it, and the file can be saved again."));
        EXPECT_FALSE(QFileInfo::exists(path)) << "nothing recorded without the lock";
        EXPECT_TRUE(QFileInfo(lockPath).isSymLink() || QFileInfo::exists(lockPath)) << "nothing removed";
        ASSERT_TRUE(QDir().rmdir(lockPath) || QFile::remove(lockPath));
    }

    auto store = std::make_unique<ScanHistoryStore>(path);
    const auto held = platform::CreationLock::acquire(path, 0ms);
    ASSERT_TRUE(held);
    QFuture<Result<ScanHistoryMatch>> waiting = store->recordScan(record(QStringLiteral("B")));
    EXPECT_FALSE(waitForFuture(waiting, 200ms)) << "waits while another holds the lock";

    // The lock's own patience is far longer than this bound.
    std::unique_ptr<QThread> quitting(QThread::create([&store] { store.reset(); }));
    quitting->start();
    const bool quit = QTest::qWaitFor([&quitting] { return quitting->isFinished(); }, 10'000);
    quitting->wait();
    EXPECT_TRUE(quit) << "quitting waited for the other holder's lock";
    EXPECT_FALSE(QFileInfo::exists(path));
}

namespace {

// The real file system, whose rename that must not replace answers EINVAL,
// as NFS and many FUSE mounts do.
class NoRenameWithoutReplacing final : public platform::PosixFileSystem {
public:
    int rename(const QByteArray &from, const QByteArray &to, RenameMode mode) const override
    {
        if (mode == RenameMode::noReplace)
            return EINVAL;
        return PosixFileSystem::rename(from, to, mode);
    }
};

// The real file system, whose first whole read of `path` gives its bytes cut
// short, as a mount that cached the file another machine has just replaced
// gives them.
class FirstReadCutShort final : public platform::PosixFileSystem {
public:
    explicit FirstReadCutShort(QString path) : m_path(QFile::encodeName(path)) {}
    int readFile(const QByteArray &path, QByteArray &out, qint64 maxBytes) const override
    {
        const int error = PosixFileSystem::readFile(path, out, maxBytes);
        if (error == 0 && path == m_path && !m_cut.exchange(true))
            out.chop(out.size() / 2);
        return error;
    }

private:
    QByteArray m_path;
    mutable std::atomic<bool> m_cut{false};
};

// The real file system, with another program's step taken once, right
// before an atomic write makes its new file.
class StepBeforeTheNewFile final : public platform::PosixFileSystem {
public:
    explicit StepBeforeTheNewFile(std::function<void()> step) : m_step(std::move(step)) {}

protected:
    int beforeAtomicWriteStep(AtomicWriteStep step, const QByteArray &) const override
    {
        if (step == AtomicWriteStep::create && !m_taken.exchange(true))
            m_step();
        return 0;
    }

private:
    std::function<void()> m_step;
    mutable std::atomic<bool> m_taken{false};
};

} // namespace

// A data folder removed while a save runs (after the save made it, before
// its new file), or replaced by a file: the save names the file and the
// folder and says what helps, and the next save makes the folder again.
TEST(ScanStoresTest, ASaveWhoseFolderWentAwayNamesTheFileAndItsFolder)
{
    const struct {
        const char *what;
        bool replacedByAFile;
        const char *says;
    } cases[] = {
        {"the folder removed", false,
         " (No such file or directory): the folder was removed while the file was saved, and the next save makes it "
         "again."},
        {"a file in the folder's place", true,
         " (Not a directory): something that is not a folder stands where a folder of that path belongs; move it "
         "away, and the file can be saved again."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TreeBuilder tree;
        const QString folder = tree.path(QStringLiteral("data"));
        const QString path = folder + QStringLiteral("/scan-snapshot.json");
        const StepBeforeTheNewFile fs([&] {
            ASSERT_TRUE(QDir(folder).removeRecursively());
            if (c.replacedByAFile)
                tree.file(QStringLiteral("data"), QByteArray("mine\n"));
        });
        const Result<void> saved = ScanSnapshotStore(path, fs).saveNow(snapshotOf(demoScanResult()));
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(),
                  QStringLiteral("scan-snapshot.json could not be written in ") + folder + QString::fromUtf8(c.says))
            << saved.error().toStdString();
        if (c.replacedByAFile) {
            EXPECT_EQ(readBytes(folder), QByteArray("mine\n")) << "the file in its place is left as it was";
        } else {
            EXPECT_TRUE(ScanSnapshotStore(path).saveNow(snapshotOf(demoScanResult())));
            EXPECT_TRUE(QFileInfo(path).isFile());
        }
    }
}

// Where the rename that must not replace is refused with EINVAL, an unusable
// history and an unusable saved scan are still set aside under their fresh
// names, and the history records again.
TEST(ScanStoresTest, AnUnusableFileIsSetAsideWhereTheRenameThatMustNotReplaceIsRefused)
{
    const NoRenameWithoutReplacing fs;
    TreeBuilder tree;
    tree.file(QStringLiteral("scan-history.json"), QByteArray("nope"))
        .file(QStringLiteral("scan-snapshot.json"), QByteArray("nope too"));
    const QString historyPath = tree.path(QStringLiteral("scan-history.json"));
    const ScanHistoryStore history(historyPath, fs);
    const Result<ScanHistoryMatch> recorded = history.recordScanNow(record(QStringLiteral("A")));
    ASSERT_TRUE(recorded) << recorded.error().toStdString();
    const QStringList historyAside = asideFiles(tree.root(), QStringLiteral("scan-history.invalid-"));
    ASSERT_EQ(historyAside.size(), 1);
    EXPECT_EQ(readBytes(tree.path(historyAside.first())), "nope");
    EXPECT_EQ(recordIdsIn(historyPath).size(), 1);

    const ScanSnapshotStore snapshots(tree.path(QStringLiteral("scan-snapshot.json")), fs);
    const ScanSnapshotLoadResult loaded = snapshots.loadNow();
    ASSERT_EQ(loaded.kind, ScanSnapshotLoadResult::Kind::isolated);
    ASSERT_TRUE(loaded.issue->quarantinedURL);
    EXPECT_EQ(readBytes(*loaded.issue->quarantinedURL), "nope too");
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("scan-snapshot.json"))));
}

// A first read that cannot be decoded while the disk holds a good history
// (another machine's, just written, seen cut short through a cache) is read
// again before anything is set aside: the history's records stay.
TEST(ScanHistoryStoreTest, AGoodHistoryFirstReadCutShortIsReadAgainAndKept)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("scan-history.json"));
    const ScanHistoryRecord first = record(QStringLiteral("A"));
    ASSERT_TRUE(ScanHistoryStore(path).recordScanNow(first));

    const FirstReadCutShort fs(path);
    const ScanHistoryRecord second = record(QStringLiteral("A"));
    const Result<ScanHistoryMatch> recorded = ScanHistoryStore(path, fs).recordScanNow(second);
    ASSERT_TRUE(recorded) << recorded.error().toStdString();
    EXPECT_EQ(recordIdsIn(path), QSet<QUuid>({first.id, second.id}));
    EXPECT_TRUE(asideFiles(tree.root(), QStringLiteral("scan-history.invalid-")).isEmpty());
}

// A data folder that does not let the user write in it (made read-only after
// a first run): the history's lock and a save name the folder and say what
// to change. The lock is taken by a real process of another user, which the
// folder's mode binds where the test runs as root; the save meets EACCES
// through the file system.
TEST(ScanStoresTest, AFolderThatRefusesWritingIsNamedWithWhatToChange)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("data"));
    const QString folder = tree.path(QStringLiteral("data"));
    const QString advice = folder
                           + QStringLiteral(" does not let Tarnel write in it (Permission denied): change its "
                                            "permissions so that you can create files in it.");

    tarnel::testing::FaultyFileSystem readOnly;
    readOnly.fail(tarnel::testing::FaultyFileSystem::Operation::write, folder + QStringLiteral("/scan-snapshot.json"),
                  EACCES);
    const Result<void> saved = ScanSnapshotStore(folder + QStringLiteral("/scan-snapshot.json"), readOnly)
                                   .saveNow(snapshotOf(demoScanResult()));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), advice);

    const std::optional<tarnel::testing::OtherUser> user = tarnel::testing::otherUser();
    if (!user)
        GTEST_SKIP() << "no other user to run the recorder as";
    ASSERT_TRUE(tarnel::testing::giveTo(tree.root(), *user));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    QProcess recorder;
    tarnel::testing::runAs(recorder, *user);
    recorder.start(QStringLiteral(TARNEL_HISTORY_RECORDER),
                   {folder + QStringLiteral("/scan-history.json"), QStringLiteral("1")});
    ASSERT_TRUE(recorder.waitForFinished(60'000));
    EXPECT_EQ(recorder.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(recorder.readAllStandardError()).trimmed(), advice);
    EXPECT_EQ(entriesIn(folder), QStringList());
}

// A recorder killed at any moment of its recordings leaves nothing at a name
// of its own but its lock and the temporaries' form: the next recording
// takes the lock over at once, and once the sweep's bound has passed a save
// leaves the history alone in its folder.
TEST(ScanHistoryStoreTest, ARecorderKilledAtAnyMomentLeavesNothingThatStaysOrBlocks)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("data"));
    const QString folder = tree.path(QStringLiteral("data"));
    const QString path = folder + QStringLiteral("/scan-history.json");
    const QRegularExpression ours(QStringLiteral(
        "^(scan-history\\.json|scan-history\\.json\\.lock|\\.scan-history\\.json\\.tarnel-tmp-[0-9a-z]{16})$"));
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    const ScanHistoryStore store(path, platform::posixFileSystem(), ScanHistoryStore::defaultFileByteLimit, 20s);
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        QProcess recorder;
        recorder.start(QStringLiteral(TARNEL_HISTORY_RECORDER), {path, QStringLiteral("1000")});
        ASSERT_TRUE(recorder.waitForStarted());
        QThread::usleep(random.bounded(300'000));
        ::kill(pid_t(recorder.processId()), SIGKILL);
        ASSERT_TRUE(recorder.waitForFinished(20'000));
        for (const QString &entry : entriesIn(folder))
            EXPECT_TRUE(ours.match(entry).hasMatch()) << entry.toStdString();

        const Result<ScanHistoryMatch> recorded = store.recordScanNow(record(QStringLiteral("A")));
        ASSERT_TRUE(recorded) << recorded.error().toStdString();
        EXPECT_FALSE(QFileInfo::exists(store.lockFilePath()));
    }
    for (const QString &entry : entriesIn(folder)) {
        if (entry.startsWith(QLatin1Char('.'))) {
            ASSERT_TRUE(tarnel::testing::ageBy(folder + QLatin1Char('/') + entry, 2 * 60 * 60));
        }
    }
    ASSERT_TRUE(store.recordScanNow(record(QStringLiteral("A"))));
    EXPECT_EQ(entriesIn(folder), QStringList{QStringLiteral("scan-history.json")});
}
