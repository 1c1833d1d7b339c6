/*
 * Runs small shell scripts and fake tools through runTool and checks that it gives either the
 * standard output or a failure that says why. The failures covered are a program that cannot be
 * started, a bad exit, a signal, a timeout, a cancel and too much output. The cancel tests need a
 * second thread, as runTool blocks its caller: that thread waits for a sign that the tool runs,
 * cancels the token, and is joined before the result is checked.
 */
#include "platform/toolprocess.h"

#include "support/fakeexecutable.h"
#include "support/treebuilder.h"
#include "support/waituntil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::platform;
using namespace tarnel::testing;

namespace {

// Writes a shell script below the tree's root and makes it executable. It is closed before it is
// run, as closing writes out what is buffered and Linux refuses to execute a file that is open for
// writing.
QString script(const TreeBuilder &tree, const char *name, const QByteArray &body)
{
    const QString path = tree.path(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0755);
    return path;
}

} // namespace

TEST(RunTool, GivesTheOutputOrSaysWhyNot)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("plain.txt"), QByteArray("not a program"));
    FakeBehaviour answering;
    answering.standardOutput = "device list\n";
    answering.standardError = "noise";
    const QString ok = tree.path(QStringLiteral("ok"));
    writeFakeExecutable(ok, answering);
    FakeBehaviour failing;
    failing.exitCode = 3;
    const QString exits = tree.path(QStringLiteral("exits"));
    writeFakeExecutable(exits, failing);
    // $$ is the shell's own process id, so the script dies by signal 9 instead of exiting with a
    // code.
    const QString killed = script(tree, "killed", "kill -KILL $$\n");
    FakeBehaviour hanging;
    hanging.hang = true;
    const QString hangs = tree.path(QStringLiteral("hangs"));
    writeFakeExecutable(hangs, hanging);

    // The argument holds a space and must reach the tool as one argument, which the recorded call
    // shows. The noise on standard error must not turn up in the output.
    const ToolResult output = runTool(ok, {QStringLiteral("a b")});
    ASSERT_TRUE(output);
    EXPECT_EQ(*output, "device list\n");
    EXPECT_EQ(recordedCalls(ok), QList<QStringList>{{QStringLiteral("a b")}});

    using Kind = ToolFailure::Kind;
    // code is the exit code or the signal number, and 0 for a program that was not started. The
    // plain file and the folder exist, so they count as not executable, not as missing.
    const struct {
        QString program;
        Kind kind;
        int code;
        const char *sentence;
    } cases[] = {
        {tree.path(QStringLiteral("missing")), Kind::notFound, 0, "could not be found"},
        {QStringLiteral("tarnel-no-such-tool-anywhere"), Kind::notFound, 0, "could not be found"},
        {tree.path(QStringLiteral("plain.txt")), Kind::notExecutable, 0, "is not a program that can be run"},
        {tree.root(), Kind::notExecutable, 0, "is not a program that can be run"},
        {exits, Kind::exitCode, 3, "ended with exit code 3"},
        {killed, Kind::killedBySignal, 9, "was stopped by signal 9"},
    };
    for (const auto &c : cases) {
        const ToolResult result = runTool(c.program, {});
        ASSERT_FALSE(result) << qPrintable(c.program);
        EXPECT_EQ(result.error().kind, c.kind) << qPrintable(c.program);
        EXPECT_EQ(result.error().code, c.code) << qPrintable(c.program);
        EXPECT_TRUE(result.error().description().contains(QString::fromUtf8(c.sentence)))
            << qPrintable(result.error().description());
    }

    const ToolResult late = runTool(hangs, {}, CancellationToken::never(), ToolOptions{std::chrono::milliseconds(200)});
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().kind, Kind::timedOut);
}

TEST(RunTool, CancellingKillsAHungTool)
{
    TreeBuilder tree;
    FakeBehaviour hanging;
    hanging.hang = true;
    const QString hangs = tree.path(QStringLiteral("hangs"));
    writeFakeExecutable(hangs, hanging);

    // Cancel once the tool has started (it records its call first thing), so
    // that a loaded machine that starts it late cannot make the count below 0.
    CancellationToken token;
    // The token is captured by value: cancelling the copy must reach the call that was given the
    // original.
    std::thread canceller([token, hangs] {
        (void)tarnel::testing::waitUntil([&hangs] { return !recordedCalls(hangs).isEmpty(); });
        token.cancel();
    });
    const ToolResult result = runTool(hangs, {}, token);
    // Joined before an ASSERT can return, since destroying a joinable std::thread ends the
    // program.
    canceller.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ToolFailure::Kind::cancelled);

    const ToolResult before = runTool(hangs, {}, token);
    ASSERT_FALSE(before);
    EXPECT_EQ(before.error().kind, ToolFailure::Kind::cancelled);
    EXPECT_EQ(recordedCalls(hangs).size(), 1) << "a token cancelled before the start runs nothing";
}

TEST(RunTool, AToolPrintingWithoutEndNoLongerFillsMemory)
{
    TreeBuilder tree;
    // exec puts cat in place of the shell, so the endless output comes from the started process
    // itself.
    const QString endless = script(tree, "endless", "exec cat /dev/zero\n");
    const QString chatty = script(tree, "chatty", "head -c 5000 /dev/zero\n");

    ToolOptions options;
    options.maximumOutputBytes = 4096;
    const ToolResult stopped = runTool(endless, {}, CancellationToken::never(), options);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind, ToolFailure::Kind::outputTooLarge);
    EXPECT_TRUE(stopped.error().description().contains(QStringLiteral("was stopped")));

    const ToolResult over = runTool(chatty, {}, CancellationToken::never(), options);
    ASSERT_FALSE(over) << "an answer that ends, but beyond the cap, is refused too";
    EXPECT_EQ(over.error().kind, ToolFailure::Kind::outputTooLarge);
    // The cap itself is allowed: 5000 bytes pass at a cap of 5000 and were refused at 4096.
    options.maximumOutputBytes = 5000;
    const ToolResult within = runTool(chatty, {}, CancellationToken::never(), options);
    ASSERT_TRUE(within);
    EXPECT_EQ(within->size(), 5000);
}

TEST(RunTool, CancellingNoLongerLeavesTheToolsChildrenRunning)
{
    TreeBuilder tree;
    const QString pidFile = tree.path(QStringLiteral("child.pid"));
    // $! is the process id of the background sleep, and wait keeps the parent alive until the
    // cancel.
    const QString parent = script(tree, "parent", "sleep 60 &\necho $! > '" + QFile::encodeName(pidFile) + "'\nwait\n");
    CancellationToken token;
    // Cancelled once the child's pid is written in full: the child runs.
    std::thread canceller([token, pidFile] {
        (void)tarnel::testing::waitUntil([&pidFile] {
            QFile file(pidFile);
            return file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n');
        });
        token.cancel();
    });
    const ToolResult result = runTool(parent, {}, token);
    canceller.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ToolFailure::Kind::cancelled);

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t child = static_cast<pid_t>(file.readAll().trimmed().toLongLong());
    ASSERT_GT(child, 0);
    // Killed, it is gone or a zombie waiting for whoever adopted it.
    auto running = [child] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            return ::kill(child, 0) == 0;
        // The line reads "pid (name) state ...". The name may itself hold a ")", so the state is
        // the character two places after the last one.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && line.mid(close + 2, 1) != "Z";
    };
    const bool stillRunning = !tarnel::testing::waitUntil([&running] { return !running(); }, std::chrono::seconds(10));
    // A child that outlived the cancel is killed here, so that a failed test leaves no sleep
    // behind.
    if (stillRunning)
        ::kill(child, SIGKILL);
    EXPECT_FALSE(stillRunning) << "the tool's child outlived the cancel";
}
