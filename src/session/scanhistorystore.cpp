#include "session/scanhistorystore.h"

#include "base/fastjson.h"
#include "base/jsonreading.h"
#include "base/paths.h"
#include "platform/creationlock.h"
#include "platform/datafolder.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "session/sessiontexts.h"
#include "session/storefiles.h"

#include <QRandomGenerator>
#include <QThread>

namespace tarnel {

namespace fj = fastjson;

namespace {

// The whole file is read and rewritten at every recording: 30 records of
// thousands of repositories each, so RapidJSON rather than Qt's classes.

// Handed to `sink` piece by piece as it is encoded: 0, or the sink's first error.
int writeArchive(qint64 schemaVersion, const QList<ScanHistoryRecord> &records,
                 const platform::FileSystem::ContentSink &sink)
{
    fj::EscapingOutput output(sink);
    fj::Writer w(output);
    fj::configure(w);
    w.StartObject();
    fj::writeKey(w, "records");
    w.StartArray();
    for (const ScanHistoryRecord &record : records) {
        w.StartObject();
        fj::writeKey(w, "capturedAt");
        fj::writeDate(w, record.capturedAt);
        fj::writeKey(w, "configurationFingerprint");
        fj::writeString(w, record.configurationFingerprint);
        fj::writeKey(w, "id");
        fj::writeUuid(w, record.id);
        fj::writeKey(w, "isTotalComparable");
        w.Bool(record.isTotalComparable);
        fj::writeKey(w, "projects");
        w.StartArray();
        for (const ScanHistoryProject &project : record.projects) {
            w.StartObject();
            fj::writeKey(w, "detectedBytes");
            w.Int64(project.detectedBytes);
            fj::writeKey(w, "displayName");
            fj::writeString(w, project.displayName);
            fj::writeKey(w, "isComparable");
            w.Bool(project.isComparable);
            fj::writeKey(w, "repositoryID");
            fj::writeString(w, project.repositoryID);
            w.EndObject();
        }
        w.EndArray();
        fj::writeKey(w, "totalDetectedBytes");
        w.Int64(record.totalDetectedBytes);
        w.EndObject();
    }
    w.EndArray();
    fj::writeKey(w, "schemaVersion");
    w.Int64(schemaVersion);
    w.EndObject();
    return output.finish();
}

Result<ScanHistoryProject> readHistoryProject(fj::Interner &strings, const fj::Record &record)
{
    ScanHistoryProject project;
    TARNEL_READ_OR_FAIL(project.detectedBytes, fj::requiredInteger(record, "detectedBytes"));
    TARNEL_READ_OR_FAIL(project.displayName, strings.requiredString(record, "displayName"));
    TARNEL_READ_OR_FAIL(project.isComparable, fj::requiredBool(record, "isComparable"));
    TARNEL_READ_OR_FAIL(project.repositoryID, strings.requiredString(record, "repositoryID"));
    return project;
}

Result<ScanHistoryRecord> readRecord(fj::Interner &strings, const fj::Record &object)
{
    ScanHistoryRecord record;
    TARNEL_READ_OR_FAIL(record.capturedAt, fj::requiredDate(object, "capturedAt"));
    TARNEL_READ_OR_FAIL(record.configurationFingerprint, strings.requiredString(object, "configurationFingerprint"));
    TARNEL_READ_OR_FAIL(record.id, fj::requiredUuid(object, "id"));
    TARNEL_READ_OR_FAIL(record.isTotalComparable, fj::requiredBool(object, "isTotalComparable"));
    TARNEL_READ_OR_FAIL(record.totalDetectedBytes, fj::requiredInteger(object, "totalDetectedBytes"));
    TARNEL_READ_OR_FAIL(record.projects,
                        fj::readObjectList<ScanHistoryProject>(object, "projects", [&](const fj::Record &project) {
                            return readHistoryProject(strings, project);
                        }));
    return record;
}

// The records of the file, oldest first; a newer schema is refused before
// the records are looked at.
Result<QList<ScanHistoryRecord>> decodeArchive(QByteArray bytes)
{
    fj::Document document;
    if (const Result<bool> parsed = fj::parseInPlace(document, bytes); !parsed)
        return fail(parsed.error());
    if (!document.IsObject())
        return fail(jsontext::notAnObject(QString()));
    const fj::Record top(document);
    qint64 schema = 0;
    TARNEL_READ_OR_FAIL(schema, fj::requiredInteger(top, "schemaVersion"));
    if (schema > ScanHistoryStore::currentSchemaVersion)
        return fail(unsupportedHistorySchemaText(schema, ScanHistoryStore::currentSchemaVersion));
    fj::Interner strings;
    return fj::readObjectList<ScanHistoryRecord>(top, "records",
                                                 [&](const fj::Record &record) { return readRecord(strings, record); });
}

// The bytes a record adds to the file, separators and a margin included.
qint64 encodedRecordBytes(const ScanHistoryRecord &record)
{
    qint64 bytes = 0;
    const auto count = [&bytes](const char *, qsizetype size) {
        bytes += size;
        return 0;
    };
    (void)writeArchive(ScanHistoryStore::currentSchemaVersion, {record}, count);
    return bytes;
}

// Drops the oldest records until the file fits its limit, keeping the newest
// (the one being recorded) whatever its size: a history of the largest
// scans holds fewer of them rather than become a file it cannot read back.
qsizetype dropOldestBeyondLimit(QList<ScanHistoryRecord> &records, qint64 fileByteLimit)
{
    QList<qint64> sizes;
    qint64 total = 0;
    for (const ScanHistoryRecord &record : records) {
        sizes.append(encodedRecordBytes(record));
        total += sizes.constLast();
    }
    qsizetype dropped = 0;
    while (total > fileByteLimit && dropped < records.size() - 1)
        total -= sizes.at(dropped++);
    records.remove(0, dropped);
    return dropped;
}

} // namespace

ScanHistoryStore::ScanHistoryStore(const QString &filePath, const platform::FileSystem &fileSystem,
                                   qint64 fileByteLimit, std::chrono::milliseconds lockPatience)
    : m_fileUrl(filePath.isEmpty() ? defaultFileUrl() : filePath)
    , m_fileSystem(fileSystem)
    , m_fileByteLimit(fileByteLimit)
    , m_lockPatience(lockPatience)
    , m_worker(QStringLiteral("Scan history"))
{
}

ScanHistoryStore::~ScanHistoryStore()
{
    m_closing.cancel();
}

QString ScanHistoryStore::defaultFileUrl()
{
    return platform::dataFilePath(QStringLiteral("scan-history.json"));
}

QFuture<Result<ScanHistoryMatch>> ScanHistoryStore::recordScan(ScanHistoryRecord record)
{
    return m_worker.run([this, record = std::move(record)] { return recordScanNow(record); });
}

QFuture<Result<ScanHistoryMatch>> ScanHistoryStore::recordScanOf(const QUuid &id, const QDateTime &capturedAt,
                                                                 const QString &fingerprint, const ScanResult &result)
{
    // The result's lists are shared with the caller's, which only reads them
    // or replaces them by copies of its own.
    return m_worker.run([this, id, capturedAt, fingerprint, result] {
        return recordScanNow(makeHistoryRecord(id, capturedAt, fingerprint, result));
    });
}

QFuture<Result<std::optional<ScanHistoryMatch>>> ScanHistoryStore::loadGrowthMatch(QUuid recordID)
{
    return m_worker.run([this, recordID] { return loadGrowthMatchNow(recordID); });
}

Result<ScanHistoryMatch> ScanHistoryStore::recordScanNow(const ScanHistoryRecord &record) const
{
    if (const Result<void> folder = storefiles::makeFolders(m_fileSystem, parentPath(m_fileUrl)); !folder)
        return fail(folder.error());
    // Another process may record into the same file (a second copy of the
    // application, or the benchmark tool): the read, the change and the write
    // run under its lock, or one of two recordings made at once would be lost.
    // Reading needs no lock: the file is only ever replaced whole.
    const auto lock = platform::FileLock::acquire(lockFilePath(), m_lockPatience, m_closing);
    if (!lock)
        return fail(storefiles::lockFailureText(lock.error()));
    // Two machines on one network home may each keep their flocks to
    // themselves: a file only one of them can make orders them too.
    const auto made = platform::CreationLock::acquire(writingFilePath(), m_lockPatience, m_closing);
    if (!made)
        return fail(storefiles::lockFailureText(made.error()));

    // Should a writer still get in between this read and this write, or
    // right after it (one whose file was taken over as gone), the write
    // notices, and the recording starts again from a new read, so that
    // neither recording undoes the other.
    for (int attempt = 1;; ++attempt) {
        std::optional<Result<ScanHistoryMatch>> recorded = recordOnce(record);
        if (recorded)
            return std::move(*recorded);
        if (attempt == replacedWriteAttempts)
            return fail(platform::fileErrorText(platform::replacedByAnotherWriter) + QLatin1Char('.'));
        QThread::msleep(QRandomGenerator::global()->bounded(1u, 25u * unsigned(attempt)));
    }
}

std::optional<Result<ScanHistoryMatch>> ScanHistoryStore::recordOnce(const ScanHistoryRecord &record) const
{
    // A lenient read: a file that cannot be used is moved aside and a new
    // history started, so that one bad file never stops recording.
    QList<ScanHistoryRecord> records;
    qint64 keptBytes = 0;
    std::optional<QString> setAsideAsTooLarge;
    platform::FileVersion replacing;
    if (storefiles::presence(m_fileSystem, m_fileUrl) != storefiles::Presence::missing) {
        Result<storefiles::CurrentFile> current = storefiles::readCurrentFile(m_fileSystem, m_fileUrl, m_fileByteLimit);
        if (current)
            replacing = current->version;
        const qint64 readBytes = current ? current->bytes.size() : 0;
        Result<QList<ScanHistoryRecord>> decoded = current ? decodeArchive(std::move(current->bytes))
                                                           : Result<QList<ScanHistoryRecord>>::failure(current.error());
        if (decoded) {
            records = std::move(*decoded);
            keptBytes = readBytes;
        } else {
            // What was read may be a file that another writer, whose lock
            // this one could not see, replaced a moment later: only the file
            // that could not be used is moved aside.
            if (current) {
                const Result<storefiles::CurrentFile> again = storefiles::readCurrentFile(m_fileSystem, m_fileUrl,
                                                                                          m_fileByteLimit);
                if (again && again->version != current->version)
                    return std::nullopt;
            }
            const QString destination = storefiles::asidePath(m_fileUrl, QStringLiteral("scan-history.invalid-"));
            // Only a history too large to read is told of: its records were
            // good, and later scans are no longer compared with them.
            const auto status = platform::Files(m_fileSystem).status(m_fileUrl, true);
            const bool tooLarge = status && status->size > m_fileByteLimit;
            if (const Result<void> moved = storefiles::moveAside(m_fileSystem, m_fileUrl, destination); !moved)
                return fail(moved.error());
            replacing = platform::FileVersion{};
            if (tooLarge)
                setAsideAsTooLarge = destination;
        }
    }

    records.removeIf([&](const ScanHistoryRecord &kept) { return kept.id == record.id; });
    records.append(record);
    if (records.size() > recordLimit)
        records.remove(0, records.size() - recordLimit);
    // The file already read plus the new record bounds the new file; only when
    // that is over the limit are the records measured one by one.
    qsizetype droppedForSize = 0;
    if (keptBytes + encodedRecordBytes(record) > m_fileByteLimit)
        droppedForSize = dropOldestBeyondLimit(records, m_fileByteLimit);

    if (const auto written = storefiles::replaceVersionStreamed(
            m_fileSystem, m_fileUrl, m_fileByteLimit, replacing,
            [&records](const platform::FileSystem::ContentSink &sink) {
                return writeArchive(currentSchemaVersion, records, sink);
            });
        !written) {
        if (written.error().replacedByAnotherWriter)
            return std::nullopt;
        return fail(written.error().text);
    }
    ScanHistoryMatch match = matchHistoryRecord(records.constLast(), records);
    match.oldestDroppedForSize = droppedForSize;
    match.setAsideAsTooLarge = setAsideAsTooLarge;
    return match;
}

QString ScanHistoryStore::lockFilePath() const
{
    return m_fileUrl + QStringLiteral(".lock");
}

QString ScanHistoryStore::writingFilePath() const
{
    return m_fileUrl + QStringLiteral(".writing");
}

Result<std::optional<ScanHistoryMatch>> ScanHistoryStore::loadGrowthMatchNow(const QUuid &recordID) const
{
    using Found = std::optional<ScanHistoryMatch>;
    if (storefiles::presence(m_fileSystem, m_fileUrl) == storefiles::Presence::missing)
        return Found();
    Result<QByteArray> bytes = storefiles::readWholeFile(m_fileSystem, m_fileUrl, m_fileByteLimit);
    if (!bytes)
        return fail(bytes.error());
    const Result<QList<ScanHistoryRecord>> records = decodeArchive(std::move(*bytes));
    if (!records)
        return fail(records.error());
    for (const ScanHistoryRecord &record : *records) {
        if (record.id == recordID)
            return Found(matchHistoryRecord(record, *records));
    }
    return Found();
}

} // namespace tarnel
