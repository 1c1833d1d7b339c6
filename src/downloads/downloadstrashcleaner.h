#pragma once

#include "base/result.h"
#include "downloads/downloadreport.h"
#include "downloads/downloadsscanner.h"
#include "model/cleanoutcome.h"
#include "platform/trash/trash.h"

#include <QFuture>
#include <QUuid>

#include <memory>
#include <optional>

namespace tarnel {

namespace platform {
class SerialWorker;
}

// Proof that a move acts on the report on screen. `sessionID` is fresh for
// every grant, so two grants for one report are different values (observers
// see each grant), though either allows moving that report's files.
struct DownloadsReportAuthorization {
    QUuid reportID;
    QUuid sessionID;
    bool operator==(const DownloadsReportAuthorization &) const = default;
};

// The user's text for a failed read or move, by the errno value; a refusal
// of the Trash folder itself (`atTrash`) blames the Trash, not the item.
QString downloadsTrashFailureReason(int code, const QString &description, bool atTrash = false,
                                    const platform::PlatformWords &words = platform::platformWords());

using DownloadsMoveResult = Result<CleanItemResults, TarnelCleanRefusalReason>;

// Moves reported Downloads files to the Trash, each only after checking again
// that it is still the file the report saw, directly in the scanned folder.
// One move runs at a time on the cleaner's own thread, file after file.
class DownloadsTrashCleaner final {
public:
    // The folders are resolved through `fileSystem`, which must outlive the
    // cleaner.
    DownloadsTrashCleaner(DownloadsScanner::MetadataReader metadataReader, platform::TrashOperation trashOperation,
                          const platform::FileSystem &fileSystem = platform::posixFileSystem());
    ~DownloadsTrashCleaner();
    DownloadsTrashCleaner(const DownloadsTrashCleaner &) = delete;
    DownloadsTrashCleaner &operator=(const DownloadsTrashCleaner &) = delete;

    // On the cleaner's thread: refuses the whole batch unless the
    // authorisation names `reportID`, else handles every item in order.
    QFuture<DownloadsMoveResult> trashDownloads(DownloadReportItems items, QString root, QUuid reportID,
                                                std::optional<DownloadsReportAuthorization> authorization);

    // One file on the calling thread; every problem is the item's outcome.
    CleanItemResult trashDownload(const DownloadReportItem &item, const QString &root) const;

private:
    struct Operations {
        DownloadsScanner::MetadataReader metadataReader;
        platform::TrashOperation trashOperation;
        const platform::FileSystem *fileSystem;
    };
    static CleanItemResult trash(const Operations &operations, const DownloadReportItem &item, const QString &root);

    std::shared_ptr<const Operations> m_operations;
    std::unique_ptr<platform::SerialWorker> m_worker;
};

} // namespace tarnel
