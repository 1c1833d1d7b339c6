#pragma once

#include "base/result.h"
#include "model/scanresult.h"
#include "platform/cancellation.h"
#include "platform/files/filesystem.h"
#include "platform/serialworker.h"
#include "session/scangrowth.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>

namespace tarnel {

// Keeps the records of the last 30 completed scans in scan-history.json,
// oldest first, and answers the growth match of a recorded or restored scan.
// Reads the file afresh for every operation; operations run one at a time
// on the store's own thread, and a recording holds the file's lock against
// other processes, also on other machines, from its read to its write.
class ScanHistoryStore final {
public:
    static constexpr qint64 currentSchemaVersion = 1;
    static constexpr qsizetype recordLimit = 30;
    // 30 scans of about 14,000 repositories each. A larger file is refused
    // by its size unread, and a recording that would make one keeps fewer
    // of the oldest records instead.
    static constexpr qint64 defaultFileByteLimit = qint64(128) * 1024 * 1024;
    // Far longer than any recording takes.
    static constexpr std::chrono::milliseconds defaultLockPatience{30'000};

    // An empty path chooses scan-history.json in the data folder. A
    // recording waits `lockPatience` for another process's to end.
    explicit ScanHistoryStore(const QString &filePath = QString(),
                              const platform::FileSystem &fileSystem = platform::posixFileSystem(),
                              qint64 fileByteLimit = defaultFileByteLimit,
                              std::chrono::milliseconds lockPatience = defaultLockPatience);
    ScanHistoryStore(const ScanHistoryStore &) = delete;
    ScanHistoryStore &operator=(const ScanHistoryStore &) = delete;
    // Gives up a recording that waits for another process's lock, so that
    // quitting never waits on it.
    ~ScanHistoryStore();

    static QString defaultFileUrl();
    const QString &fileUrl() const { return m_fileUrl; }
    qint64 fileByteLimit() const { return m_fileByteLimit; }

    // Appends the record (replacing one with its id), keeps the last 30 by
    // position and matches it. An unreadable or newer file is moved aside
    // first and a new history started. The match says when the file's size
    // limit cost the oldest records or set a history too large aside.
    QFuture<Result<ScanHistoryMatch>> recordScan(ScanHistoryRecord record);
    // The same for the record of a scan's result (makeHistoryRecord), made
    // on the store's thread: for a large result that takes a while.
    QFuture<Result<ScanHistoryMatch>> recordScanOf(const QUuid &id, const QDateTime &capturedAt,
                                                   const QString &fingerprint, const ScanResult &result);
    // The match of the record with that id, or none when the history does not
    // hold it. Never changes or moves the file; an unreadable one fails.
    QFuture<Result<std::optional<ScanHistoryMatch>>> loadGrowthMatch(QUuid recordID);

    // The same, on the calling thread.
    Result<ScanHistoryMatch> recordScanNow(const ScanHistoryRecord &record) const;
    Result<std::optional<ScanHistoryMatch>> loadGrowthMatchNow(const QUuid &recordID) const;

    // The file beside the history whose making a recording holds as its
    // lock ("scan-history.json.lock").
    QString lockFilePath() const;

private:
    // The records of the file for a recording; one that cannot be used is
    // set aside, and `setAsideAsTooLarge` says where when it was too large.
    Result<QList<ScanHistoryRecord>> readLeniently(std::optional<QString> &setAsideAsTooLarge) const;

    const QString m_fileUrl;
    const platform::FileSystem &m_fileSystem;
    const qint64 m_fileByteLimit;
    const std::chrono::milliseconds m_lockPatience;
    CancellationToken m_closing;
    platform::SerialWorker m_worker;
};

} // namespace tarnel
