#include "platform/toolprocess.h"

#include "support/fakeexecutable.h"
#include "support/treebuilder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

using namespace tarnel;
using namespace tarnel::platform;
using namespace tarnel::testing;

namespace {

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
    const QString killed = script(tree, "killed", "kill -KILL $$\n");
    FakeBehaviour hanging;
    hanging.hang = true;
    const QString hangs = tree.path(QStringLiteral("hangs"));
    writeFakeExecutable(hangs, hanging);

    const ToolResult output = runTool(ok, {QStringLiteral("a b")});
    ASSERT_TRUE(output);
    EXPECT_EQ(*output, "device list\n");
    EXPECT_EQ(recordedCalls(ok), QList<QStringList>{{QStringLiteral("a b")}});

    using Kind = ToolFailure::Kind;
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

    CancellationToken token;
    std::thread canceller([token] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        token.cancel();
    });
    const ToolResult result = runTool(hangs, {}, token);
    canceller.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ToolFailure::Kind::cancelled);

    const ToolResult before = runTool(hangs, {}, token);
    ASSERT_FALSE(before);
    EXPECT_EQ(before.error().kind, ToolFailure::Kind::cancelled);
    EXPECT_EQ(recordedCalls(hangs).size(), 1) << "a token cancelled before the start runs nothing";
}
