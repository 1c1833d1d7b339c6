#include "platform/trash/trash.h"

#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/resource.h>

using namespace tarnel;
using namespace tarnel::platform;
using tarnel::testing::FakeHome;
using tarnel::testing::TreeBuilder;

namespace {

// The records a batch wrote before each sync of its disk: one part of the
// batch per sync. The disk is not really synced: what counts here is when
// the batch asks, and a sync of a busy shared disk can take seconds.
class PartCountingFileSystem final : public PosixFileSystem {
public:
    int createExclusiveLockedAt(const DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                unsigned mode, Durability durability, LockedFile &out) const override
    {
        ++m_recordsSinceSync;
        return PosixFileSystem::createExclusiveLockedAt(parent, name, contents, mode, durability, out);
    }
    int syncFileSystem(const DirectoryHandle &onFileSystem) const override
    {
        parts.append(m_recordsSinceSync);
        m_recordsSinceSync = 0;
        (void)onFileSystem;
        return 0;
    }
    mutable QList<int> parts;

private:
    mutable int m_recordsSinceSync = 0;
};

// The process's soft limit of open files, put back when the test ends.
class OpenFileLimit {
public:
    OpenFileLimit() { EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &m_saved), 0); }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    OpenFileLimit(const OpenFileLimit &) = delete;
    OpenFileLimit &operator=(const OpenFileLimit &) = delete;
    // False where the hard limit does not reach that far.
    bool set(rlim_t soft) const
    {
        struct rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        return (m_saved.rlim_max == RLIM_INFINITY || soft <= m_saved.rlim_max)
               && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }

private:
    struct rlimit m_saved {};
};

} // namespace

// A batch holds one open record per item until its item moves, at most a
// quarter of the process's descriptors, never fewer than 16 nor more than a
// batch's limit: each bound met exactly, one under and one over.
TEST(TrashBoundariesTest, ABatchHoldsAtMostItsDescriptorBudgetOfRecordsAtOnceAtEachBoundOfThatBudget)
{
    struct Case {
        const char *name;
        rlim_t openFileLimit;
        int items;
        QList<int> parts; // the records written before each sync
    };
    const int limit = int(trashBatchLimit);
    const Case cases[] = {
        {"a quarter of 256: one under", 256, 63, {63}},
        {"a quarter of 256: exactly", 256, 64, {64}},
        {"a quarter of 256: one over", 256, 65, {64, 1}},
        {"a quarter of 68 is 17, over the floor", 68, 17, {17}},
        {"a quarter of 68 is 17, one over", 68, 18, {17, 1}},
        {"a quarter of 60 is 15, under the floor of 16", 60, 16, {16}},
        {"the floor of 16, one over", 60, 17, {16, 1}},
        {"a quarter is the batch limit less one", rlim_t(4 * limit - 4), limit, {limit - 1, 1}},
        {"a quarter is the batch limit", rlim_t(4 * limit), limit, {limit}},
        {"a quarter is over the batch limit: exactly the limit", rlim_t(4 * limit + 4), limit, {limit}},
        {"a quarter is over the batch limit: one over the limit", rlim_t(4 * limit + 4), limit + 1, {limit, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHome home;
        TreeBuilder tree(home.path() + QStringLiteral("/work"));
        QList<TrashRequest> requests;
        for (int i = 0; i < c.items; ++i) {
            tree.folder(QStringLiteral("p%1/dist").arg(i));
            requests.append(TrashRequest{tree.path(QStringLiteral("p%1/dist").arg(i)), std::nullopt});
        }
        PartCountingFileSystem fs;
        const FreedesktopTrash trash(fs, TrashEnvironment::current());
        OpenFileLimit openFiles;
        if (!openFiles.set(c.openFileLimit))
            GTEST_SKIP() << "the hard limit of open files is below " << c.openFileLimit;

        const TrashBatchResults results = trash.moveAllToTrash(requests);

        EXPECT_EQ(fs.parts, c.parts);
        ASSERT_EQ(results.size(), c.items);
        for (int i = 0; i < c.items; ++i) {
            ASSERT_TRUE(results[i] && *results[i])
                << i << ": " << (results[i] ? results[i]->error().description.toStdString() : "never tried");
        }
        EXPECT_EQ(QDir(home.path() + QStringLiteral("/.local/share/Trash/info")).entryList(QDir::Files).size(),
                  c.items);
    }
}

// A record of ours whose item never arrived is read, under a limit of 64 KiB,
// before it is swept: one of exactly that size is read and swept, one byte
// more is never read and so stays (far more than any record we write, which
// holds one path of less than 4,096 bytes, each at most three once encoded).
TEST(TrashBoundariesTest, AnAbandonedRecordIsReadAndSweptUpToExactlyItsReadLimit)
{
    constexpr qsizetype readLimit = 64 * 1024;
    const QByteArray record = "[Trash Info]\nPath=/elsewhere/ghost\nDeletionDate=2025-03-01T14:05:09\n"
                              "X-Tarnel-Process=999999999\nX-Padding=";
    struct Case {
        qsizetype size;
        bool swept;
    };
    for (const Case c : {Case{readLimit - 1, true}, Case{readLimit, true}, Case{readLimit + 1, false}}) {
        SCOPED_TRACE(c.size);
        FakeHome home;
        TreeBuilder tree(home.path() + QStringLiteral("/work"));
        tree.folder(QStringLiteral("shop/dist"));
        const QString homeTrash = home.path() + QStringLiteral("/.local/share/Trash");
        const QByteArray padded = record + QByteArray(c.size - record.size() - 1, 'x') + '\n';
        ASSERT_EQ(padded.size(), c.size);
        TreeBuilder(homeTrash).file(QStringLiteral("info/ghost.trashinfo"), padded);

        const TrashResult moved = FreedesktopTrash(posixFileSystem(), TrashEnvironment::current())
                                      .moveToTrash(TrashRequest{tree.path(QStringLiteral("shop/dist")), std::nullopt});

        ASSERT_TRUE(moved) << moved.error().description.toStdString();
        EXPECT_EQ(QFileInfo::exists(homeTrash + QStringLiteral("/info/ghost.trashinfo")), !c.swept);
        EXPECT_TRUE(QFileInfo::exists(homeTrash + QStringLiteral("/info/dist.trashinfo")));
    }
}

// A name is looked for until 10,000 records could not be created because
// their names were taken (only a file system that refuses every name gets
// that far): the 10,000th try is made, and after it the item stays.
TEST(TrashBoundariesTest, AnItemGetsTheTenThousandthNameTriedAndNoFurtherOne)
{
    constexpr int tries = 10'000;
    struct Case {
        int taken; // names whose record cannot be created, in the order tried
        bool moves;
    };
    for (const Case c : {Case{tries - 1, true}, Case{tries, false}, Case{tries + 1, false}}) {
        SCOPED_TRACE(c.taken);
        FakeHome home;
        TreeBuilder tree(home.path() + QStringLiteral("/work"));
        tree.folder(QStringLiteral("shop/dist"));
        const QString homeTrash = home.path() + QStringLiteral("/.local/share/Trash");
        tarnel::testing::FaultyFileSystem fs;
        fs.fail(tarnel::testing::FaultyFileSystem::Operation::create,
                homeTrash + QStringLiteral("/info/dist.trashinfo"), EEXIST);
        for (int suffix = 2; suffix <= c.taken; ++suffix) {
            fs.fail(tarnel::testing::FaultyFileSystem::Operation::create,
                    homeTrash + QStringLiteral("/info/dist.%1.trashinfo").arg(suffix), EEXIST);
        }

        const TrashResult moved = FreedesktopTrash(fs, TrashEnvironment::current())
                                      .moveToTrash(TrashRequest{tree.path(QStringLiteral("shop/dist")), std::nullopt});

        if (c.moves) {
            ASSERT_TRUE(moved) << moved.error().description.toStdString();
            EXPECT_EQ(*moved, homeTrash + QStringLiteral("/files/dist.%1").arg(tries));
            continue;
        }
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, EEXIST);
        EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("shop/dist"))));
        EXPECT_TRUE(QDir(homeTrash + QStringLiteral("/info")).entryList(QDir::Files).isEmpty());
    }
}
