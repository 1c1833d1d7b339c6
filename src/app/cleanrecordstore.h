#pragma once

#include "app/cleanrecordfiles.h"
#include "platform/serialworker.h"

#include <QFuture>

#include <memory>

namespace tarnel {

// The clean history's files, one operation at a time off the GUI thread.
// Each future holds the operation's value or its error text.
class CleanRecordStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanRecordStore)

public:
    explicit CleanRecordStore(const platform::FileSystem &fileSystem = platform::posixFileSystem(),
                              std::optional<QString> folderOverride = std::nullopt, QObject *parent = nullptr);
    ~CleanRecordStore() override;

    QFuture<Result<QString>> recordsDirectory();
    QFuture<Result<QString>> saveRecord(const CleanOperationRecord &record);
    QFuture<Result<CleanHistoryPage>> loadHistory(qint64 offset, qint64 limit);
    QFuture<Result<void>> deleteRecord(const CleanHistoryEntry &entry);
    QFuture<Result<void>> deleteAllRecords();

    // The bytes saveRecord writes, for export.
    static QByteArray encodeRecord(const CleanOperationRecord &record) { return encodeCleanRecord(record); }

private:
    std::shared_ptr<const CleanRecordFiles> m_files;
    std::unique_ptr<platform::SerialWorker> m_worker;
};

} // namespace tarnel
