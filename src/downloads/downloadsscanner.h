#pragma once

#include "base/datetext.h"
#include "base/result.h"
#include "downloads/downloadreport.h"
#include "platform/files/files.h"
#include "platform/platformwords.h"
#include "platform/trash/trash.h"

#include <QFuture>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarnel {

namespace platform {
class SerialWorker;
}

// The attributes of one folder entry, itself and not a link's target.
struct DownloadFileMetadata {
    bool isRegularFile = false;
    bool isDirectory = false;
    bool isSymbolicLink = false;
    bool isHidden = false;
    qint64 sizeBytes = 0;
    std::optional<QDateTime> addedAt;
    std::optional<QDateTime> accessedAt;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> modifiedAt;
    std::optional<QString> resourceIdentifier; // "device:inode"
    // The same identity as numbers, handed to the Trash so that it moves only
    // the file these attributes describe.
    std::optional<platform::FileIdentity> identity;
};

enum class DownloadsScanError {
    unavailableDirectory,
};

struct DownloadsScanErrorRow {
    DownloadsScanError value;
    const char *raw;
};

template <>
struct EnumTable<DownloadsScanError> {
    static constexpr const char *noun = "Downloads scan error";
    static constexpr DownloadsScanErrorRow rows[] = {
        {DownloadsScanError::unavailableDirectory, "unavailableDirectory"},
    };
};
static_assert(enumTableIsComplete<DownloadsScanError>(1));

// What the user reads.
QString description(DownloadsScanError error, const platform::PlatformWords &words = platform::platformWords());

using DownloadsScanResult = Result<DownloadReport, DownloadsScanError>;

// Reads the installers and archives lying directly in one folder into a
// report. Scans run one at a time on the scanner's own thread and cannot be
// cancelled: they read metadata only and are short.
class DownloadsScanner final {
public:
    using DirectoryReader = std::function<platform::FileResult<QStringList>(const QString &folder)>;
    using MetadataReader = std::function<platform::FileResult<DownloadFileMetadata>(const QString &path)>;
    using DownloadDateReader = std::function<std::optional<QDateTime>(const QString &path)>;

    // Readers left empty are replaced by the defaults below, reading through
    // `fileSystem`, which must outlive the scanner. Each may be called from
    // any thread.
    struct Readers {
        DirectoryReader directory;
        MetadataReader metadata;
        DownloadDateReader downloadDate;
    };

    explicit DownloadsScanner(Clock now, Readers readers = {},
                              const platform::FileSystem &fileSystem = platform::posixFileSystem());
    ~DownloadsScanner();
    DownloadsScanner(const DownloadsScanner &) = delete;
    DownloadsScanner &operator=(const DownloadsScanner &) = delete;

    // Runs on the scanner's thread; the future always finishes.
    QFuture<DownloadsScanResult> scanDownloads(const QString &root);

    // The same scan on the calling thread, for the benchmark.
    DownloadsScanResult scanNow(const QString &root) const;

    // The direct entries of a folder as absolute paths, hidden ones left out.
    // A name that does not survive decoding and encoding again is left out
    // too: acting on it would act on another file.
    static platform::FileResult<QStringList> listDownloadsDirectory(const platform::FileSystem &fileSystem,
                                                                    const QString &folder);
    static platform::FileResult<DownloadFileMetadata> readDownloadMetadata(const platform::FileSystem &fileSystem,
                                                                           const QString &path);
    // The date of the quarantine attribute; absent when there is none, it
    // cannot be read or it does not parse.
    static std::optional<QDateTime> quarantineDownloadDate(const platform::FileSystem &fileSystem, const QString &path);
    // readDownloadMetadata over `fileSystem`, which must outlive the reader:
    // what the Trash cleaner checks again before a move.
    static MetadataReader metadataReader(const platform::FileSystem &fileSystem);

private:
    struct Setup {
        Clock now;
        Readers readers;
    };
    static DownloadsScanResult scan(const Setup &setup, const QString &root);

    std::shared_ptr<const Setup> m_setup;
    std::unique_ptr<platform::SerialWorker> m_worker;
};

} // namespace tarnel
