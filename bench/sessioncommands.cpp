// The scan session's stores and the session itself under load.

#include "sessioncommands.h"
#include "scancommand.h"

#include "model/paths.h"
#include "session/scansnapshot.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <optional>

using namespace tarnel;

namespace {

std::optional<qint64> numberAfter(const QStringList &arguments, const char *flag)
{
    const qsizetype at = arguments.indexOf(QLatin1String(flag));
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    bool ok = false;
    const qint64 value = arguments.at(at + 1).toLongLong(&ok);
    return ok && value > 0 ? std::optional<qint64>(value) : std::nullopt;
}

qint64 processorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void printValue(const char *name, qint64 value)
{
    std::printf("%s=%lld\n", name, static_cast<long long>(value));
}

// A result shaped like a large developer folder: repositories of a hundred
// artefacts each, every artefact with its project, dates and notes.
ScanResult largeResult(qint64 items)
{
    const QDateTime date(QDate(2026, 2, 14), QTime(17, 3, 9), Qt::UTC);
    QList<ArtefactItem> artefacts;
    artefacts.reserve(items);
    QList<ProjectContext> projects;
    for (qint64 i = 0; i < items; ++i) {
        const qint64 repository = i / 100;
        const QString repositoryPath = QStringLiteral("/Users/developer/Projects/client work/repository-%1").arg(repository);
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
        if (i % 10 == 0)
            projects.append(project);

        ArtefactItem item;
        item.id = QUuid::createUuid();
        item.path = project.projectPath + QStringLiteral("/build-output-%1/node_modules").arg(i % 10);
        item.displayName = QStringLiteral("node_modules");
        item.ecosystem = EcosystemCategory::node;
        item.artefactType = ArtefactType::nodeModules;
        item.project = project;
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
    const std::optional<qint64> items = numberAfter(arguments, "--items");
    if (!items) {
        std::fputs("usage: tarnel-bench snapshot --items N\n", stderr);
        return 2;
    }
    ScanSnapshot snapshot;
    snapshot.capturedAt = QDateTime::currentDateTimeUtc();
    snapshot.rootPaths = {QStringLiteral("/Users/developer/Projects")};
    snapshot.configurationFingerprint = QString(64, QLatin1Char('0'));
    snapshot.historyRecordID = QUuid::createUuid();
    snapshot.result = largeResult(*items);
    const long generatedRss = peakResidentKilobytes();

    std::printf("generated cpu=%lld\n", processorMs());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("scan-snapshot.json"));
    QElapsedTimer timer;
    timer.start();
    {
        const QByteArray bytes = encodeScanSnapshot(snapshot);
        std::printf("encode_ms=%lld cpu=%lld\n", timer.elapsed(), processorMs());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    const qint64 saveMs = timer.elapsed();
    std::printf("saved cpu=%lld\n", processorMs());
    snapshot = ScanSnapshot();
    timer.restart();
    qint64 loaded = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        QByteArray all = file.readAll();
        std::printf("read_ms=%lld cpu=%lld\n", timer.elapsed(), processorMs());
        const auto decoded = decodeScanSnapshot(std::move(all));
        if (!decoded) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(decoded.error().description));
            return 1;
        }
        loaded = decoded->result.artefacts.size();
    }
    const qint64 loadMs = timer.elapsed();
    std::printf("loaded cpu=%lld\n", processorMs());
    printValue("items", loaded);
    printValue("file_bytes", QFile(path).size());
    printValue("save_ms", saveMs);
    printValue("load_ms", loadMs);
    printValue("generated_rss_kb", generatedRss);
    printValue("peak_rss_kb", peakResidentKilobytes());
    return 0;
}

int runHistoryCommand(const QStringList &)
{
    return 2;
}

int runSessionCommand(const QStringList &)
{
    return 2;
}
