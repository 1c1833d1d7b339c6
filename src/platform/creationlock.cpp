#include "platform/creationlock.h"

#include "platform/posixcalls_p.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::platform {

namespace {

constexpr char header[] = "tarnel-creation-lock 1\n";

QByteArray thisHolder()
{
    return QByteArray(header) + "host " + QSysInfo::machineHostName().toUtf8() + '\n' + "boot "
           + QSysInfo::bootUniqueId() + '\n' + "process " + QByteArray::number(qint64(::getpid())) + '\n' + "token "
           + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '\n';
}

// The value of `key` in a holder's description.
QByteArray field(const QByteArray &contents, const QByteArray &key)
{
    for (const QByteArray &line : contents.split('\n')) {
        if (line.startsWith(QByteArray(key + ' ')))
            return line.mid(key.size() + 1);
    }
    return {};
}

// What stands at the lock's path as its file system holds it now: its
// contents (up to a small bound), whether it is a regular file and its
// modification time. ENOENT when nothing does.
struct Standing {
    QByteArray contents;
    bool regular = false;
    qint64 modified = 0;
};

int lookAtHolder(const QByteArray &path, Standing &out)
{
    return posix::lookAtCurrentFile(path, [&out](const QByteArray &name) {
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return errno == ELOOP ? 0 : errno; // a link: not a regular file
        struct stat st {};
        int error = ::fstat(fd, &st) == 0 ? 0 : errno;
        if (error == 0) {
            out.regular = S_ISREG(st.st_mode);
            out.modified = qint64(st.st_mtime);
            if (out.regular) {
                out.contents.resize(1024);
                const ssize_t got = ::pread(fd, out.contents.data(), size_t(out.contents.size()), 0);
                out.contents.resize(got > 0 ? got : 0);
            }
        }
        ::close(fd);
        return error;
    });
}

// Whether the holder described is surely gone: its process no longer runs
// on this machine in this boot, or its file has stood longer than any holder
// keeps it. Only a description this lock writes can be judged at all.
bool holderIsGone(const Standing &standing)
{
    if (!standing.regular || !standing.contents.startsWith(header) || field(standing.contents, "token").isEmpty())
        return false;
    if (qint64(::time(nullptr)) - standing.modified > qint64(CreationLock::staleAfter.count()))
        return true;
    if (field(standing.contents, "host") != QSysInfo::machineHostName().toUtf8()
        || field(standing.contents, "boot") != QSysInfo::bootUniqueId())
        return false;
    bool isNumber = false;
    const qint64 process = field(standing.contents, "process").toLongLong(&isNumber);
    return isNumber && process > 0 && ::kill(pid_t(process), 0) != 0 && errno == ESRCH;
}

// Removes a gone holder's file, and only that: it is renamed aside first,
// which one of several takers can do, and removed once it is seen to be the
// one judged; another's taken by mistake is put back.
void removeGoneHolder(const QByteArray &path, const Standing &judged)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray aside = path.left(slash + 1) + posix::temporaryName(path.mid(slash + 1) + ".gone");
    if (::rename(path.constData(), aside.constData()) != 0)
        return;
    Standing moved;
    if (lookAtHolder(aside, moved) == 0 && moved.contents == judged.contents) {
        ::unlink(aside.constData());
        return;
    }
    if (::link(aside.constData(), path.constData()) == 0)
        ::unlink(aside.constData());
}

// Makes the lock's file whole in one step: the description is written to a
// temporary, which is then given the lock's name, a step that fails where
// the name exists. Where the file system has no second names, the file is
// made with O_EXCL and written at once. 0, EEXIST while held, or the error.
int makeWhole(const QByteArray &path, const QByteArray &contents)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray temporary = path.left(slash + 1) + posix::temporaryName(path.mid(slash + 1));
    int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = posix::writeAll(fd, contents.constData(), contents.size());
    ::close(fd);
    if (error == 0) {
        error = ::link(temporary.constData(), path.constData()) == 0 ? 0 : errno;
        // A network file system may answer a link it made with an error (a
        // reply lost and the request sent again): the count of names tells.
        struct stat st {};
        if (error != 0 && error != EEXIST && ::stat(temporary.constData(), &st) == 0 && st.st_nlink == 2)
            error = 0;
    }
    ::unlink(temporary.constData());
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
        return error;
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    error = posix::writeAll(fd, contents.constData(), contents.size());
    ::close(fd);
    if (error != 0)
        ::unlink(path.constData());
    return error;
}

} // namespace

FileResult<CreationLock> CreationLock::acquire(const QString &lockPath, std::chrono::milliseconds patience,
                                               const CancellationToken &stop)
{
    const std::optional<QByteArray> path = pathBytes(lockPath);
    if (!path)
        return Failure<FileError>{unusablePathError()};
    const QByteArray contents = thisHolder();
    QElapsedTimer waited;
    waited.start();
    unsigned long pauseMs = 1;
    for (;;) {
        const int made = makeWhole(*path, contents);
        if (made == 0)
            return CreationLock(*path, contents);
        if (made != EEXIST)
            return Failure<FileError>{fileError(made)};
        Standing standing;
        const int looked = lookAtHolder(*path, standing);
        // Let go between the two steps: made again at once.
        if (looked == ENOENT)
            continue;
        if (looked != 0)
            return Failure<FileError>{fileError(looked)};
        if (holderIsGone(standing)) {
            removeGoneHolder(*path, standing);
            continue;
        }
        if (!standing.regular)
            return Failure<FileError>{fileError(notARegularFile)};
        if (stop.isCancelled())
            return Failure<FileError>{fileError(ECANCELED)};
        if (waited.elapsed() >= patience.count())
            return Failure<FileError>{fileError(EWOULDBLOCK)};
        QThread::msleep(pauseMs);
        pauseMs = std::min<unsigned long>(pauseMs * 2, 50);
    }
}

CreationLock::CreationLock(CreationLock &&other) noexcept
    : m_path(std::exchange(other.m_path, QByteArray()))
    , m_contents(std::move(other.m_contents))
{
}

CreationLock &CreationLock::operator=(CreationLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::exchange(other.m_path, QByteArray());
        m_contents = std::move(other.m_contents);
    }
    return *this;
}

CreationLock::~CreationLock()
{
    release();
}

void CreationLock::release()
{
    if (m_path.isEmpty())
        return;
    // Only this holder's own file goes: one taken over as gone (a holder
    // stopped for longer than staleAfter) is another's by now.
    Standing standing;
    if (lookAtHolder(m_path, standing) == 0 && standing.contents == m_contents)
        ::unlink(m_path.constData());
    m_path.clear();
}

} // namespace tarnel::platform
