// The atomic write below its seam: each of its steps failing, real file
// system states that make one fail, and writers killed by another process
// at any moment of a save.

#include "platform/files/filesystem.h"
#include "support/faultyfilesystem.h"
#include "support/secondmount.h"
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
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace tarnel;
using tarnel::testing::ageBy;
using tarnel::testing::bytesOf;
using tarnel::testing::entriesIn;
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

QStringList temporariesIn(const QString &folder, const QString &name)
{
    return entriesIn(folder).filter(QLatin1Char('.') + name + QStringLiteral(".tarnel-tmp-"));
}

// A temporary's name as a save of `name` makes it, with its random part.
QString temporaryName(const QString &name, const QString &randomPart = QStringLiteral("0123456789abcdef"))
{
    return QLatin1Char('.') + name + QStringLiteral(".tarnel-tmp-") + randomPart;
}

constexpr qint64 staleAge = platform::PosixFileSystem::staleTemporaryAgeSeconds;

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
    // the name and ".tarnel-tmp-" with its random part go past the system's
    // limit.
    const QString longName = QString(230, QLatin1Char('n')) + QStringLiteral(".json");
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

TEST(AtomicWrite, WritersKilledAtAnyMomentLeaveAWholeFileAndASaveClearsTheirStaleTemporariesButNoLiveWritersOnes)
{
    constexpr int kills = 30;
    for (const TemporaryMode &mode : temporaryModes) {
        SCOPED_TRACE(mode.name);
        TreeBuilder tree;
        const QString otherFiles = temporaryName(QStringLiteral("other.json"));
        tree.file(QStringLiteral("data/settings.json"), QByteArray("old"))
            .file(QStringLiteral("data/") + otherFiles, QByteArray("another file's"));
        const QString folder = tree.path(QStringLiteral("data"));
        const QString target = tree.path(QStringLiteral("data/settings.json"));
        const QString name = QStringLiteral("settings.json");
        const QStringList childMode{target, QLatin1String(mode.childMode)};
        ASSERT_TRUE(ageBy(tree.path(QStringLiteral("data/") + otherFiles), 2 * staleAge));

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
        // ones between naming theirs and renaming it.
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
        // Held for longer than any save lasts, a live writer's temporary
        // still has its lock.
        for (const QString &held : live) {
            ASSERT_TRUE(ageBy(folder + QLatin1Char('/') + held, 2 * staleAge));
        }

        // A temporary whose lock is free but that was touched a moment ago
        // is what a live writer's looks like through a second mount of a
        // network home, where its lock is not seen: it stays.
        const platform::PosixFileSystem fs(mode.temporaries);
        const auto ownFolder = platform::AtomicWriteTerms::inOwnFolder();
        ASSERT_EQ(fs.writeAtomically(QFile::encodeName(target), "saved", ownFolder), 0);
        EXPECT_EQ(bytesOf(target), "saved");
        for (const QString &young : leftByTheKilled)
            EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + young)) << "young: " << young.toStdString();

        // Once older than any save lasts, the dead writers' go; the live
        // writers' stay, and so does another file's temporary.
        for (const QString &dead : leftByTheKilled) {
            ASSERT_TRUE(ageBy(folder + QLatin1Char('/') + dead, staleAge + 60));
        }
        ASSERT_EQ(fs.writeAtomically(QFile::encodeName(target), "saved again", ownFolder), 0);
        EXPECT_EQ(joined(temporariesIn(folder, name)), joined(live)) << "the dead writers' go, the live writers' stay";
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + otherFiles))
            << "another file's temporary is its own save's to clear";

        // Killed between naming the temporary and renaming it, or in the
        // middle, after they were held that long: the next save clears
        // what they left.
        writing.kill();
        renamingNamed.kill();
        renamingUnnamed.kill();
        ASSERT_EQ(fs.writeAtomically(QFile::encodeName(target), "saved a third time", ownFolder), 0);
        EXPECT_EQ(bytesOf(target), "saved a third time");
        EXPECT_EQ(joined(entriesIn(folder)), joined({otherFiles, name}));
    }
}

// Only what a save of this application made is ever removed: names a
// person or another program would choose stay whatever their age, and so
// does every entry of the exact form that is not a regular file of this
// user with one name. In a folder that is not the application's own (an
// export's), nothing is removed at all.
TEST(AtomicWrite, ASaveRemovesNothingButItsOwnDeadTemporariesAndOnlyInTheApplicationsFolder)
{
    const QString name = QStringLiteral("report.json");
    const QStringList lookAlikes{
        QStringLiteral(".report.json.tmp-draft"),
        QStringLiteral(".report.json.tmp-v2"),
        QStringLiteral(".report.json.tmp-1a2b3c4d5e6f7a8b"),
        QStringLiteral(".report.json.tarnel-tmp-draft"),
        temporaryName(name, QStringLiteral("0123456789abcde")),   // a letter short
        temporaryName(name, QStringLiteral("0123456789abcdef0")), // a letter over
        temporaryName(name, QStringLiteral("0123456789ABCDEF")),  // outside the alphabet
        temporaryName(name, QStringLiteral("0123456789abcde-")),
        QStringLiteral("report.json.tarnel-tmp-0123456789abcdef"), // not hidden
        temporaryName(QStringLiteral("report"), QStringLiteral("0123456789abcdef")) + QStringLiteral(".json"),
    };
    const QString dead = temporaryName(name, QStringLiteral("deadwriter000000"));
    const QString secondName = temporaryName(name, QStringLiteral("hardlink00000000"));
    const QString link = temporaryName(name, QStringLiteral("symlink000000000"));
    const QString fifo = temporaryName(name, QStringLiteral("fifo000000000000"));
    const QString folderEntry = temporaryName(name, QStringLiteral("folder0000000000"));

    for (const bool ownFolder : {true, false}) {
        SCOPED_TRACE(ownFolder ? "the application's folder" : "a folder of the user's");
        TreeBuilder tree;
        tree.file(QStringLiteral("data/") + name, QByteArray("old"))
            .file(QStringLiteral("data/notes.txt"), QByteArray("the user's notes"))
            .file(QStringLiteral("data/") + dead, QByteArray("left by a killed save"))
            .folder(QStringLiteral("data/") + folderEntry);
        for (const QString &lookAlike : lookAlikes)
            tree.file(QStringLiteral("data/") + lookAlike, QByteArray("the user's"));
        const QString folder = tree.path(QStringLiteral("data"));
        const auto at = [&folder](const QString &entry) {
            return QFile::encodeName(folder + QLatin1Char('/') + entry);
        };
        ASSERT_EQ(::link(at(QStringLiteral("notes.txt")).constData(), at(secondName).constData()), 0);
        ASSERT_EQ(::symlink("notes.txt", at(link).constData()), 0);
        ASSERT_EQ(::mkfifo(at(fifo).constData(), 0600), 0);
        for (const QString &entry : entriesIn(folder)) {
            ASSERT_TRUE(ageBy(folder + QLatin1Char('/') + entry, 3 * 24 * 60 * 60));
        }
        QStringList expected = entriesIn(folder);
        if (ownFolder)
            expected.removeOne(dead);

        const platform::PosixFileSystem fs;
        const platform::AtomicWriteTerms terms = ownFolder ? platform::AtomicWriteTerms::inOwnFolder()
                                                           : platform::AtomicWriteTerms{};
        ASSERT_EQ(fs.writeAtomically(at(name), "new", terms), 0);

        EXPECT_EQ(joined(entriesIn(folder)), joined(expected));
        EXPECT_EQ(bytesOf(folder + QLatin1Char('/') + name), "new");
        EXPECT_EQ(bytesOf(folder + QLatin1Char('/') + secondName), "the user's notes");
    }
}

// Two machines on one network home whose locks each keeps to itself: a save
// through one mount finds a live writer's temporary unlocked, and keeps it,
// and that writer's own save then succeeds. Real FUSE mounts, as the
// network home's stand-in.
TEST(AtomicWrite, ALiveWritersTemporaryThroughASecondMountIsKeptAndItsSaveSucceeds)
{
    tarnel::testing::TwoMountsOfOneFolder mounts;
    if (!mounts.isMounted())
        GTEST_SKIP() << mounts.whyNot().toStdString();
    for (const TemporaryMode &mode : temporaryModes) {
        SCOPED_TRACE(mode.name);
        const QString name = QStringLiteral("settings.json");
        {
            QFile old(mounts.folder() + QLatin1Char('/') + name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("old");
        }
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QString::fromUtf8(TARNEL_PLATFORM_CHILD),
                     {QStringLiteral("save-when-told"), mounts.first() + QLatin1Char('/') + name,
                      QLatin1String(mode.childMode), QStringLiteral("theirs")});
        ASSERT_TRUE(writer.waitForReadyRead(20'000));
        ASSERT_EQ(writer.readLine().trimmed(), "renaming");
        const QStringList held = temporariesIn(mounts.folder(), name);
        ASSERT_EQ(held.size(), 1);

        const platform::PosixFileSystem fs(mode.temporaries);
        EXPECT_EQ(fs.writeAtomically(QFile::encodeName(mounts.second() + QLatin1Char('/') + name), "mine",
                                     platform::AtomicWriteTerms::inOwnFolder()),
                  0);
        EXPECT_EQ(temporariesIn(mounts.folder(), name), held) << "the live writer's temporary stays";

        writer.write("go\n");
        writer.closeWriteChannel();
        ASSERT_TRUE(writer.waitForFinished(20'000));
        EXPECT_EQ(writer.readAllStandardOutput().trimmed(), "saved");
        EXPECT_EQ(bytesOf(mounts.folder() + QLatin1Char('/') + name), "theirs");
        EXPECT_EQ(joined(entriesIn(mounts.folder())), joined({name}));
    }
}
