/*
 * Stores clean records as one JSON file each in a single folder, and lists, reads and removes them
 * there. Each public operation first goes through recordsDirectory(), which creates the folder if
 * needed and gives its standardized path. Paging and clearing take their names from
 * recordFileNames(), so they agree on which files count as records. Nothing is cached between
 * calls: offsets refer to the folder as it is at that moment, and a caller that keeps one must
 * adjust it after a delete.
 */
#include "app/cleanrecordfiles.h"

#include "app/apptexts.h"
#include "base/paths.h"
#include "base/uuidtext.h"
#include "platform/files/datafolder.h"
#include "platform/files/files.h"

#include <algorithm>
#include <cerrno>

namespace tarnel {

namespace {

// Read, write and search for the owner alone.
constexpr mode_t recordsFolderMode = 0700;

QString fileError(const QString &action, const QString &path, const platform::FileError &error)
{
    return recordtext::fileError(action, path, error.description);
}

bool hasJsonExtension(const QString &name)
{
    // A dot at the start does not count, so ".json" has no extension here, while "a.JSON" does and
    // "a.json.bak" does not.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.mid(dot + 1).toLatin1().toLower() == "json";
}

// A record file is a file or a link to one; a folder that merely has the
// name is never removed.
bool isRecordEntry(const platform::FileStatus &status)
{
    return status.type == platform::EntryType::regular || status.type == platform::EntryType::symlink;
}

} // namespace

CleanRecordFiles::CleanRecordFiles(const platform::FileSystem &fileSystem, std::optional<QString> folderOverride,
                                   qint64 recordByteLimit)
    : m_fs(fileSystem)
    , m_folderOverride(std::move(folderOverride))
    , m_recordByteLimit(recordByteLimit)
{
}

Result<QString> CleanRecordFiles::recordsDirectory() const
{
    // Standardized so that deleteRecord() can compare it as text with the parent of an entry's
    // path.
    const QString folder = standardizedPath(m_folderOverride ? *m_folderOverride
                                                             : platform::dataFilePath(QStringLiteral("clean-records")));
    if (const auto made = platform::Files(m_fs).makePath(folder, recordsFolderMode); !made)
        return fail(fileError(recordtext::couldNotCreateFolder(), folder, made.error()));
    return folder;
}

Result<QString> CleanRecordFiles::saveRecord(const CleanOperationRecord &record) const
{
    const Result<QString> folder = recordsDirectory();
    if (!folder)
        return folder;
    const QString path = *folder + QLatin1Char('/') + cleanRecordFileName(record);
    // A record the history could not read back would only ever show there as
    // a file it cannot open.
    const QByteArray bytes = encodeCleanRecord(record);
    // This is the same limit loadHistory() reads with, so a record that passes here is not refused
    // there for its size.
    if (bytes.size() > m_recordByteLimit)
        return fail(
            recordtext::fileError(recordtext::couldNotWrite(), path, recordtext::recordTooLarge(m_recordByteLimit)));
    if (const auto written = platform::Files(m_fs).writeAtomically(path, bytes,
                                                                   platform::AtomicWriteTerms::inOwnFolder());
        !written)
        return fail(fileError(recordtext::couldNotWrite(), path, written.error()));
    return path;
}

Result<QStringList> CleanRecordFiles::recordFileNames(const QString &folder) const
{
    const platform::Files files(m_fs);
    // Probed first, so that a folder that cannot be opened gets its own message, apart from one
    // that fails while being listed.
    if (const auto opened = files.probeFolder(folder); !opened)
        return fail(fileError(recordtext::couldNotOpen(), folder, opened.error()));
    const auto listed = files.entries(folder);
    if (!listed)
        return fail(fileError(recordtext::couldNotList(), folder, listed.error()));
    QStringList names;
    for (const platform::FolderEntry &entry : *listed) {
        if (!entry.name.startsWith(QLatin1Char('.')) && hasJsonExtension(entry.name))
            names.append(entry.name);
    }
    return names;
}

Result<CleanHistoryPage> CleanRecordFiles::loadHistory(qint64 offset, qint64 limit) const
{
    const Result<QString> folder = recordsDirectory();
    if (!folder)
        return fail(folder.error());
    Result<QStringList> listed = recordFileNames(*folder);
    if (!listed)
        return fail(listed.error());
    QStringList names = std::move(*listed);
    // Names carry the time and then the id, so byte order puts the newest
    // first. (Text order differs from it beyond the first 65,536 code points.)
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUtf8() > b.toUtf8(); });

    const qint64 count = names.size();
    // With 120 names and a limit of 50, offset 100 gives start 100 and end 120; an offset past the
    // end gives an empty page. The limit is compared with what is left, not added first, so a huge
    // limit cannot overflow.
    const qint64 start = std::min(count, std::max<qint64>(offset, 0));
    const qint64 pageSize = std::max<qint64>(limit, 1);
    const qint64 end = pageSize > count - start ? count : start + pageSize;

    CleanHistoryPage page;
    for (qint64 index = start; index < end; ++index) {
        const QString path = *folder + QLatin1Char('/') + names.at(index);
        // A file that cannot be read or decoded becomes an issue under its name, and the rest of
        // the page is still loaded.
        const auto bytes = platform::Files(m_fs).readFile(path, m_recordByteLimit);
        Result<CleanOperationRecord> record = bytes ? decodeCleanRecord(*bytes)
                                                    : Result<CleanOperationRecord>(fail(bytes.error().description));
        if (record)
            page.entries.append(CleanHistoryEntry{std::move(*record), path});
        else
            page.issues.append(CleanHistoryLoadIssue{newUuid(), names.at(index), record.error()});
    }
    // Names carry local time, which repeats an hour when clocks go back, so name order can differ
    // from the order of the timestamps. This sorts within the page; CleanHistory sorts across
    // pages.
    std::stable_sort(
        page.entries.begin(), page.entries.end(),
        [](const CleanHistoryEntry &a, const CleanHistoryEntry &b) { return a.record.timestamp > b.record.timestamp; });
    // Counts files, not entries: a page of 50 files with 3 unreadable ones still moves the offset
    // by 50.
    page.nextOffset = end;
    page.hasMore = pageSize < count - start;
    return page;
}

Result<void> CleanRecordFiles::deleteRecord(const CleanHistoryEntry &entry) const
{
    const Result<QString> folder = recordsDirectory();
    if (!folder)
        return fail(folder.error());
    const QString path = standardizedPath(entry.sourcePath);
    const QString parent = parentPath(path);
    // The parent must be the records folder itself, so a file in a subfolder is refused too, as is
    // a name without the extension.
    if (parent != *folder || !hasJsonExtension(lastPathComponent(path)))
        return fail(recordtext::outsideHistoryFolder());

    const platform::Files files(m_fs);
    const auto status = files.status(path, false);
    // A file that is already gone counts as deleted, so the caller can drop its entry.
    if (!status && status.error().code == ENOENT)
        return {};
    if (!status)
        return fail(fileError(recordtext::couldNotRemove(), path, status.error()));
    // A record is a file; never recurse into a folder that merely has the name.
    if (!isRecordEntry(*status))
        return fail(recordtext::outsideHistoryFolder());
    // The file may also vanish between the check and the removal, which is no failure either.
    if (const auto removed = files.unlink(path); !removed && removed.error().code != ENOENT)
        return fail(fileError(recordtext::couldNotRemove(), path, removed.error()));
    return {};
}

// Picks files by name without decoding them, so unreadable records go as well. It stops at the
// first failure, and what was removed before that stays removed; a second call goes on with what
// is left.
Result<void> CleanRecordFiles::deleteAllRecords() const
{
    const Result<QString> folder = recordsDirectory();
    if (!folder)
        return fail(folder.error());
    const Result<QStringList> names = recordFileNames(*folder);
    if (!names)
        return fail(names.error());
    const platform::Files files(m_fs);
    for (const QString &name : *names) {
        const QString path = *folder + QLatin1Char('/') + name;
        const auto status = files.status(path, false);
        if (!status) {
            if (status.error().code == ENOENT)
                continue;
            return fail(fileError(recordtext::couldNotRemove(), path, status.error()));
        }
        // A folder with a record's name is passed over here, where deleteRecord() reports it, so
        // that it does not keep the rest from being cleared.
        if (!isRecordEntry(*status))
            continue;
        if (const auto removed = files.unlink(path); !removed && removed.error().code != ENOENT)
            return fail(fileError(recordtext::couldNotRemove(), path, removed.error()));
    }
    return {};
}

} // namespace tarnel
