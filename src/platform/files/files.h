#pragma once

// Files and saving: the program's only road to the file system. FileSystem
// (filesystem.h) is the seam, every call answering 0 or an errno value, that
// tests replace to inject faults; Files says it in the project's words (paths
// as text, a name that would not come back the same refused before the disk
// is asked). A save writes a temporary beside the file and renames it over
// once it is whole and on disk. Also here: where the program keeps its own
// files, and the folders a user chose. It stands on POSIX and src/base, on no
// other wing.

#include "base/result.h"
#include "platform/files/entrytimes.h"
#include "platform/files/filesystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace tarnel::platform {

// A file operation that failed: the errno value (0 when there is none) and
// a sentence for the user.
struct FileError {
    int code = 0;
    QString description;
    bool operator==(const FileError &) const = default;
};

// The error for an errno value, in the system's words (fileErrorText).
FileError fileError(int code);

template <typename T>
using FileResult = Result<T, FileError>;

// The bytes of a path given as text, when the text names exactly one file:
// text that does not come back unchanged from its bytes (a lone surrogate)
// would name another file.
std::optional<QByteArray> pathBytes(const QString &path);
// A path or name read from the disk as text, when its bytes come back
// unchanged from the text: bytes that are not valid in the file names'
// encoding decode to U+FFFD, and the text would name another file.
std::optional<QString> pathText(const QByteArray &bytes);

// What pathBytes and pathText refuse, as a file error (EILSEQ).
FileError unusablePathError();

// A name that pathText refuses, written so that a user can tell it from
// any other and type it: each byte that is not part of valid UTF-8, and each
// control character, as "\xE9"; a backslash as "\\"; the rest as its text.
// These are the escapes of a shell's $'…' quoting, which reads the text back
// into the same bytes. Replacement characters, which decoding gives, would
// show two different names alike and name neither.
QString escapedNameText(QByteArrayView name);

// One entry of a folder, "." and ".." left out.
struct FolderEntry {
    QString name;
    EntryType type = EntryType::unknown; // as the listing gives it
    bool operator==(const FolderEntry &) const = default;
};

// The seam in the project's own terms: paths as text, every answer a value
// or a FileError. Each call is one call of the seam it is given, so a fault
// injected there shows here. A path that names no file exactly (pathBytes)
// is refused before the disk is asked; a name that reads as no text
// (pathText) is left out of a listing, since nothing could act on it.
class Files {
public:
    explicit Files(const FileSystem &fileSystem = posixFileSystem()) : m_fs(fileSystem) {}

    const FileSystem &fileSystem() const { return m_fs; }

    FileResult<FileStatus> status(const QString &path, bool followLinks) const;
    // The entry itself, never a link's target.
    FileResult<EntryTimes> entryTimes(const QString &path) const;
    // Every symbolic link resolved; fails when the path does not exist.
    FileResult<QString> resolvedPath(const QString &path) const;
    // The folder's entries in the order the system lists them.
    FileResult<QList<FolderEntry>> entries(const QString &folder) const;
    // Opens the folder and closes it again: whether it can be listed now.
    FileResult<void> probeFolder(const QString &folder) const;
    FileResult<QByteArray> readFile(const QString &path, qint64 maxBytes = FileSystem::defaultReadLimit) const;
    FileResult<QByteArray> readExtendedAttribute(const QString &path, const QByteArray &name) const;
    FileResult<void> makePath(const QString &path, unsigned mode = 0777) const;
    FileResult<void> writeAtomically(const QString &path, const QByteArray &contents,
                                     const AtomicWriteTerms &terms = {}) const;
    FileResult<void> writeAtomicallyStreamed(const QString &path, const FileSystem::ContentProducer &produce,
                                             const AtomicWriteTerms &terms = {}) const;
    FileResult<void> rename(const QString &from, const QString &to, FileSystem::RenameMode mode) const;
    FileResult<void> unlink(const QString &path) const;

private:
    const FileSystem &m_fs;
};

} // namespace tarnel::platform
