#include "downloads/downloadsscanner.h"

#include "base/paths.h"
#include "base/uuidtext.h"
#include "downloads/quarantine.h"
#include "platform/entrytimes.h"
#include "platform/filesystem.h"
#include "platform/serialworker.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <vector>

namespace tarnel {

QString description(DownloadsScanError error, const platform::PlatformWords &words)
{
    switch (error) {
    case DownloadsScanError::unavailableDirectory:
        return QStringLiteral("The Downloads folder is unavailable. Check ") + words.privacyAccess
               + QStringLiteral(" and try again.");
    }
    return {};
}

DownloadsScanner::DownloadsScanner(Clock now, Readers readers)
{
    if (!readers.directory)
        readers.directory = &DownloadsScanner::listDownloadsDirectory;
    if (!readers.metadata)
        readers.metadata = &DownloadsScanner::readDownloadMetadata;
    if (!readers.downloadDate)
        readers.downloadDate = &DownloadsScanner::quarantineDownloadDate;
    m_setup = std::make_shared<const Setup>(Setup{std::move(now), std::move(readers)});
    m_worker = std::make_unique<platform::SerialWorker>(QStringLiteral("Downloads scanner"));
}

DownloadsScanner::~DownloadsScanner() = default;

QFuture<DownloadsScanResult> DownloadsScanner::scanDownloads(const QString &root)
{
    // The task holds the setup, never the scanner, so a scanner destroyed
    // while a scan runs is not needed by it.
    return m_worker->run([setup = m_setup, root] { return scan(*setup, root); });
}

DownloadsScanResult DownloadsScanner::scanNow(const QString &root) const
{
    return scan(*m_setup, root);
}

DownloadsScanResult DownloadsScanner::scan(const Setup &setup, const QString &root)
{
    if (root.isEmpty() || !root.startsWith(u'/'))
        return DownloadsScanResult::failure(DownloadsScanError::unavailableDirectory);
    const auto listing = setup.readers.directory(root);
    if (!listing)
        return DownloadsScanResult::failure(DownloadsScanError::unavailableDirectory);

    // Names are classified first, so an unsupported entry costs no metadata read.
    struct Candidate {
        QString path;
        QString name;
        DownloadClassification classification;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(static_cast<size_t>(listing->size()));
    for (const QString &entry : listing.value()) {
        // The listing gives plain "folder/name" paths.
        QString name = entry.mid(entry.lastIndexOf(u'/') + 1);
        if (auto classification = classifyDownload(name))
            candidates.push_back({entry, std::move(name), std::move(*classification)});
    }

    struct Outcome {
        std::optional<DownloadReportItem> item;
        std::optional<DownloadReportIssue> issue;
        QString key;
    };
    // One thread on purpose: spreading the reads of one folder over several
    // threads measured slower (they contend for the same directory).
    std::vector<Outcome> outcomes(candidates.size());
    for (size_t index = 0; index < candidates.size(); ++index) {
        const Candidate &candidate = candidates[index];
        Outcome &outcome = outcomes[index];
        const auto metadata = setup.readers.metadata(candidate.path);
        if (!metadata) {
            outcome.issue = DownloadReportIssue{newUuid(), candidate.name, metadata.error().description};
            continue;
        }
        if (!metadata->isRegularFile || metadata->isDirectory || metadata->isSymbolicLink || metadata->isHidden)
            continue;
        DownloadReportItem item;
        item.id = newUuid();
        item.path = candidate.path;
        item.displayName = candidate.name;
        item.kind = candidate.classification.kind;
        item.fileExtension = candidate.classification.fileExtension;
        item.sizeBytes = metadata->sizeBytes;
        item.downloadedAt = setup.readers.downloadDate(candidate.path);
        item.addedAt = metadata->addedAt;
        item.accessedAt = metadata->accessedAt;
        item.createdAt = metadata->createdAt;
        item.modifiedAt = metadata->modifiedAt;
        item.resourceIdentifier = metadata->resourceIdentifier;
        outcome.key = likelyCopyKey(candidate.name, candidate.classification.fileExtension, metadata->sizeBytes);
        outcome.item = std::move(item);
    }

    // Issues in listing order; a key marks a likely copy only when at least
    // two kept files share it.
    QList<DownloadReportIssue> issues;
    QHash<QString, int> keyCounts;
    QStringList names;
    std::vector<size_t> keptIndexes;
    for (size_t index = 0; index < outcomes.size(); ++index) {
        Outcome &outcome = outcomes[index];
        if (outcome.issue)
            issues.append(std::move(*outcome.issue));
        if (!outcome.item)
            continue;
        ++keyCounts[outcome.key];
        names.append(outcome.item->displayName);
        keptIndexes.push_back(index);
    }

    DownloadReportItems items;
    items.reserve(names.size());
    for (const qsizetype position : FileNameOrder().stableOrder(names)) {
        Outcome &outcome = outcomes[keptIndexes[static_cast<size_t>(position)]];
        if (keyCounts.value(outcome.key) >= 2)
            outcome.item->likelyCopyGroupID = outcome.key;
        items.append(std::move(*outcome.item));
    }

    DownloadReport report;
    report.id = newUuid();
    report.scannedAt = setup.now();
    report.root = root;
    report.items = std::move(items);
    report.issues = std::move(issues);
    return report;
}

namespace {

DownloadsFileError fileError(int code)
{
    return DownloadsFileError{code, qt_error_string(code)};
}

} // namespace

Result<QStringList, DownloadsFileError> DownloadsScanner::listDownloadsDirectory(const QString &folder)
{
    const auto &fs = platform::posixFileSystem();
    const QByteArray encodedFolder = QFile::encodeName(folder);
    // The Downloads folder may itself be a link to elsewhere; its entries
    // keep the path as given.
    QByteArray resolved;
    if (const int error = fs.resolvedPath(encodedFolder, resolved))
        return Result<QStringList, DownloadsFileError>::failure(fileError(error));
    platform::DirectoryHandle handle;
    if (const int error = fs.openDirectory(resolved, handle))
        return Result<QStringList, DownloadsFileError>::failure(fileError(error));
    platform::ScopedDirectory directory(fs, handle);

    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList entries;
    const int error = fs.readEntries(directory.handle(), [&](const char *rawName, platform::EntryType) {
        if (rawName[0] == '.')
            return true;
        const QByteArray bytes(rawName);
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) != bytes)
            return true;
        entries.append(base + name);
        return true;
    });
    if (error)
        return Result<QStringList, DownloadsFileError>::failure(fileError(error));
    return entries;
}

Result<DownloadFileMetadata, DownloadsFileError> DownloadsScanner::readDownloadMetadata(const QString &path)
{
    platform::EntryTimes times;
    if (const int error = platform::readEntryTimes(QFile::encodeName(path), times))
        return Result<DownloadFileMetadata, DownloadsFileError>::failure(fileError(error));
    DownloadFileMetadata metadata;
    metadata.isRegularFile = times.type == platform::EntryType::regular;
    metadata.isDirectory = times.type == platform::EntryType::directory;
    metadata.isSymbolicLink = times.type == platform::EntryType::symlink;
    metadata.isHidden = lastPathComponent(path).startsWith(u'.');
    metadata.sizeBytes = times.size;
    metadata.addedAt = times.addedAt;
    metadata.accessedAt = times.accessedAt;
    metadata.createdAt = times.createdAt;
    metadata.modifiedAt = times.modifiedAt;
    metadata.resourceIdentifier = QString::number(times.device) + u':' + QString::number(times.inode);
    metadata.identity = platform::FileIdentity{times.device, times.inode};
    return metadata;
}

} // namespace tarnel

namespace tarnel {

std::optional<QDateTime> DownloadsScanner::quarantineDownloadDate(const QString &path)
{
    QByteArray value;
    if (path.isEmpty()
        || platform::posixFileSystem().readExtendedAttribute(QFile::encodeName(path), quarantineAttributeName(), value)
               != 0
        || value.isEmpty())
        return std::nullopt;
    return parseQuarantineDownloadDate(value);
}

} // namespace tarnel
