#pragma once

#include "base/result.h"
#include "platform/files/files.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tarnel::platform {

// Why FileLock::acquire did not take the lock: what it found at the lock's
// place, which the caller words.
struct FileLockRefusal {
    enum class Kind {
        held,             // another process holds it
        link,             // a link stands at its name
        folder,           // a folder stands there
        notARegularFile,  // a FIFO, socket or device stands there
        anotherUsersFile, // ownerName (empty when the system names no one) and ownerId
        cannotMake,       // nothing is there, and its folder did not take the file (error)
        cannotOpen,       // this user's file is there but cannot be opened (error)
        cannotLock,       // it was opened, but the file system refused the flock (error)
    };
    Kind kind = Kind::held;
    int error = 0; // the system's errno, where a call refused
    QString ownerName;
    uint ownerId = 0;
    // Who holds the flock of another user's file, or of a file that could
    // not be opened, so that no one is told to remove a lock a running
    // process holds: the processes the kernel lists (none when another
    // user's file that was opened took a trial lock); nothing where no one
    // could look (no list to read, a trial lock the file system refused).
    std::optional<QList<qint64>> holders;
    bool operator==(const FileLockRefusal &) const = default;
};

// An exclusive advisory lock between the processes of one machine on a lock
// file (the one-instance guard's). The kernel lock (flock) goes with the
// open file: it is released when this object is destroyed and also when its
// holder dies, so a killed process never leaves it locked. Between machines
// that share a folder but not their flocks it holds nothing: a file that
// several machines change is guarded by a CreationLock.
//
// The lock file is created when missing and never removed: removing it
// between another process's open and its flock would let two holders in at
// once.
class FileLock final {
public:
    // Takes the lock, or fails at once. Whatever stands at the path is
    // opened so that it cannot block, and only a regular file of this user
    // is locked; another user's file that a live process holds is held as
    // any other. A missing file that cannot be made fails with the error of
    // making it (EACCES, EROFS, ENOSPC, …), even where a second try to open
    // it for reading finds nothing.
    static Result<FileLock, FileLockRefusal> acquire(const QString &lockPath);

    FileLock(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();

    // Replaces the lock file's contents, for a holder that tells the others
    // who it is; the lock itself does not depend on them. A lock file that is
    // also another file (a hard link) is left as it is, with EMLINK.
    FileResult<void> writeContents(const QByteArray &contents);

private:
    explicit FileLock(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

// The first bytes of a lock file, read so that nothing at the path can block
// the reader: empty for anything but a regular file.
QByteArray lockFileContents(const QString &lockPath, qint64 maxBytes = 256);

// The processes that hold an exclusive flock on the file at `lockPath`, as
// the kernel lists them (Linux's /proc/locks), numbered as this process sees
// them: a holder in a PID namespace this one cannot see is left out. Nothing
// where the system keeps no such list or it cannot be read; what a lock file
// says of its holder is only ever a claim, this is the kernel's word.
std::optional<QList<qint64>> flockHolders(const QString &lockPath);

// A file as the kernel's lists name it: stat's device numbers and inode, and
// the mount it was opened through (the mnt_id of /proc/self/fdinfo).
struct KernelFile {
    uint deviceMajor = 0;
    uint deviceMinor = 0;
    quint64 inode = 0;
    QByteArray mountId;
};

// flockHolders's reading of the kernel's texts: the processes that `locks`
// (/proc/locks) lists as holding an exclusive flock on `file`, where a file
// listed with the device of its mount in `mountInfo` (/proc/self/mountinfo)
// is that file too.
QList<qint64> flockHoldersListed(const QByteArray &locks, const QByteArray &mountInfo, const KernelFile &file);

} // namespace tarnel::platform
