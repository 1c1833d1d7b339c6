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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using platform::CreationLock;
using platform::LockFailure;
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
    QByteArray started; // none when empty
};

// A lock file as a holder writes it.
QByteArray described(const Holder &holder)
{
    return "tarnel-lock 2\nhost " + holder.host + "\nmachine " + holder.machine + "\nboot " + holder.boot + "\nspace "
           + holder.space + "\nprocess " + QByteArray::number(holder.process)
           + (holder.started.isEmpty() ? QByteArray() : "\nstarted " + holder.started) + "\ntoken 1a2b3c\n";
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
        EXPECT_EQ(second.error().kind, LockFailure::Kind::held);
        EXPECT_EQ(second.error().file, lockPath);
        EXPECT_EQ(second.error().holder.process, qint64(::getpid()));
        EXPECT_EQ(second.error().holder.host, QSysInfo::machineHostName());
        EXPECT_TRUE(second.error().holder.askable);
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
    std::atomic<int> kind{-1};
    std::unique_ptr<QThread> waiter(QThread::create([&] {
        const auto waited = CreationLock::acquire(guarded, std::chrono::minutes(10), stop);
        kind = waited ? -1 : int(waited.error().kind);
    }));
    waiter->start();
    EXPECT_FALSE(waiter->wait(100)) << "waits while the lock is held";
    stop.cancel();
    EXPECT_TRUE(waiter->wait(10'000));
    EXPECT_EQ(kind.load(), int(LockFailure::Kind::cancelled));
}

// A process's start as its lock says it (the 22nd field of its stat).
QByteArray startOf(qint64 process)
{
    const QByteArray stat = bytesOf(QStringLiteral("/proc/%1/stat").arg(process));
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19);
}

// The start of this process as its own lock says it, where this system
// tells it.
QByteArray ownStart()
{
    TreeBuilder tree;
    const QString guarded = tree.path(QStringLiteral("own.json"));
    const auto lock = CreationLock::acquire(guarded, brief);
    for (const QByteArray &line : bytesOf(guarded + QStringLiteral(".lock")).split('\n')) {
        if (line.startsWith("started "))
            return line.mid(8);
    }
    return {};
}

// What stands at the lock's name is held while another keeps its flock,
// whatever it says; otherwise judged by its holder (asked on this machine:
// its process, if it started before the lock was written), by its age (the
// file system's clock, either way) where the holder cannot be asked, taken
// soon when it says nothing, and refused when it says something else that is
// not yet stale.
TEST(CreationLock, WhatStandsAtItsNameIsTakenOverOnlyWhenGoneAndRefusedWhenItSaysSomethingElse)
{
    const qint64 stale = qint64(CreationLock::staleAfter.count()) + 60;
    constexpr qint64 elevenMinutes = 11 * 60;
    enum class Outcome { takenOver, held, refused };
    struct Case {
        const char *name;
        QByteArray contents;
        qint64 age;   // seconds into the past; negative: the future
        bool flocked; // another open file keeps its flock
        Outcome outcome;
    };
    const qint64 ended = endedProcess();
    const QByteArray started = ownStart();
    // A process that runs, started after this one and before any lock here.
    QProcess laterProcess;
    laterProcess.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(laterProcess.waitForStarted(10'000));
    const qint64 later = laterProcess.processId();
    const QByteArray other = described(with(42, &Holder::host, "elsewhere"));
    const Case cases[] = {
        {"this machine, its process ended", described(with(ended)), 0, false, Outcome::takenOver},
        {"this machine, an earlier boot", described(with(qint64(::getpid()), &Holder::boot, "earlier")), 0, false,
         Outcome::takenOver},
        {"this machine, its process runs", described(Holder()), 0, false, Outcome::held},
        {"this machine, its process runs, its time 11 minutes ahead", described(Holder()), -elevenMinutes, false,
         Outcome::held},
        {"this machine, its process runs and started as it says",
         described(with(later, &Holder::started, startOf(later))), 0, false, Outcome::held},
        // What names this very process is one of its own, and none of its
        // takers or holders wrote this one: a removal answered gone and left it.
        {"this process, by none of its takers or holders", described(with(::getpid(), &Holder::started, started)), 0,
         false, Outcome::takenOver},
        // A process that started after the lock was written is not its holder,
        // whether the lock says when its holder started or not.
        {"this machine, its number now a later process's", described(with(later, &Holder::started, started)), 0, false,
         Outcome::takenOver},
        {"this machine, no start said, its process started before the lock", described(with(later)), 0, false,
         Outcome::held},
        {"this machine, no start said, its number now a later process's", described(with(later)), 60, false,
         Outcome::takenOver},
        {"this machine, its process ended, flocked still", described(with(ended)), 0, true, Outcome::held},
        {"another machine, a moment ago", other, 0, false, Outcome::held},
        {"another machine of the same name", described(with(ended, &Holder::machine, "0ther")), 0, false,
         Outcome::held},
        {"another machine, past the stale time", other, stale, false, Outcome::takenOver},
        {"another machine whose clock is ahead by more", other, -stale, false, Outcome::takenOver},
        {"another machine, just within the stale time", other, stale - 120, false, Outcome::held},
        {"another machine, past the stale time, flocked", other, stale, true, Outcome::held},
        {"another process namespace, whose number means nothing here",
         described(with(ended, &Holder::space, "pid:[1]")), 0, false, Outcome::held},
        // Where links are refused (FAT) a lock is made, flocked, then written.
        {"an empty file, a moment ago: a lock being made", QByteArray(), 0, false, Outcome::held},
        {"an empty file being written by another taker", QByteArray(), 60, true, Outcome::held},
        {"an empty file, a minute ago", QByteArray(), 60, false, Outcome::takenOver},
        {"an empty file from a clock a minute ahead", QByteArray(), -60, false, Outcome::takenOver},
        {"NUL bytes, a minute ago", QByteArray(164, '\0'), 60, false, Outcome::takenOver},
        // Nothing but NUL bytes says nothing, however far past a look's kilobyte.
        {"NUL bytes past what a look reads, a moment ago", QByteArray(4096, '\0'), 0, false, Outcome::held},
        {"NUL bytes past what a look reads, a minute ago", QByteArray(4096, '\0'), 60, false, Outcome::takenOver},
        {"a description cut short, a moment ago", described(Holder()).left(40), 0, false, Outcome::held},
        {"a description cut short and padded, a minute ago", described(Holder()).left(40) + QByteArray(9, '\0'), 60,
         false, Outcome::takenOver},
        {"something else, a moment ago", QByteArray("my notes"), 0, false, Outcome::refused},
        {"something else, flocked", QByteArray("my notes"), 0, true, Outcome::held},
        {"something else, past the stale time", QByteArray("my notes"), stale, false, Outcome::takenOver},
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
        const int flock = c.flocked ? ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC) : -1;
        if (c.flocked) {
            ASSERT_EQ(::flock(flock, LOCK_EX | LOCK_NB), 0);
        }

        auto lock = CreationLock::acquire(guarded, brief);

        EXPECT_EQ(bool(lock), c.outcome == Outcome::takenOver);
        if (!lock) {
            EXPECT_EQ(lock.error().kind,
                      c.outcome == Outcome::held ? LockFailure::Kind::held : LockFailure::Kind::unsaid);
            EXPECT_EQ(lock.error().file, lockPath);
            EXPECT_EQ(bytesOf(lockPath), c.contents);
        } else {
            EXPECT_NE(bytesOf(lockPath), c.contents);
        }
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList{QStringLiteral("history.json.lock")});
        if (flock >= 0)
            ::close(flock);
    }
}

// Refused at once, named, and kept: what is not a regular file, a second
// name of another file (whatever its age), and another user's file once it
// is older than a lock being made (a mount that gives a new file its owner
// only after making it shows one so): until then it is waited for as one.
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
        const auto beingMade = CreationLock::acquire(tree.path(QStringLiteral("others/history.json")), brief);
        ASSERT_FALSE(beingMade);
        EXPECT_EQ(beingMade.error().kind, LockFailure::Kind::held);
        EXPECT_EQ(beingMade.error().holder.process, 0);
        ASSERT_TRUE(ageBy(at("others"), 60));
    }
    using Kind = LockFailure::Kind;
    struct Case {
        const char *folder;
        Kind kind;
    };
    const Case cases[] = {
        {"folder", Kind::notARegularFile}, {"socket", Kind::notARegularFile}, {"fifo", Kind::notARegularFile},
        {"link", Kind::notARegularFile},   {"second", Kind::secondName},      {"others", Kind::ofAnotherUser},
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
        EXPECT_EQ(lock.error().kind, c.kind);
        EXPECT_EQ(lock.error().file, at(c.folder));
        EXPECT_EQ(entriesIn(tree.path(QLatin1String(c.folder))), QStringList{QStringLiteral("history.json.lock")});
    }
    EXPECT_TRUE(QFileInfo(at("folder")).isDir());
    EXPECT_TRUE(QFileInfo(at("link")).isSymLink());
    EXPECT_EQ(bytesOf(tree.path(QStringLiteral("notes.txt"))), "the user's notes");
    EXPECT_EQ(bytesOf(at("others")), "theirs");
}

// A taker behind another's "<lock>.break", taking over the same gone lock,
// waits for it and is told of the `.break` and its holder, not of the gone
// lock's. A `.break` that is not a regular file of this user's is refused at
// once with its name and kept, as at the lock's own name.
TEST(CreationLock, AGoneLocksBreakIsWaitedForWhileHeldAndRefusedWhenItIsNoLock)
{
    const qint64 ended = endedProcess();
    TreeBuilder tree;
    tree.folder(QStringLiteral("folder/history.json.lock.break"))
        .file(QStringLiteral("held/history.json.lock.break"), described(Holder()))
        .file(QStringLiteral("others/history.json.lock.break"), QByteArray("theirs"));
    tree.folder(QStringLiteral("fifo"));
    const auto at = [&tree](const char *folder) -> QString {
        return tree.path(QLatin1String(folder)) + QStringLiteral("/history.json.lock.break");
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(QFile::encodeName(at("others")).constData(), 65534, 65534), 0);
        ASSERT_TRUE(ageBy(at("others"), 60)) << "older than a lock being made";
    }
    const int flock = ::open(QFile::encodeName(at("held")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(flock, LOCK_EX | LOCK_NB), 0);
    using Kind = LockFailure::Kind;
    const struct {
        const char *folder;
        Kind kind;
    } cases[] = {{"held", Kind::held},
                 {"folder", Kind::notARegularFile},
                 {"fifo", Kind::notARegularFile},
                 {"others", Kind::ofAnotherUser}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        if (!asRoot && QLatin1String(c.folder) == QLatin1String("others"))
            continue;
        const QString guarded = tree.path(QLatin1String(c.folder)) + QStringLiteral("/history.json");
        const QByteArray gone = described(with(ended));
        tree.file(QLatin1String(c.folder) + QStringLiteral("/history.json.lock"), gone);
        QElapsedTimer took;
        took.start();
        const auto lock = CreationLock::acquire(guarded, c.kind == Kind::held ? brief : std::chrono::seconds(30));
        ASSERT_FALSE(lock);
        EXPECT_LT(took.elapsed(), 10'000) << "refused at once, not waited for";
        EXPECT_EQ(lock.error().kind, c.kind);
        EXPECT_EQ(lock.error().file, at(c.folder));
        EXPECT_EQ(lock.error().holder.process, c.kind == Kind::held ? qint64(::getpid()) : 0);
        EXPECT_EQ(bytesOf(guarded + QStringLiteral(".lock")), gone);
        EXPECT_TRUE(QFileInfo::exists(at(c.folder)));
    }
    ::close(flock);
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
    EXPECT_EQ(lock.error().kind, LockFailure::Kind::cannotMake);
    EXPECT_EQ(lock.error().error, ENOENT);
    EXPECT_EQ(lock.error().file, tree.path(QStringLiteral("missing/history.json.lock")));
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
