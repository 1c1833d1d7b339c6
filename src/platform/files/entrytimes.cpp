/*
 * Reads the type, size, identity and dates of one entry, through statx on Linux and lstat
 * elsewhere. readEntryTimes does the platform work and PosixFileSystem::entryTimes passes straight
 * through to it. The dates go through dateOf, so they keep milliseconds and drop the finer part.
 */
#include "platform/files/entrytimes.h"

#include "platform/files/posixcalls_p.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
#endif

namespace tarnel::platform {

namespace {

QDateTime dateFrom(qint64 seconds, qint64 nanoseconds)
{
    return dateOf(FileTime{seconds, static_cast<qint32>(nanoseconds)});
}

} // namespace

int readEntryTimes(const QByteArray &path, EntryTimes &out)
{
    // Cleared first, so that a struct reused for several entries carries no date over from the one
    // before, even when this call fails.
    out = EntryTimes{};
#if defined(__linux__)
    // One call gives everything, the birth time included where the file
    // system keeps one.
    struct statx sx {};
    if (const int error = posix::statusOf(path, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, sx))
        return error;
    out.type = entryTypeFromMode(sx.stx_mode);
    out.size = static_cast<qint64>(sx.stx_size);
    // statx gives the device in two halves; makedev joins them into the single number that st_dev
    // holds.
    out.device = static_cast<quint64>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    out.inode = static_cast<quint64>(sx.stx_ino);
    // The mask tells which fields were filled. Without these tests a missing date would show as 1
    // January 1970.
    if (sx.stx_mask & STATX_ATIME)
        out.accessedAt = dateFrom(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    if (sx.stx_mask & STATX_MTIME)
        out.modifiedAt = dateFrom(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    if (sx.stx_mask & STATX_BTIME)
        out.createdAt = dateFrom(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
#else
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    out.type = entryTypeFromMode(st.st_mode);
    out.size = static_cast<qint64>(st.st_size);
    out.device = static_cast<quint64>(st.st_dev);
    out.inode = static_cast<quint64>(st.st_ino);
#if defined(__APPLE__)
    out.accessedAt = dateFrom(st.st_atimespec.tv_sec, st.st_atimespec.tv_nsec);
    out.modifiedAt = dateFrom(st.st_mtimespec.tv_sec, st.st_mtimespec.tv_nsec);
    out.createdAt = dateFrom(st.st_birthtimespec.tv_sec, st.st_birthtimespec.tv_nsec);
#else
    // No birth time is read on these systems, so createdAt stays absent.
    out.accessedAt = dateFrom(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    out.modifiedAt = dateFrom(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
#endif
#endif
    return 0;
}

int PosixFileSystem::entryTimes(const QByteArray &path, EntryTimes &out) const
{
    return readEntryTimes(path, out);
}

} // namespace tarnel::platform
