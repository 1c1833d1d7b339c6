// The lock of a file when the system's own calls answer what a network home,
// a FAT stick or another process can make them answer: this test program
// defines link and rename, so the platform layer's calls come here first,
// and a test answers for them. Every other call goes straight to the C
// library, and nothing is refused before the call, as a seam would: the lock
// reads what the call itself answered.

#include "platform/locks/creationlock.h"
#include "support/treebuilder.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>

#include <dlfcn.h>
#include <unistd.h>

using namespace tarnel;
using platform::CreationLock;
using tarnel::testing::ageBy;
using tarnel::testing::bytesOf;
using tarnel::testing::entriesIn;
using tarnel::testing::TreeBuilder;

namespace {

using Call = std::function<int(const char *from, const char *to)>;
// What answers for the call while a test sets it; the real call otherwise.
Call g_link;
Call g_rename;

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int realLink(const char *from, const char *to)
{
    return real<int (*)(const char *, const char *)>("link")(from, to);
}

int realRename(const char *from, const char *to)
{
    return real<int (*)(const char *, const char *)>("rename")(from, to);
}

int answer(int error)
{
    errno = error;
    return -1;
}

// Sets the calls' answers for one test.
struct Answering {
    Answering(Call link, Call rename = {})
    {
        g_link = std::move(link);
        g_rename = std::move(rename);
    }
    ~Answering()
    {
        g_link = {};
        g_rename = {};
    }
    Answering(const Answering &) = delete;
    Answering &operator=(const Answering &) = delete;
};

constexpr std::chrono::milliseconds brief{150};

// Whether `path` has the form of a temporary of history.json, which that
// file's saves sweep once its writer is gone.
bool isHistoryTemporary(const char *path)
{
    static const QRegularExpression form(QStringLiteral("/\\.history\\.json\\.tarnel-tmp-[0-9a-z]{16}$"));
    return form.match(QFile::decodeName(path)).hasMatch();
}

QByteArray liveHolder()
{
    return "tarnel-lock 2\nhost " + QSysInfo::machineHostName().toUtf8() + "\nmachine " + QSysInfo::machineUniqueId()
           + "\nboot " + QSysInfo::bootUniqueId() + "\nspace x\nprocess " + QByteArray::number(qint64(::getpid()))
           + "\ntoken live\n";
}

QByteArray staleHolder()
{
    return "tarnel-lock 2\nhost elsewhere\nmachine m\nboot b\nspace s\nprocess 42\ntoken stale\n";
}

} // namespace

extern "C" {

int link(const char *from, const char *to) noexcept
{
    if (g_link)
        return g_link(from, to);
    return realLink(from, to);
}

int rename(const char *from, const char *to) noexcept
{
    if (g_rename)
        return g_rename(from, to);
    return realRename(from, to);
}

} // extern "C"

// Where the file system has no second names (FAT answers EPERM, others
// EOPNOTSUPP or ENOSYS) the lock is made and then written: it is taken and
// let go as anywhere, a holder's is waited for, and an empty file there,
// which may be a lock being made, is waited for until it is stale.
TEST(LockCalls, WithoutSecondNamesTheLockIsMadeThenWrittenAndAnEmptyOneIsWaitedForUntilStale)
{
    for (const int refusal : {EPERM, EOPNOTSUPP, ENOSYS}) {
        SCOPED_TRACE(refusal);
        const Answering noLinks([refusal](const char *, const char *) { return answer(refusal); });
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QString lockPath = guarded + QStringLiteral(".lock");
        {
            const auto lock = CreationLock::acquire(guarded, brief);
            ASSERT_TRUE(lock) << lock.error().description.toStdString();
            EXPECT_TRUE(bytesOf(lockPath).startsWith("tarnel-lock 2\n"));
            EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList{QStringLiteral("history.json.lock")});
            const auto second = CreationLock::acquire(guarded, brief);
            ASSERT_FALSE(second);
            EXPECT_EQ(second.error().code, EWOULDBLOCK);
        }
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());

        tree.file(QStringLiteral("data/history.json.lock"), QByteArray());
        const auto beingMade = CreationLock::acquire(guarded, brief);
        ASSERT_FALSE(beingMade);
        EXPECT_EQ(beingMade.error().code, EWOULDBLOCK);
        EXPECT_EQ(beingMade.error().description, lockPath + QStringLiteral(" is being made by another process"));
        ASSERT_TRUE(ageBy(lockPath, qint64(CreationLock::staleAfter.count()) + 60));
        EXPECT_TRUE(CreationLock::acquire(guarded, brief)) << "a leftover once stale";
    }
}

// A network file system may lose the reply to a link it made and answer the
// request sent again with an error: the lock is the caller's all the same.
// A link that made nothing fails the lock with its error, the folder named.
TEST(LockCalls, ALinkMadeWhoseReplyWasLostIsTheLockAndOneThatMadeNothingSaysWhy)
{
    for (const int lost : {EEXIST, EIO}) {
        SCOPED_TRACE(lost);
        const Answering lostReply([lost](const char *from, const char *to) {
            const int made = realLink(from, to);
            return made == 0 ? answer(lost) : made;
        });
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        {
            const auto lock = CreationLock::acquire(guarded, brief);
            ASSERT_TRUE(lock) << lock.error().description.toStdString();
        }
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());
    }
    for (const int error : {ENOSPC, EACCES, EIO}) {
        SCOPED_TRACE(error);
        const Answering refused([error](const char *, const char *) { return answer(error); });
        TreeBuilder tree;
        tree.folder(QStringLiteral("data"));
        const auto lock = CreationLock::acquire(tree.path(QStringLiteral("data/history.json")), brief);
        ASSERT_FALSE(lock);
        EXPECT_EQ(lock.error().code, error);
        EXPECT_TRUE(lock.error().description.contains(QStringLiteral(" cannot be made in ")
                                                      + tree.path(QStringLiteral("data"))));
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList());
    }
}

// The holder lets go between the link that found its lock and the look at
// it: the lock is made again at once. What the lock links from has the form
// of the guarded file's temporaries, so a kill never leaves another name.
TEST(LockCalls, ALockThatVanishesBetweenTheLinkAndTheLookIsTakenAtOnce)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("data/history.json.lock"), liveHolder());
    const QString guarded = tree.path(QStringLiteral("data/history.json"));
    const QByteArray lockPath = QFile::encodeName(guarded + QStringLiteral(".lock"));
    int calls = 0;
    const Answering lettingGo([&](const char *from, const char *to) {
        EXPECT_TRUE(isHistoryTemporary(from)) << from;
        const int answered = realLink(from, to);
        if (++calls == 1)
            ::unlink(lockPath.constData());
        return answered;
    });
    const auto lock = CreationLock::acquire(guarded, brief);
    ASSERT_TRUE(lock) << lock.error().description.toStdString();
    EXPECT_EQ(calls, 2);
}

// Two takers of one stale lock: the other one renames it aside first, and
// this one finds nothing to move (ENOENT), or moves the lock the other has
// made since, which it puts back. Either way the other's lock stands and is
// waited for. What a taker renames the lock to has the form of the guarded
// file's temporaries.
TEST(LockCalls, ATakerThatLosesTheRaceForAStaleLockLeavesTheWinnersLockInPlace)
{
    enum class Other { movedItFirst, madeItsOwnBeforeTheMove };
    for (const Other other : {Other::movedItFirst, Other::madeItsOwnBeforeTheMove}) {
        SCOPED_TRACE(int(other));
        TreeBuilder tree;
        tree.file(QStringLiteral("data/history.json.lock"), staleHolder());
        const QString guarded = tree.path(QStringLiteral("data/history.json"));
        const QString lockPath = guarded + QStringLiteral(".lock");
        ASSERT_TRUE(ageBy(lockPath, qint64(CreationLock::staleAfter.count()) + 60));
        int renames = 0;
        const Answering race({}, [&](const char *from, const char *to) {
            if (QFile::decodeName(from) == lockPath) {
                EXPECT_TRUE(isHistoryTemporary(to)) << to;
            }
            if (++renames == 1) {
                // The other taker's whole takeover: the stale lock goes, its own comes.
                EXPECT_TRUE(QFile::remove(lockPath));
                QFile mine(lockPath);
                EXPECT_TRUE(mine.open(QIODevice::WriteOnly));
                mine.write(liveHolder());
                mine.close();
                if (other == Other::movedItFirst)
                    return answer(ENOENT);
            }
            return realRename(from, to);
        });
        const auto lock = CreationLock::acquire(guarded, brief);
        ASSERT_FALSE(lock);
        EXPECT_EQ(lock.error().code, EWOULDBLOCK);
        EXPECT_EQ(bytesOf(lockPath), liveHolder()) << "the winner's lock stands";
        EXPECT_EQ(entriesIn(tree.path(QStringLiteral("data"))), QStringList{QStringLiteral("history.json.lock")});
    }
}
