#include "app/cleanrecordfiles.h"

#include "base/paths.h"
#include "base/uuidtext.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarnel {

namespace {

constexpr mode_t recordsFolderMode = 0700;

QString errnoText(int error)
{
    return platform::fileErrorText(error);
}

QString fileError(const QString &action, const QString &path, int error)
{
    return QStringLiteral("%1 \u201C%2\u201D: %3").arg(action, path, errnoText(error));
}

bool hasJsonExtension(const QByteArray &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 && name.mid(dot + 1).toLower() == "json";
}

} // namespace

CleanRecordFiles::CleanRecordFiles(const platform::FileSystem &fileSystem, std::optional<QString> folderOverride)
    : m_fs(fileSystem)
    , m_folderOverride(std::move(folderOverride))
{
}

Result<QString> CleanRecordFiles::recordsDirectory() const
{
    QString folder;
    if (m_folderOverride) {
        folder = *m_folderOverride;
    } else {
        const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (dataHome.isEmpty())
            return fail(QStringLiteral("The system names no folder for application data."));
        folder = dataHome + QStringLiteral("/Tarnel/clean-records");
    }
    folder = standardizedPath(folder);
    if (int error = m_fs.makePath(QFile::encodeName(folder), recordsFolderMode); error != 0)
        return fail(fileError(QStringLiteral("Could not create the folder"), folder, error));
    return folder;
}

Result<QString> CleanRecordFiles::saveRecord(const CleanOperationRecord &record) const
{
    const Result<QString> folder = recordsDirectory();
    if (!folder)
        return folder;
    const QString path = *folder + QLatin1Char('/') + cleanRecordFileName(record);
    if (int error = m_fs.writeAtomically(QFile::encodeName(path), encodeCleanRecord(record)); error != 0)
        return fail(fileError(QStringLiteral("Could not write"), path, error));
    return path;
}

Result<QList<QByteArray>> CleanRecordFiles::recordFileNames(const QByteArray &folder) const
{
    platform::DirectoryHandle handle;
    if (int error = m_fs.openDirectory(folder, handle); error != 0)
        return fail(fileError(QStringLiteral("Could not open"), QFile::decodeName(folder), error));
    platform::ScopedDirectory directory(m_fs, handle);
    QList<QByteArray> names;
    const int error = m_fs.readEntries(directory.handle(), [&names](const char *name, platform::EntryType) {
        if (name[0] != '.' && hasJsonExtension(QByteArray::fromRawData(name, qsizetype(std::strlen(name)))))
            names.append(QByteArray(name));
        return true;
    });
    if (error != 0)
        return fail(fileError(QStringLiteral("Could not list"), QFile::decodeName(folder), error));
    return names;
}

Result<CleanHistoryPage> CleanRecordFiles::loadHistory(qint64 offset, qint64 limit) const
{
    const Result<QString> folder = recordsDirectory();
    if (!folder)
        return fail(folder.error());
    const QByteArray folderBytes = QFile::encodeName(*folder);
    Result<QList<QByteArray>> listed = recordFileNames(folderBytes);
    if (!listed)
        return fail(listed.error());
    QList<QByteArray> names = std::move(*listed);
    // Names carry the time and then the id, so byte order puts the newest first.
    std::sort(names.begin(), names.end(), std::greater<QByteArray>());

    const qint64 count = names.size();
    const qint64 start = std::min(count, std::max<qint64>(offset, 0));
    const qint64 pageSize = std::max<qint64>(limit, 1);
    const qint64 end = pageSize > count - start ? count : start + pageSize;

    CleanHistoryPage page;
    for (qint64 index = start; index < end; ++index) {
        const QByteArray path = platform::childPath(folderBytes, names.at(index).constData());
        QByteArray bytes;
        Result<CleanOperationRecord> record = fail(QString());
        if (int error = m_fs.readFile(path, bytes); error != 0)
            record = fail(errnoText(error));
        else
            record = decodeCleanRecord(bytes);
        if (record)
            page.entries.append(CleanHistoryEntry{std::move(*record), QFile::decodeName(path)});
        else
            page.issues.append(CleanHistoryLoadIssue{newUuid(), QFile::decodeName(names.at(index)), record.error()});
    }
    std::stable_sort(
        page.entries.begin(), page.entries.end(),
        [](const CleanHistoryEntry &a, const CleanHistoryEntry &b) { return a.record.timestamp > b.record.timestamp; });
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
    const QByteArray name = QFile::encodeName(lastPathComponent(path));
    if (parent != *folder || !hasJsonExtension(name))
        return fail(invalidRecordLocationText());

    platform::FileStatus status;
    const QByteArray bytes = QFile::encodeName(path);
    const int statusError = m_fs.status(bytes, false, status);
    if (statusError == ENOENT)
        return {};
    if (statusError != 0)
        return fail(fileError(QStringLiteral("Could not remove"), path, statusError));
    // A record is a file; never recurse into a folder that merely has the name.
    if (status.type != platform::EntryType::regular && status.type != platform::EntryType::symlink)
        return fail(invalidRecordLocationText());
    if (int error = m_fs.unlink(bytes); error != 0 && error != ENOENT)
        return fail(fileError(QStringLiteral("Could not remove"), path, error));
    return {};
}

Result<void> CleanRecordFiles::deleteAllRecords() const
{
    const Result<QString> folder = recordsDirectory();
    if (!folder)
        return fail(folder.error());
    const QByteArray folderBytes = QFile::encodeName(*folder);
    const Result<QList<QByteArray>> names = recordFileNames(folderBytes);
    if (!names)
        return fail(names.error());
    for (const QByteArray &name : *names) {
        const QByteArray path = platform::childPath(folderBytes, name.constData());
        platform::FileStatus status;
        if (int error = m_fs.status(path, false, status); error != 0) {
            if (error == ENOENT)
                continue;
            return fail(fileError(QStringLiteral("Could not remove"), QFile::decodeName(path), error));
        }
        if (status.type != platform::EntryType::regular && status.type != platform::EntryType::symlink)
            continue;
        if (int error = m_fs.unlink(path); error != 0 && error != ENOENT)
            return fail(fileError(QStringLiteral("Could not remove"), QFile::decodeName(path), error));
    }
    return {};
}

} // namespace tarnel
