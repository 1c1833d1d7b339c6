#include "treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace tarnel::testing {

TreeBuilder::TreeBuilder()
{
    EXPECT_TRUE(m_temporary.isValid());
    m_root = QFileInfo(m_temporary.path()).canonicalFilePath();
}

TreeBuilder::TreeBuilder(const QString &existingRoot)
{
    QDir().mkpath(existingRoot);
    m_root = QFileInfo(existingRoot).canonicalFilePath();
}

QString TreeBuilder::path(const QString &relative) const
{
    if (relative.isEmpty())
        return m_root;
    return m_root + QLatin1Char('/') + relative;
}

void TreeBuilder::makeParent(const QString &relative) const
{
    const QString parent = QFileInfo(path(relative)).path();
    EXPECT_TRUE(QDir().mkpath(parent)) << parent.toStdString();
}

TreeBuilder &TreeBuilder::folder(const QString &relative)
{
    EXPECT_TRUE(QDir().mkpath(path(relative))) << relative.toStdString();
    return *this;
}

TreeBuilder &TreeBuilder::file(const QString &relative, qint64 size)
{
    return file(relative, QByteArray(size, 'x'));
}

TreeBuilder &TreeBuilder::file(const QString &relative, const QByteArray &contents)
{
    makeParent(relative);
    QFile f(path(relative));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << relative.toStdString();
    EXPECT_EQ(f.write(contents), contents.size());
    f.close();
    return *this;
}

TreeBuilder &TreeBuilder::sparseFile(const QString &relative, qint64 size)
{
    makeParent(relative);
    const QByteArray native = QFile::encodeName(path(relative));
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0) << relative.toStdString();
    if (fd >= 0) {
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    return *this;
}

TreeBuilder &TreeBuilder::symlink(const QString &relative, const QString &target)
{
    makeParent(relative);
    EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()), 0)
        << relative.toStdString();
    return *this;
}

TreeBuilder &TreeBuilder::hardLink(const QString &relative, const QString &existingRelative)
{
    makeParent(relative);
    EXPECT_EQ(
        ::link(QFile::encodeName(path(existingRelative)).constData(), QFile::encodeName(path(relative)).constData()), 0)
        << relative.toStdString();
    return *this;
}

TreeBuilder &TreeBuilder::socket(const QString &relative)
{
    makeParent(relative);
    const QByteArray bytes = QFile::encodeName(path(relative));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(size_t(bytes.size()), sizeof address.sun_path) << relative.toStdString();
    std::memcpy(address.sun_path, bytes.constData(), std::min(size_t(bytes.size()), sizeof address.sun_path - 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0) << relative.toStdString();
    ::close(fd);
    return *this;
}

TreeBuilder &TreeBuilder::modified(const QString &relative, const QDateTime &date)
{
    // Whole seconds floored, so that a date before 1970 with a part second
    // keeps a part second the kernel accepts (0 to 999,999,999 ns).
    const qint64 ms = date.toMSecsSinceEpoch();
    const qint64 seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = static_cast<long>((ms - seconds * 1000) * 1000000);
    times[1] = times[0];
    EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(relative)).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << relative.toStdString();
    return *this;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool ageBy(const QString &path, qint64 seconds)
{
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= time_t(seconds);
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

QStringList openDescriptors()
{
    // The listing's own descriptor is left out: it takes the lowest free
    // number, which another thread's brief open can move.
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return {QStringLiteral("no /proc/self/fd: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))};
    const QByteArray own = QByteArray::number(::dirfd(folder));
    QStringList open;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && name != own)
            open.append(QString::fromLatin1(name));
    }
    ::closedir(folder);
    open.sort();
    return open;
}

} // namespace tarnel::testing
