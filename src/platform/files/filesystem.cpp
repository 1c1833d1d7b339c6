/*
 * Gives FileSystem a streamed write and a folder-making call built from its simpler calls, and
 * converts the system's types, times and error numbers into the program's own.
 * writeAtomicallyStreamed ends in writeAtomically, while makePath goes through makeDirectory and
 * status. The time arithmetic stops at the ends of the 64-bit range instead of overflowing.
 */
#include "platform/files/filesystem.h"

#include <QtNumeric>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <sys/stat.h>

namespace tarnel::platform {

int FileSystem::writeAtomicallyStreamed(const QByteArray &path, const ContentProducer &produce,
                                        const AtomicWriteTerms &terms) const
{
    // The whole content is held in memory first. An error from the producer returns before
    // writeAtomically is called, so half-made content is not written.
    QByteArray contents;
    const int error = produce([&contents](const char *data, qsizetype size) {
        contents.append(data, size);
        return 0;
    });
    return error != 0 ? error : writeAtomically(path, contents, terms);
}

int FileSystem::makePath(const QByteArray &path, unsigned mode) const
{
    // The leading "." keeps a relative path relative: "a/b" is made as "./a" and then "./a/b",
    // where an empty start would give "/a". Empty parts from doubled or trailing slashes are
    // skipped.
    QByteArray current = path.startsWith('/') ? QByteArray() : QByteArray(".");
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty())
            continue;
        current += '/' + part;
        const int error = makeDirectory(current, mode);
        if (error == 0)
            continue;
        FileStatus existing;
        // Making comes before looking, so a folder that another process creates in the meantime
        // still counts as success. A file or a dangling link in the way ends as ENOTDIR.
        if (error == EEXIST && status(current, true, existing) == 0 && existing.type == EntryType::directory)
            continue;
        return error == EEXIST ? ENOTDIR : error;
    }
    return 0;
}

EntryType entryTypeFromMode(quint32 mode)
{
    if (S_ISREG(mode))
        return EntryType::regular;
    if (S_ISDIR(mode))
        return EntryType::directory;
    if (S_ISLNK(mode))
        return EntryType::symlink;
    return EntryType::other;
}

QString fileErrorText(int error)
{
    if (error == notARegularFile)
        return QStringLiteral("Not a regular file");
    return QString::fromLocal8Bit(std::strerror(error));
}

EntryType typeFromDirent(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryType::regular;
    case DT_DIR:
        return EntryType::directory;
    case DT_LNK:
        return EntryType::symlink;
    // Kept apart from other: the listing did not tell the type, which says nothing about what the
    // entry is.
    case DT_UNKNOWN:
        return EntryType::unknown;
    default:
        return EntryType::other;
    }
}

QDateTime dateOf(FileTime time)
{
    qint64 ms = 0;
    // Nanoseconds are cut to whole milliseconds, so 1,999,999 become 1.
    if (qMulOverflow(time.seconds, qint64(1000), &ms) || qAddOverflow(ms, qint64(time.nanoseconds / 1'000'000), &ms))
        ms = time.seconds < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

FileTime fileTimeOf(const QDateTime &date)
{
    if (!date.isValid())
        return FileTime{};
    const qint64 ms = date.toMSecsSinceEpoch();
    // Floored, so that the part second is never negative.
    qint64 seconds = ms / 1000;
    // Division rounds towards zero: -1500 ms gives -1 and -500, which become -2 seconds and 500
    // ms.
    qint64 remainder = ms % 1000;
    if (remainder < 0) {
        remainder += 1000;
        --seconds;
    }
    return FileTime{seconds, static_cast<qint32>(remainder * 1'000'000)};
}

qint64 nanosecondsBetween(FileTime later, FileTime earlier)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    qint64 seconds = 0;
    if (qSubOverflow(later.seconds, earlier.seconds, &seconds))
        return later.seconds < earlier.seconds ? least : most;
    qint64 ns = 0;
    // For 5 s 100 ns and 4 s 900 ns this gives 1,000,000,000 - 800 = 999,999,200. Gaps beyond
    // about 292 years end at the limit.
    if (qMulOverflow(seconds, qint64(1'000'000'000), &ns)
        || qAddOverflow(ns, qint64(later.nanoseconds) - qint64(earlier.nanoseconds), &ns))
        return seconds < 0 ? least : most;
    return ns;
}

QDateTime modificationDate(const FileStatus &status)
{
    return dateOf(status.modified);
}

QByteArray childPath(const QByteArray &parent, const char *name)
{
    QByteArray path;
    const qsizetype nameLength = static_cast<qsizetype>(qstrlen(name));
    path.reserve(parent.size() + 1 + nameLength);
    path.append(parent);
    // Keeps the root from giving "//name".
    if (!parent.endsWith('/'))
        path.append('/');
    path.append(name, nameLength);
    return path;
}

} // namespace tarnel::platform
