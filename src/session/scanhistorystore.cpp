#include "session/scanhistorystore.h"

#include "base/fastjson.h"
#include "base/jsonreading.h"
#include "base/paths.h"
#include "platform/files/datafolder.h"
#include "platform/files/files.h"
#include "platform/locks/creationlock.h"
#include "session/sessiontexts.h"
#include "session/storefiles.h"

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
    const QString folder = parentPath(m_fileUrl);
    if (const Result<void> made = storefiles::makeFolders(m_fileSystem, folder); !made)
        return fail(made.error());
    // Another process may record into the same file (a second copy of the
    // application, on this machine or another that shares the home, or the
    // benchmark tool): the read, the change and the write run under the
    // file's lock, or one of two recordings made at once would be lost.
    const auto lock = platform::CreationLock::acquire(m_fileUrl, m_lockPatience, m_closing);
    if (!lock)
        return fail(storefiles::lockFailureText(lock.error(), folder));

    std::optional<QString> setAsideAsTooLarge;
    Result<QList<ScanHistoryRecord>> read = readLeniently(setAsideAsTooLarge);
    if (!read)
        return fail(read.error());
    QList<ScanHistoryRecord> records = std::move(*read);
    records.removeIf([&](const ScanHistoryRecord &kept) { return kept.id == record.id; });
    records.append(record);
    if (records.size() > recordLimit)
        records.remove(0, records.size() - recordLimit);
    // Only a history that the write finds over the limit has its records
    // measured, as they are written: a file read back may have been written
    // more compactly than this store writes it.
    qint64 produced = 0;
    const auto write = [&] {
        produced = 0;
        return storefiles::writeAtomicallyStreamed(
            m_fileSystem, m_fileUrl, m_fileByteLimit, [&](const platform::FileSystem::ContentSink &sink) {
                return writeArchive(currentSchemaVersion, records, [&](const char *data, qsizetype size) {
                    produced += size;
                    return sink(data, size);
                });
            });
    };
    Result<void> written = write();
    qsizetype droppedForSize = 0;
    if (!written && produced > m_fileByteLimit) {
        droppedForSize = dropOldestBeyondLimit(records, m_fileByteLimit);
        if (droppedForSize > 0)
            written = write();
    }
    if (!written)
        return fail(written.error());
    ScanHistoryMatch match = matchHistoryRecord(records.constLast(), records);
    match.oldestDroppedForSize = droppedForSize;
    match.setAsideAsTooLarge = setAsideAsTooLarge;
    return match;
}

Result<QList<ScanHistoryRecord>> ScanHistoryStore::readLeniently(std::optional<QString> &setAsideAsTooLarge) const
{
    if (storefiles::presence(m_fileSystem, m_fileUrl) == storefiles::Presence::missing)
        return QList<ScanHistoryRecord>();
    bool readFailed = false;
    const auto readRecords = [this, &readFailed]() -> Result<QList<ScanHistoryRecord>> {
        Result<QByteArray> bytes = storefiles::readWholeFile(m_fileSystem, m_fileUrl, m_fileByteLimit);
        readFailed = !bytes;
        if (!bytes)
            return fail(bytes.error());
        return decodeArchive(std::move(*bytes));
    };
    Result<QList<ScanHistoryRecord>> records = readRecords();
    // A mount that caches what it saw (FUSE, sshfs) may show a file that
    // another machine has just replaced cut at its old size: only a file
    // that a second read cannot use either is set aside.
    if (!records)
        records = readRecords();
    if (records)
        return records;
    // A lenient read: a file that cannot be used is moved aside and a new
    // history started, so that one bad file never stops recording. Only a
    // history too large to read is told of: its records were good, and
    // later scans are no longer compared with them.
    const QString destination = storefiles::asidePath(m_fileUrl, QStringLiteral("scan-history.invalid-"));
    const auto status = platform::Files(m_fileSystem).status(m_fileUrl, true);
    const bool tooLarge = status && status->size > m_fileByteLimit;
    // A read the disk failed (an I/O error, a stale network handle) says
    // nothing of the file: it stays, and the recording fails.
    if (readFailed && !tooLarge)
        return fail(records.error());
    if (const Result<void> moved = storefiles::moveAside(m_fileSystem, m_fileUrl, destination); !moved)
        return fail(moved.error());
    if (tooLarge)
        setAsideAsTooLarge = destination;
    return QList<ScanHistoryRecord>();
}

QString ScanHistoryStore::lockFilePath() const
{
    return platform::CreationLock::lockPathOf(m_fileUrl);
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
