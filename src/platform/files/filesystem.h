#pragma once

#include "platform/files/fileidentity.h"
#include "platform/files/refusals.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <compare>
#include <functional>
#include <memory>
#include <optional>

namespace tarnel::platform {

// The system's text for an errno, with "Not a regular file" for
// notARegularFile.
QString fileErrorText(int error);

enum class EntryType : quint8 { unknown, regular, directory, symlink, other };

struct EntryTimes; // platform/files/entrytimes.h

// The kind of entry the type bits of a stat mode describe.
EntryType entryTypeFromMode(quint32 mode);

// A time as the file system keeps it: whole seconds since the Unix epoch and
// the nanoseconds into that second, kept apart. A single nanosecond count
// holds only the years 1677 to 2262, and a file can be dated anywhere its
// file system's 64-bit seconds reach.
struct FileTime {
    qint64 seconds = 0;
    qint32 nanoseconds = 0; // 0 to 999,999,999, also before 1970
    bool operator==(const FileTime &) const = default;
    auto operator<=>(const FileTime &) const = default;
};

// The time as a UTC date, to the millisecond (a part millisecond counts
// toward the past). Only a time beyond any date a millisecond count holds
// (some 292 million years away) is held as the nearest one that fits.
QDateTime dateOf(FileTime time);
// The date as a file time, to the millisecond; an invalid date is the epoch.
FileTime fileTimeOf(const QDateTime &date);
// `later` minus `earlier` in nanoseconds, negative when `later` is earlier,
// saturated at the ends of 64 bits: the one place a difference is taken.
qint64 nanosecondsBetween(FileTime later, FileTime earlier);

struct FileStatus {
    EntryType type = EntryType::unknown;
    qint64 size = 0;           // logical length
    qint64 allocatedBytes = 0; // blocks really used on disk
    quint64 device = 0;
    quint64 inode = 0;
    quint64 linkCount = 0;
    FileTime modified;
    FileTime changed;        // status change time: any change to the entry or its metadata
    quint32 permissions = 0; // the mode's permission bits, set-id and sticky bits included
    quint32 ownerId = 0;
    bool operator==(const FileStatus &) const = default;

    // A shared folder whose entries only their owners may rename or remove.
    bool isSticky() const { return (permissions & 01000) != 0; }
};

inline FileIdentity identityOf(const FileStatus &status)
{
    return {status.device, status.inode};
}

// The modification time as a UTC date, to the millisecond.
QDateTime modificationDate(const FileStatus &status);

// What a write asks beyond its contents.
struct AtomicWriteTerms {
    // Whether the save may remove the temporaries that saves of the same
    // file left when they were killed. Only in a folder that is the
    // application's own: in a user's folder (an export's) a killed save's
    // one temporary stays for the user to see, as an editor's would.
    bool clearsDeadTemporaries = false;

    // A save in a folder of the application's own (its data folder, its cache).
    static AtomicWriteTerms inOwnFolder()
    {
        AtomicWriteTerms terms;
        terms.clearsDeadTemporaries = true;
        return terms;
    }
};

// A file kept open with an exclusive advisory lock (flock) on it. The kernel
// lets go of the lock when the file is closed or its holder ends, however it
// ends, so whether the lock can be taken says whether anyone still works on
// the file, where a process id cannot (the holder may run in another PID
// namespace, or on another machine sharing the disk).
struct LockedFile {
    int fd = -1;
    bool isOpen() const { return fd >= 0; }
};

// An open folder. Operations relative to it avoid resolving the whole path
// again, which is what makes walking large trees cheap.
struct DirectoryHandle {
    int fd = -1;
    QByteArray path;
    bool isOpen() const { return fd >= 0; }
};

// Receives one entry of a folder ("." and ".." are skipped). Returning false
// stops the listing early.
using EntryCallback = std::function<bool(const char *name, EntryType type)>;

// The engine's only road to the file system. Every call returns 0 or an errno
// value, never throws. CI runs as root, where permissions cannot make a folder
// unreadable, so tests inject errors through a subclass instead.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual int openDirectory(const QByteArray &path, DirectoryHandle &out) const = 0;
    virtual int openDirectoryAt(const DirectoryHandle &parent, const char *name, DirectoryHandle &out) const = 0;
    virtual void closeDirectory(DirectoryHandle &handle) const = 0;
    // Consumes the handle's read position; list a folder once per open.
    virtual int readEntries(DirectoryHandle &handle, const EntryCallback &onEntry) const = 0;
    virtual int statusAt(const DirectoryHandle &parent, const char *name, bool followLinks, FileStatus &out) const = 0;
    virtual int status(const QByteArray &path, bool followLinks, FileStatus &out) const = 0;
    // The path with every symbolic link resolved; fails when it does not exist.
    virtual int resolvedPath(const QByteArray &path, QByteArray &out) const = 0;
    // True when a regular file exists there and the process may execute it.
    virtual bool isExecutableFile(const QByteArray &path) const = 0;
    // The dates and identity of the entry itself (a link is not followed).
    virtual int entryTimes(const QByteArray &path, EntryTimes &out) const = 0;

    // Opens the folder without following a link in its last component
    // (ELOOP or ENOTDIR when it is one), for places where a link planted by
    // someone else must not redirect what we do there.
    virtual int openDirectoryNoFollow(const QByteArray &path, DirectoryHandle &out) const = 0;
    // Opens the folder `name` below `parent` only to pass through it: its
    // entries are looked at, made and renamed by name (the *At calls), but
    // it cannot be listed. A link is not followed (ELOOP or ENOTDIR). It
    // needs only what passing through needs (search permission, not read)
    // where the system can open a folder so. With an unopened `parent`, the
    // name "/" opens the root of the file system.
    virtual int openPassageAt(const DirectoryHandle &parent, const char *name, DirectoryHandle &out) const = 0;
    // The one way to a real place: opens the folder at `path` from "/" as
    // openPassageAt does, following no link anywhere on the way: ELOOP when
    // any of its folders is a link, ENOTDIR when one is another kind of file,
    // EINVAL for a path that is not absolute or has an empty, "." or ".."
    // name. So a folder swapped for a link since it was last looked at
    // cannot redirect what is done there, and a folder the user may pass
    // through but not list (a root-owned 0711 folder above a home) is no
    // obstacle. By default one folder at a time, through openPassageAt.
    virtual int openRealFolder(const QByteArray &path, DirectoryHandle &out) const;

    // The whole content of a regular file, refused with EFBIG beyond
    // `maxBytes`, with EISDIR for a folder and with notARegularFile for any
    // other kind of file (opened without blocking, checked once open).
    virtual int readFile(const QByteArray &path, QByteArray &out, qint64 maxBytes = defaultReadLimit) const = 0;
    // The value of one extended attribute of the entry itself (a link is not
    // followed); ENODATA (ENOATTR on macOS) when it has none by that name.
    virtual int readExtendedAttribute(const QByteArray &path, const QByteArray &name, QByteArray &out) const = 0;

    // One folder; EEXIST when anything is there already. The mode is
    // narrowed by the process's umask as usual.
    virtual int makeDirectory(const QByteArray &path, unsigned mode) const = 0;
    virtual int makeDirectoryAt(const DirectoryHandle &parent, const char *name, unsigned mode) const = 0;
    // "mkdir -p": every missing folder of the path, each made with `mode`.
    // A folder that exists (reached through links or not) is fine; anything
    // else in the way gives ENOTDIR. Built on makeDirectory and status, so a
    // fault injected there shows here too.
    int makePath(const QByteArray &path, unsigned mode = 0777) const;

    // Moves an entry within one file system (EXDEV across file systems:
    // nothing is ever copied). `noReplace` refuses with EEXIST when the
    // destination exists, atomically.
    enum class RenameMode { replace, noReplace };
    virtual int rename(const QByteArray &from, const QByteArray &to, RenameMode mode) const = 0;
    virtual int renameAt(const DirectoryHandle &fromParent, const char *fromName, const DirectoryHandle &toParent,
                         const char *toName, RenameMode mode) const = 0;

    // Creates a file that must not exist yet (EEXIST otherwise, also for a
    // dangling link) and writes `contents` to disk before returning. A file
    // left half written is removed again.
    virtual int createExclusive(const QByteArray &path, const QByteArray &contents, unsigned mode = 0666) const = 0;
    virtual int createExclusiveAt(const DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                  unsigned mode = 0666) const = 0;
    // createExclusiveAt that keeps the new file open and locked in `out`
    // until releaseLock: the lock is taken before a byte is written, so
    // whoever reads the contents finds it held while its maker lives. On a
    // file system without such locks the file is made all the same, and
    // tryLockAt finds it held for good.
    // Without `synced` the file and its contents are durable only once a
    // later syncFileSystem of the same file system has succeeded: for many
    // small files that must all be on disk before one later step, one sync
    // costs far less than one per file. Where the system offers no sync of
    // one file system, the file is synced here all the same.
    enum class Durability { synced, syncedLater };
    virtual int createExclusiveLockedAt(const DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                        unsigned mode, Durability durability, LockedFile &out) const = 0;
    // Opens the regular file (a link is not followed) and takes its lock
    // without waiting: EWOULDBLOCK while anyone else holds it, ENOLCK where
    // the file system has no such locks.
    virtual int tryLockAt(const DirectoryHandle &parent, const char *name, LockedFile &out) const = 0;
    // The locked file itself, whatever its name holds by now.
    virtual int lockedFileStatus(const LockedFile &lock, FileStatus &out) const = 0;
    // Its contents from the start, refused with EFBIG beyond `maxBytes`.
    virtual int readLockedFile(const LockedFile &lock, QByteArray &out, qint64 maxBytes) const = 0;
    // Lets go of the lock and closes the file.
    virtual void releaseLock(LockedFile &lock) const = 0;
    // Writes everything the file system holding the folder still has in
    // memory (data and metadata, of every file on it) to disk and waits for
    // it; an error means some of it may not have reached the disk.
    virtual int syncFileSystem(const DirectoryHandle &onFileSystem) const = 0;
    // Replaces the file's content all at once: written to a new file beside
    // it, synced, then renamed over it and the folder synced, so a reader
    // sees the old content or the new, never a part, and a crash leaves one
    // of the two on disk, never an empty file. A file that is a symbolic
    // link is replaced by a regular file, not written through. The new file
    // has no name until right before the rename where the system allows;
    // otherwise it is ".<name>.tarnel-tmp-" and sixteen random letters and
    // digits, and its writer holds its lock for as long as it has a name.
    // Any step's failure, the folder's sync after the rename included, is
    // the write's error.
    virtual int writeAtomically(const QByteArray &path, const QByteArray &contents,
                                const AtomicWriteTerms &terms = {}) const = 0;
    // Takes the contents piece by piece: 0, or the errno value that ends the write.
    using ContentSink = std::function<int(const char *data, qsizetype size)>;
    // Hands the contents to the sink: 0, or the errno value (the sink's or
    // its own) that ends the write.
    using ContentProducer = std::function<int(const ContentSink &sink)>;
    // writeAtomically with the contents made while they are written, so that
    // a large file needs no buffer of its whole size. A write the producer
    // ends leaves the old file as it was. By default the pieces are gathered
    // and handed to writeAtomically.
    virtual int writeAtomicallyStreamed(const QByteArray &path, const ContentProducer &produce,
                                        const AtomicWriteTerms &terms = {}) const;

    // Removes a file or link (never a folder: EISDIR).
    virtual int unlink(const QByteArray &path) const = 0;
    virtual int unlinkAt(const DirectoryHandle &parent, const char *name) const = 0;

    // 64 MiB: far above any of our own files, so only something that is not
    // one is refused.
    static constexpr qint64 defaultReadLimit = qint64(64) * 1024 * 1024;
};

// The real thing: openat, getdents64 (readdir elsewhere) and fstatat.
class PosixFileSystem : public FileSystem {
public:
    // How an atomic write makes the new file that takes the old one's place.
    enum class Temporaries {
        // An unnamed file (O_TMPFILE, Linux) that gets a name only right
        // before the rename, so a writer killed while it writes leaves
        // nothing behind. Where the system or the file system has none, as
        // `named`.
        anonymousWhereAvailable,
        // A hidden ".<name>.tarnel-tmp-<random>" beside the file from the start.
        named,
    };
    explicit PosixFileSystem(Temporaries temporaries = Temporaries::anonymousWhereAvailable)
        : m_temporaries(temporaries)
    {
    }

    int openDirectory(const QByteArray &path, DirectoryHandle &out) const override;
    int openDirectoryAt(const DirectoryHandle &parent, const char *name, DirectoryHandle &out) const override;
    void closeDirectory(DirectoryHandle &handle) const override;
    int readEntries(DirectoryHandle &handle, const EntryCallback &onEntry) const override;
    int statusAt(const DirectoryHandle &parent, const char *name, bool followLinks, FileStatus &out) const override;
    int status(const QByteArray &path, bool followLinks, FileStatus &out) const override;
    int resolvedPath(const QByteArray &path, QByteArray &out) const override;
    bool isExecutableFile(const QByteArray &path) const override;
    int entryTimes(const QByteArray &path, EntryTimes &out) const override;
    int openDirectoryNoFollow(const QByteArray &path, DirectoryHandle &out) const override;
    int openPassageAt(const DirectoryHandle &parent, const char *name, DirectoryHandle &out) const override;
    // In one call where the system resolves a whole path without links
    // (Linux 5.6 and later).
    int openRealFolder(const QByteArray &path, DirectoryHandle &out) const override;
    int readFile(const QByteArray &path, QByteArray &out, qint64 maxBytes = defaultReadLimit) const override;
    int readExtendedAttribute(const QByteArray &path, const QByteArray &name, QByteArray &out) const override;
    int makeDirectory(const QByteArray &path, unsigned mode) const override;
    int makeDirectoryAt(const DirectoryHandle &parent, const char *name, unsigned mode) const override;
    int rename(const QByteArray &from, const QByteArray &to, RenameMode mode) const override;
    int renameAt(const DirectoryHandle &fromParent, const char *fromName, const DirectoryHandle &toParent,
                 const char *toName, RenameMode mode) const override;
    int createExclusive(const QByteArray &path, const QByteArray &contents, unsigned mode = 0666) const override;
    int createExclusiveAt(const DirectoryHandle &parent, const char *name, const QByteArray &contents,
                          unsigned mode = 0666) const override;
    int createExclusiveLockedAt(const DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                unsigned mode, Durability durability, LockedFile &out) const override;
    int tryLockAt(const DirectoryHandle &parent, const char *name, LockedFile &out) const override;
    int lockedFileStatus(const LockedFile &lock, FileStatus &out) const override;
    int readLockedFile(const LockedFile &lock, QByteArray &out, qint64 maxBytes) const override;
    void releaseLock(LockedFile &lock) const override;
    int syncFileSystem(const DirectoryHandle &onFileSystem) const override;
    int writeAtomically(const QByteArray &path, const QByteArray &contents,
                        const AtomicWriteTerms &terms = {}) const override;
    int writeAtomicallyStreamed(const QByteArray &path, const ContentProducer &produce,
                                const AtomicWriteTerms &terms = {}) const override;
    int unlink(const QByteArray &path) const override;
    int unlinkAt(const DirectoryHandle &parent, const char *name) const override;

    // A temporary is taken for a dead writer's only when nobody holds its
    // lock and it is older than this: no save takes nearly as long. The age
    // counts too because a lock says nothing across machines (two mounts of
    // one network home), where a live writer's temporary is found unlocked.
    static constexpr qint64 staleTemporaryAgeSeconds = 60 * 60;

    // The steps of an atomic write that can fail, in their order. `link`
    // happens only to an unnamed temporary, `write` once per piece.
    enum class AtomicWriteStep { create, write, sync, link, rename, syncFolder };

protected:
    // Asked right before each step of an atomic write of `path`: an errno
    // value fails the step as the system would have, and the write goes on
    // as after that failure. The real file system lets every step run;
    // tests fail one here, or hold a writer at one.
    virtual int beforeAtomicWriteStep(AtomicWriteStep step, const QByteArray &path) const
    {
        (void)step;
        (void)path;
        return 0;
    }

private:
    Temporaries m_temporaries;
};

// The process-wide real file system.
const FileSystem &posixFileSystem();

// Closes the handle when it goes out of scope.
class ScopedDirectory {
public:
    ScopedDirectory(const FileSystem &fs, DirectoryHandle handle) : m_fs(fs), m_handle(std::move(handle)) {}
    ~ScopedDirectory() { m_fs.closeDirectory(m_handle); }
    ScopedDirectory(const ScopedDirectory &) = delete;
    ScopedDirectory &operator=(const ScopedDirectory &) = delete;
    DirectoryHandle &handle() { return m_handle; }

private:
    const FileSystem &m_fs;
    DirectoryHandle m_handle;
};

// Lets go of the lock when it goes out of scope.
class ScopedLockedFile {
public:
    ScopedLockedFile(const FileSystem &fs, LockedFile lock) : m_fs(fs), m_lock(lock) {}
    ~ScopedLockedFile() { m_fs.releaseLock(m_lock); }
    ScopedLockedFile(const ScopedLockedFile &) = delete;
    ScopedLockedFile &operator=(const ScopedLockedFile &) = delete;
    const LockedFile &lock() const { return m_lock; }
    // Lets go now rather than at the end of the scope.
    void release() { m_fs.releaseLock(m_lock); }

private:
    const FileSystem &m_fs;
    LockedFile m_lock;
};

// An absolute path whose names are all plain (none empty, "." or ".."), as
// openRealFolder takes.
bool isPlainAbsolutePath(const QByteArray &path);

// "parent/name" without a doubled slash when the parent is "/".
QByteArray childPath(const QByteArray &parent, const char *name);

// The entry type a listing's d_type gives (DT_UNKNOWN: unknown).
EntryType typeFromDirent(unsigned char type);

} // namespace tarnel::platform
