/*
 * Turns QString paths into the bytes a FileSystem takes, and its errno-style answers into results
 * that carry an error code with its text. Each method of Files first converts its path with
 * pathBytes and, if the conversion loses anything, fails with EILSEQ before the file system is
 * asked. It then makes the call through m_fs and wraps a nonzero answer with fileError. Names that
 * come back from the file system pass through pathText, which applies the same round-trip test in
 * the other direction.
 */
#include "platform/files.h"

#include <QFile>

#include <cerrno>

namespace tarnel::platform {

namespace {

// The seam's answer (0 or an errno value) as a result.
FileResult<void> outcomeOf(int error)
{
    if (error != 0)
        return FileResult<void>::failure(fileError(error));
    return {};
}

} // namespace

// Expects a nonzero errno value: the callers here test for 0 first. The code stays beside the text
// so that callers can branch on it.
FileError fileError(int code)
{
    return FileError{code, fileErrorText(code)};
}

std::optional<QByteArray> pathBytes(const QString &path)
{
    // Encoding alone reports no failure. A lone surrogate, for example, would be replaced by
    // something else, and the bytes would name another file; decoding them again and comparing
    // exposes that.
    QByteArray bytes = QFile::encodeName(path);
    if (QFile::decodeName(bytes) != path)
        return std::nullopt;
    return bytes;
}

std::optional<QString> pathText(const QByteArray &bytes)
{
    // Here the bytes are the original to preserve. Where names are UTF-8, a stray byte FF decodes
    // to the replacement character, which encodes back as EF BF BD, so the comparison fails.
    QString text = QFile::decodeName(bytes);
    if (QFile::encodeName(text) != bytes)
        return std::nullopt;
    return text;
}

FileError unusablePathError()
{
    return FileError{EILSEQ, QStringLiteral("The name is not valid text in the file system's encoding, so it cannot "
                                            "be used safely.")};
}

FileResult<FileStatus> Files::status(const QString &path, bool followLinks) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return Failure<FileError>{unusablePathError()};
    FileStatus status;
    if (const int error = m_fs.status(*bytes, followLinks, status))
        return Failure<FileError>{fileError(error)};
    return status;
}

FileResult<EntryTimes> Files::entryTimes(const QString &path) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return Failure<FileError>{unusablePathError()};
    EntryTimes times;
    if (const int error = m_fs.entryTimes(*bytes, times))
        return Failure<FileError>{fileError(error)};
    return times;
}

FileResult<QString> Files::resolvedPath(const QString &path) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return Failure<FileError>{unusablePathError()};
    QByteArray resolved;
    if (const int error = m_fs.resolvedPath(*bytes, resolved))
        return Failure<FileError>{fileError(error)};
    // A path that is valid text can lead through a link to a name that is not, so the answer needs
    // its own check.
    std::optional<QString> text = pathText(resolved);
    if (!text)
        return Failure<FileError>{unusablePathError()};
    return std::move(*text);
}

FileResult<QList<FolderEntry>> Files::entries(const QString &folder) const
{
    const std::optional<QByteArray> bytes = pathBytes(folder);
    if (!bytes)
        return Failure<FileError>{unusablePathError()};
    DirectoryHandle handle;
    if (const int error = m_fs.openDirectory(*bytes, handle))
        return Failure<FileError>{fileError(error)};
    ScopedDirectory directory(m_fs, handle);
    QList<FolderEntry> entries;
    const int error = m_fs.readEntries(directory.handle(), [&entries](const char *name, EntryType type) {
        // A name that does not survive the conversion is left out without an error. The list can
        // therefore be shorter than the folder, and an empty list does not prove that the folder
        // is empty.
        if (std::optional<QString> text = pathText(QByteArray(name)))
            entries.append(FolderEntry{std::move(*text), type});
        return true;
    });
    // A read that fails partway gives only the error; the entries gathered so far are dropped, so
    // a partial list is not mistaken for a whole one.
    if (error != 0)
        return Failure<FileError>{fileError(error)};
    return entries;
}

FileResult<void> Files::probeFolder(const QString &folder) const
{
    const std::optional<QByteArray> bytes = pathBytes(folder);
    if (!bytes)
        return FileResult<void>::failure(unusablePathError());
    DirectoryHandle handle;
    // Opening the folder is itself the test, and no entry is read. The answer holds for this
    // moment only, so later calls can still fail.
    if (const int error = m_fs.openDirectory(*bytes, handle))
        return FileResult<void>::failure(fileError(error));
    m_fs.closeDirectory(handle);
    return {};
}

FileResult<QByteArray> Files::readFile(const QString &path, qint64 maxBytes) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return Failure<FileError>{unusablePathError()};
    QByteArray contents;
    if (const int error = m_fs.readFile(*bytes, contents, maxBytes))
        return Failure<FileError>{fileError(error)};
    return contents;
}

FileResult<QByteArray> Files::readExtendedAttribute(const QString &path, const QByteArray &name) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return Failure<FileError>{unusablePathError()};
    QByteArray value;
    if (const int error = m_fs.readExtendedAttribute(*bytes, name, value))
        return Failure<FileError>{fileError(error)};
    return value;
}

FileResult<void> Files::makePath(const QString &path, unsigned mode) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return FileResult<void>::failure(unusablePathError());
    return outcomeOf(m_fs.makePath(*bytes, mode));
}

FileResult<void> Files::writeAtomically(const QString &path, const QByteArray &contents,
                                        const AtomicWriteTerms &terms) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return FileResult<void>::failure(unusablePathError());
    // An error does not prove that the old contents are still there: PosixFileSystem also reports
    // a failed sync of the folder, which comes after the rename, when the new file is already in
    // place.
    return outcomeOf(m_fs.writeAtomically(*bytes, contents, terms));
}

FileResult<void> Files::writeAtomicallyStreamed(const QString &path, const FileSystem::ContentProducer &produce,
                                                const AtomicWriteTerms &terms) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return FileResult<void>::failure(unusablePathError());
    // The producer runs inside this call, if at all: a refused path, or a failure to create the
    // temporary file, returns before it is asked for any contents.
    return outcomeOf(m_fs.writeAtomicallyStreamed(*bytes, produce, terms));
}

FileResult<void> Files::rename(const QString &from, const QString &to, FileSystem::RenameMode mode) const
{
    // Both names are converted before either is used, so an unusable target leaves the source
    // where it was.
    const std::optional<QByteArray> fromBytes = pathBytes(from);
    const std::optional<QByteArray> toBytes = pathBytes(to);
    if (!fromBytes || !toBytes)
        return FileResult<void>::failure(unusablePathError());
    return outcomeOf(m_fs.rename(*fromBytes, *toBytes, mode));
}

FileResult<void> Files::unlink(const QString &path) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return FileResult<void>::failure(unusablePathError());
    return outcomeOf(m_fs.unlink(*bytes));
}

} // namespace tarnel::platform
