// The lock that is a file: held by whoever made it, taken over from a holder
// that is surely gone or has stood past the stale time, and never removing
// what it cannot judge as its own.

#include "platform/locks/creationlock.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using platform::CreationLock;
using tarnel::testing::ageBy;
using tarnel::testing::bytesOf;
using tarnel::testing::entriesIn;
using tarnel::testing::TreeBuilder;

namespace {

constexpr std::chrono::milliseconds brief{150};

QByteArray thisNamespace()
{
    char target[64];
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

struct Holder {
    QByteArray host = QSysInfo::machineHostName().toUtf8();
    QByteArray machine = QSysInfo::machineUniqueId();
    QByteArray boot = QSysInfo::bootUniqueId();
    QByteArray space = thisNamespace();
    qint64 process = qint64(::getpid());
};

// A lock file as a holder writes it.
QByteArray described(const Holder &holder)
{
    return "tarnel-lock 2\nhost " + holder.host + "\nmachine " + holder.machine + "\nboot " + holder.boot + "\nspace "
           + holder.space + "\nprocess " + QByteArray::number(holder.process) + "\ntoken 1a2b3c\n";
}

// A process id that surely runs no more: a child's, once it has ended.
qint64 endedProcess()
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    EXPECT_TRUE(child.waitForFinished(10'000));
    return child.processId() > 0 ? qint64(child.processId()) : qint64(::getpid()) + 100000;
}

Holder with(qint64 process, QByteArray Holder::*field = nullptr, QByteArray value = {})
{
    Holder holder;
    holder.process = process;
    if (field)
        holder.*field = std::move(value);
    return holder;
}

} // namespace

TEST(CreationLock, OneHolderAtATimeWhoseFileSaysWhoItIsAndGoesWithIt)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("data"));
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QString lockPath = guarded + QStringLiteral(".lock");
    EXPECT_EQ(CreationLock::lockPathOf(guarded), lockPath);
    {
        auto first = CreationLock::acquire(guarded, brief);
        ASSERT_TRUE(first);
        const QByteArray written = bytesOf(lockPath);
        EXPECT_TRUE(written.startsWith(described(Holder()).chopped(QByteArray("token 1a2b3c\n").size())))
            << written.toStdString();
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList{QStringLiteral("history.json.lock")})
            << "the description's temporary name is gone once it holds";
        const auto second = CreationLock::acquire(guarded, brief);
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().code, EWOULDBLOCK);
        EXPECT_TRUE(second.error().description.startsWith(lockPath + QStringLiteral(" is held by process ")
                                                          + QString::number(::getpid())))
            << second.error().description.toStdString();
        EXPECT_EQ(bytesOf(lockPath), written);
    }
    EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList()) << "nothing is left behind";
    EXPECT_TRUE(CreationLock::acquire(guarded, brief));
}

// A waiter whose owner goes away (the application quitting) stops soon,
// however long its patience.
TEST(CreationLock, AWaitEndsSoonAfterItsOwnerGivesUp)
{
    TreeBuilder tree;
    const QString guarded = tree.path(QStringLiteral("history.json"));
    const auto held = CreationLock::acquire(guarded, brief);
    ASSERT_TRUE(held);
    const CancellationToken stop;
    std::atomic<int> code{0};
    std::unique_ptr<QThread> waiter(QThread::create([&] {
        const auto waited = CreationLock::acquire(guarded, std::chrono::minutes(10), stop);
        code = waited ? 0 : waited.error().code;
    }));
    waiter->start();
    EXPECT_FALSE(waiter->wait(100)) << "waits while the lock is held";
    stop.cancel();
    EXPECT_TRUE(waiter->wait(10'000));
    EXPECT_EQ(code.load(), ECANCELED);
}

// What stands at the lock's name is judged by its holder first, by its age
// (the file system's clock, either way) where the holder cannot be asked, and
// refused at once, untouched, when it is nothing the lock can call its own.
TEST(CreationLock, WhatStandsAtItsNameIsTakenOverOnlyWhenGoneOrStaleAndRefusedAtOnceWhenNotItsOwn)
{
    const qint64 stale = qint64(CreationLock::staleAfter.count()) + 60;
    enum class Outcome { takenOver, held, refused };
    struct Case {
        const char *name;
        QByteArray contents;
        qint64 age; // seconds into the past; negative: the future
        Outcome outcome;
        int code = 0;
    };
    const qint64 ended = endedProcess();
    const Case cases[] = {
        {"this machine, its process ended", described(with(ended)), 0, Outcome::takenOver},
        {"this machine, an earlier boot", described(with(qint64(::getpid()), &Holder::boot, "earlier")), 0,
         Outcome::takenOver},
        {"this machine, its process runs", described(Holder()), 0, Outcome::held, EWOULDBLOCK},
        {"this machine, its process runs past the stale time", described(Holder()), stale, Outcome::takenOver},
        {"another machine, a moment ago", described(with(42, &Holder::host, "elsewhere")), 0, Outcome::held,
         EWOULDBLOCK},
        {"another machine of the same name", described(with(ended, &Holder::machine, "0ther")), 0, Outcome::held,
         EWOULDBLOCK},
        {"another machine, past the stale time", described(with(42, &Holder::host, "elsewhere")), stale,
         Outcome::takenOver},
        {"another machine whose clock is ahead by more", described(with(42, &Holder::host, "elsewhere")), -stale,
         Outcome::takenOver},
        {"another machine, just within the stale time", described(with(42, &Holder::host, "elsewhere")), stale - 120,
         Outcome::held, EWOULDBLOCK},
        {"another process namespace, whose number means nothing here",
         described(with(ended, &Holder::space, "pid:[1]")), 0, Outcome::held, EWOULDBLOCK},
        // Where links are refused (FAT) a lock is made, then written.
        {"an empty file, a moment ago: a lock being made", QByteArray(), 0, Outcome::held, EWOULDBLOCK},
        {"an empty file, a minute ago", QByteArray(), 60, Outcome::refused, platform::strayLockFile},
        {"an empty file from a clock a minute ahead", QByteArray(), -60, Outcome::refused, platform::strayLockFile},
        {"an empty file, past the stale time", QByteArray(), stale, Outcome::takenOver},
        {"something else, a moment ago", QByteArray("my notes"), 0, Outcome::refused, platform::strayLockFile},
        {"something else, past the stale time", QByteArray("my notes"), stale, Outcome::takenOver},
        {"a description cut short, a moment ago", described(Holder()).left(40), 0, Outcome::refused,
         platform::strayLockFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.file(QStringLiteral("data/history.json.lock"), c.contents);
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QString lockPath = guarded + QStringLiteral(".lock");
        if (c.age != 0) {
            ASSERT_TRUE(ageBy(lockPath, c.age));
        }

        auto lock = CreationLock::acquire(guarded, brief);

        EXPECT_EQ(bool(lock), c.outcome == Outcome::takenOver);
        if (!lock) {
            EXPECT_EQ(lock.error().code, c.code);
            EXPECT_TRUE(lock.error().description.startsWith(lockPath + QLatin1Char(' ')))
                << lock.error().description.toStdString();
            EXPECT_EQ(bytesOf(lockPath), c.contents);
        } else {
            EXPECT_NE(bytesOf(lockPath), c.contents);
        }
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList{QStringLiteral("history.json.lock")});
    }
}

// Refused at once, named, and kept: what is not a regular file, a second
// name of another file (whatever its age), and another user's file.
TEST(CreationLock, WhatIsNotARegularFileOfItsOwnIsRefusedAtOnceAndKept)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("folder/history.json.lock"))
        .file(QStringLiteral("notes.txt"), QByteArray("the user's notes"))
        .file(QStringLiteral("others/history.json.lock"), QByteArray("theirs"))
        .socket(QStringLiteral("socket/history.json.lock"));
    tree.folder(QStringLiteral("fifo")).folder(QStringLiteral("link")).folder(QStringLiteral("second"));
    const auto at = [&tree](const char *folder) -> QString {
        return tree.path(QLatin1String(folder)) + QStringLiteral("/history.json.lock");
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("../notes.txt", QFile::encodeName(at("link")).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(tree.path(QStringLiteral("notes.txt"))).constData(),
                     QFile::encodeName(at("second")).constData()),
              0);
    ASSERT_TRUE(ageBy(at("second"), 10 * qint64(CreationLock::staleAfter.count())));
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(QFile::encodeName(at("others")).constData(), 65534, 65534), 0);
    }
    struct Case {
        const char *folder;
        int code;
        const char *said;
    };
    const Case cases[] = {
        {"folder", platform::notARegularFile, " is not a regular file"},
        {"socket", platform::notARegularFile, " is not a regular file"},
        {"fifo", platform::notARegularFile, " is not a regular file"},
        {"link", platform::notARegularFile, " is not a regular file"},
        {"second", platform::strayLockFile, " is a second name of another file"},
        {"others", platform::lockFileOfAnotherUser, " belongs to another user"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        if (!asRoot && QLatin1String(c.folder) == QLatin1String("others"))
            continue;
        const QString guarded = tree.path(QLatin1String(c.folder)) + QStringLiteral("/history.json");
        QElapsedTimer took;
        took.start();
        const auto lock = CreationLock::acquire(guarded, std::chrono::seconds(30));
        ASSERT_FALSE(lock);
        EXPECT_LT(took.elapsed(), 10'000) << "refused at once, not waited for";
        EXPECT_EQ(lock.error().code, c.code);
        EXPECT_EQ(lock.error().description, at(c.folder) + QLatin1String(c.said));
        EXPECT_EQ(entriesIn(tree.path(QLatin1String(c.folder))), QStringList{QStringLiteral("history.json.lock")});
    }
    EXPECT_TRUE(QFileInfo(at("folder")).isDir());
    EXPECT_TRUE(QFileInfo(at("link")).isSymLink());
    EXPECT_EQ(bytesOf(tree.path(QStringLiteral("notes.txt"))), "the user's notes");
    EXPECT_EQ(bytesOf(at("others")), "theirs");
}

// A holder whose lock was taken over as stale (stalled for longer than the
// stale time) finds another's file when it lets go, and leaves it.
TEST(CreationLock, LettingGoRemovesOnlyTheHoldersOwnFile)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("data"));
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QString lockPath = guarded + QStringLiteral(".lock");
    const QByteArray another = described(with(42, &Holder::host, "elsewhere"));
    {
        auto lock = CreationLock::acquire(guarded, brief);
        ASSERT_TRUE(lock);
        ASSERT_TRUE(QFile::remove(lockPath));
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(another);
    }
    EXPECT_EQ(bytesOf(lockPath), another);
}

TEST(CreationLock, AFolderWhereTheLockCannotBeMadeIsNamedWithItsReason)
{
    TreeBuilder tree;
    const auto lock = CreationLock::acquire(tree.path(QStringLiteral("missing/history.json")), brief);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, ENOENT);
    EXPECT_EQ(lock.error().description,
              tree.path(QStringLiteral("missing/history.json.lock")) + QStringLiteral(" cannot be made in ")
                  + tree.path(QStringLiteral("missing")) + QStringLiteral(" (No such file or directory)"));
}

// Takers of one stale lock, each a process of its own, start together and
// each leaves the lock stale again for the others, over and over: each takes
// the lock in turn, and no two ever hold it at once.
TEST(CreationLock, TakersOfOneStaleLockRacingInTheirOwnProcessesNeverHoldItTogether)
{
    constexpr int rounds = 3;
    constexpr int takers = 6;
    constexpr int takes = 20;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        TreeBuilder tree;
        tree.file(QStringLiteral("data/history.json.lock"), described(with(endedProcess())));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QString log = tree.path(QStringLiteral("holds.log"));
        std::unique_ptr<QProcess> children[takers];
        for (auto &child : children) {
            child = std::make_unique<QProcess>();
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child->start(QString::fromUtf8(TARNEL_PLATFORM_CHILD),
                         {QStringLiteral("hold-lock"), guarded, log, QString::number(takes)});
        }
        // All at once, each ready and waiting for the word.
        for (auto &child : children) {
            ASSERT_TRUE(child->waitForReadyRead(30'000));
            ASSERT_EQ(child->readLine().trimmed(), "ready");
        }
        for (auto &child : children)
            child->write("go\n");
        for (auto &child : children) {
            ASSERT_TRUE(child->waitForFinished(60'000));
            EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
        }
        const QList<QByteArray> lines = bytesOf(log).split('\n');
        ASSERT_EQ(lines.size(), 2 * takers * takes + 1) << bytesOf(log).toStdString();
        for (int i = 0; i < takers * takes; ++i) {
            const QByteArray entered = lines.at(2 * i);
            EXPECT_TRUE(entered.startsWith("took "));
            EXPECT_EQ(lines.at(2 * i + 1), "let go " + entered.mid(5)) << "two held the lock at once";
        }
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList{QStringLiteral("history.json.lock")})
            << "nothing is left behind but the last stale lock";
    }
}
