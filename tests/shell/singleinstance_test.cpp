#include "shell/singleinstance.h"

#include "support/treebuilder.h"

#include <QLockFile>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

TEST(SingleInstance, NamesAreOnePerDataFolderAndUserAndFitASocketAddress)
{
    const InstanceNames inRuntime = instanceNamesFor(u"/home/me/.local/share/Tarnel"_s, u"/run/user/1000"_s, u"/tmp"_s,
                                                     1000);
    EXPECT_EQ(inRuntime.lockFile, u"/home/me/.local/share/Tarnel/instance.lock"_s);
    EXPECT_TRUE(inRuntime.serverName.startsWith(u"/run/user/1000/tarnel-"_s)) << inRuntime.serverName.toStdString();

    const InstanceNames otherFolder = instanceNamesFor(u"/tmp/test-home/.local/share/Tarnel"_s, u"/run/user/1000"_s,
                                                       u"/tmp"_s, 1000);
    EXPECT_NE(otherFolder.serverName, inRuntime.serverName) << "a test's data folder never meets the user's";

    // Without a runtime folder the shared temporary folder holds the socket,
    // so the name carries the user.
    const InstanceNames inTemporary = instanceNamesFor(u"/home/me/.local/share/Tarnel"_s, QString(), u"/tmp"_s, 1000);
    EXPECT_TRUE(inTemporary.serverName.startsWith(u"/tmp/tarnel-1000-"_s)) << inTemporary.serverName.toStdString();
    EXPECT_NE(instanceNamesFor(u"/home/me/.local/share/Tarnel"_s, QString(), u"/tmp"_s, 1001).serverName,
              inTemporary.serverName);

    const QString longRuntime = u"/run/user/4294967295"_s;
    EXPECT_LT(instanceNamesFor(u"/x"_s, longRuntime, u"/tmp"_s, 1).serverName.toUtf8().size(), 100);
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

TEST(SingleInstance, ALiveHolderThatDoesNotAnswerIsNotTakenOver)
{
    tarnel::testing::TreeBuilder tree;
    const InstanceNames names{tree.path(u"instance.lock"_s), tree.path(u"socket"_s)};
    // This process holds the lock and answers nothing, as a hung instance.
    QLockFile held(names.lockFile);
    ASSERT_TRUE(held.tryLock(0));

    SingleInstance later(names);
    EXPECT_EQ(later.claim(std::chrono::milliseconds(300)), InstanceClaim::unanswered);
    EXPECT_EQ(later.holderProcessId(), static_cast<qint64>(::getpid()));
    EXPECT_TRUE(held.isLocked());
}

TEST(SingleInstance, AHolderInThisProcessAnswersALaterClaim)
{
    tarnel::testing::TreeBuilder tree;
    const InstanceNames names{tree.path(u"data/instance.lock"_s), tree.path(u"socket"_s)};
    SingleInstance first(names);
    ASSERT_EQ(first.claim(std::chrono::milliseconds(0)), InstanceClaim::running);
    ASSERT_TRUE(first.listen());
    QStringList tokens;
    QObject::connect(&first, &SingleInstance::activationRequested, &first,
                     [&tokens](const QString &token) { tokens << token; });

    // The later start blocks while it waits for the answer, so the answer
    // comes from a thread of its own.
    qputenv("XDG_ACTIVATION_TOKEN", "token-1");
    InstanceClaim claimed = InstanceClaim::unguarded;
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

} // namespace
