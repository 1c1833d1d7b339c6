/*
 * Turns the direct entries of one folder into a report of installers and archives. A scan lists
 * the folder, keeps the names that classify, reads metadata for those, then marks likely copies
 * and sorts the items by name. File access goes through three replaceable readers, held with the
 * clock in a constant setup that the queued tasks share. A folder that cannot be listed fails the
 * scan, while a file whose metadata cannot be read becomes an issue inside the report.
 */
#include "downloads/downloadsscanner.h"

#include "base/paths.h"
#include "base/uuidtext.h"
#include "downloads/quarantine.h"
#include "platform/serialworker.h"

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

DownloadsScanner::DownloadsScanner(Clock now, Readers readers, const platform::FileSystem &fileSystem)
{
    const platform::FileSystem *fs = &fileSystem;
    // Filling the gaps here lets scan() call the three readers without testing them; an empty
    // std::function would throw when called.
    if (!readers.directory)
        readers.directory = [fs](const QString &folder) { return listDownloadsDirectory(*fs, folder); };
    if (!readers.metadata)
        readers.metadata = metadataReader(fileSystem);
    if (!readers.downloadDate)
        readers.downloadDate = [fs](const QString &path) { return quarantineDownloadDate(*fs, path); };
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
    // A relative path is refused rather than taken from the process's working directory. The
    // reason for a failed listing is dropped below, so both cases reach the user as an unavailable
    // folder.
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
    // In "/d/a.zip" the last slash is at 2, so the name starts at 3 and is "a.zip". A name that
    // does not classify is left out without an issue.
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
    // outcomes[i] belongs to candidates[i]. One left with neither item nor issue was dropped on
    // purpose, such as a folder whose name looks like an archive.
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
        // Ids are new for each scan, so an id selected in an earlier report matches nothing in
        // this one.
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
    // Counting needs a full pass of its own: a file cannot be marked as a copy until the others
    // have been seen.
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
    // stableOrder yields positions in names, and keptIndexes turns them back into outcomes. If
    // outcomes 0 and 2 were kept and 1 was an issue, keptIndexes is {0, 2} and position 1 leads to
    // outcomes[2].
    for (const qsizetype position : FileNameOrder().stableOrder(names)) {
        Outcome &outcome = outcomes[keptIndexes[static_cast<size_t>(position)]];
        // A key counted once leaves the group unset; from 2 on, the files holding it get the same
        // group id. The item is moved out below, so a position must not come up twice.
        if (keyCounts.value(outcome.key) >= 2)
            outcome.item->likelyCopyGroupID = outcome.key;
        items.append(std::move(*outcome.item));
    }

    DownloadReport report;
    report.id = newUuid();
    // Taken after the reads, so it is the time the scan ended rather than began.
    report.scannedAt = setup.now();
    report.root = root;
    report.items = std::move(items);
    report.issues = std::move(issues);
    return report;
}

platform::FileResult<QStringList> DownloadsScanner::listDownloadsDirectory(const platform::FileSystem &fileSystem,
                                                                           const QString &folder)
{
    // The Downloads folder may itself be a link to elsewhere; its entries
    // keep the path as given.
    const auto listed = platform::Files(fileSystem).entries(folder);
    if (!listed)
        return Failure<platform::FileError>{listed.error()};
    // Avoids a double slash: "/d" becomes "/d/", while "/" stays as it is. scan() relies on the
    // last slash to separate folder and name.
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList entries;
    entries.reserve(listed->size());
    for (const platform::FolderEntry &entry : *listed) {
        if (!entry.name.startsWith(u'.'))
            entries.append(base + entry.name);
    }
    return entries;
}

platform::FileResult<DownloadFileMetadata> DownloadsScanner::readDownloadMetadata(
    const platform::FileSystem &fileSystem, const QString &path)
{
    const auto read = platform::Files(fileSystem).entryTimes(path);
    if (!read)
        return Failure<platform::FileError>{read.error()};
    const platform::EntryTimes &times = *read;
    DownloadFileMetadata metadata;
    metadata.isRegularFile = times.type == platform::EntryType::regular;
    metadata.isDirectory = times.type == platform::EntryType::directory;
    metadata.isSymbolicLink = times.type == platform::EntryType::symlink;
    // Hidden goes by the leading dot of the name alone. The default listing already drops such
    // names, but the Trash cleaner reads single paths without a listing and tests this flag.
    metadata.isHidden = lastPathComponent(path).startsWith(u'.');
    metadata.sizeBytes = times.size;
    metadata.addedAt = times.addedAt;
    metadata.accessedAt = times.accessedAt;
    metadata.createdAt = times.createdAt;
    metadata.modifiedAt = times.modifiedAt;
    // An inode is unique only within its device, so both go in: device 5 and inode 77 give "5:77".
    // The Trash cleaner compares this text to notice a replaced file.
    metadata.resourceIdentifier = QString::number(times.device) + u':' + QString::number(times.inode);
    metadata.identity = platform::FileIdentity{times.device, times.inode};
    return metadata;
}

DownloadsScanner::MetadataReader DownloadsScanner::metadataReader(const platform::FileSystem &fileSystem)
{
    return [fs = &fileSystem](const QString &path) { return readDownloadMetadata(*fs, path); };
}

std::optional<QDateTime> DownloadsScanner::quarantineDownloadDate(const platform::FileSystem &fileSystem,
                                                                  const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const auto value = platform::Files(fileSystem).readExtendedAttribute(path, quarantineAttributeName());
    // A failed read and a missing attribute both end as no date, so neither turns the file into an
    // issue.
    if (!value || value->isEmpty())
        return std::nullopt;
    return parseQuarantineDownloadDate(*value);
}

} // namespace tarnel
