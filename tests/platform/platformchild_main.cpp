// A second process for the tests where another program meets the same files
// as the test process: it does one thing the test asks on its command line
// and stops where the test needs it stopped.
//
//   hold-trash HOME_TRASH PROCESS_ID ITEM...
//       moves the items to the Trash as one batch, its records marked with
//       PROCESS_ID, and waits between its records and its moves: prints
//       "recorded" and goes on once a line arrives on standard input. Prints
//       "moved" or "failed CODE" for each item at the end.
//   save-and-hang PATH anonymous|named [write|rename]
//       saves a file atomically, prints "writing" in the middle of its
//       contents (or "renaming" right before its rename, the temporary
//       named and locked) and waits there until it is killed.
//   save-when-told PATH anonymous|named CONTENTS
//       saves CONTENTS to the file atomically as in the application's own
//       folder, prints "renaming" right before its rename and goes on once
//       a line arrives on standard input; then prints "saved" or
//       "failed CODE".
//   trash HOME_TRASH ITEM...
//       moves the items to the Trash as one batch, as whatever user runs it,
//       and prints "moved" or "failed CODE trash|item" for each.
//   save-repeatedly PATH anonymous|named
//       prints "saving" and saves the file atomically over and over, each
//       time whole: a line "version N", then 256 KiB, then "end", until it
//       is killed.
//   acquire-lock PATH
//       takes the lock at PATH without waiting, as whoever runs it (a user
//       whom a folder's mode binds, where the test runs as root); prints
//       "locked", or "failed KIND ERROR" (the refusal's kind as a number).
//   hold-lock GUARDED LOG COUNT
//       prints "ready" and waits for a line on standard input; then COUNT
//       times takes the lock of the file GUARDED (waiting up to a minute),
//       appends "took PID" to LOG, holds it a moment, appends "let go PID"
//       and leaves the lock as a holder gone with its boot would, for the
//       next taker to take over; prints "failed KIND LOCKFILE" when it
//       cannot take it.

#include "platform/files/filesystem.h"
#include "platform/locks/creationlock.h"
#include "platform/locks/filelock.h"
#include "platform/trash/trash.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QSysInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace tarnel::platform;

namespace {

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int holdTrash(int argc, char **argv)
{
    if (argc < 5)
        return 64;
    TrashEnvironment environment;
    environment.homeTrashPath = QFile::decodeName(argv[2]);
    environment.userId = ::getuid();
    environment.processId = QByteArray(argv[3]).toLongLong();
    QList<TrashRequest> requests;
    for (int i = 4; i < argc; ++i)
        requests.append(TrashRequest{QFile::decodeName(argv[i]), std::nullopt});
    const FreedesktopTrash trash(posixFileSystem(), environment);
    bool waited = false;
    const TrashBatchResults results = trash.moveAllToTrash(requests, [&waited] {
        if (!waited) {
            waited = true;
            say("recorded");
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return false;
        }
        return true;
    });
    for (const auto &result : results) {
        if (result && *result)
            say("moved");
        else
            say(QByteArray("failed " + QByteArray::number(result ? result->error().code : 0)).constData());
    }
    return 0;
}

int trash(int argc, char **argv)
{
    if (argc < 4)
        return 64;
    TrashEnvironment environment;
    environment.homeTrashPath = QFile::decodeName(argv[2]);
    environment.userId = ::getuid();
    environment.processId = qint64(::getpid());
    QList<TrashRequest> requests;
    for (int i = 3; i < argc; ++i)
        requests.append(TrashRequest{QFile::decodeName(argv[i]), std::nullopt});
    const FreedesktopTrash trash(posixFileSystem(), environment);
    for (const auto &result : trash.moveAllToTrash(requests)) {
        if (result && *result)
            say("moved");
        else if (result)
            say(QByteArray("failed " + QByteArray::number(result->error().code)
                           + (result->error().atTrash ? " trash" : " item"))
                    .constData());
        else
            say("failed 0 item");
    }
    return 0;
}

PosixFileSystem::Temporaries temporariesNamed(const char *mode)
{
    return std::strcmp(mode, "anonymous") == 0 ? PosixFileSystem::Temporaries::anonymousWhereAvailable
                                               : PosixFileSystem::Temporaries::named;
}

// Holds every atomic write at its rename, once it has said so: until it is
// killed, or until a line arrives on standard input.
class HeldBeforeRename final : public PosixFileSystem {
public:
    enum class Until { killed, told };
    HeldBeforeRename(Temporaries temporaries, Until until) : PosixFileSystem(temporaries), m_until(until) {}

protected:
    int beforeAtomicWriteStep(AtomicWriteStep step, const QByteArray &) const override
    {
        if (step != AtomicWriteStep::rename)
            return 0;
        say("renaming");
        if (m_until == Until::told) {
            char line[16];
            return std::fgets(line, sizeof line, stdin) ? 0 : EINTR;
        }
        for (;;)
            ::pause();
    }

private:
    Until m_until;
};

int saveAndHang(int argc, char **argv)
{
    if (argc < 4)
        return 64;
    const bool atRename = argc >= 5 && std::strcmp(argv[4], "rename") == 0;
    const HeldBeforeRename fs(temporariesNamed(argv[3]), HeldBeforeRename::Until::killed);
    const QByteArray chunk(64 * 1024, 'x');
    return fs.writeAtomicallyStreamed(argv[2], [&chunk, atRename](const FileSystem::ContentSink &sink) {
        for (int i = 0; i < 16; ++i) {
            if (int error = sink(chunk.constData(), chunk.size()))
                return error;
        }
        if (atRename)
            return 0;
        say("writing");
        for (;;)
            ::pause();
        return 0;
    });
}

int saveWhenTold(int argc, char **argv)
{
    if (argc < 5)
        return 64;
    const HeldBeforeRename fs(temporariesNamed(argv[3]), HeldBeforeRename::Until::told);
    const int error = fs.writeAtomically(argv[2], argv[4], AtomicWriteTerms::inOwnFolder());
    say(error == 0 ? "saved" : QByteArray("failed " + QByteArray::number(error)).constData());
    return error == 0 ? 0 : 1;
}

int saveRepeatedly(int argc, char **argv)
{
    if (argc < 4)
        return 64;
    const PosixFileSystem fs(temporariesNamed(argv[3]));
    const QByteArray filler(256 * 1024, 'x');
    say("saving");
    for (qint64 version = 1;; ++version) {
        const QByteArray contents = "version " + QByteArray::number(version) + '\n' + filler + "end\n";
        if (const int error = fs.writeAtomically(argv[2], contents))
            return error;
    }
}

int acquireLock(int argc, char **argv)
{
    if (argc < 3)
        return 64;
    const auto lock = FileLock::acquire(QFile::decodeName(argv[2]));
    if (lock)
        say("locked");
    else
        say(QByteArray("failed " + QByteArray::number(int(lock.error().kind)) + ' '
                       + QByteArray::number(lock.error().error))
                .constData());
    return 0;
}

int holdLock(int argc, char **argv)
{
    if (argc < 5)
        return 64;
    const auto append = [&](const QByteArray &line) {
        const int fd = ::open(argv[3], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)!::write(fd, line.constData(), size_t(line.size()));
            ::close(fd);
        }
    };
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    const int count = std::atoi(argv[4]);
    const QByteArray lockPath = QByteArray(argv[2]) + ".lock";
    say("ready");
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    for (int i = 0; i < count; ++i) {
        const auto lock = CreationLock::acquire(QFile::decodeName(argv[2]), std::chrono::minutes(1));
        if (!lock) {
            say(QByteArray("failed " + QByteArray::number(int(lock.error().kind)) + ' '
                           + lock.error().file.toLocal8Bit())
                    .constData());
            return 1;
        }
        append("took " + self + '\n');
        ::usleep(2'000);
        append("let go " + self + '\n');
        // Left as a holder of an earlier boot of this machine leaves it, for
        // the next taker to take over.
        const QByteArray stale = "tarnel-lock 2\nhost " + QSysInfo::machineHostName().toUtf8() + "\nmachine "
                                 + QSysInfo::machineUniqueId() + "\nboot earlier\nspace s\nprocess 1\ntoken " + self
                                 + '-' + QByteArray::number(i) + '\n';
        const QByteArray planted = lockPath + ".planted-" + self;
        const int fd = ::open(planted.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, stale.constData(), size_t(stale.size())) != stale.size() || ::close(fd) != 0
            || ::rename(planted.constData(), lockPath.constData()) != 0)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "hold-trash") == 0)
        return holdTrash(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "save-and-hang") == 0)
        return saveAndHang(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "save-when-told") == 0)
        return saveWhenTold(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "trash") == 0)
        return trash(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "save-repeatedly") == 0)
        return saveRepeatedly(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "acquire-lock") == 0)
        return acquireLock(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "hold-lock") == 0)
        return holdLock(argc, argv);
    return 64;
}
