/*
 * Carries each file operation from text paths to the FileSystem and back in the same steps. The
 * path becomes bytes through pathBytes, and a refusal returns unusablePathError at once; then the
 * FileSystem is called, and a nonzero answer becomes a FileError through fileError. Paths and
 * names that come back from the disk pass through pathText. Files keeps no results between calls,
 * so every answer reflects the disk at the time of that call.
 */
#include "platform/files/files.h"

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

// The length of the UTF-8 sequence that starts at `at`, or 0 when none does:
// a lead byte followed by its continuation bytes, neither overlong nor a
// surrogate nor beyond U+10FFFF (the well-formed sequences of Unicode's
// table 3-7).
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at)
{
    // Reading past the end gives 0, which is below every lower bound used here, so a sequence cut
    // off by the end of the name fails the checks below without a length test of its own.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    const unsigned lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    // The gaps are deliberate: 80 to BF only continue a sequence, C0 and C1 could only start
    // overlong ones, and F5 upwards would lie beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    // Only the second byte has a narrower range after certain leads. E0 80 would be overlong, ED
    // A0 would start a surrogate, F0 80 would be overlong and F4 90 would pass U+10FFFF.
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    // Starts at the third byte, since the second was checked against its own bounds; a two-byte
    // sequence skips the loop.
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

// The number is kept beside the sentence so that callers can still pass on or compare the code, as
// makeDataFolder does.
FileError fileError(int code)
{
    return FileError{code, fileErrorText(code)};
}

std::optional<QByteArray> pathBytes(const QString &path)
{
    QByteArray bytes = QFile::encodeName(path);
    if (QFile::decodeName(bytes) != path)
        return std::nullopt;
    return bytes;
}

std::optional<QString> pathText(const QByteArray &bytes)
{
    QString text = QFile::decodeName(bytes);
    if (QFile::encodeName(text) != bytes)
        return std::nullopt;
    return text;
}

FileError unusablePathError()
{
    // Has its own sentence instead of the one from fileErrorText, so this refusal reads
    // differently from an EILSEQ that the file system itself reports.
    return FileError{EILSEQ, QStringLiteral("The name is not valid text in the file system's encoding, so it cannot "
                                            "be used safely.")};
}

QString escapedNameText(QByteArrayView name)
{
    QString text;
    // A bad byte moves the walk on by one, a good sequence by its whole length. For the bytes 61
    // E9 62, E9 asks for a continuation byte and finds 62, so E9 alone is escaped and 62 is read
    // afresh as "b".
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype length = utf8SequenceLength(name, at);
        const auto lead = static_cast<unsigned char>(name[at]);
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            // Padded to two digits, so that a line feed becomes \x0A and not \xA.
            text += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, u'0');
            ++at;
            continue;
        }
        // Without the doubling, a name holding the four characters \xE9 would look the same as one
        // holding the byte E9.
        if (lead == '\\')
            text += QStringLiteral("\\\\");
        else
            text += QString::fromUtf8(name.sliced(at, length));
        at += length;
    }
    return text;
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

// Text is checked on the way in and again on the way out: a link with a plain name may lead to a
// folder whose name is not valid text, and that gives unusablePathError although the path exists.
FileResult<QString> Files::resolvedPath(const QString &path) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return Failure<FileError>{unusablePathError()};
    QByteArray resolved;
    if (const int error = m_fs.resolvedPath(*bytes, resolved))
        return Failure<FileError>{fileError(error)};
    std::optional<QString> text = pathText(resolved);
    if (!text)
        return Failure<FileError>{unusablePathError()};
    // The text sits inside the optional, so a plain return would copy it.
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
    // A name that pathText refuses is skipped without an error, so the list can be shorter than
    // the folder's real contents.
    const int error = m_fs.readEntries(directory.handle(), [&entries](const char *name, EntryType type) {
        if (std::optional<QString> text = pathText(QByteArray(name)))
            entries.append(FolderEntry{std::move(*text), type});
        return true;
    });
    // Entries gathered before the failure are dropped, so a partial listing is not taken for a
    // whole one.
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
    if (const int error = m_fs.openDirectory(*bytes, handle))
        return FileResult<void>::failure(fileError(error));
    // Reached only when opening succeeded, so there is a handle to give back.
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
    return outcomeOf(m_fs.writeAtomically(*bytes, contents, terms));
}

// A refused path returns before produce is called, so a producer with side effects has not run at
// all.
FileResult<void> Files::writeAtomicallyStreamed(const QString &path, const FileSystem::ContentProducer &produce,
                                                const AtomicWriteTerms &terms) const
{
    const std::optional<QByteArray> bytes = pathBytes(path);
    if (!bytes)
        return FileResult<void>::failure(unusablePathError());
    return outcomeOf(m_fs.writeAtomicallyStreamed(*bytes, produce, terms));
}

FileResult<void> Files::rename(const QString &from, const QString &to, FileSystem::RenameMode mode) const
{
    // Both names are converted before the call, so nothing is renamed when either is refused. The
    // error does not tell which of the two it was.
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
