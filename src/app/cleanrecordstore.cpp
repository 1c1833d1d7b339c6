/*
 * Turns each synchronous operation on the history's files into a job for one serial worker and
 * hands back its future, so the GUI thread does not wait for the disk and no two operations
 * overlap.
 */
#include "app/cleanrecordstore.h"

namespace tarnel {

CleanRecordStore::CleanRecordStore(const platform::FileSystem &fileSystem, std::optional<QString> folderOverride,
                                   QObject *parent)
    : QObject(parent)
    , m_files(std::make_shared<const CleanRecordFiles>(fileSystem, std::move(folderOverride)))
    , m_worker(std::make_unique<platform::SerialWorker>(QStringLiteral("Clean records")))
{
}

CleanRecordStore::~CleanRecordStore() = default;

QFuture<Result<QString>> CleanRecordStore::recordsDirectory()
{
    return m_worker->run([files = m_files] { return files->recordsDirectory(); });
}

QFuture<Result<QString>> CleanRecordStore::saveRecord(const CleanOperationRecord &record)
{
    // The job holds its own copy of the record and a share of the files object, so the caller's
    // reference may end as soon as this returns. The file system behind them is held by reference
    // and must outlive the job.
    return m_worker->run([files = m_files, record] { return files->saveRecord(record); });
}

QFuture<Result<CleanHistoryPage>> CleanRecordStore::loadHistory(qint64 offset, qint64 limit)
{
    return m_worker->run([files = m_files, offset, limit] { return files->loadHistory(offset, limit); });
}

QFuture<Result<void>> CleanRecordStore::deleteRecord(const CleanHistoryEntry &entry)
{
    return m_worker->run([files = m_files, entry] { return files->deleteRecord(entry); });
}

QFuture<Result<void>> CleanRecordStore::deleteAllRecords()
{
    return m_worker->run([files = m_files] { return files->deleteAllRecords(); });
}

} // namespace tarnel
