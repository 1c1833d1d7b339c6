#pragma once

#include "platform/cancellation.h"
#include "platform/files/files.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace tarnel::platform {

// An exclusive advisory lock between the processes of one machine on a lock
// file (the one-instance guard's). The kernel lock (flock) goes with the
// open file: it is released when this object is destroyed and also when its
// holder dies, so a killed process never leaves it locked. Between machines
// that share a folder but not their flocks it holds nothing: a file that
// several machines change is guarded by a CreationLock.
//
// The lock file is created when missing and never removed: removing it while
// another process waits on it would let two holders in at once.
class FileLock final {
public:
    // How long acquire waits for another holder by default: far longer than
    // any store's read and write take.
    static constexpr std::chrono::milliseconds defaultPatience{30'000};

    // Takes the lock, waiting while another process holds it. Fails with
    // EWOULDBLOCK after `patience`, with ECANCELED once `stop` is cancelled,
    // or with the error of creating or opening the lock file. Whatever stands
    // at the path is opened so that it cannot block, and only a regular file
    // of this user is locked: a link is refused with ELOOP, a folder with
    // EISDIR, a FIFO, socket or device with notARegularFile, and another
    // user's file with lockFileOfAnotherUser (unless a live process holds it,
    // which is EWOULDBLOCK as for any holder). A missing file that cannot be
    // made fails with the error of making it (EACCES, EROFS, ENOSPC, …),
    // even where a second try to open it for reading finds nothing. These
    // refusals' descriptions name the lock file, and the folder where the
    // file could not be made.
    static FileResult<FileLock> acquire(const QString &lockPath, std::chrono::milliseconds patience = defaultPatience,
                                        const CancellationToken &stop = CancellationToken::never());

    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();

    // Replaces the lock file's contents, for a holder that tells the others
    // who it is; the lock itself does not depend on them. A lock file that is
    // also another file (a hard link) is left as it is, with EMLINK.
    FileResult<void> writeContents(const QByteArray &contents);

private:
    explicit FileLock(int fd) : m_fd(fd) {}
    void release();

    int m_fd = -1;
};

// What acquire answers for a lock file that belongs to another user: this
// user's processes could not all open it, and whoever made it is none of
// them. An errno none of acquire's calls gives.
inline constexpr int lockFileOfAnotherUser = EUSERS;

// The first bytes of a lock file, read so that nothing at the path can block
// the reader: empty for anything but a regular file.
QByteArray lockFileContents(const QString &lockPath, qint64 maxBytes = 256);

} // namespace tarnel::platform
