// Real tarnel processes over one data folder: a later start brings the
// running window forward and exits with status 0 without writing, a lock
// left by a killed process is taken over, and whatever stands in the way
// (something else at the lock's place, a stopped holder, a runtime folder
// that cannot hold the socket) ends a start with words, never a wait.

#include "support/otheruser.h"
#include "support/treebuilder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A later start that meets a holder which does not answer waits ten
// seconds by design; on a loaded machine its own start-up comes on top.
constexpr int kProcessWaitMs = 60000;

// Each file of a folder with its size, modification time and digest.
std::map<QString, QString> filesIn(const QString &folder)
{
    std::map<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        files[path] = QString::number(QFileInfo(path).size()) + u' '
                      + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch()) + u' '
                      + QString::fromLatin1(digest);
    }
    return files;
}

class OneInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.folder(u".local/share"_s).folder(u".config"_s).folder(u".cache"_s).folder(u"runtime"_s).folder(u"tmp"_s);
        ASSERT_TRUE(QFile::setPermissions(home.path(u"runtime"_s),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    void TearDown() override
    {
        for (const auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(kProcessWaitMs);
            }
        }
    }

    QString dataFolder() const { return home.path(u".local/share/Tarnel"_s); }

    // A tarnel process over the fake home, logging what its instance guard
    // does on standard error; `changes` adds to or replaces its environment
    // (an empty value removes a variable).
    QProcess &start(const std::map<QString, QString> &changes = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home.root());
        environment.insert(u"XDG_DATA_HOME"_s, home.path(u".local/share"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, home.path(u".config"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, home.path(u".cache"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, home.path(u"runtime"_s));
        environment.insert(u"TMPDIR"_s, home.path(u"tmp"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"TARNEL_UPDATE_CHECKS"_s, u"off"_s);
        environment.insert(u"QT_LOGGING_RULES"_s, u"tarnel.instance.info=true"_s);
        for (const char *launcherVariable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID", "GIO_LAUNCHED_DESKTOP_FILE"})
            environment.remove(QString::fromLatin1(launcherVariable));
        for (const auto &[name, value] : changes) {
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        process->setProcessEnvironment(environment);
        if (!workingFolder.isEmpty())
            process->setWorkingDirectory(workingFolder);
        process->setStandardOutputFile(QProcess::nullDevice());
        if (user)
            tarnel::testing::runAs(*process, *user);
        process->start(QStringLiteral(TARNEL_EXECUTABLE), {});
        EXPECT_TRUE(process->waitForStarted(kProcessWaitMs));
        processes.push_back(std::move(process));
        return *processes.back();
    }

    // The private folder a start makes in the temporary folder.
    QString temporarySocketFolder() const
    {
        return home.path(u"tmp/tarnel-"_s) + QString::number(user ? user->uid : ::geteuid());
    }

    // A runtime folder whose path leaves no room for the socket's name.
    QString runtimeFolderTooLongForASocket()
    {
        const QString relative = u"runtime-"_s + QString(110, u'r');
        home.folder(relative);
        const QString path = home.path(relative);
        ::chmod(QFile::encodeName(path).constData(), 0700);
        return path;
    }

    // Waits until the process has written `text` to standard error.
    static bool waitForLog(QProcess &process, QByteArray &log, const char *text)
    {
        return QTest::qWaitFor(
                   [&] {
                       log += process.readAllStandardError();
                       return log.contains(text) || process.state() == QProcess::NotRunning;
                   },
                   kProcessWaitMs)
               && log.contains(text);
    }

    static bool waitForExit(QProcess &process) { return process.waitForFinished(kProcessWaitMs); }

    // Runs the processes as a user whom a folder's mode binds: the test
    // itself, or a second user where the test runs as root (root writes
    // wherever a mode says no). False where there is none.
    bool runAsAUserModesBind()
    {
        if (::geteuid() != 0)
            return true;
        user = tarnel::testing::otherUser();
        if (!user)
            return false;
        EXPECT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
        EXPECT_TRUE(tarnel::testing::giveTo(home.root(), *user));
        return true;
    }

    // Of two starts at the same moment, one runs and the other brings it
    // forward and exits with status 0.
    void expectOneRunsAndTheOtherHandsOver(const std::map<QString, QString> &changes)
    {
        expectOneRunsAndTheOtherHandsOver(changes, changes);
    }
    void expectOneRunsAndTheOtherHandsOver(const std::map<QString, QString> &changes,
                                           const std::map<QString, QString> &otherChanges)
    {
        QProcess &a = start(changes);
        QProcess &b = start(otherChanges);
        QProcess *ended = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                ended = a.state() == QProcess::NotRunning ? &a : b.state() == QProcess::NotRunning ? &b : nullptr;
                return ended != nullptr;
            },
            kProcessWaitMs));
        EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended->exitCode(), 0) << ended->readAllStandardError().toStdString();
        QProcess &running = ended == &a ? b : a;
        QByteArray log;
        EXPECT_TRUE(waitForLog(running, log, "Brought forward by a later start")) << log.toStdString();
        EXPECT_EQ(running.state(), QProcess::Running);
    }

    // Ends every process started so far, as a kill would.
    void killAll()
    {
        for (const auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                EXPECT_TRUE(process->waitForFinished(kProcessWaitMs));
            }
        }
    }

    tarnel::testing::TreeBuilder home;
    std::vector<std::unique_ptr<QProcess>> processes;
    // Who the processes run as, when not as the test itself.
    std::optional<tarnel::testing::OtherUser> user;
    // Where the processes start, when not where the test runs.
    QString workingFolder;
};

TEST_F(OneInstance, ASecondStartBringsTheFirstForwardAndExitsWithStatusZeroWithoutWriting)
{
    QProcess &first = start();
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, firstLog, "Listening for later starts")) << firstLog.toStdString();
    const std::map<QString, QString> before = filesIn(dataFolder());
    ASSERT_FALSE(before.empty()) << "the lock file at least";

    QProcess &second = start();
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(waitForLog(first, firstLog, "Brought forward by a later start")) << firstLog.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    EXPECT_EQ(filesIn(dataFolder()), before) << "the second start wrote nothing";

    // And again: the first keeps answering.
    QProcess &third = start();
    ASSERT_TRUE(waitForExit(third));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(OneInstance, ALockLeftByAKilledProcessIsTakenOver)
{
    QProcess &first = start();
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, firstLog, "Listening for later starts")) << firstLog.toStdString();
    first.kill(); // SIGKILL: no clean-up of the lock or the socket
    ASSERT_TRUE(waitForExit(first));
    ASSERT_TRUE(QFileInfo::exists(dataFolder() + u"/instance.lock"_s)) << "the killed process left its lock";
    ASSERT_EQ(QDir(home.path(u"runtime"_s)).entryList({u"tarnel-*"_s}, QDir::System).size(), 1) << "and its socket";

    QProcess &second = start();
    QByteArray secondLog;
    ASSERT_TRUE(waitForLog(second, secondLog, "Listening for later starts")) << secondLog.toStdString();
    EXPECT_EQ(second.state(), QProcess::Running) << "it runs in place of the killed one";

    QProcess &third = start();
    ASSERT_TRUE(waitForExit(third));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(waitForLog(second, secondLog, "Brought forward by a later start")) << secondLog.toStdString();
}

// Nothing that stands at the lock's place keeps a start waiting or running
// blind: it ends with status 1 and says what is there and what to do, and
// leaves it as it was.
TEST_F(OneInstance, WhatStandsAtTheLocksPlaceIsNamedAndNoStartWaitsOnIt)
{
    const QString lockPath = dataFolder() + u"/instance.lock"_s;
    const QByteArray lockBytes = QFile::encodeName(lockPath);
    home.folder(u".local/share/Tarnel"_s);
    struct Case {
        const char *what;
        std::function<bool()> stage;
        QString says;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(lockBytes.constData(), 0600) == 0; }, u" is not a regular file"_s},
        {"a socket",
         [&] {
             home.socket(u".local/share/Tarnel/instance.lock"_s);
             return true;
         },
         u" is not a regular file"_s},
        {"a folder", [&] { return ::mkdir(lockBytes.constData(), 0700) == 0; }, u" is a folder"_s},
        {"a link", [&] { return QFile::link(home.path(u"elsewhere"_s), lockPath); }, u" is a link"_s},
        {"a lock a start as root left",
         [&] {
             home.file(u".local/share/Tarnel/instance.lock"_s, QByteArray("99999999\n"));
             // Root can hand it to anyone; only root is kept out of none.
             return ::chown(lockBytes.constData(), 54321, 54321) == 0;
         },
         u" belongs to "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(lockBytes.constData());
        ::rmdir(lockBytes.constData());
        if (!c.stage())
            continue;
        QProcess &later = start();
        ASSERT_TRUE(waitForExit(later)) << "the start waits";
        const QString said = QString::fromLocal8Bit(later.readAllStandardError());
        EXPECT_EQ(later.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(lockPath + c.says)) << said.toStdString();
        EXPECT_TRUE(said.contains(u"remove it"_s)) << said.toStdString();
        EXPECT_FALSE(said.contains(u"process"_s)) << "no process holds it: " << said.toStdString();
        EXPECT_FALSE(said.contains(u"Listening"_s)) << "it does not run";
        struct stat st {};
        EXPECT_EQ(::lstat(lockBytes.constData(), &st), 0) << "left where it was";
        EXPECT_FALSE(QFileInfo::exists(home.path(u"elsewhere"_s))) << "nothing made through the link";
    }
}

// Started from the desktop, nobody reads standard error: the problem is shown
// in a message box as well.
TEST_F(OneInstance, AStartFromTheDesktopShowsItsProblemInAWindow)
{
    home.folder(u".local/share/Tarnel"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dataFolder() + u"/instance.lock"_s).constData(), 0600), 0);
    QProcess &later = start({{u"DESKTOP_STARTUP_ID"_s, u"launcher-1_TIME0"_s}});
    QByteArray log;
    ASSERT_TRUE(waitForLog(later, log, "Showing the start problem in a message box")) << log.toStdString();
    EXPECT_TRUE(log.contains("is not a regular file")) << log.toStdString();
    // The box waits for the user: a start that only logged it would end
    // within moments of the line above.
    EXPECT_FALSE(later.waitForFinished(2000)) << "the start ended without waiting for the user";
}

// An X server of the test's own (Xvfb) with a window manager (openbox), for
// starts on the X11 platform as a desktop makes them; xdotool looks at the
// windows. `whyNot` says what is missing where there is none.
struct X11Desktop {
    QString display;
    QString xdotool;
    QString whyNot;

    // What xdotool prints for `arguments`, or nothing when it fails (a
    // search that finds no window fails).
    std::optional<QByteArray> ask(const QStringList &arguments) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, display);
        tool.setProcessEnvironment(environment);
        tool.setStandardErrorFile(QProcess::nullDevice());
        tool.start(xdotool, arguments);
        if (!tool.waitForFinished(kProcessWaitMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return tool.readAllStandardOutput().trimmed();
    }
    // The windows of a process that are on the screen.
    QByteArrayList shownWindowsOf(qint64 processId) const
    {
        const std::optional<QByteArray> found = ask(
            {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(processId)});
        return found ? found->split('\n') : QByteArrayList();
    }
};

// Starts Xvfb and openbox as processes the fixture ends.
X11Desktop startX11Desktop(std::vector<std::unique_ptr<QProcess>> &processes)
{
    X11Desktop desktop;
    const QString server = QStandardPaths::findExecutable(u"Xvfb"_s);
    const QString windowManager = QStandardPaths::findExecutable(u"openbox"_s);
    desktop.xdotool = QStandardPaths::findExecutable(u"xdotool"_s);
    if (server.isEmpty() || windowManager.isEmpty() || desktop.xdotool.isEmpty()) {
        desktop.whyNot = u"Xvfb, openbox and xdotool are needed (scripts/setup installs them)"_s;
        return desktop;
    }
    // The server picks a free display and writes its number once it takes
    // connections.
    QProcess *x = processes.emplace_back(std::make_unique<QProcess>()).get();
    x->start(server, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x800x24"_s, u"-nolisten"_s, u"tcp"_s});
    QByteArray number;
    if (!QTest::qWaitFor(
            [&] {
                number += x->readAllStandardOutput();
                return number.contains('\n') || x->state() == QProcess::NotRunning;
            },
            kProcessWaitMs)
        || !number.contains('\n')) {
        desktop.whyNot = u"Xvfb did not start: "_s + QString::fromLocal8Bit(x->readAllStandardError());
        return desktop;
    }
    desktop.display = u':' + QString::fromLatin1(number.trimmed());
    QProcess *manager = processes.emplace_back(std::make_unique<QProcess>()).get();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, desktop.display);
    manager->setProcessEnvironment(environment);
    manager->setStandardOutputFile(QProcess::nullDevice());
    manager->setStandardErrorFile(QProcess::nullDevice());
    manager->start(windowManager, {u"--sm-disable"_s});
    // The desktops are counted once a window manager that follows the
    // freedesktop.org hints has taken the screen.
    if (!QTest::qWaitFor([&] { return desktop.ask({u"get_num_desktops"_s}).has_value(); }, kProcessWaitMs))
        desktop.whyNot = u"openbox did not take the screen"_s;
    return desktop;
}

// The real start on X11, whose platform takes the launcher's token
// (DESKTOP_STARTUP_ID) out of the environment as the application object
// starts: a later start still hands its token to the running window, which
// comes back from being minimized and is the active one, and a start from
// the desktop that cannot run shows its problem in a box on the screen.
TEST_F(OneInstance, OnX11TheLaunchersTokenReachesTheRunningWindowAndAProblemIsShownInABox)
{
    const X11Desktop desktop = startX11Desktop(processes);
    if (!desktop.whyNot.isEmpty())
        GTEST_SKIP() << desktop.whyNot.toStdString();
    const std::map<QString, QString> onX11{{u"QT_QPA_PLATFORM"_s, u"xcb"_s}, {u"DISPLAY"_s, desktop.display}};

    QProcess &first = start(onX11);
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, firstLog, "Listening for later starts")) << firstLog.toStdString();
    QByteArrayList shown;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(shown = desktop.shownWindowsOf(first.processId())).isEmpty(); },
                                kProcessWaitMs));
    const QByteArray window = shown.constFirst();
    ASSERT_TRUE(desktop.ask({u"windowminimize"_s, QString::fromLatin1(window)}).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.shownWindowsOf(first.processId()).isEmpty(); }, kProcessWaitMs));

    std::map<QString, QString> launched = onX11;
    launched.insert({u"DESKTOP_STARTUP_ID"_s, u"launcher-2_TIME0"_s});
    QProcess &second = start(launched);
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(waitForLog(first, firstLog, "Brought forward by a later start (activation token: launcher-2_TIME0)"))
        << firstLog.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return desktop.shownWindowsOf(first.processId()).contains(window)
                   && desktop.ask({u"getactivewindow"_s}) == window;
        },
        kProcessWaitMs))
        << "the running window is not shown and active";

    // Another data folder, with something at its lock's place that no start
    // can lock.
    home.folder(u"other-data/Tarnel"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.path(u"other-data/Tarnel/instance.lock"_s)).constData(), 0600), 0);
    launched.insert_or_assign(u"DESKTOP_STARTUP_ID"_s, u"launcher-3_TIME0"_s);
    launched.insert({u"XDG_DATA_HOME"_s, home.path(u"other-data"_s)});
    QProcess &refused = start(launched);
    QByteArray refusedLog;
    ASSERT_TRUE(waitForLog(refused, refusedLog, "Showing the start problem in a message box"))
        << refusedLog.toStdString();
    EXPECT_TRUE(refusedLog.contains("is not a regular file")) << refusedLog.toStdString();
    QByteArrayList boxes;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(boxes = desktop.shownWindowsOf(refused.processId())).isEmpty(); },
                                kProcessWaitMs))
        << "no box on the screen";
    if (!boxes.isEmpty()) {
        EXPECT_EQ(desktop.ask({u"getwindowname"_s, QString::fromLatin1(boxes.constFirst())}), QByteArray("Tarnel"));
    }
    EXPECT_EQ(refused.state(), QProcess::Running) << "the box waits for the user";
}

// A holder that is stopped (SIGSTOP) still holds the lock: a later start
// names it, neither takes over nor waits for ever, and once it goes on it
// answers again.
TEST_F(OneInstance, AStoppedHolderIsNamedAndKeepsItsPlace)
{
    QProcess &first = start();
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, firstLog, "Listening for later starts")) << firstLog.toStdString();
    const qint64 firstId = first.processId();
    ASSERT_EQ(::kill(pid_t(firstId), SIGSTOP), 0);

    QProcess &second = start();
    const bool secondEnded = waitForExit(second);
    ::kill(pid_t(firstId), SIGCONT);
    ASSERT_TRUE(secondEnded);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_EQ(second.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(u"Tarnel is already running (process %1) but did not answer"_s.arg(firstId)))
        << said.toStdString();
    EXPECT_FALSE(said.contains(u"Listening"_s)) << "it did not take over";

    QProcess &third = start();
    ASSERT_TRUE(waitForExit(third));
    EXPECT_EQ(third.exitCode(), 0) << third.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(OneInstance, OfTwoStartsAtTheSameMomentOneRunsAndTheOtherHandsOver)
{
    expectOneRunsAndTheOtherHandsOver({});
}

// Without a runtime folder, the private folder in the temporary folder is
// not there yet when two starts race: the one that runs makes it, and the
// other waits for it instead of giving up.
TEST_F(OneInstance, OfTwoStartsAtTheSameMomentBeforeThePrivateFolderIsMadeOneRunsAndTheOtherHandsOver)
{
    ASSERT_FALSE(QFileInfo::exists(temporarySocketFolder()));
    expectOneRunsAndTheOtherHandsOver({{u"XDG_RUNTIME_DIR"_s, QString()}});
    EXPECT_TRUE(QFileInfo(temporarySocketFolder()).isDir());
}

// Two starts at the same moment configured otherwise: over one data folder
// (another temporary folder, or a runtime folder for one of them only) the
// one that runs says where it listens and the other reaches it there; over
// two data folders, without a runtime folder, both make the one private
// folder of the temporary folder at once, and both listen in it.
TEST_F(OneInstance, OfTwoStartsAtTheSameMomentConfiguredOtherwiseEachRunsOrHandsOver)
{
    home.folder(u"tmp-b"_s).folder(u"tmp-c"_s);
    const QString noRuntimeFolder = u"XDG_RUNTIME_DIR"_s;
    const struct {
        const char *what;
        std::map<QString, QString> one, other;
    } overOneDataFolder[] = {
        {"other temporary folders, no runtime folder",
         {{noRuntimeFolder, QString()}},
         {{noRuntimeFolder, QString()}, {u"TMPDIR"_s, home.path(u"tmp-b"_s)}}},
        {"a runtime folder for one of them", {}, {{noRuntimeFolder, QString()}}},
        {"a runtime folder for the other", {{noRuntimeFolder, QString()}}, {}},
    };
    for (const auto &c : overOneDataFolder) {
        SCOPED_TRACE(c.what);
        expectOneRunsAndTheOtherHandsOver(c.one, c.other);
        killAll();
    }

    const QString sharedFolder = home.path(u"tmp-c/tarnel-"_s) + QString::number(::geteuid());
    ASSERT_FALSE(QFileInfo::exists(sharedFolder));
    QProcess *both[2] = {};
    for (int i = 0; i < 2; ++i) {
        both[i] = &start({{noRuntimeFolder, QString()},
                          {u"TMPDIR"_s, home.path(u"tmp-c"_s)},
                          {u"XDG_DATA_HOME"_s, home.path(u"data-"_s) + QString::number(i)}});
    }
    for (QProcess *process : both) {
        QByteArray log;
        EXPECT_TRUE(waitForLog(*process, log, "Listening for later starts at "))
            << log.toStdString() << process->readAllStandardError().toStdString();
        EXPECT_TRUE(log.contains(QFile::encodeName(sharedFolder + u'/'))) << log.toStdString();
        EXPECT_EQ(process->state(), QProcess::Running);
    }
}

// A runtime folder whose path leaves no room for a socket's name, or that this
// user cannot write: the socket goes to a folder of the user's alone made in
// the temporary folder, and a later start finds it there.
TEST_F(OneInstance, ARuntimeFolderThatCannotHoldTheSocketFallsBackToAPrivateOne)
{
    const QString tooLong = runtimeFolderTooLongForASocket();
    QProcess &first = start({{u"XDG_RUNTIME_DIR"_s, tooLong}});
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, firstLog, "Listening for later starts")) << firstLog.toStdString();
    EXPECT_TRUE(firstLog.contains(QFile::encodeName(temporarySocketFolder()))) << firstLog.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(temporarySocketFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    QProcess &second = start({{u"XDG_RUNTIME_DIR"_s, tooLong}});
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(waitForLog(first, firstLog, "Brought forward by a later start")) << firstLog.toStdString();
}

TEST_F(OneInstance, AReadOnlyRuntimeFolderFallsBackToAPrivateOne)
{
    if (!runAsAUserModesBind())
        GTEST_SKIP() << "no second user to be kept out by a folder's mode";
    ASSERT_EQ(::chmod(QFile::encodeName(home.path(u"runtime"_s)).constData(), 0500), 0);
    QProcess &first = start();
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, firstLog, "Listening for later starts")) << firstLog.toStdString();
    EXPECT_TRUE(firstLog.contains(QFile::encodeName(temporarySocketFolder()))) << firstLog.toStdString();

    QProcess &second = start();
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(waitForLog(first, firstLog, "Brought forward by a later start")) << firstLog.toStdString();
}

// Where no folder is this user's alone, the running one does not listen, and
// a later start says so at once instead of waiting for an answer.
TEST_F(OneInstance, WithoutAPrivateFolderALaterStartSaysSoInsteadOfWaiting)
{
    const QString tooLong = runtimeFolderTooLongForASocket();
    home.folder(QFileInfo(temporarySocketFolder()).fileName().prepend(u"tmp/"_s));
    ASSERT_EQ(::chmod(QFile::encodeName(temporarySocketFolder()).constData(), 0755), 0);
    QProcess &first = start({{u"XDG_RUNTIME_DIR"_s, tooLong}});
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, firstLog, "Cannot listen for later starts")) << firstLog.toStdString();

    QProcess &second = start({{u"XDG_RUNTIME_DIR"_s, tooLong}});
    ASSERT_TRUE(waitForExit(second));
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_EQ(second.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(u"(process %1), but it cannot be asked to come forward"_s.arg(first.processId())))
        << said.toStdString();
    EXPECT_TRUE(said.contains(temporarySocketFolder() + u" is open to other users (mode 0755)"_s))
        << said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

// A data folder this user cannot write, with no lock file in it yet: every
// start says so and names the folder, rather than a missing file to remove.
TEST_F(OneInstance, ADataFolderThisUserCannotWriteIsNamedWithItsReason)
{
    home.folder(u".local/share/Tarnel"_s);
    if (!runAsAUserModesBind())
        GTEST_SKIP() << "no second user to be kept out by a folder's mode";
    ASSERT_EQ(::chmod(QFile::encodeName(dataFolder()).constData(), 0555), 0);
    QProcess &first = start();
    ASSERT_TRUE(waitForExit(first)) << "the start waits";
    const QString said = QString::fromLocal8Bit(first.readAllStandardError());
    EXPECT_EQ(first.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(dataFolder()
                              + u"/instance.lock cannot be made, because this user may not write in the "
                                u"folder "_s
                              + dataFolder() + u" (Permission denied); let it write there"_s))
        << said.toStdString();
    EXPECT_FALSE(said.contains(u"remove"_s)) << said.toStdString();
    EXPECT_FALSE(said.contains(u"No such file"_s)) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + u"/instance.lock"_s));
}

// A lock file made unreadable (mode 000) while a Tarnel runs: the running
// one keeps it held, so a later start names that process from the kernel's
// list and never asks for the file to be removed, which would let a second
// Tarnel run beside it. Once the mode is mended the running one answers
// again; once it is gone, the file is named as held by no one.
TEST_F(OneInstance, AnUnreadableLockTheRunningOneHoldsNamesItAndIsNotToBeRemoved)
{
    if (!runAsAUserModesBind())
        GTEST_SKIP() << "no second user to be kept out by a file's mode";
    const QString lockPath = dataFolder() + u"/instance.lock"_s;
    const QByteArray lockBytes = QFile::encodeName(lockPath);
    QProcess &first = start();
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, firstLog, "Listening for later starts")) << firstLog.toStdString();
    ASSERT_EQ(::chmod(lockBytes.constData(), 0), 0);

    QProcess &second = start();
    ASSERT_TRUE(waitForExit(second)) << "the start waits";
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_EQ(second.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(u"Tarnel is already running (process %1), but "_s.arg(first.processId()) + lockPath
                              + u" cannot be opened (Permission denied)"_s))
        << said.toStdString();
    EXPECT_FALSE(said.contains(u"remove"_s)) << said.toStdString();
    EXPECT_FALSE(said.contains(u"Listening"_s)) << "it does not run beside the first";
    EXPECT_EQ(first.state(), QProcess::Running);

    ASSERT_EQ(::chmod(lockBytes.constData(), 0600), 0);
    QProcess &third = start();
    ASSERT_TRUE(waitForExit(third));
    EXPECT_EQ(third.exitCode(), 0) << third.readAllStandardError().toStdString();
    EXPECT_TRUE(waitForLog(first, firstLog, "Brought forward by a later start")) << firstLog.toStdString();

    killAll();
    ASSERT_EQ(::chmod(lockBytes.constData(), 0), 0);
    QProcess &afterwards = start();
    ASSERT_TRUE(waitForExit(afterwards));
    const QString saidAfterwards = QString::fromLocal8Bit(afterwards.readAllStandardError());
    EXPECT_EQ(afterwards.exitCode(), 1) << saidAfterwards.toStdString();
    EXPECT_TRUE(saidAfterwards.contains(lockPath
                                        + u" cannot be opened (Permission denied), and no running Tarnel "_s
                                          u"holds it; remove it"_s))
        << saidAfterwards.toStdString();
}

// A data folder that cannot be made (a file where it belongs, or a folder
// above it that a start as root left to root) leaves no place for the lock:
// every start says so with the reason and exits with status 1, so none runs
// beside another.
TEST_F(OneInstance, ADataFolderThatCannotBeMadeRefusesEveryStart)
{
    const QString share = home.path(u".local/share"_s);
    struct Case {
        const char *what;
        std::function<bool()> stage;
        QString says;
    };
    const Case cases[] = {
        {"a file where the data folder belongs",
         [&] {
             home.file(u".local/share/Tarnel"_s, QByteArray("notes\n"));
             return true;
         },
         dataFolder() + u" cannot be made, because "_s + dataFolder() + u" is not a folder (Not a directory)"_s},
        {"a folder above it left to root",
         [&] {
             QFile::remove(dataFolder());
             if (!runAsAUserModesBind())
                 return false;
             return ::chown(QFile::encodeName(share).constData(), 0, 0) == 0
                    && ::chmod(QFile::encodeName(share).constData(), 0755) == 0;
         },
         dataFolder() + u" cannot be made, because this user may not write in the folder "_s + share
             + u" (Permission denied)"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.stage())
            continue; // no second user to be kept out by a folder's mode
        QProcess &one = start();
        QProcess &other = start();
        for (QProcess *process : {&one, &other}) {
            ASSERT_TRUE(waitForExit(*process)) << "the start runs";
            const QString said = QString::fromLocal8Bit(process->readAllStandardError());
            EXPECT_EQ(process->exitCode(), 1) << said.toStdString();
            EXPECT_TRUE(said.contains(u"Tarnel did not start: its data folder "_s + c.says)) << said.toStdString();
            EXPECT_FALSE(said.contains(u"Listening"_s)) << said.toStdString();
        }
    }
}

// No runtime folder and a temporary folder this user cannot add to (no
// write permission, or no permission to enter it): the running one says why
// it cannot listen, and a later start says at once that it cannot reach it,
// and why, instead of waiting for an answer.
TEST_F(OneInstance, AnUnwritableTemporaryFolderIsReportedAtOnceByALaterStart)
{
    if (!runAsAUserModesBind())
        GTEST_SKIP() << "no second user to be kept out by a folder's mode";
    const std::map<QString, QString> noRuntimeFolder{{u"XDG_RUNTIME_DIR"_s, QString()}};
    const struct {
        mode_t mode;
        QString reason;
    } cases[] = {
        {0555, temporarySocketFolder() + u" cannot be made (Permission denied)"_s},
        {0666, temporarySocketFolder() + u" cannot be read (Permission denied)"_s},
    };
    for (const auto &[mode, reason] : cases) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(home.path(u"tmp"_s)).constData(), mode), 0);
        QProcess &first = start(noRuntimeFolder);
        QByteArray firstLog;
        ASSERT_TRUE(waitForLog(first, firstLog, "Cannot listen for later starts")) << firstLog.toStdString();
        EXPECT_TRUE(waitForLog(first, firstLog, reason.toLocal8Bit().constData())) << firstLog.toStdString();

        QProcess &second = start(noRuntimeFolder);
        ASSERT_TRUE(waitForExit(second));
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        EXPECT_EQ(second.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(u"(process %1), but it cannot be asked to come forward"_s.arg(first.processId())))
            << said.toStdString();
        EXPECT_TRUE(said.contains(reason)) << said.toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
        first.kill();
        ASSERT_TRUE(waitForExit(first));
    }
}

// A relative TMPDIR names no folder: taken as given, each start would look
// for the socket below the folder it was started from, and a start from
// another folder would never reach the running one.
TEST_F(OneInstance, ARelativeTemporaryFolderIsIgnored)
{
    home.folder(u"a/tmp"_s).folder(u"b/tmp"_s);
    const std::map<QString, QString> relative{{u"XDG_RUNTIME_DIR"_s, QString()}, {u"TMPDIR"_s, u"tmp"_s}};
    workingFolder = home.path(u"a"_s);
    QProcess &first = start(relative);
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, firstLog, "Listening for later starts")) << firstLog.toStdString();
    EXPECT_TRUE(firstLog.contains("Listening for later starts at /tmp/tarnel-")) << firstLog.toStdString();

    workingFolder = home.path(u"b"_s);
    QProcess &second = start(relative);
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(waitForLog(first, firstLog, "Brought forward by a later start")) << firstLog.toStdString();
    // Qt's own runtime location may still be made there; no folder of ours is.
    EXPECT_EQ(QDir(home.path(u"a/tmp"_s)).entryList({u"tarnel-*"_s}, QDir::AllEntries | QDir::System), QStringList());
}

// A relative XDG_DATA_HOME, which the XDG rules count as unset, was taken
// against the working folder: each start from another folder had a data
// folder, a lock and a socket of its own, and ran beside the first.
TEST_F(OneInstance, ARelativeDataHomeIsIgnoredSoAStartFromAnotherFolderHandsOver)
{
    home.folder(u"a"_s).folder(u"b"_s);
    const std::map<QString, QString> relative{{u"XDG_DATA_HOME"_s, u"rel-data"_s}};
    workingFolder = home.path(u"a"_s);
    QProcess &first = start(relative);
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, firstLog, "Listening for later starts")) << firstLog.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + u"/instance.lock"_s));

    workingFolder = home.path(u"b"_s);
    QProcess &second = start(relative);
    ASSERT_TRUE(waitForExit(second)) << "the second start runs beside the first";
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(waitForLog(first, firstLog, "Brought forward by a later start")) << firstLog.toStdString();
    for (const QString &from : {u"a"_s, u"b"_s})
        EXPECT_FALSE(QFileInfo::exists(home.path(from + u"/rel-data/Tarnel"_s))) << from.toStdString();
}

} // namespace
