#include "scan/projectscanner.h"
#include "scan/readahead.h"

#include "support/cancellingfilesystem.h"
#include "support/treebuilder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

using tarnel::ArtefactType;
using tarnel::classifyEntry;
using tarnel::entersAt;
using tarnel::EntryAction;
using tarnel::ListedEntry;
using tarnel::ProjectScannerOptions;
using tarnel::platform::EntryType;
using tarnel::testing::openDescriptors;
using tarnel::testing::TreeBuilder;

namespace {

struct EntryCase {
    const char *name;
    EntryType type;
    bool throughLink;
    const char *folder; // the listed folder's own name
    bool followSymlinks;
    bool includeHidden;
    EntryAction action;
    std::optional<ArtefactType> artefact;
};

} // namespace

// What discovery does with each kind of entry, from its name and type alone.
TEST(EntryClassifier, DecidesEveryEntryFromNameAndType)
{
    using A = EntryAction;
    const EntryCase cases[] = {
        // Files never matter, whatever their name.
        {"package.json", EntryType::regular, false, "app", false, false, A::skipNotFolder, {}},
        {"node_modules", EntryType::regular, false, "app", false, false, A::skipNotFolder, {}},
        {"socket", EntryType::other, false, "app", false, false, A::skipNotFolder, {}},
        // No type from the listing: read it first.
        {"node_modules", EntryType::unknown, false, "app", false, false, A::readType, {}},
        // Links: skipped unless followed; a followed link is judged by its
        // target, but one in an artefact's place is never an artefact.
        {"node_modules", EntryType::symlink, false, "app", false, false, A::skipLink, {}},
        {"node_modules", EntryType::symlink, false, "app", true, false, A::followLink, {}},
        {"node_modules", EntryType::directory, true, "app", true, false, A::skipLink, {}},
        {".venv", EntryType::directory, true, "app", true, false, A::skipLink, {}},
        {"src", EntryType::directory, true, "app", true, false, A::descend, {}},
        {"loop", EntryType::symlink, true, "app", true, false, A::skipLink, {}},
        // Folders.
        {"node_modules", EntryType::directory, false, "app", false, false, A::artefact, ArtefactType::nodeModules},
        {"Pods", EntryType::directory, false, "ios", false, false, A::artefact, ArtefactType::cocoapods},
        {"src", EntryType::directory, false, "app", false, false, A::descend, {}},
        {".git", EntryType::directory, false, "app", false, true, A::skipNeverDescend, {}},
        {"DerivedData", EntryType::directory, false, "app", false, false, A::skipNeverDescend, {}},
        // Hidden folders: entered only when asked, but hidden artefacts are
        // found either way.
        {".cache", EntryType::directory, false, "app", false, false, A::skipHidden, {}},
        {".cache", EntryType::directory, false, "app", false, true, A::descend, {}},
        {".venv", EntryType::directory, false, "app", false, false, A::artefact, ArtefactType::pythonVenv},
        // A name no path can name back.
        {"bad\xff", EntryType::directory, false, "app", false, false, A::skipUndecodableName, {}},
        {"caf\xc3\xa9", EntryType::directory, false, "app", false, false, A::descend, {}},
        // A rule that looks at the folder holding the entry.
        {"Build", EntryType::directory, false, "Carthage", false, false, A::artefact, ArtefactType::carthageBuild},
        {"Build", EntryType::directory, false, "app", false, false, A::descend, {}},
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectScannerOptions options;
        options.followSymlinks = c.followSymlinks;
        options.includeHiddenFolders = c.includeHidden;
        const tarnel::EntryClass decided = classifyEntry(ListedEntry{QByteArrayView(c.name), c.type, c.throughLink},
                                                         QByteArrayView(c.folder), options);
        EXPECT_EQ(decided.action, c.action);
        EXPECT_EQ(decided.kind ? std::optional(decided.kind->type) : std::nullopt, c.artefact);
    }
}

TEST(EntryClassifier, EntersFoldersDownToTheDeepestListedLevel)
{
    ProjectScannerOptions options;
    options.maxDepth = 12;
    EXPECT_TRUE(entersAt(0, options));
    EXPECT_TRUE(entersAt(11, options));
    EXPECT_FALSE(entersAt(12, options)); // a folder at level 12 is listed, its sub-folders are not entered
}

namespace {

// A folder of many sub-folders, every hundredth holding an artefact, so a
// listing of it takes long enough for a cancel to arrive in its middle.
void makeWideFolder(TreeBuilder &tree, const QString &folder, int subFolders)
{
    for (int i = 0; i < subFolders; ++i)
        tree.folder(folder + (i % 100 == 0 ? QStringLiteral("/d%1/node_modules") : QStringLiteral("/d%1")).arg(i));
}

} // namespace

// A helper lists a folder ahead of the walk, through the real file system,
// and the scan is cancelled half-way through that listing: the walk must not
// take what was read as the whole folder, and once the walk lets go of it no
// descriptor, listing or helper is left behind.
TEST(ReadAheadCancel, AListingCutShortOnAHelperIsTakenAsSkippedAndLeavesNothingBehind)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("first")).folder(QStringLiteral("next/a"));
    makeWideFolder(tree, QStringLiteral("wide"), 2000);
    tarnel::CancellationToken cancel;
    const tarnel::testing::CancellingFileSystem fs(cancel, 50);
    const QStringList descriptorsBefore = openDescriptors();
    const qsizetype tasksBefore = tarnel::ListingTask::alive();
    QThreadPool threads;
    threads.setMaxThreadCount(2);
    ProjectScannerOptions options;
    options.readAheadThreads = 1;
    {
        tarnel::ReadAhead reader(fs, options, true, cancel, &threads);
        ASSERT_EQ(reader.helperCount(), 1);
        const auto first = tarnel::ListingTask::make(nullptr, QFile::encodeName(tree.path(QStringLiteral("first"))),
                                                     QByteArray(), 0);
        const auto wide = tarnel::ListingTask::make(nullptr, QFile::encodeName(tree.path(QStringLiteral("wide"))),
                                                    QByteArray(), 0);
        const auto next = tarnel::ListingTask::make(nullptr, QFile::encodeName(tree.path(QStringLiteral("next"))),
                                                    QByteArray(), 0);
        // The walk keeps the first folder; the helper takes the second,
        // whose 50th entry cancels the scan, and then the third, which it
        // must not even open.
        reader.offer({first, wide, next});
        ASSERT_TRUE(tarnel::testing::waitUntil([&] { return cancel.isCancelled(); }));

        const tarnel::ListingTask &taken = reader.take(*wide);
        const tarnel::ListingTask &notListed = reader.take(*next);

        EXPECT_TRUE(taken.listing.skipped) << "a listing cut short was taken as the whole folder";
        EXPECT_EQ(taken.listing.error, 0);
        EXPECT_TRUE(taken.listing.children.empty()) << taken.listing.children.size() << " children kept";
        EXPECT_TRUE(taken.childTasks.empty());
        EXPECT_TRUE(notListed.listing.skipped);
        EXPECT_TRUE(notListed.listing.children.empty());
        reader.release(*first);
        reader.release(*wide);
        reader.release(*next);
        EXPECT_FALSE(wide->listing.handle.isOpen());
    }
    EXPECT_TRUE(threads.waitForDone(30000)) << "the helper did not end";
    EXPECT_EQ(fs.entriesAfterCancel(), 0);
    EXPECT_EQ(fs.callsAfterCancel(), 0) << "a folder was opened or looked at after the cancel";
    EXPECT_EQ(tarnel::ListingTask::alive(), tasksBefore);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

// The same through a whole discovery with several helpers, whichever
// listings the cancel meets: the walk returns, every helper ends, and every
// folder listed ahead is closed again.
TEST(ReadAheadCancel, ADiscoveryCancelledWhileHelpersListLeavesNoListingOrDescriptorBehind)
{
    TreeBuilder tree;
    for (int project = 0; project < 8; ++project)
        makeWideFolder(tree, QStringLiteral("root/p%1").arg(project), 300);
    for (const int cancelAt : {5, 400, 1500}) {
        SCOPED_TRACE(cancelAt);
        tarnel::CancellationToken cancel;
        const tarnel::testing::CancellingFileSystem fs(cancel, cancelAt);
        const QStringList descriptorsBefore = openDescriptors();
        const qsizetype tasksBefore = tarnel::ListingTask::alive();
        QThreadPool threads;
        threads.setMaxThreadCount(4);
        ProjectScannerOptions options;
        options.readAheadThreads = 3;
        const tarnel::ProjectScanner scanner(options, tarnel::ProjectContextResolver(0, fs));

        const tarnel::ProjectScanner::Discovery discovery = scanner.discover({tree.path(QStringLiteral("root"))}, {},
                                                                             cancel, &threads);

        EXPECT_TRUE(cancel.isCancelled());
        EXPECT_LT(discovery.artefacts.size(), 8 * 3) << "the walk went on after the cancel";
        EXPECT_TRUE(threads.waitForDone(30000)) << "a helper did not end";
        EXPECT_EQ(tarnel::ListingTask::alive(), tasksBefore);
        EXPECT_EQ(openDescriptors(), descriptorsBefore);
    }
}
