#include "shell/singleinstance.h"

#include "platform/files/files.h"
#include "platform/locks/filelock.h"
#include "shell/activation.h"
#include "support/faultyfilesystem.h"
#include "support/otheruser.h"
#include "support/scratchmount.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace Qt::StringLiterals;
using tarnel::testing::TreeBuilder;

namespace {

constexpr int processWaitMs = 30000;
// Patience a claim that should not wait at all is given: longer than the
// test waits for it, so a claim that waits fails the test, and short enough
// that it still ends.
constexpr std::chrono::milliseconds patienceBeyondTheTestsWait{60000};

bool makePrivate(const QString &folder)
{
    return ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
}

// Names over a fake data folder whose socket lies in a private folder of the
// tree, "sockets".
InstanceNames namesIn(TreeBuilder &tree)
{
    tree.folder(u"data"_s).folder(u"sockets"_s);
    makePrivate(tree.path(u"sockets"_s));
    return InstanceNames{tree.path(u"data/instance.lock"_s), {tree.path(u"sockets"_s)}, u"tarnel-test"_s};
}

// What the peer program printed so far, and whether it printed `line`.
struct Peer {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;

    bool waitFor(const QByteArray &line)
    {
        return QTest::qWaitFor(
                   [&] {
                       output += process->readAllStandardOutput();
                       return output.contains(line) || process->state() == QProcess::NotRunning;
                   },
                   processWaitMs)
               && output.contains(line);
    }
    ~Peer()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(processWaitMs);
        }
    }
};

std::unique_ptr<Peer> startPeer(const QStringList &arguments,
                                const std::optional<tarnel::testing::OtherUser> &as = std::nullopt)
{
    auto peer = std::make_unique<Peer>();
    if (as)
        tarnel::testing::runAs(*peer->process, *as);
    peer->process->start(QStringLiteral(TARNEL_INSTANCE_PEER), arguments);
    EXPECT_TRUE(peer->process->waitForStarted(processWaitMs));
    return peer;
}

// The warnings logged while `act` runs.
QStringList warningsOf(const std::function<void()> &act)
{
    static QStringList warnings;
    static QtMessageHandler previous = nullptr;
    warnings.clear();
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type == QtWarningMsg)
            warnings.append(message);
        if (previous)
            previous(type, context, message);
    });
    act();
    qInstallMessageHandler(previous);
    return warnings;
}

// What the instance guard logs while it lives, from any thread, its
// informational lines included.
class InfoLog {
public:
    InfoLog()
    {
        const std::lock_guard<std::mutex> hold(mutex());
        lines().clear();
        QLoggingCategory::setFilterRules(u"tarnel.instance.info=true"_s);
        previous() = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            const std::lock_guard<std::mutex> held(mutex());
            lines() << message;
        });
    }
    ~InfoLog()
    {
        qInstallMessageHandler(previous());
        QLoggingCategory::setFilterRules(QString());
    }
    InfoLog(const InfoLog &) = delete;
    InfoLog &operator=(const InfoLog &) = delete;

    bool contains(const QString &text) const
    {
        const std::lock_guard<std::mutex> hold(mutex());
        return std::any_of(lines().cbegin(), lines().cend(),
                           [&text](const QString &line) { return line.contains(text); });
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex shared;
        return shared;
    }
    static QStringList &lines()
    {
        static QStringList logged;
        return logged;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};

// Runs a claim on a thread of its own, so that a claim that blocks fails the
// test instead of hanging it; `unblock` is what would free it then.
std::optional<InstanceClaim> claimWithin(SingleInstance &instance, std::chrono::milliseconds patience,
                                         const std::function<void()> &unblock = {})
{
    std::optional<InstanceClaim> claimed;
    std::unique_ptr<QThread> thread(
        QThread::create([&instance, &claimed, patience] { claimed = instance.claim(patience); }));
    thread->start();
    if (!QTest::qWaitFor([&thread] { return thread->isFinished(); }, processWaitMs) && unblock)
        unblock();
    thread->wait();
    return claimed;
}

TEST(SingleInstance, NamesAreOnePerDataFolderAndUserAndFitASocketAddress)
{
    const InstanceNames inRuntime = instanceNamesFor(u"/home/me/.local/share/Tarnel"_s, u"/run/user/1000"_s, u"/tmp"_s,
                                                     1000);
    EXPECT_EQ(inRuntime.lockFile, u"/home/me/.local/share/Tarnel/instance.lock"_s);
    // The runtime folder first; the user's own folder in the temporary
    // folder when that cannot hold the socket.
    EXPECT_EQ(inRuntime.socketFolders, (QStringList{u"/run/user/1000"_s, u"/tmp/tarnel-1000"_s}));
    EXPECT_TRUE(inRuntime.socketName.startsWith(u"tarnel-"_s)) << inRuntime.socketName.toStdString();

    const InstanceNames otherFolder = instanceNamesFor(u"/tmp/test-home/.local/share/Tarnel"_s, u"/run/user/1000"_s,
                                                       u"/tmp"_s, 1000);
    EXPECT_NE(otherFolder.socketName, inRuntime.socketName) << "a test's data folder never meets the user's";

    const InstanceNames inTemporary = instanceNamesFor(u"/home/me/.local/share/Tarnel"_s, QString(), u"/tmp"_s, 1000);
    EXPECT_EQ(inTemporary.socketFolders, QStringList{u"/tmp/tarnel-1000"_s});
    EXPECT_NE(instanceNamesFor(u"/home/me/.local/share/Tarnel"_s, QString(), u"/tmp"_s, 1001).socketFolders,
              inTemporary.socketFolders);

    const InstanceNames longest = instanceNamesFor(u"/x"_s, u"/run/user/4294967295"_s, u"/tmp"_s, 4294967295u);
    for (const QString &folder : longest.socketFolders)
        EXPECT_LT(longest.socketPath(folder).toUtf8().size(), 60) << folder.toStdString();
}

TEST(SingleInstance, ActivationMessagesCarryOnlyPlainTokens)
{
    EXPECT_EQ(activationMessage(u"abc-123_x"_s), QByteArray("activate\tabc-123_x\n"));
    EXPECT_EQ(activationMessage(QString()), QByteArray("activate\t\n"));
    EXPECT_EQ(activationMessage(u"two words"_s), QByteArray("activate\t\n")) << "not a plain token: left out";

    struct Case {
        QByteArray line;
        std::optional<QString> token;
    };
    const Case cases[] = {
        {"activate\tabc\n", u"abc"_s},
        {"activate\t\n", QString()},
        {"activate\tabc", std::nullopt},                            // no end of line
        {"activate\ta b\n", std::nullopt},                          // a space
        {"activate\ta\x01\n", std::nullopt},                        // a control character
        {"quit\t\n", std::nullopt},                                 // another request
        {"activate\t" + QByteArray(600, 'a') + '\n', std::nullopt}, // too long for a token
    };
    for (const Case &c : cases)
        EXPECT_EQ(activationTokenOf(c.line), c.token) << c.line.toStdString();
}

// Each finding reads as what stands where; a path's own "%1" stays as it is.
TEST(SingleInstance, StartProblemsSayWhatStandsWhere)
{
    using Lock = platform::FileLockRefusal::Kind;
    const QString lock = u"/home/a%1b/.local/share/Tarnel/instance.lock"_s;
    const QList<qint64> noHolder;
    const struct {
        platform::FileLockRefusal found;
        QString says;
    } lockCases[] = {
        {{Lock::link, 0, {}, 0, std::nullopt}, lock + u" is a link"_s},
        {{Lock::folder, 0, {}, 0, std::nullopt}, lock + u" is a folder"_s},
        {{Lock::notARegularFile, 0, {}, 0, std::nullopt}, lock + u" is not a regular file"_s},
        {{Lock::anotherUsersFile, 0, u"root"_s, 0, noHolder}, lock + u" belongs to root"_s},
        {{Lock::anotherUsersFile, 0, {}, 54321, noHolder}, lock + u" belongs to user 54321"_s},
        {{Lock::cannotOpen, EACCES, {}, 0, noHolder}, lock + u" cannot be opened (Permission denied)"_s},
    };
    for (const auto &c : lockCases) {
        const QString text = unusableLockText(lock, c.found);
        EXPECT_TRUE(text.startsWith(u"Tarnel did not start: "_s + c.says + u", "_s)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(u"remove it and start Tarnel again."_s)) << text.toStdString();
    }
    // A file that could not be opened, which the kernel lists a process as
    // holding, is that process's: it is named, and nothing is to be removed.
    // Where the list could not be read, no one is told to remove it either.
    const QString unopenable[] = {u" cannot be opened (Permission denied)"_s, u" belongs to root"_s};
    const platform::FileLockRefusal unopened[] = {{Lock::cannotOpen, EACCES, {}, 0, QList<qint64>{4242}},
                                                  {Lock::anotherUsersFile, 0, u"root"_s, 0, QList<qint64>{4242}}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(unusableLockText(lock, unopened[i]),
                  u"Tarnel is already running (process 4242), but "_s + lock + unopenable[i]
                      + u", so it was not asked to come forward. Switch to its window."_s);
        platform::FileLockRefusal unlooked = unopened[i];
        unlooked.holders = std::nullopt;
        EXPECT_EQ(unusableLockText(lock, unlooked),
                  u"Tarnel did not start: "_s + lock + unopenable[i]
                      + u", and whether a running Tarnel holds it cannot be told, so it was left as it is."_s);
    }
    // A lock file its folder cannot take is not there to be removed: the
    // folder is named with what is true of it, and what would help.
    const QString data = u"/home/a%1b/.local/share/Tarnel"_s;
    const struct {
        int error;
        QString says;
    } folderRefusals[] = {
        {EACCES, u", because this user may not write in the folder "_s + data
                     + u" (Permission denied); let it write there and start Tarnel again."_s},
        {EROFS, u", because the folder "_s + data
                    + u" is on a file system mounted read-only (Read-only file system); start Tarnel again once it "
                      u"can be written."_s},
        {ENOSPC, u", because the disk that holds "_s + data
                     + u" has no room for a new file (No space left on device); free some space on it and start "
                       u"Tarnel again."_s},
        {EDQUOT, u", because this user's disk quota on the disk that holds "_s + data
                     + u" is used up (Disk quota exceeded); free some of it and start Tarnel again."_s},
        {EIO, u" in the folder "_s + data + u" (Input/output error)."_s},
    };
    for (const auto &c : folderRefusals) {
        EXPECT_EQ(unusableLockText(lock, {Lock::cannotMake, c.error, {}, 0, std::nullopt}),
                  u"Tarnel did not start: "_s + lock + u" cannot be made"_s + c.says);
    }
    // A data folder that cannot be made is named with where its making
    // stopped and why: a file in the way is the user's, to be moved.
    const QString share = u"/home/a%1b/.local/share"_s;
    const struct {
        platform::DataFolderRefusal refusal;
        QString says;
    } dataFolderCases[] = {
        {{ENOTDIR, data},
         u", because "_s + data
             + u" is not a folder (Not a directory); move it out of the way and "_s
               u"start Tarnel again."_s},
        {{EACCES, share},
         u", because this user may not write in the folder "_s + share
             + u" (Permission denied); let it write there and start Tarnel again."_s},
        {{EROFS, share},
         u", because the folder "_s + share
             + u" is on a file system mounted read-only (Read-only file system); start Tarnel again "
               u"once it can be written."_s},
        {{ENOSPC, share},
         u", because the disk that holds "_s + share
             + u" has no room for a new folder (No space left on device); free some space on it and "
               u"start Tarnel again."_s},
        {{EIO, share}, u" in the folder "_s + share + u" (Input/output error)."_s},
    };
    for (const auto &c : dataFolderCases) {
        EXPECT_EQ(dataFolderText(data, c.refusal),
                  u"Tarnel did not start: its data folder "_s + data + u" cannot be made"_s + c.says);
    }
    // A lock file that is there but cannot be opened or locked: on a file
    // system mounted read-only nothing can be removed, and where the disk
    // itself fails, or the file system keeps flocks from every file,
    // removing it is no cure: what helps is said where there is something.
    EXPECT_EQ(unusableLockText(lock, {Lock::cannotOpen, EROFS, {}, 0, noHolder}),
              u"Tarnel did not start: "_s + lock + u" cannot be opened for writing, because the folder "_s + data
                  + u" is on a file system mounted read-only (Read-only file system); start Tarnel again once it can "
                    u"be written."_s);
    EXPECT_EQ(unusableLockText(lock, {Lock::cannotOpen, EROFS, {}, 0, std::nullopt}),
              unusableLockText(lock, {Lock::cannotOpen, EROFS, {}, 0, noHolder}))
        << "the mount is the cause either way";
    EXPECT_EQ(unusableLockText(lock, {Lock::cannotOpen, EIO, {}, 0, noHolder}),
              u"Tarnel did not start: "_s + lock + u" cannot be opened (Input/output error)."_s);
    const QString elsewhere = u"with its data folder on a local disk (XDG_DATA_HOME names where it is)."_s;
    EXPECT_EQ(unusableLockText(lock, {Lock::cannotLock, ENOLCK, {}, 0, std::nullopt}),
              u"Tarnel did not start: "_s + lock + u" cannot be locked, because the file system that holds "_s + data
                  + u" keeps no locks (No locks available), as a network file system without its lock service does; "
                    u"start Tarnel again once it keeps them, or "_s
                  + elsewhere);
    for (const int error : {EINVAL, EOPNOTSUPP}) {
        EXPECT_EQ(unusableLockText(lock, {Lock::cannotLock, error, {}, 0, std::nullopt}),
                  u"Tarnel did not start: "_s + lock + u" cannot be locked, because the file system that holds "_s
                      + data + u" does not lock files ("_s + platform::fileErrorText(error) + u"); start Tarnel "_s
                      + elsewhere);
    }
    EXPECT_EQ(unusableLockText(lock, {Lock::cannotLock, EIO, {}, 0, std::nullopt}),
              u"Tarnel did not start: "_s + lock + u" cannot be locked (Input/output error)."_s);

    using Folder = SocketFolderFinding::Kind;
    const QString folder = u"/tmp/%1/tarnel-1000"_s;
    const struct {
        SocketFolderFinding finding;
        QString says;
    } folderCases[] = {
        {{folder, Folder::pathTooLong, {}, 0, {}, 0}, folder + u" is too long a path for a socket"_s},
        {{folder, Folder::link, {}, 0, {}, 0}, folder + u" is a link"_s},
        {{folder, Folder::notAFolder, {}, 0, {}, 0}, folder + u" is not a folder"_s},
        {{folder, Folder::anotherUsersFolder, u"mallory"_s, 0, {}, 0}, folder + u" belongs to mallory"_s},
        {{folder, Folder::notPrivate, {}, 0755, {}, 0}, folder + u" is open to other users (mode 0755)"_s},
        {{folder, Folder::notWritable, {}, 0, {}, 0}, folder + u" cannot be written"_s},
        {{folder, Folder::unreadable, {}, 0, u"Input/output error"_s, 0},
         folder + u" cannot be read (Input/output error)"_s},
        {{folder, Folder::cannotBeMade, {}, 0, u"Permission denied"_s, 0},
         folder + u" cannot be made (Permission denied)"_s},
        {{folder, Folder::anotherUsersFolder, {}, 0, {}, 54321}, folder + u" belongs to user 54321"_s},
        {{folder, Folder::listenRefused, {}, 0, u"QLocalServer::listen: Name error"_s, 0},
         u"no socket can listen in "_s + folder + u" (QLocalServer::listen: Name error)"_s},
    };
    for (const auto &c : folderCases) {
        const QString text = unreachableText(std::nullopt, {c.finding});
        EXPECT_EQ(text, u"Tarnel is already running, but it cannot be asked to come forward: there is no private "
                        u"folder for its socket ("_s
                            + c.says + u"). Switch to its window."_s);
        EXPECT_TRUE(notListeningText({c.finding}).contains(c.says));
    }
    // Only the folders that stand in the way are named, one after the other.
    const SocketFolderFinding missing{u"/run/user/1000"_s, Folder::missing, {}, 0, {}, 0};
    const SocketFolderFinding link{folder, Folder::link, {}, 0, {}, 0};
    EXPECT_TRUE(unreachableText(42, {missing, link, link}).contains(u"(process 42)"_s));
    EXPECT_TRUE(unreachableText(42, {missing, link, link}).contains(u"(%1 is a link; %1 is a link)"_s.arg(folder)));

    // What the running one said of why it listens nowhere, as it said it.
    EXPECT_EQ(notListeningHolderText(7, folder + u" cannot be made (No space left on device)"_s),
              u"Tarnel is already running (process 7), but it cannot be asked to come forward: it could not listen "
              u"for later starts ("_s
                  + folder + u" cannot be made (No space left on device)). Switch to its window."_s);

    EXPECT_EQ(unansweredText(7),
              u"Tarnel is already running (process 7) but did not answer; it was not started again."_s);
    EXPECT_EQ(unansweredText(std::nullopt),
              u"Tarnel is already running but did not answer; it was not started again."_s);
}

TEST(SingleInstance, OnlyAFolderOfThisUsersAloneHoldsTheSocket)
{
    using Kind = SocketFolderFinding::Kind;
    TreeBuilder tree;
    tree.folder(u"private"_s).folder(u"open"_s).folder(u"readonly"_s).folder(u"foreign"_s).file(u"file"_s);
    tree.symlink(u"link"_s, tree.path(u"private"_s));
    makePrivate(tree.path(u"private"_s));
    ::chmod(QFile::encodeName(tree.path(u"open"_s)).constData(), 0755);
    ::chmod(QFile::encodeName(tree.path(u"readonly"_s)).constData(), 0500);
    makePrivate(tree.path(u"foreign"_s));
    const bool asRoot = ::geteuid() == 0;
    const bool foreignStaged = ::chown(QFile::encodeName(tree.path(u"foreign"_s)).constData(), 54321, 54321) == 0;
    const uint me = uint(::geteuid());

    struct Case {
        QString folder;
        Kind kind;
        bool staged;
        QString systemError = {};
    };
    const Case cases[] = {
        {tree.path(u"private"_s), Kind::usable, true},
        {tree.path(u"missing"_s), Kind::missing, true},
        // Where the folder's own folder is missing, or is a file, the running
        // one could not have made it either.
        {tree.path(u"missing/tarnel-me"_s), Kind::cannotBeMade, true, u"No such file or directory"_s},
        {tree.path(u"file/tarnel-me"_s), Kind::cannotBeMade, true, u"Not a directory"_s},
        {tree.path(u"readonly/tarnel-me"_s), asRoot ? Kind::missing : Kind::cannotBeMade, true,
         asRoot ? QString() : u"Permission denied"_s},
        {tree.path(u"private/"_s) + QString(100, u'x'), Kind::pathTooLong, true},
        {tree.path(u"link"_s), Kind::link, true},
        {tree.path(u"file"_s), Kind::notAFolder, true},
        {tree.path(u"open"_s), Kind::notPrivate, true},
        {tree.path(u"foreign"_s), Kind::anotherUsersFolder, foreignStaged},
        // Root writes wherever the mode says.
        {tree.path(u"readonly"_s), asRoot ? Kind::usable : Kind::notWritable, true},
    };
    for (const Case &c : cases) {
        if (!c.staged)
            continue;
        const SocketFolderFinding found = platform::checkSocketFolder(c.folder, u"tarnel-0123456789abcdef"_s, me,
                                                                      longestSocketPath());
        EXPECT_EQ(found.kind, c.kind) << c.folder.toStdString();
        EXPECT_EQ(found.systemError, c.systemError) << c.folder.toStdString();
    }
    if (foreignStaged) {
        const SocketFolderFinding foreign = platform::checkSocketFolder(tree.path(u"foreign"_s), u"s"_s, me,
                                                                        longestSocketPath());
        EXPECT_EQ(foreign.ownerId, 54321u);
    }
    EXPECT_EQ(platform::checkSocketFolder(tree.path(u"open"_s), u"s"_s, me, longestSocketPath()).mode, 0755u);
    // A folder right below the root is made in the root, whatever that says.
    const SocketFolderFinding belowTheRoot = platform::checkSocketFolder(u"/tarnel-never-made-by-a-test"_s, u"s"_s, me,
                                                                         longestSocketPath());
    EXPECT_NE(belowTheRoot.systemError, u"No such file or directory"_s);
    // A name that is no text of the file system's encoding names no folder.
    const SocketFolderFinding unencodable = platform::checkSocketFolder(tree.path(u"private/"_s) + QChar(0xd800),
                                                                        u"s"_s, me, longestSocketPath());
    EXPECT_EQ(unencodable.kind, Kind::unreadable);
    EXPECT_EQ(unencodable.systemError, platform::unusablePathError().description);

    // Only the check: nothing was made.
    EXPECT_FALSE(QFileInfo::exists(tree.path(u"missing"_s)));
}

// Any permission for the group or for others opens the folder to another
// user, who could then put a socket of its own at the name; the bits that
// open nothing (sticky, set-group-ID) keep it private. The running one
// listens in none of the open ones.
TEST(SingleInstance, AFolderOpenToItsGroupOrToOthersIsNotPrivate)
{
    struct Case {
        mode_t mode;
        bool isPrivate;
    };
    const Case cases[] = {
        {0700, true},  {01700, true}, {02700, true}, {0710, false}, {0750, false}, {0770, false},
        {0701, false}, {0705, false}, {0707, false}, {0755, false}, {0777, false}, {02770, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.mode, 8).toStdString());
        TreeBuilder tree;
        tree.folder(u"data"_s).folder(u"sockets"_s);
        const QString folder = tree.path(u"sockets"_s);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        ASSERT_EQ(st.st_mode & 07777, c.mode) << "the mode as staged";

        const SocketFolderFinding found = platform::makeSocketFolder(folder, u"tarnel-test"_s, uint(::geteuid()),
                                                                     longestSocketPath());
        EXPECT_EQ(found.kind, c.isPrivate ? SocketFolderFinding::Kind::usable : SocketFolderFinding::Kind::notPrivate);
        EXPECT_EQ(found.mode, c.isPrivate ? 0u : uint(c.mode));

        SingleInstance first(InstanceNames{tree.path(u"data/instance.lock"_s), {folder}, u"tarnel-test"_s});
        ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
        const QStringList logged = warningsOf([&] { EXPECT_EQ(first.listen(), c.isPrivate); });
        EXPECT_EQ(QFileInfo::exists(folder + u"/tarnel-test"_s), c.isPrivate);
        if (!c.isPrivate) {
            EXPECT_EQ(logged.join(u'\n'), notListeningText({found}));
        }
    }
}

// A file system mounted read-only answers for a folder that is not there:
// no start can make it, so none waits for a running one to listen in it.
TEST(SingleInstance, AFolderThatAReadOnlyFileSystemCannotTakeIsNoPlaceToWaitFor)
{
    TreeBuilder tree;
    tree.folder(u"mount"_s);
    const auto mount = tarnel::testing::ScratchMount::over(tree.path(u"mount"_s));
    if (!mount)
        GTEST_SKIP() << "nothing can be mounted here (only root mounts, and not in every container)";
    // A private folder made before the mount turned read-only: there, and
    // this user's alone, but no socket can be made in it, not even by root.
    const QString made = tree.path(u"mount/tarnel-made"_s);
    ASSERT_TRUE(QDir().mkpath(made));
    makePrivate(made);
    if (!mount->makeReadOnly())
        GTEST_SKIP() << "the mount cannot be made read-only here";
    const QString folder = tree.path(u"mount/tarnel-me"_s);
    for (const SocketFolderFinding &found :
         {platform::checkSocketFolder(folder, u"s"_s, uint(::geteuid()), longestSocketPath()),
          platform::makeSocketFolder(folder, u"s"_s, uint(::geteuid()), longestSocketPath())}) {
        EXPECT_EQ(found.kind, SocketFolderFinding::Kind::cannotBeMade);
        EXPECT_EQ(found.systemError, u"Read-only file system"_s);
    }
    EXPECT_EQ(platform::checkSocketFolder(made, u"s"_s, uint(::geteuid()), longestSocketPath()).kind,
              SocketFolderFinding::Kind::notWritable);
}

// A file system out of room looks like a place the folder can be made: the
// making itself says otherwise, and that is what the running one reports.
TEST(SingleInstance, APrivateFolderAFullFileSystemCannotTakeIsReportedWithItsReason)
{
    TreeBuilder tree;
    tree.folder(u"mount"_s);
    const auto mount = tarnel::testing::ScratchMount::over(tree.path(u"mount"_s));
    if (!mount || !mount->fill())
        GTEST_SKIP() << "nothing can be mounted here (only root mounts, and not in every container)";
    const QString folder = tree.path(u"mount/tarnel-me"_s);
    EXPECT_EQ(platform::checkSocketFolder(folder, u"s"_s, uint(::geteuid()), longestSocketPath()).kind,
              SocketFolderFinding::Kind::missing);
    const SocketFolderFinding made = platform::makeSocketFolder(folder, u"s"_s, uint(::geteuid()), longestSocketPath());
    EXPECT_EQ(made.kind, SocketFolderFinding::Kind::cannotBeMade);
    EXPECT_EQ(made.systemError, u"No space left on device"_s);
}

// Starts over other data folders share the private folder of a temporary
// folder, and may make it in the same moment: whichever makes it, each
// finds it made and this user's alone. Threads let go together meet the
// moment between one's look and its making many times over.
TEST(SingleInstance, StartsThatMakeThePrivateFolderInTheSameMomentEachFindItUsable)
{
    constexpr int rounds = 20;
    constexpr int makers = 8;
    TreeBuilder tree;
    for (int round = 0; round < rounds; ++round) {
        const QString folder = tree.path(u"tarnel-"_s) + QString::number(round);
        std::atomic<int> waiting{makers};
        std::vector<SocketFolderFinding> found(makers);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < makers; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                --waiting;
                while (waiting.load() > 0)
                    QThread::yieldCurrentThread();
                found[size_t(i)] = platform::makeSocketFolder(folder, u"s"_s, uint(::geteuid()), longestSocketPath());
            }));
            threads.back()->start();
        }
        for (const auto &thread : threads)
            thread->wait();
        for (const SocketFolderFinding &finding : found) {
            ASSERT_EQ(finding.kind, SocketFolderFinding::Kind::usable)
                << "round " << round << ": " << finding.systemError.toStdString();
        }
    }
}

// The longest path the check lets through is the longest Qt's local server
// listens at and its socket connects to, and one byte more is refused by
// both: a real listen on each side of the boundary.
TEST(SingleInstance, TheLongestSocketPathIsTheOneALocalServerReallyListensAt)
{
    TreeBuilder tree;
    tree.folder(u"sockets"_s);
    makePrivate(tree.path(u"sockets"_s));
    const QString folder = tree.path(u"sockets"_s);
    const qsizetype room = longestSocketPath() - folder.toUtf8().size() - 1;
    ASSERT_GT(room, 0);
    for (const qsizetype nameLength : {room, room + 1}) {
        const QString name(nameLength, u'n');
        const QString path = folder + u'/' + name;
        const bool fits = nameLength == room;
        SCOPED_TRACE(path.toUtf8().size());
        EXPECT_EQ(platform::checkSocketFolder(folder, name, uint(::geteuid()), longestSocketPath()).kind,
                  fits ? SocketFolderFinding::Kind::usable : SocketFolderFinding::Kind::pathTooLong);
        QLocalServer server;
        EXPECT_EQ(server.listen(path), fits) << server.errorString().toStdString();
        if (fits) {
            QLocalSocket socket;
            socket.connectToServer(path);
            EXPECT_TRUE(socket.waitForConnected(5000)) << socket.errorString().toStdString();
        }
    }

    // The running one listens there, and a later start reaches it.
    const InstanceNames names{tree.path(u"data/instance.lock"_s), {folder}, QString(room, u'n')};
    tree.folder(u"data"_s);
    SingleInstance first(names);
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    ASSERT_TRUE(first.listen());
    const std::unique_ptr<Peer> caller = startPeer({u"send"_s, names.socketPath(folder), u"activate"_s});
    EXPECT_TRUE(caller->waitFor("answer activated")) << caller->output.toStdString();
}

TEST(SingleInstance, ALiveHolderThatDoesNotAnswerIsNotTakenOver)
{
    TreeBuilder tree;
    const InstanceNames names = namesIn(tree);
    // This process holds the lock and answers nothing, as a hung instance.
    auto held = platform::FileLock::acquire(names.lockFile);
    ASSERT_TRUE(held);
    ASSERT_TRUE(held->writeContents(QByteArray::number(qint64(::getpid())) + '\n'));

    SingleInstance later(names);
    EXPECT_EQ(later.claim(std::chrono::milliseconds(300)), InstanceClaim::unanswered);
    EXPECT_EQ(later.holderProcessId(), std::optional<qint64>(::getpid()));
    EXPECT_TRUE(later.problem().contains(u"(process %1) but did not answer"_s.arg(::getpid())))
        << later.problem().toStdString();

    // A number in the file that is no process is never named.
    ASSERT_TRUE(held->writeContents("2147483000\n"));
    EXPECT_EQ(later.claim(std::chrono::milliseconds(0)), InstanceClaim::unanswered);
    EXPECT_EQ(later.holderProcessId(), std::nullopt);
    EXPECT_FALSE(later.problem().contains(u"process"_s)) << later.problem().toStdString();
}

TEST(SingleInstance, AHolderInThisProcessAnswersALaterClaim)
{
    TreeBuilder tree;
    const InstanceNames names = namesIn(tree);
    SingleInstance first(names);
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    ASSERT_TRUE(first.listen());
    QStringList tokens;
    QObject::connect(&first, &SingleInstance::activationRequested, &first,
                     [&tokens](const QString &token) { tokens << token; });

    // The later start blocks while it waits for the answer, so the answer
    // comes from a thread of its own.
    qputenv("XDG_ACTIVATION_TOKEN", "token-1");
    InstanceClaim claimed = InstanceClaim::noDataFolder;
    std::unique_ptr<QThread> later(QThread::create([&names, &claimed] {
        SingleInstance second(names);
        claimed = second.claim(std::chrono::milliseconds(5000));
    }));
    later->start();
    ASSERT_TRUE(QTest::qWaitFor([&later] { return later->isFinished(); }, 20000));
    qunsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_EQ(claimed, InstanceClaim::handedOver);
    ASSERT_TRUE(QTest::qWaitFor([&tokens] { return !tokens.isEmpty(); }, 5000));
    EXPECT_EQ(tokens, QStringList{u"token-1"_s});
}

TEST(SingleInstance, TheListenerMakesItsFolderPrivateAndFallsBackPastOneThatCannotHoldTheSocket)
{
    TreeBuilder tree;
    tree.folder(u"data"_s).folder(u"tmp"_s);
    // The first folder's path is too long for a socket address; the second
    // is made, for this user alone.
    const QString tooLong = tree.path(u"runtime-"_s) + QString(100, u'r');
    tree.folder(QFileInfo(tooLong).fileName());
    makePrivate(tooLong);
    const QString made = tree.path(u"tmp/tarnel-me"_s);
    const InstanceNames names{tree.path(u"data/instance.lock"_s), {tooLong, made}, u"tarnel-test"_s};

    SingleInstance first(names);
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    ASSERT_TRUE(first.listen());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(QFileInfo::exists(names.socketPath(made)));

    const std::unique_ptr<Peer> caller = startPeer({u"send"_s, names.socketPath(made), u"activate"_s});
    EXPECT_TRUE(caller->waitFor("answer activated")) << caller->output.toStdString();
}

TEST(SingleInstance, WithoutAPrivateFolderALaterStartSaysSoAtOnce)
{
    TreeBuilder tree;
    tree.folder(u"data"_s).folder(u"open"_s);
    ::chmod(QFile::encodeName(tree.path(u"open"_s)).constData(), 0755);
    const InstanceNames names{tree.path(u"data/instance.lock"_s), {tree.path(u"open"_s)}, u"tarnel-test"_s};
    SingleInstance first(names);
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    EXPECT_FALSE(first.listen()) << "a folder other users can open holds no socket";
    EXPECT_FALSE(QFileInfo::exists(names.socketPath(tree.path(u"open"_s))));

    SingleInstance later(names);
    const std::optional<InstanceClaim> claimed = claimWithin(later, patienceBeyondTheTestsWait);
    EXPECT_EQ(claimed, InstanceClaim::unreachable);
    EXPECT_TRUE(later.problem().contains(tree.path(u"open"_s) + u" is open to other users (mode 0755)"_s))
        << later.problem().toStdString();
    EXPECT_TRUE(later.problem().contains(u"(process %1)"_s.arg(::getpid()))) << later.problem().toStdString();
}

TEST(SingleInstance, WhatStandsWhereTheLockBelongsIsNamedAndLeftAlone)
{
    TreeBuilder tree;
    tree.folder(u"data"_s);
    const QString lockPath = tree.path(u"data/instance.lock"_s);
    const bool asRoot = ::geteuid() == 0;
    struct Case {
        const char *what;
        std::function<bool()> stage;
        QString says;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(lockPath).constData(), 0600) == 0; },
         u" is not a regular file"_s},
        {"a socket, which no open reaches",
         [&] {
             tree.socket(u"data/instance.lock"_s);
             return true;
         },
         u" is not a regular file"_s},
        {"a folder", [&] { return QDir().mkdir(lockPath); }, u" is a folder"_s},
        {"a link", [&] { return QFile::link(tree.path(u"elsewhere"_s), lockPath); }, u" is a link"_s},
        {"another user's file (as a root start leaves it)",
         [&] {
             tree.file(u"data/instance.lock"_s, QByteArray("0\n"));
             return ::chown(QFile::encodeName(lockPath).constData(), 54321, 54321) == 0;
         },
         u" belongs to "_s},
        {"an unreadable file of this user",
         [&] {
             tree.file(u"data/instance.lock"_s, QByteArray("99999999\n"));
             return !asRoot && ::chmod(QFile::encodeName(lockPath).constData(), 0) == 0;
         },
         u" cannot be opened (Permission denied)"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(lockPath);
        QDir().rmdir(lockPath);
        if (!c.stage())
            continue; // only root can stage another user's file, and only others are kept out by a mode
        SingleInstance later(InstanceNames{lockPath, {tree.path(u"sockets"_s)}, u"tarnel-test"_s});
        const std::optional<InstanceClaim> claimed = claimWithin(later, patienceBeyondTheTestsWait, [&] {
            // What frees a claim stuck in opening the FIFO.
            const int writer = ::open(QFile::encodeName(lockPath).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        });
        EXPECT_EQ(claimed, InstanceClaim::unusableLock);
        EXPECT_TRUE(later.problem().contains(lockPath + c.says)) << later.problem().toStdString();
        EXPECT_TRUE(later.problem().contains(u"remove it"_s)) << later.problem().toStdString();
        EXPECT_FALSE(later.problem().contains(u"process"_s)) << "no process holds it";
        EXPECT_FALSE(QFileInfo::exists(tree.path(u"elsewhere"_s))) << "nothing made through a link";
        EXPECT_TRUE(QFileInfo(lockPath).isSymLink() || QFileInfo::exists(lockPath)) << "left where it was";
    }
}

// A data folder that cannot be made leaves no place for the lock: every
// start is refused with where and why, none runs beside another, and nothing
// is made.
TEST(SingleInstance, ADataFolderThatCannotBeMadeRefusesEveryStart)
{
    using tarnel::testing::FaultyFileSystem;
    struct Case {
        const char *what;
        std::function<void(TreeBuilder &, FaultyFileSystem &)> stage;
        platform::DataFolderRefusal refusal;
    };
    TreeBuilder tree;
    tree.folder(u"sockets"_s);
    makePrivate(tree.path(u"sockets"_s));
    const QString share = tree.path(u"home/.local/share"_s);
    const QString data = share + u"/Tarnel"_s;
    const Case cases[] = {
        {"a file where the data folder belongs",
         [](TreeBuilder &t, FaultyFileSystem &) { t.file(u"home/.local/share/Tarnel"_s); },
         {ENOTDIR, data}},
        {"a file where the folder above it belongs",
         [](TreeBuilder &t, FaultyFileSystem &) { t.file(u"home/.local/share"_s); },
         {ENOTDIR, share}},
        {"a folder above it this user may not write in",
         [&](TreeBuilder &t, FaultyFileSystem &fs) {
             t.folder(u"home/.local/share"_s);
             fs.fail(FaultyFileSystem::Operation::makeDirectory, data, EACCES);
         },
         {EACCES, share}},
        {"a file system mounted read-only",
         [&](TreeBuilder &t, FaultyFileSystem &fs) {
             t.folder(u"home"_s);
             fs.fail(FaultyFileSystem::Operation::makeDirectory, tree.path(u"home/.local"_s), EROFS);
         },
         {EROFS, tree.path(u"home"_s)}},
        {"a full disk",
         [&](TreeBuilder &t, FaultyFileSystem &fs) {
             t.folder(u"home/.local/share"_s);
             fs.fail(FaultyFileSystem::Operation::makeDirectory, data, ENOSPC);
         },
         {ENOSPC, share}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(tree.path(u"home"_s)).removeRecursively();
        FaultyFileSystem fs;
        c.stage(tree, fs);
        const InstanceNames names{data + u"/instance.lock"_s, {tree.path(u"sockets"_s)}, u"tarnel-test"_s};
        SingleInstance first(names, fs);
        SingleInstance second(names, fs);
        for (SingleInstance *start : {&first, &second}) {
            EXPECT_EQ(claimWithin(*start, patienceBeyondTheTestsWait), InstanceClaim::noDataFolder);
            EXPECT_EQ(start->problem(), dataFolderText(data, c.refusal));
        }
        EXPECT_FALSE(QFileInfo::exists(names.lockFile));
        EXPECT_EQ(QDir(tree.path(u"sockets"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList());
    }
}

// A lock file that is not there and that its folder cannot take: the start
// says why the folder refused it, at once, and asks for nothing to be
// removed, for nothing is there.
TEST(SingleInstance, ALockFileItsFolderCannotTakeIsReportedWithTheFoldersReason)
{
    struct Case {
        const char *what;
        std::function<bool(tarnel::testing::ScratchMount &)> stage;
        QString says;
    };
    const Case cases[] = {
        {"a file system mounted read-only", [](tarnel::testing::ScratchMount &mount) { return mount.makeReadOnly(); },
         u" is on a file system mounted read-only (Read-only file system)"_s},
        {"a file system with room for no more files", [](tarnel::testing::ScratchMount &mount) { return mount.fill(); },
         u" has no room for a new file (No space left on device)"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TreeBuilder tree;
        tree.folder(u"data"_s).folder(u"sockets"_s);
        makePrivate(tree.path(u"sockets"_s));
        const auto mount = tarnel::testing::ScratchMount::over(tree.path(u"data"_s));
        if (!mount)
            GTEST_SKIP() << "nothing can be mounted here (only root mounts, and not in every container)";
        ASSERT_TRUE(c.stage(*mount));
        const InstanceNames names{tree.path(u"data/instance.lock"_s), {tree.path(u"sockets"_s)}, u"tarnel-test"_s};
        SingleInstance start(names);
        EXPECT_EQ(claimWithin(start, patienceBeyondTheTestsWait), InstanceClaim::unusableLock);
        EXPECT_TRUE(start.problem().startsWith(u"Tarnel did not start: "_s + names.lockFile + u" cannot be made"_s))
            << start.problem().toStdString();
        EXPECT_TRUE(start.problem().contains(tree.path(u"data"_s) + c.says)) << start.problem().toStdString();
        EXPECT_FALSE(start.problem().contains(u"remove"_s)) << start.problem().toStdString();
        EXPECT_FALSE(start.problem().contains(u"No such file"_s)) << start.problem().toStdString();
    }
}

// A lock file an earlier run left on a file system since mounted read-only
// can be neither opened for writing nor removed: the start names the mount
// as the cause and asks for nothing to be removed.
TEST(SingleInstance, ALockFileLeftOnAFileSystemNowReadOnlyIsNotAskedToBeRemoved)
{
    TreeBuilder tree;
    tree.folder(u"data"_s).folder(u"sockets"_s);
    makePrivate(tree.path(u"sockets"_s));
    const auto mount = tarnel::testing::ScratchMount::over(tree.path(u"data"_s));
    if (!mount)
        GTEST_SKIP() << "nothing can be mounted here (only root mounts, and not in every container)";
    const InstanceNames names{tree.path(u"data/instance.lock"_s), {tree.path(u"sockets"_s)}, u"tarnel-test"_s};
    {
        SingleInstance earlier(names);
        ASSERT_EQ(earlier.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    }
    ASSERT_TRUE(mount->makeReadOnly());

    SingleInstance start(names);
    EXPECT_EQ(claimWithin(start, patienceBeyondTheTestsWait), InstanceClaim::unusableLock);
    EXPECT_EQ(start.problem(), u"Tarnel did not start: "_s + names.lockFile
                                   + u" cannot be opened for writing, because the folder "_s + tree.path(u"data"_s)
                                   + u" is on a file system mounted read-only (Read-only file system); start Tarnel "
                                     u"again once it can be written."_s);
    EXPECT_TRUE(QFileInfo::exists(names.lockFile));
}

// Where the private folder is not there and cannot be made, the running one
// says why it does not listen, and a later start says at once that it
// cannot reach it, and why, instead of waiting for an answer.
TEST(SingleInstance, APrivateFolderThatCannotBeMadeIsReportedAtOnce)
{
    TreeBuilder tree;
    tree.folder(u"data"_s).file(u"tmp"_s);
    // The temporary folder a start is given is a file: the folder cannot be
    // made in it, by this user or any other.
    const QString folder = tree.path(u"tmp/tarnel-me"_s);
    const InstanceNames names{tree.path(u"data/instance.lock"_s), {folder}, u"tarnel-test"_s};
    SingleInstance first(names);
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    const QStringList logged = warningsOf([&first] { EXPECT_FALSE(first.listen()); });
    EXPECT_EQ(logged, QStringList{u"Cannot listen for later starts: there is no private folder for the socket ("_s
                                  + folder + u" cannot be made (Not a directory))."_s});

    SingleInstance later(names);
    EXPECT_EQ(claimWithin(later, patienceBeyondTheTestsWait), InstanceClaim::unreachable);
    EXPECT_TRUE(later.problem().contains(u"(process %1), but it cannot be asked to come forward"_s.arg(::getpid())))
        << later.problem().toStdString();
    EXPECT_TRUE(later.problem().contains(u"("_s + folder + u" cannot be made (Not a directory))"_s))
        << later.problem().toStdString();
}

// Whatever kept the running one from listening (a folder at the socket's
// name, a file system with no room for the folder or for the socket), it
// says so where later starts look, and a later start tells the user at once
// instead of waiting for an answer that cannot come.
TEST(SingleInstance, ALaterStartIsToldAtOnceWhyTheRunningOneCouldNotListen)
{
    struct Case {
        const char *what;
        bool needsMount;
        // Stages the folder in `tree` ("mount" is mounted when needed) and
        // gives the reason the running one finds.
        std::function<QString(TreeBuilder &, tarnel::testing::ScratchMount *)> stage;
    };
    const Case cases[] = {
        {"a folder at the socket's name", false,
         [](TreeBuilder &tree, tarnel::testing::ScratchMount *) -> QString {
             tree.folder(u"mount/sockets/tarnel-test"_s);
             makePrivate(tree.path(u"mount/sockets"_s));
             return u"no socket can listen in "_s + tree.path(u"mount/sockets"_s) + u" (Is a directory)"_s;
         }},
        {"no room for the private folder", true,
         [](TreeBuilder &tree, tarnel::testing::ScratchMount *mount) -> QString {
             EXPECT_TRUE(mount->fill());
             return tree.path(u"mount/sockets"_s) + u" cannot be made (No space left on device)"_s;
         }},
        {"no room for the socket in the private folder", true,
         [](TreeBuilder &tree, tarnel::testing::ScratchMount *mount) -> QString {
             tree.folder(u"mount/sockets"_s);
             makePrivate(tree.path(u"mount/sockets"_s));
             EXPECT_TRUE(mount->fill());
             return u"no socket can listen in "_s + tree.path(u"mount/sockets"_s) + u" (No space left on device)"_s;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TreeBuilder tree;
        tree.folder(u"data"_s).folder(u"mount"_s);
        std::unique_ptr<tarnel::testing::ScratchMount> mount;
        if (c.needsMount) {
            mount = tarnel::testing::ScratchMount::over(tree.path(u"mount"_s));
            if (!mount)
                continue; // only root mounts, and not in every container
        }
        const QString reason = c.stage(tree, mount.get());
        const InstanceNames names{
            tree.path(u"data/instance.lock"_s), {tree.path(u"mount/sockets"_s)}, u"tarnel-test"_s};
        SingleInstance first(names);
        ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
        const QStringList logged = warningsOf([&first] { EXPECT_FALSE(first.listen()); });
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged.constFirst().contains(reason)) << logged.constFirst().toStdString();

        SingleInstance later(names);
        EXPECT_EQ(claimWithin(later, patienceBeyondTheTestsWait), InstanceClaim::unreachable);
        EXPECT_TRUE(later.problem().startsWith(
            u"Tarnel is already running (process %1), but it cannot be asked to come forward: it could not listen "
            u"for later starts ("_s.arg(::getpid())))
            << later.problem().toStdString();
        EXPECT_TRUE(later.problem().contains(reason)) << later.problem().toStdString();
        EXPECT_TRUE(later.problem().endsWith(u"). Switch to its window."_s)) << later.problem().toStdString();
    }
}

// A holder that has the lock but not yet said where it listens is asked as
// ever: what a killed holder said before it is not taken for its words.
TEST(SingleInstance, WhatAGoneHolderSaidIsNotTakenForTheRunningOnes)
{
    TreeBuilder tree;
    const InstanceNames names = namesIn(tree);
    auto held = platform::FileLock::acquire(names.lockFile);
    ASSERT_TRUE(held);
    ASSERT_TRUE(held->writeContents("2147483000\nnot listening\tthe folder was gone\n"));
    SingleInstance later(names);
    EXPECT_EQ(later.claim(std::chrono::milliseconds(300)), InstanceClaim::unanswered);
    EXPECT_FALSE(later.problem().contains(u"the folder was gone"_s)) << later.problem().toStdString();
}

// Anyone may write a number into the lock file: only the process the kernel
// says holds the flock is named as the running one, and only its words of
// not listening are believed; a line naming process 1, or a live process of
// this user's that holds nothing, is not.
TEST(SingleInstance, OnlyTheProcessThatHoldsTheLockIsNamedAsTheRunningOne)
{
    TreeBuilder tree;
    const InstanceNames names = namesIn(tree);
    const std::unique_ptr<Peer> holder = startPeer({u"hold"_s, names.lockFile});
    ASSERT_TRUE(holder->waitFor("holding")) << holder->output.toStdString();
    const std::unique_ptr<Peer> bystander = startPeer({u"listen"_s, tree.path(u"sockets/bystander"_s)});
    ASSERT_TRUE(bystander->waitFor("listening")) << bystander->output.toStdString();
    const bool kernelListsHolders = platform::flockHolders(names.lockFile).has_value();
#if defined(Q_OS_LINUX)
    ASSERT_TRUE(kernelListsHolders);
#endif

    struct Case {
        const char *what;
        qint64 processId;
    };
    const Case cases[] = {
        {"the process that holds the flock", holder->process->processId()},
        {"process 1", 1},
        {"a live process that holds nothing", bystander->process->processId()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written in place: a new file would be one nobody holds.
        QFile lockFile(names.lockFile);
        ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lockFile.write(QByteArray::number(c.processId) + "\nnot listening\tthe folder was gone\n");
        lockFile.close();
        const bool holds = c.processId == holder->process->processId();
        // Where the system lists no holders, a line is believed while its
        // process lives, but no process is named.
        const bool believed = holds || !kernelListsHolders;
        const bool named = holds && kernelListsHolders;

        SingleInstance later(names);
        EXPECT_EQ(later.claim(std::chrono::milliseconds(300)),
                  believed ? InstanceClaim::unreachable : InstanceClaim::unanswered);
        EXPECT_EQ(later.holderProcessId(), named ? std::optional<qint64>(c.processId) : std::nullopt);
        EXPECT_EQ(later.problem().contains(u"(process %1)"_s.arg(c.processId)), named) << later.problem().toStdString();
        EXPECT_EQ(later.problem().contains(u"process"_s), named) << later.problem().toStdString();
        EXPECT_EQ(later.problem().contains(u"the folder was gone"_s), believed) << later.problem().toStdString();
    }
}

// The running one says where it listens, so a later start with other
// folders of its own (another temporary folder, no runtime folder, folders
// that cannot hold a socket) still reaches it there; a folder it names is
// checked as any other, and one no longer private is not asked through.
TEST(SingleInstance, ALaterStartConfiguredOtherwiseReachesTheRunningOneWhereItListens)
{
    TreeBuilder tree;
    tree.folder(u"data"_s).folder(u"tmp-a"_s).folder(u"tmp-b"_s).folder(u"open"_s);
    ::chmod(QFile::encodeName(tree.path(u"open"_s)).constData(), 0755);
    const QString lock = tree.path(u"data/instance.lock"_s);
    const QString listening = tree.path(u"tmp-a/tarnel-me"_s);
    SingleInstance first(InstanceNames{lock, {listening}, u"tarnel-test"_s});
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    ASSERT_TRUE(first.listen());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, &first, [&activations] { ++activations; });

    const QStringList otherFolders[] = {
        {tree.path(u"tmp-b/tarnel-me"_s)},
        {tree.path(u"runtime"_s), tree.path(u"tmp-b/tarnel-me"_s)},
        {tree.path(u"open"_s)},
    };
    for (const QStringList &folders : otherFolders) {
        SCOPED_TRACE(folders.join(u' ').toStdString());
        SingleInstance later(InstanceNames{lock, folders, u"tarnel-test"_s});
        EXPECT_EQ(claimWithin(later, patienceBeyondTheTestsWait), InstanceClaim::handedOver)
            << later.problem().toStdString();
    }
    EXPECT_EQ(activations, 3);
    EXPECT_FALSE(QFileInfo::exists(tree.path(u"tmp-b/tarnel-me"_s))) << "a later start makes nothing";

    ASSERT_EQ(::chmod(QFile::encodeName(listening).constData(), 0750), 0);
    SingleInstance later(InstanceNames{lock, {tree.path(u"tmp-b/tarnel-me"_s)}, u"tarnel-test"_s});
    EXPECT_EQ(claimWithin(later, std::chrono::milliseconds(300)), InstanceClaim::unanswered);
    EXPECT_EQ(activations, 3);
}

// A folder that passes every check but where no socket can listen (here
// a folder stands at the socket's name) is logged as such, in the system's
// words for why.
TEST(SingleInstance, AFolderWhereNoSocketCanListenIsLoggedWithTheReason)
{
    TreeBuilder tree;
    const InstanceNames names = namesIn(tree);
    tree.folder(u"sockets/tarnel-test"_s);
    SingleInstance first(names);
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    const QStringList logged = warningsOf([&first] { EXPECT_FALSE(first.listen()); });
    ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged.constFirst().contains(u"(no socket can listen in "_s + tree.path(u"sockets"_s)
                                             + u" (Is a directory))"_s))
        << logged.constFirst().toStdString();
    EXPECT_TRUE(QFileInfo(names.socketPath(tree.path(u"sockets"_s))).isDir()) << "left as it was";
}

// A socket file left in a socket folder by a killed run answers nobody: the
// next running one listens in its place, and a later start that meets one
// on its way still reaches the running one where it listens.
TEST(SingleInstance, SocketsLeftByKilledRunsKeepNoStartFromBeingAnswered)
{
    TreeBuilder tree;
    tree.folder(u"data"_s).folder(u"runtime"_s).folder(u"private"_s);
    makePrivate(tree.path(u"runtime"_s));
    makePrivate(tree.path(u"private"_s));
    const InstanceNames names{
        tree.path(u"data/instance.lock"_s), {tree.path(u"runtime"_s), tree.path(u"private"_s)}, u"tarnel-test"_s};
    tree.socket(u"runtime/tarnel-test"_s).socket(u"private/tarnel-test"_s);

    {
        SingleInstance first(names);
        ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
        ASSERT_TRUE(first.listen());
        SingleInstance later(names);
        EXPECT_EQ(claimWithin(later, patienceBeyondTheTestsWait), InstanceClaim::handedOver);
    }

    // The running one listens in the second folder (the first could hold no
    // socket when it started); the first holds a dead socket by now.
    ::chmod(QFile::encodeName(tree.path(u"runtime"_s)).constData(), 0755);
    SingleInstance first(names);
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    ASSERT_TRUE(first.listen());
    ASSERT_TRUE(QFileInfo::exists(names.socketPath(tree.path(u"private"_s))));
    makePrivate(tree.path(u"runtime"_s));
    QFile::remove(names.socketPath(tree.path(u"runtime"_s)));
    tree.socket(u"runtime/tarnel-test"_s);
    SingleInstance later(names);
    EXPECT_EQ(claimWithin(later, patienceBeyondTheTestsWait), InstanceClaim::handedOver);
}

// While the running one has the lock but has not yet made its private
// folder, a later start waits for it rather than giving up, and is answered
// once it listens.
TEST(SingleInstance, ALaterStartWaitsForAPrivateFolderTheRunningOneIsStillToMake)
{
    TreeBuilder tree;
    tree.folder(u"data"_s).folder(u"tmp"_s);
    const QString folder = tree.path(u"tmp/tarnel-me"_s);
    const InstanceNames names{tree.path(u"data/instance.lock"_s), {folder}, u"tarnel-test"_s};
    SingleInstance first(names);
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);

    SingleInstance later(names);
    EXPECT_EQ(later.claim(std::chrono::milliseconds(300)), InstanceClaim::unanswered) << "it waited, then said so";
    EXPECT_FALSE(QFileInfo::exists(folder)) << "a later start makes nothing";

    std::optional<InstanceClaim> claimed;
    const InfoLog log;
    std::unique_ptr<QThread> waiting(QThread::create([&] { claimed = later.claim(std::chrono::seconds(20)); }));
    waiting->start();
    // It has looked once, found nothing to ask and waits.
    ASSERT_TRUE(QTest::qWaitFor([&log] { return log.contains(u"its holder has not answered yet"_s); }, processWaitMs));
    EXPECT_FALSE(waiting->isFinished());
    ASSERT_TRUE(first.listen());
    EXPECT_TRUE(QTest::qWaitFor([&waiting] { return waiting->isFinished(); }, processWaitMs));
    waiting->wait();
    EXPECT_EQ(claimed, InstanceClaim::handedOver);
}

TEST(SingleInstance, AnotherUsersLockThatALiveProcessHoldsIsAHolderNotAnUnusableLock)
{
    const QString flockTool = QStandardPaths::findExecutable(u"flock"_s);
    if (::geteuid() != 0 || flockTool.isEmpty())
        GTEST_SKIP() << "only root stages another user's lock; the flock tool holds it";
    TreeBuilder tree;
    const InstanceNames names = namesIn(tree);
    tree.file(u"data/instance.lock"_s);
    ASSERT_EQ(::chown(QFile::encodeName(names.lockFile).constData(), 54321, 54321), 0);
    QProcess holder;
    holder.start(flockTool, {u"--exclusive"_s, u"--no-fork"_s, names.lockFile, u"sleep"_s, u"60"_s});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto taken = platform::FileLock::acquire(names.lockFile);
            return !taken && taken.error().kind == platform::FileLockRefusal::Kind::held;
        },
        processWaitMs));

    SingleInstance later(names);
    EXPECT_EQ(later.claim(std::chrono::milliseconds(200)), InstanceClaim::unanswered);
    holder.kill();
    holder.waitForFinished(processWaitMs);
}

TEST(SingleInstance, ALaterStartSaysNothingToAListenerOfAnotherUser)
{
    const std::optional<tarnel::testing::OtherUser> stranger = tarnel::testing::otherUser();
    if (!stranger)
        GTEST_SKIP() << "no second user (only root can make one)";
    TreeBuilder tree;
    const InstanceNames names = namesIn(tree);
    auto held = platform::FileLock::acquire(names.lockFile);
    ASSERT_TRUE(held);
    // The stranger listens in a folder open to it; its socket is then moved
    // to where this user's listener would be, as whoever can reach that place
    // (a name in a shared folder, once) could have it.
    tree.folder(u"shared"_s);
    ASSERT_EQ(::chmod(QFile::encodeName(tree.root()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path(u"shared"_s)).constData(), 0777), 0);
    const QString strangerSocket = tree.path(u"shared/socket"_s);
    const std::unique_ptr<Peer> listener = startPeer({u"listen"_s, strangerSocket}, stranger);
    ASSERT_TRUE(listener->waitFor("listening")) << listener->output.toStdString();
    ASSERT_TRUE(QFile::rename(strangerSocket, names.socketPath(tree.path(u"sockets"_s))));

    SingleInstance later(names);
    EXPECT_EQ(later.claim(std::chrono::milliseconds(500)), InstanceClaim::unanswered)
        << "the stranger's answer is not trusted";
    // The connection itself is made before its other end can be known; what
    // counts is that not a byte went through it.
    ASSERT_TRUE(listener->waitFor("received")) << listener->output.toStdString();
    for (const QByteArray &line : listener->output.split('\n')) {
        if (line.startsWith("received")) {
            EXPECT_EQ(line, QByteArray("received 0"));
        }
    }
}

// A running instance and the callers that reach its socket: another user,
// one that says nothing, one that says something else. None brings the
// window forward, and none keeps it from answering this user's next start.
TEST(SingleInstance, TheRunningOneAnswersOnlyThisUsersActivation)
{
    TreeBuilder tree;
    const InstanceNames names = namesIn(tree);
    SingleInstance first(names);
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    ASSERT_TRUE(first.listen());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, &first, [&activations] { ++activations; });
    const QString socket = names.socketPath(tree.path(u"sockets"_s));

    const std::unique_ptr<Peer> silent = startPeer({u"send"_s, socket, u"nothing"_s});
    const std::unique_ptr<Peer> garbage = startPeer({u"send"_s, socket, u"garbage"_s});
    EXPECT_TRUE(silent->waitFor("closed")) << "dropped after a while: " << silent->output.toStdString();
    EXPECT_TRUE(garbage->waitFor("closed")) << garbage->output.toStdString();
    EXPECT_FALSE(silent->output.contains("answer"));
    EXPECT_FALSE(garbage->output.contains("answer"));

    if (const std::optional<tarnel::testing::OtherUser> stranger = tarnel::testing::otherUser()) {
        // The socket itself is this user's alone; moved where the stranger
        // can reach it and opened up, only the check of the caller is left.
        tree.folder(u"shared"_s);
        ASSERT_EQ(::chmod(QFile::encodeName(tree.root()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(tree.path(u"shared"_s)).constData(), 0777), 0);
        const QString reachable = tree.path(u"shared/socket"_s);
        ASSERT_TRUE(QFile::rename(socket, reachable));
        ASSERT_EQ(::chmod(QFile::encodeName(reachable).constData(), 0777), 0);
        const std::unique_ptr<Peer> other = startPeer({u"send"_s, reachable, u"activate"_s}, stranger);
        EXPECT_TRUE(other->waitFor("closed")) << other->output.toStdString();
        EXPECT_FALSE(other->output.contains("answer")) << other->output.toStdString();
        ASSERT_TRUE(QFile::rename(reachable, socket));
    }
    EXPECT_EQ(activations, 0);

    const std::unique_ptr<Peer> mine = startPeer({u"send"_s, socket, u"activate"_s});
    EXPECT_TRUE(mine->waitFor("answer activated")) << mine->output.toStdString();
    EXPECT_EQ(activations, 1);
}

} // namespace

// Qt's platforms take the launcher's token out of the environment as the
// application object starts: what the launcher handed over is remembered
// before, and both the token handed to a running window and the choice of
// a message box for a start's problem go by what was remembered.
TEST(LaunchEnvironment, WhatTheLauncherHandedOverIsRememberedBeforeThePlatformTakesItAway)
{
    const QByteArray names[] = {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID", "GIO_LAUNCHED_DESKTOP_FILE"};
    QHash<QByteArray, QByteArray> before;
    for (const QByteArray &name : names)
        before.insert(name, qgetenv(name.constData()));
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qputenv("DESKTOP_STARTUP_ID", "launcher-1_TIME0");
    qunsetenv("GIO_LAUNCHED_DESKTOP_FILE");

    tarnel::rememberLaunchEnvironment();
    qunsetenv("DESKTOP_STARTUP_ID"); // as Qt's X11 platform does

    EXPECT_EQ(tarnel::launchActivationToken(), QStringLiteral("launcher-1_TIME0"));
    if (!::isatty(STDERR_FILENO)) {
        EXPECT_TRUE(tarnel::reportsStartProblemInAWindow());
    }

    // A start that nothing launched: nothing to remember.
    tarnel::rememberLaunchEnvironment();
    EXPECT_EQ(tarnel::launchActivationToken(), QString());
    EXPECT_FALSE(tarnel::reportsStartProblemInAWindow());

    for (const QByteArray &name : names) {
        if (before.value(name).isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), before.value(name));
    }
    tarnel::rememberLaunchEnvironment();
}
