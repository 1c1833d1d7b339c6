// The atomic write below its seam: each of its steps failing, real file
// system states that make one fail, and writers killed by another process
// at any moment of a save.

#include "platform/filesystem.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <unistd.h>

using namespace tarnel;
using tarnel::testing::FaultyFileSystem;
using tarnel::testing::TreeBuilder;
using Temporaries = platform::PosixFileSystem::Temporaries;
using WriteStep = platform::PosixFileSystem::AtomicWriteStep;

namespace {

struct TemporaryMode {
    const char *name;
    Temporaries temporaries;
    const char *childMode; // as the child program names it
};

// Without O_TMPFILE (a FUSE file system, macOS) every temporary is named
// from the start; `named` forces that road here.
const TemporaryMode temporaryModes[] = {
    {"unnamed until the rename", Temporaries::anonymousWhereAvailable, "anonymous"},
    {"named from the start", Temporaries::named, "named"},
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList temporariesIn(const QString &folder, const QString &name)
{
    return entriesIn(folder).filter(QLatin1Char('.') + name + QStringLiteral(".tmp-"));
}

// A list as one line, for comparisons whose failure should be readable.
std::string joined(const QStringList &names)
{
    return names.join(QLatin1Char(' ')).toStdString();
}

// A second process that writes the file, stopped or killed by the test.
class ChildWriter {
public:
    explicit ChildWriter(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromUtf8(TARNEL_PLATFORM_CHILD), arguments);
    }
    ~ChildWriter() { kill(); }
    ChildWriter(const ChildWriter &) = delete;
    ChildWriter &operator=(const ChildWriter &) = delete;

    // The next line it prints, or "" when none comes.
    QByteArray nextLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20'000))
                return QByteArray();
        }
        return m_process.readLine().trimmed();
    }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// A save of the child's "save-repeatedly": its first line, 256 KiB and
// "end", nothing missing.
bool isWholeVersion(const QByteArray &bytes)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    return bytes.startsWith("version ") && lineEnd > 0 && bytes.endsWith("end\n")
           && bytes.size() == lineEnd + 1 + 256 * 1024 + 4;
}

} // namespace

TEST(AtomicWrite, EachStepThatFailsFailsTheWriteAndNoFailureBeforeTheRenameTouchesTheOldFile)
{
    struct Case {
        WriteStep step;
        const char *name;
        int error;
        bool replaced; // the failure comes after the rename
    };
    const Case cases[] = {
        {WriteStep::create, "the temporary's creation", EACCES, false},
        {WriteStep::write, "a write of the contents", ENOSPC, false},
        {WriteStep::sync, "the contents' sync", EIO, false},
        {WriteStep::link, "the unnamed temporary's link", EMLINK, false},
        {WriteStep::rename, "the rename over the old file", EBUSY, false},
        {WriteStep::syncFolder, "the folder's sync after the rename", EIO, true},
    };
    for (const TemporaryMode &mode : temporaryModes) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(mode.name) + ", " + c.name);
            TreeBuilder tree;
            tree.file(QStringLiteral("data/settings.json"), QByteArray("old"));
            const QString target = tree.path(QStringLiteral("data/settings.json"));
            FaultyFileSystem fs(mode.temporaries);
            fs.failAtomicWriteStep(c.step, target, c.error);

            const int written = fs.writeAtomically(QFile::encodeName(target), "new");

            if (!fs.reachedAtomicWriteStep(c.step)) {
                // Only a file system without unnamed files has no link step.
                EXPECT_EQ(c.step, WriteStep::link);
                EXPECT_EQ(written, 0);
                continue;
            }
            EXPECT_EQ(written, c.error);
            EXPECT_EQ(bytesOf(target), c.replaced ? "new" : "old");
            EXPECT_EQ(joined(entriesIn(tree.path(QStringLiteral("data")))), "settings.json")
                << "a failed write leaves nothing beside";
        }
    }
}

TEST(AtomicWrite, AFolderInPlaceOfTheFileOrANameTooLongForATemporaryFailsTheWriteAndKeepsWhatWasThere)
{
    // A name the file may have, but that no temporary beside it can: ".",
    // the name and ".tmp-" with its random part go past the system's limit.
    const QString longName = QString(245, QLatin1Char('n')) + QStringLiteral(".json");
    for (const TemporaryMode &mode : temporaryModes) {
        SCOPED_TRACE(mode.name);
        TreeBuilder tree;
        tree.file(QStringLiteral("data/") + longName, QByteArray("old"))
            .file(QStringLiteral("data/settings.json/keep"), QByteArray("kept"));
        const platform::PosixFileSystem fs(mode.temporaries);

        EXPECT_EQ(fs.writeAtomically(QFile::encodeName(tree.path(QStringLiteral("data/settings.json"))), "new"),
                  EISDIR);
        EXPECT_EQ(bytesOf(tree.path(QStringLiteral("data/settings.json/keep"))), "kept");
        EXPECT_EQ(fs.writeAtomically(QFile::encodeName(tree.path(QStringLiteral("data/") + longName)), "new"),
                  ENAMETOOLONG);
        EXPECT_EQ(bytesOf(tree.path(QStringLiteral("data/") + longName)), "old");
        EXPECT_EQ(joined(entriesIn(tree.path(QStringLiteral("data")))),
                  joined({longName, QStringLiteral("settings.json")}))
            << "nothing is left beside";
    }
}

TEST(AtomicWrite, WritersKilledAtAnyMomentLeaveAWholeFileAndTheNextSaveClearsTheirTemporariesButNoLiveWritersOnes)
{
    constexpr int kills = 30;
    for (const TemporaryMode &mode : temporaryModes) {
        SCOPED_TRACE(mode.name);
        TreeBuilder tree;
        tree.file(QStringLiteral("data/settings.json"), QByteArray("old"))
            .file(QStringLiteral("data/.other.json.tmp-1a2b"), QByteArray("another file's"));
        const QString folder = tree.path(QStringLiteral("data"));
        const QString target = tree.path(QStringLiteral("data/settings.json"));
        const QString name = QStringLiteral("settings.json");
        const QStringList childMode{target, QLatin1String(mode.childMode)};

        for (int kill = 0; kill < kills; ++kill) {
            ChildWriter writer(QStringList{QStringLiteral("save-repeatedly")} + childMode);
            ASSERT_EQ(writer.nextLine(), "saving");
            const auto moment = std::chrono::microseconds(QRandomGenerator::global()->bounded(20'000));
            std::this_thread::sleep_for(moment);
            writer.kill();
            const QByteArray left = bytesOf(target);
            ASSERT_TRUE(left == "old" || isWholeVersion(left))
                << "after a kill " << moment.count() << " µs in: " << left.left(40).constData();
        }
        const QStringList leftByTheKilled = temporariesIn(folder, name);

        // Writers alive now, each holding a temporary with a name: one in
        // the middle of its contents (named mode only has one by then) and
        // ones between naming theirs and renaming it. And a temporary its
        // writer left a moment ago, so young that only the lock tells.
        ChildWriter writing(QStringList{QStringLiteral("save-and-hang"), target, QStringLiteral("named")});
        ASSERT_EQ(writing.nextLine(), "writing");
        ChildWriter renamingNamed(
            QStringList{QStringLiteral("save-and-hang"), target, QStringLiteral("named"), QStringLiteral("rename")});
        ASSERT_EQ(renamingNamed.nextLine(), "renaming");
        ChildWriter renamingUnnamed(QStringList{QStringLiteral("save-and-hang"), target, QStringLiteral("anonymous"),
                                                QStringLiteral("rename")});
        ASSERT_EQ(renamingUnnamed.nextLine(), "renaming");
        QStringList live = temporariesIn(folder, name);
        for (const QString &dead : leftByTheKilled)
            live.removeOne(dead);
        ASSERT_EQ(live.size(), 3) << joined(live);
        tree.file(QStringLiteral("data/.settings.json.tmp-justnow"), QByteArray("half"));

        const platform::PosixFileSystem fs(mode.temporaries);
        ASSERT_EQ(fs.writeAtomically(QFile::encodeName(target), "saved"), 0);
        EXPECT_EQ(bytesOf(target), "saved");
        EXPECT_EQ(joined(temporariesIn(folder, name)), joined(live)) << "the dead writers' go, the live writers' stay";
        EXPECT_TRUE(QFile::exists(tree.path(QStringLiteral("data/.other.json.tmp-1a2b"))))
            << "another file's temporary is its own save's to clear";

        // Killed between naming the temporary and renaming it, or in the
        // middle: the save after clears what they left.
        writing.kill();
        renamingNamed.kill();
        renamingUnnamed.kill();
        EXPECT_EQ(joined(temporariesIn(folder, name)), joined(live));
        ASSERT_EQ(fs.writeAtomically(QFile::encodeName(target), "saved again"), 0);
        EXPECT_EQ(bytesOf(target), "saved again");
        EXPECT_EQ(joined(entriesIn(folder)), joined({QStringLiteral(".other.json.tmp-1a2b"), name}));
    }
}
