#pragma once

#include "platform/files.h"

#include <QString>

#include <chrono>

namespace tarnel::platform {

// An exclusive advisory lock between processes on a lock file beside a store,
// for a read-modify-write of the store's file that another process (a second
// copy of the application, the benchmark tool, another machine sharing the
// home) may run at the same time. The kernel lock (flock) goes with the open
// file: it is released when this object is destroyed and also when its
// holder dies, so a killed process never leaves the store locked.
//
// The lock file is created when missing and never removed: removing it while
// another process waits on it would let two holders in at once.
class FileLock final {
public:
    // How long acquire waits for another holder by default: far longer than
    // any store's read and write take.
    static constexpr std::chrono::milliseconds defaultPatience{30'000};

    // Takes the lock, waiting while another process holds it. Fails with
    // EWOULDBLOCK after `patience`, or with the error of creating or opening
    // the lock file (a link in its place is refused with ELOOP).
    static FileResult<FileLock> acquire(const QString &lockPath, std::chrono::milliseconds patience = defaultPatience);

    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : m_fd(fd) {}
    void release();

    int m_fd = -1;
};

} // namespace tarnel::platform
