/*
 * Mounts a tmpfs or a bind mount over a folder and ties it to an object's lifetime. over() and
 * bindOver() return an object only after the mount succeeded, so the destructor has a mount to
 * detach. On platforms other than Linux both return null.
 */
#include "support/scratchmount.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <sys/mount.h>
#endif

namespace tarnel::testing {

#if defined(Q_OS_LINUX)
std::unique_ptr<ScratchMount> ScratchMount::over(const QString &folder, const char *options)
{
    if (::mount("tarnel-scratch", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options) != 0)
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<ScratchMount>(new ScratchMount(folder, options));
}

std::unique_ptr<ScratchMount> ScratchMount::bindOver(const QString &folder, const QString &source)
{
    if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(folder).constData(), nullptr, MS_BIND, nullptr)
        != 0)
        return nullptr;
    return std::unique_ptr<ScratchMount>(new ScratchMount(folder, {}));
}

ScratchMount::~ScratchMount()
{
    ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool ScratchMount::makeReadOnly()
{
    // A remount sets the flags afresh, so nosuid and nodev are repeated here to keep them, along
    // with the options of the first mount.
    return ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr,
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, m_options.constData())
           == 0;
}

#else
// Mounting one is Linux's: elsewhere there is none.
std::unique_ptr<ScratchMount> ScratchMount::over(const QString &, const char *)
{
    return nullptr;
}

std::unique_ptr<ScratchMount> ScratchMount::bindOver(const QString &, const QString &)
{
    return nullptr;
}

ScratchMount::~ScratchMount() = default;

bool ScratchMount::makeReadOnly()
{
    return false;
}
#endif

bool ScratchMount::fill()
{
    // The files stay empty, so they use up inodes rather than space: with smallDisk's 64 inodes,
    // one of them taken by the top folder, the loop ends after at most 63 files. Only ENOSPC
    // counts as success; a second call meets filler-0 again and returns false with EEXIST.
    for (int i = 0;; ++i) {
        const QByteArray path = QFile::encodeName(m_folder) + "/filler-" + QByteArray::number(i);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == ENOSPC;
        ::close(fd);
    }
}

} // namespace tarnel::testing
