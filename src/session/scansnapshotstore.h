#pragma once

#include "base/enumtable.h"
#include "base/result.h"
#include "platform/files/filesystem.h"
#include "platform/serialworker.h"
#include "session/scansnapshot.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tarnel {

// A snapshot file that could not be decoded and was moved aside.
struct ScanSnapshotIsolationIssue {
    enum class Kind { corrupt, unsupportedSchema };
    Kind kind = Kind::corrupt;
    std::optional<QString> quarantinedURL; // the moved file's new path
    QString message;                       // for the user

    bool operator==(const ScanSnapshotIsolationIssue &) const = default;
};

template <>
struct EnumTable<ScanSnapshotIsolationIssue::Kind> {
    static constexpr const char *noun = "isolation kind";
    static constexpr EnumRow<ScanSnapshotIsolationIssue::Kind> rows[] = {
        {ScanSnapshotIsolationIssue::Kind::corrupt, "corrupt"},
        {ScanSnapshotIsolationIssue::Kind::unsupportedSchema, "unsupportedSchema"},
    };
};
static_assert(enumTableIsComplete<ScanSnapshotIsolationIssue::Kind>(2));

// What loading the snapshot found.
struct ScanSnapshotLoadResult {
    enum class Kind {
        loaded,   // snapshot holds it
        isolated, // issue says where the undecodable file went
        failed,   // message: the file could not be read, or not moved aside
        missing,  // there is no file
    };
    Kind kind = Kind::missing;
    std::optional<ScanSnapshot> snapshot;
    std::optional<ScanSnapshotIsolationIssue> issue;
    QString message;

    static ScanSnapshotLoadResult loaded(ScanSnapshot snapshot) { return {Kind::loaded, std::move(snapshot), {}, {}}; }
    static ScanSnapshotLoadResult isolated(ScanSnapshotIsolationIssue issue)
    {
        return {Kind::isolated, std::nullopt, std::move(issue), {}};
    }
    static ScanSnapshotLoadResult failed(QString message)
    {
        return {Kind::failed, std::nullopt, {}, std::move(message)};
    }
    static ScanSnapshotLoadResult missing() { return {}; }
};

template <>
struct EnumTable<ScanSnapshotLoadResult::Kind> {
    static constexpr const char *noun = "snapshot load result";
    static constexpr EnumRow<ScanSnapshotLoadResult::Kind> rows[] = {
        {ScanSnapshotLoadResult::Kind::loaded, "loaded"},
        {ScanSnapshotLoadResult::Kind::isolated, "isolated"},
        {ScanSnapshotLoadResult::Kind::failed, "failed"},
        {ScanSnapshotLoadResult::Kind::missing, "missing"},
    };
};
static_assert(enumTableIsComplete<ScanSnapshotLoadResult::Kind>(4));

// Owns scan-snapshot.json: validates what it reads, moves a file it cannot
// decode out of the way so that the next save starts clean, and writes
// atomically. Operations run one at a time on the store's own thread.
class ScanSnapshotStore final {
public:
    // A saved scan of a large folder runs to tens of megabytes: the limit
    // leaves room for far larger ones. A larger file is refused by its size
    // unread, and a save that would make one fails, keeping the old file.
    static constexpr qint64 defaultFileByteLimit = qint64(1024) * 1024 * 1024;

    // An empty path chooses scan-snapshot.json in the data folder.
    explicit ScanSnapshotStore(const QString &filePath = QString(),
                               const platform::FileSystem &fileSystem = platform::posixFileSystem(),
                               qint64 fileByteLimit = defaultFileByteLimit);
    ScanSnapshotStore(const ScanSnapshotStore &) = delete;
    ScanSnapshotStore &operator=(const ScanSnapshotStore &) = delete;

    static QString defaultFileUrl();
    const QString &fileUrl() const { return m_fileUrl; }

    // Never fails: every problem is folded into the result.
    QFuture<ScanSnapshotLoadResult> loadSnapshot();
    // The error's text is the failure's own description, for the caller's
    // message prefix.
    QFuture<Result<void>> saveSnapshot(ScanSnapshot snapshot);

    // The same, on the calling thread.
    ScanSnapshotLoadResult loadNow() const;
    Result<void> saveNow(const ScanSnapshot &snapshot) const;

private:
    const QString m_fileUrl;
    const platform::FileSystem &m_fileSystem;
    const qint64 m_fileByteLimit;
    platform::SerialWorker m_worker;
};

} // namespace tarnel
