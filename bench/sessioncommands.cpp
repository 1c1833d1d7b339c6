// The scan session's stores and the session itself under load.

#include "sessioncommands.h"
#include "arguments.h"
#include "measuring.h"
#include "scancommand.h"

#include "base/paths.h"
#include "platform/files/files.h"
#include "session/scanhistorystore.h"
#include "session/scansessioncontroller.h"
#include "session/scansnapshotstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace tarnel;
using namespace Qt::StringLiterals;
using namespace tarnel::bench;

namespace {

// A result shaped like a large developer folder: repositories of a hundred
// artefacts each, every artefact with its project, dates and notes.
ScanResult largeResult(qint64 items)
{
    // A fixed date keeps the generated items alike from run to run; within this function only the
    // item ids differ.
    const QDateTime date(QDate(2026, 2, 14), QTime(17, 3, 9), Qt::UTC);
    QList<ArtefactItem> artefacts;
    artefacts.reserve(items);
    QList<SharedProject> projects;
    for (qint64 i = 0; i < items; ++i) {
        // Ten items share a package and ten packages share a repository. Item 1234 lands in
        // repository-12, package-3 (34 / 10) and build-output-4, so no two items have the same
        // path.
        const qint64 repository = i / 100;
        const QString repositoryPath =
            QStringLiteral("/Users/developer/Projects/client work/repository-%1").arg(repository);
        ProjectContext project;
        project.projectName = QStringLiteral("package-%1").arg(i % 100 / 10);
        project.projectPath = repositoryPath + QStringLiteral("/packages/") + project.projectName;
        project.repositoryPath = repositoryPath;
        project.subprojectPath = project.projectPath;
        project.detectedEcosystems = {EcosystemCategory::node, EcosystemCategory::rust};
        project.packageManager = QStringLiteral("pnpm");
        project.lockfilePath = project.projectPath + QStringLiteral("/pnpm-lock.yaml");
        project.lastModified = date;
        project.isRecentlyActive = i % 7 == 0;
        // One entry per package: items 10 to 19 name the same project and only item 10 adds it, so
        // 1,000 items give 100 projects.
        if (i % 10 == 0)
            projects.append(project);

        ArtefactItem item;
        item.id = QUuid::createUuid();
        item.path = project.projectPath + QStringLiteral("/build-output-%1/node_modules").arg(i % 10);
        item.displayName = QStringLiteral("node_modules");
        item.ecosystem = EcosystemCategory::node;
        item.artefactType = ArtefactType::nodeModules;
        item.project = project;
        // The remainder is taken before the sum, so sizes run from 1,000 to 100,000,999 bytes.
        // Item 2 gets 1,000 + 15,838 = 16,838; at item 12,628 the product passes the limit and the
        // size drops to 2,132.
        item.sizeBytes = 1000 + i * 7919 % 100000000;
        item.measurementStatus = MeasurementStatus::calculated;
        item.safetyLevel = i % 3 == 0 ? SafetyLevel::reviewFirst : SafetyLevel::safe;
        item.lastModified = date;
        item.reason = QStringLiteral("Installed dependencies; the package manager restores them from the lockfile.");
        item.rebuildHint = QStringLiteral("Run pnpm install in the project folder to restore the dependencies.");
        item.riskNote = QStringLiteral("The project was changed recently; check that no local patch lives here.");
        item.isSelectedByDefault = true;
        artefacts.append(item);
    }
    return ScanResult::build(artefacts, projects, projects.size(), 0);
}

} // namespace

int runSnapshotCommand(const QStringList &arguments)
{
    // Bad arguments end with the usage text and code 2; a save or load that fails later ends with
    // code 1.
    const std::optional<qint64> items = bench::positiveNumberAfter(arguments, "--items"_L1);
    if (!items) {
        std::fputs("usage: tarnel-bench snapshot --items N [--out FILE]\n", stderr);
        return 2;
    }
    // With --out the snapshot stays there, e.g. in a data folder to time a launch that restores it.
    const QString out = bench::valueAfter(arguments, "--out"_L1);
    ScanSnapshot snapshot;
    snapshot.capturedAt = QDateTime::currentDateTimeUtc();
    snapshot.rootPaths = {QStringLiteral("/Users/developer/Projects")};
    snapshot.configurationFingerprint = QString(64, QLatin1Char('0'));
    snapshot.historyRecordID = QUuid::createUuid();
    snapshot.result = largeResult(*items);
    // Read before the store does anything, so that the peak printed at the end can be set against
    // it: the difference is what came on top of generating the items.
    const long generatedRss = peakResidentKilobytes();

    // Declared before the store so that it is destroyed after it. The folder and its contents go
    // when the command returns.
    QTemporaryDir folder;
    ScanSnapshotStore store(out.isEmpty() ? folder.filePath(QStringLiteral("scan-snapshot.json")) : out);
    QElapsedTimer timer;
    timer.start();
    qint64 processor = processorMs();
    // The store gets a copy that shares the artefact list, so freeing the
    // generated items is not counted in either figure.
    QFuture<Result<void>> saved = store.saveSnapshot(snapshot);
    // Blocks until the future is finished, so the figures cover the whole save and not just the
    // call that starts it.
    saved.waitForFinished();
    const qint64 saveMs = timer.elapsed();
    const qint64 saveCpuMs = processorMs() - processor;
    // Checked only after both figures are taken, so that reading the result is not part of them.
    if (!saved.result()) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.result().error()));
        return 1;
    }
    timer.restart();
    processor = processorMs();
    QFuture<ScanSnapshotLoadResult> loaded = store.loadSnapshot();
    loaded.waitForFinished();
    const qint64 loadMs = timer.elapsed();
    const qint64 loadCpuMs = processorMs() - processor;
    const ScanSnapshotLoadResult result = loaded.result();
    // Emptied only now, after the load figures are taken, so that releasing the generated items
    // adds nothing to them.
    snapshot = ScanSnapshot();
    // The snapshot is dereferenced below, which is allowed only once the kind says that one was
    // loaded.
    if (result.kind != ScanSnapshotLoadResult::Kind::loaded) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(result.message));
        return 1;
    }
    printValue("items", result.snapshot->result.artefacts.size());
    printValue("file_bytes", QFile(store.fileUrl()).size());
    printValue("save_ms", saveMs);
    printValue("save_cpu_ms", saveCpuMs);
    printValue("load_ms", loadMs);
    printValue("load_cpu_ms", loadCpuMs);
    printValue("generated_rss_kb", generatedRss);
    printValue("peak_rss_kb", peakResidentKilobytes());
    return 0;
}

namespace {

// Builds the record for scan number index. Each project grows by 13 bytes from one index to the
// next: project 2 in record 3 has 1,000,000 + 1,954 + 39 = 1,001,993 bytes, so two records never
// agree on a project's size.
ScanHistoryRecord historyRecord(qint64 projects, int index)
{
    ScanHistoryRecord record;
    record.id = QUuid::createUuid();
    // One day per index, so a higher index is always a later scan; index 31 falls on 1 February.
    record.capturedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addDays(index);
    // Two configurations in turn, so the match walks back over the other one.
    record.configurationFingerprint = QString(64, index % 2 == 0 ? QLatin1Char('a') : QLatin1Char('b'));
    record.isTotalComparable = true;
    for (qint64 i = 0; i < projects; ++i) {
        const QString path = QStringLiteral("/Users/developer/Projects/repository-%1").arg(i);
        const qint64 bytes = 1000000 + i * 977 + index * 13;
        record.projects.append(ScanHistoryProject{makeRepositoryID(path), lastPathComponent(path), bytes, true});
        record.totalDetectedBytes += bytes;
    }
    // The loop's order need not be the order of the ids, so the list is sorted by id once it is
    // complete.
    std::sort(record.projects.begin(), record.projects.end(),
              [](const ScanHistoryProject &a, const ScanHistoryProject &b) { return a.repositoryID < b.repositoryID; });
    return record;
}

} // namespace

int runHistoryCommand(const QStringList &arguments)
{
    const std::optional<qint64> records = bench::positiveNumberAfter(arguments, "--records"_L1);
    const std::optional<qint64> projects = bench::positiveNumberAfter(arguments, "--projects"_L1);
    if (!records || !projects) {
        std::fputs("usage: tarnel-bench history --records N --projects M\n", stderr);
        return 2;
    }
    QTemporaryDir folder;
    // The history is first filled to N records without timing. These calls hand back their result
    // directly, while the timed ones below return a future.
    ScanHistoryStore store(folder.filePath(QStringLiteral("scan-history.json")));
    for (int i = 0; i < *records; ++i) {
        if (!store.recordScanNow(historyRecord(*projects, i)))
            return 1;
    }
    // Three rounds, each one recording beside a plain read and atomic write of
    // the same bytes, taken in turn so that both meet the same disk.
    QList<qint64> recordTimes;
    QList<qint64> plainTimes;
    // Kept outside the loop because the id of the last recorded scan is what loadGrowthMatch is
    // asked for afterwards.
    ScanHistoryRecord latest;
    QElapsedTimer timer;
    for (int round = 0; round < 3; ++round) {
        // The index carries on from the seeded records, so dates keep rising and the two
        // fingerprints keep alternating. With at least two seeded records, each round has an
        // earlier one with its own fingerprint. The record is built before the timer starts, so
        // building it is not measured.
        latest = historyRecord(*projects, static_cast<int>(*records) + round);
        timer.start();
        QFuture<Result<ScanHistoryMatch>> recorded = store.recordScan(latest);
        recorded.waitForFinished();
        recordTimes.append(timer.elapsed());
        // A recording without a baseline did no comparison, so its time would not stand for the
        // usual case; the command gives up instead of printing it.
        if (!recorded.result() || recorded.result()->isAwaitingBaseline()) {
            std::fputs("recording found no baseline\n", stderr);
            return 1;
        }
        // Opening, reading and writing are all inside the plain figure. The file already holds the
        // record just added, and the copy goes to the same folder.
        timer.restart();
        QFile history(store.fileUrl());
        if (!history.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = history.readAll();
        const QString plainPath = folder.filePath(QStringLiteral("plain.json"));
        if (!platform::Files(platform::posixFileSystem())
                 .writeAtomically(plainPath, bytes, platform::AtomicWriteTerms::inOwnFolder()))
            return 1;
        plainTimes.append(timer.elapsed());
    }
    const qint64 recordMs = median(recordTimes);
    const qint64 plainMs = median(plainTimes);

    timer.restart();
    QFuture<Result<std::optional<ScanHistoryMatch>>> match = store.loadGrowthMatch(latest.id);
    match.waitForFinished();
    const qint64 matchMs = timer.elapsed();
    // Two layers can be empty here: the result when loading failed, and the optional inside it
    // when the record has no match.
    if (!match.result() || !*match.result()) {
        std::fputs("restoring found no match\n", stderr);
        return 1;
    }
    printValue("records", *records);
    printValue("projects_per_record", *projects);
    printValue("file_bytes", QFile(store.fileUrl()).size());
    printValue("record_scan_ms", recordMs);
    printValue("plain_read_and_write_ms", plainMs);
    // Whole percent, so 45 ms against 30 ms prints 150. A plain time that rounds down to 0 ms
    // would divide by zero and prints 0 instead.
    printValue("record_to_plain_percent", plainMs > 0 ? recordMs * 100 / plainMs : 0);
    printValue("load_growth_match_ms", matchMs);
    printValue("peak_rss_kb", peakResidentKilobytes());
    return 0;
}

namespace {

} // namespace

int runSessionCommand(const QStringList &arguments)
{
    // Every argument is taken as a root, so a leading option is refused rather than scanned as a
    // folder name.
    if (arguments.isEmpty() || arguments.first().startsWith(QLatin1String("--"))) {
        std::fputs("usage: tarnel-bench session ROOT...\n", stderr);
        return 2;
    }
    ScanConfigurationSnapshot configuration;
    configuration.rootPaths = arguments;
    // A reference into the configuration itself, so the switches must be set before normalized()
    // is called. Both kinds of run then use that one normalized configuration.
    ScanSettings &settings = configuration.settings;
    settings.scanXcode = settings.scanSwiftPM = settings.scanPackageManagerCaches = false;
    settings.scanOSCaches = settings.scanSimulators = settings.scanDocker = false;
    configuration = configuration.normalized();

    // In turn for three rounds, so that neither gets the warmer caches; the
    // direct run keeps the latest interim result the way the session does.
    QList<qint64> direct, session;
    qint64 artefacts = 0;
    // An untimed pass whose result is dropped. Without it the direct run of the first round would
    // be the first to touch the folders and would pay for reading them from disk.
    configuration.makeScanPlan().scanner().discover(configuration.rootUrls(), {});
    for (int round = 0; round < 3; ++round) {
        {
            // The callback writes to latest by reference, so the run has to be waited for before
            // this block ends.
            QObject receiver;
            ScanResult latest;
            QElapsedTimer timer;
            timer.start();
            QFuture<ScanOutcome> run = configuration.makeScanPlan().run(
                configuration.rootUrls(), {}, &receiver, [&](const ScanUpdate &update) {
                    if (const ScanResult *interim = update.interimResult())
                        latest = *interim;
                });
            waitRunningEvents(run);
            direct.append(timer.elapsed());
            // Overwritten in each round, so the count printed is that of the last direct run.
            artefacts = run.result().result.artefacts.size();
        }
        {
            // New stores in a new folder each round, so no session finds a snapshot or history
            // from the round before. The folder outlives the controller, and building the
            // controller is not timed.
            QTemporaryDir folder;
            ScanSessionController controller(
                ScanResult::empty(),
                std::make_shared<ScanSnapshotStore>(folder.filePath(QStringLiteral("scan-snapshot.json"))),
                std::make_shared<ScanHistoryStore>(folder.filePath(QStringLiteral("scan-history.json"))), false);
            QElapsedTimer timer;
            timer.start();
            waitRunningEvents(controller.startScan(configuration, {}));
            session.append(timer.elapsed());
        }
        // Deletes what the round left queued through deleteLater, so that it neither piles up nor
        // falls into the next round's timing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    printValue("artefacts", artefacts);
    printValue("scan_ms", median(direct));
    printValue("session_ms", median(session));
    // A session of 210 ms beside a direct run of 200 ms prints 5.0, and a faster session prints a
    // negative figure. With a direct median of 0 ms the line is left out.
    if (median(direct) > 0)
        std::printf("session_overhead_percent=%.1f\n",
                    100.0 * (static_cast<double>(median(session)) / static_cast<double>(median(direct)) - 1.0));
    printValue("peak_rss_kb", peakResidentKilobytes());
    return 0;
}
