/*
 * Loads and saves the snapshot file, either queued on the store's worker or directly on the
 * calling thread. The queued calls only wrap loadNow and saveNow, so both ways follow the same
 * rules. A load ends in one of four results, and only a file that was read but could not be
 * decoded is moved aside.
 */
#include "session/scansnapshotstore.h"

#include "base/paths.h"
#include "platform/files/datafolder.h"
#include "session/sessiontexts.h"
#include "session/storefiles.h"

namespace tarnel {

// The file system is held by reference and has to outlive the store.
ScanSnapshotStore::ScanSnapshotStore(const QString &filePath, const platform::FileSystem &fileSystem,
                                     qint64 fileByteLimit)
    : m_fileUrl(filePath.isEmpty() ? defaultFileUrl() : filePath)
    , m_fileSystem(fileSystem)
    , m_fileByteLimit(fileByteLimit)
    , m_worker(QStringLiteral("Saved scan"))
{
}

QString ScanSnapshotStore::defaultFileUrl()
{
    return platform::dataFilePath(QStringLiteral("scan-snapshot.json"));
}

QFuture<ScanSnapshotLoadResult> ScanSnapshotStore::loadSnapshot()
{
    return m_worker.run([this] { return loadNow(); });
}

QFuture<Result<void>> ScanSnapshotStore::saveSnapshot(ScanSnapshot snapshot)
{
    // The job owns its snapshot, so the caller's state may change while the save waits its turn.
    return m_worker.run([this, snapshot = std::move(snapshot)] { return saveNow(snapshot); });
}

ScanSnapshotLoadResult ScanSnapshotStore::loadNow() const
{
    // Asked first so that having no saved scan yet does not count as a failure.
    if (storefiles::presence(m_fileSystem, m_fileUrl) == storefiles::Presence::missing)
        return ScanSnapshotLoadResult::missing();
    Result<QByteArray> bytes = storefiles::readWholeFile(m_fileSystem, m_fileUrl, m_fileByteLimit);
    // A file that cannot be read stays where it is, since nothing is known about its content.
    if (!bytes)
        return ScanSnapshotLoadResult::failed(snapshotReadFailure(bytes.error()));

    auto decoded = decodeScanSnapshot(std::move(*bytes));
    if (decoded)
        return ScanSnapshotLoadResult::loaded(std::move(*decoded));

    const QString destination = storefiles::asidePath(m_fileUrl, QStringLiteral("scan-snapshot.invalid-"));
    const Result<void> moved = storefiles::moveAside(m_fileSystem, m_fileUrl, destination);
    // The undecodable file is still at its old path, so the result is a failure and not an
    // isolation that names a destination nothing reached.
    if (!moved) {
        return ScanSnapshotLoadResult::failed(snapshotMoveAsideFailure(moved.error()));
    }
    const ScanSnapshotDecodeError &error = decoded.error();
    return ScanSnapshotLoadResult::isolated({error.kind == ScanSnapshotDecodeError::Kind::unsupportedSchema
                                                 ? ScanSnapshotIsolationIssue::Kind::unsupportedSchema
                                                 : ScanSnapshotIsolationIssue::Kind::corrupt,
                                             destination, snapshotIsolatedNotice(error.description)});
}

Result<void> ScanSnapshotStore::saveNow(const ScanSnapshot &snapshot) const
{
    // The folder may not exist before the first save, and its failure is returned before any
    // writing starts.
    if (const Result<void> folder = storefiles::makeFolders(m_fileSystem, parentPath(m_fileUrl)); !folder)
        return folder;
    // Written as it is encoded: a large scan needs no buffer of the file's size.
    return storefiles::writeAtomicallyStreamed(
        m_fileSystem, m_fileUrl, m_fileByteLimit,
        [&snapshot](const platform::FileSystem::ContentSink &sink) { return writeScanSnapshot(snapshot, sink); });
}

} // namespace tarnel
