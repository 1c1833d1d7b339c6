// Two real tarnel processes over one data folder: a later start brings the
// running window forward and exits with status 0 without writing, and a lock
// left by a killed process is taken over.

#include "support/treebuilder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kProcessWaitMs = 30000;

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
        home.folder(u".local/share"_s).folder(u".config"_s).folder(u".cache"_s).folder(u"runtime"_s);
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
    // does on standard error.
    QProcess &start()
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home.root());
        environment.insert(u"XDG_DATA_HOME"_s, home.path(u".local/share"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, home.path(u".config"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, home.path(u".cache"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, home.path(u"runtime"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"TARNEL_UPDATE_CHECKS"_s, u"off"_s);
        environment.insert(u"QT_LOGGING_RULES"_s, u"tarnel.instance.info=true"_s);
        environment.remove(u"XDG_ACTIVATION_TOKEN"_s);
        environment.remove(u"DESKTOP_STARTUP_ID"_s);
        process->setProcessEnvironment(environment);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral(TARNEL_EXECUTABLE), {});
        EXPECT_TRUE(process->waitForStarted(kProcessWaitMs));
        processes.push_back(std::move(process));
        return *processes.back();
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

    tarnel::testing::TreeBuilder home;
    std::vector<std::unique_ptr<QProcess>> processes;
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

    QProcess &second = start();
    QByteArray secondLog;
    ASSERT_TRUE(waitForLog(second, secondLog, "Listening for later starts")) << secondLog.toStdString();
    EXPECT_EQ(second.state(), QProcess::Running) << "it runs in place of the killed one";

    QProcess &third = start();
    ASSERT_TRUE(waitForExit(third));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(waitForLog(second, secondLog, "Brought forward by a later start")) << secondLog.toStdString();
}

} // namespace
