#pragma once

#include "app/cleanrecord.h"
#include "base/result.h"
#include "platform/files/filesystem.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

// A record as loaded from the clean history, with the file it came from.
struct CleanHistoryEntry {
    CleanOperationRecord record;
    QString sourcePath;
    QUuid id() const { return record.id; }
    bool operator==(const CleanHistoryEntry &) const = default;
};

// A record file of a page that could not be read or decoded.
struct CleanHistoryLoadIssue {
    QUuid id; // fresh for every load
    QString filename;
    QString message;
    bool operator==(const CleanHistoryLoadIssue &) const = default;
};

struct CleanHistoryPage {
    QList<CleanHistoryEntry> entries;    // newest first
    QList<CleanHistoryLoadIssue> issues; // in file order
    qint64 nextOffset = 0;               // counts files, readable or not
    bool hasMore = false;
};

// The clean-history folder and its record files, one per clean or Downloads
// move. Synchronous: CleanRecordStore runs these one at a time off the GUI
// thread. Every operation first re-creates the folder when it has gone.
class CleanRecordFiles {
public:
    // The most a record file holds: the history reads no larger file, so no
    // larger record is written.
    static constexpr qint64 defaultRecordByteLimit = platform::FileSystem::defaultReadLimit;

    // No override: the "clean-records" folder in the data folder
    // (dataFolderPath), where the settings and the history's lock are too.
    CleanRecordFiles(const platform::FileSystem &fileSystem, std::optional<QString> folderOverride = std::nullopt,
                     qint64 recordByteLimit = defaultRecordByteLimit);

    Result<QString> recordsDirectory() const;
    Result<QString> saveRecord(const CleanOperationRecord &record) const;
    // One page in file-name order, newest name first; only that page's files
    // are read.
    Result<CleanHistoryPage> loadHistory(qint64 offset, qint64 limit) const;
    // Only a ".json" file directly inside the folder; a file already gone is
    // no error.
    Result<void> deleteRecord(const CleanHistoryEntry &entry) const;
    // Removes every ".json" file or link of the folder, never a folder.
    Result<void> deleteAllRecords() const;

private:
    // The record files' names; a name that reads as no text is left out, as
    // no entry could name that file.
    Result<QStringList> recordFileNames(const QString &folder) const;

    const platform::FileSystem &m_fs;
    std::optional<QString> m_folderOverride;
    qint64 m_recordByteLimit;
};

} // namespace tarnel
