#include "scan/projectscanner.h"
#include "scan/sizecache.h"
#include "scan/systempathsscanner.h"
#include "scan/treemeasure.h"

#include "support/cancellingfilesystem.h"
#include "support/treebuilder.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

constexpr int subFolders = 2000;
constexpr int cancelAtEntry = 50;

} // namespace

// A cancel must end a scan at once on any shape of tree, a folder of
// hundreds of thousands of sub-folders among them: every walker tests the
// cancellation at each entry of a listing, not only between folders. Each
// one here is cancelled while it lists a folder of 2,000 sub-folders, and
// must neither take another entry of it nor open or inspect anything after.
// (How long a cancel takes on large trees is a figure of `tarnel-bench
// cancel`.)
TEST(ScanCancellation, EveryWalkerStopsInsideTheListingItWasCancelledIn)
{
    struct Case {
        const char *walker;
        const char *wideFolder; // below the tree's root
        // Runs the walker over the tree; true when it says it was cut short.
        std::function<bool(const platform::FileSystem &, const CancellationToken &, const TreeBuilder &)> run;
    };
    const Case cases[] = {
        {"discovery", "wide",
         [](const platform::FileSystem &fs, const CancellationToken &cancel, const TreeBuilder &tree) {
             ProjectScanner::Options options;
             options.readAheadThreads = 0;
             const ProjectScanner scanner(options, ProjectContextResolver(0, fs));
             const ProjectScanner::Discovery discovery = scanner.discover({tree.path(QStringLiteral("wide"))}, {},
                                                                          cancel, nullptr);
             return discovery.artefacts.isEmpty();
         }},
        {"size cache stamp", "wide",
         [](const platform::FileSystem &fs, const CancellationToken &cancel, const TreeBuilder &tree) {
             return sizecache::makeStamp(fs, tree.path(QStringLiteral("wide")), sizecache::stampDepth,
                                         sizecache::stampBudget, cancel)
                 .cutShort;
         }},
        {"tree measurer", "wide",
         [](const platform::FileSystem &fs, const CancellationToken &cancel, const TreeBuilder &tree) {
             TreeMeasurer measurer(fs, 1);
             return measurer
                 .measure(QFile::encodeName(tree.path(QStringLiteral("wide"))),
                          [&cancel] { return cancel.isCancelled(); })
                 .cutShort;
         }},
        {"developer locations", "home/Library/Developer/Xcode/DerivedData",
         [](const platform::FileSystem &fs, const CancellationToken &cancel, const TreeBuilder &tree) {
             SystemPathsScanner::Options options;
             options.includeXcode = options.includeSwiftPM = options.includePackageManagerCaches =
                 options.includeOSCaches = true;
             const SystemPathsScanner scanner(options, tree.path(QStringLiteral("home")), fs);
             return scanner.scan(cancel).isEmpty();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.walker);
        TreeBuilder tree;
        const QString wide = QString::fromLatin1(c.wideFolder);
        // Every hundredth holds an artefact that a walk to the end would list.
        for (int i = 0; i < subFolders; ++i)
            tree.folder(wide + (i % 100 == 0 ? QStringLiteral("/d%1/node_modules") : QStringLiteral("/d%1")).arg(i));
        CancellationToken cancel;
        const CancellingFileSystem fs(cancel, cancelAtEntry);
        EXPECT_TRUE(c.run(fs, cancel, tree));
        EXPECT_TRUE(cancel.isCancelled());
        EXPECT_EQ(fs.entriesAfterCancel(), 0);
        EXPECT_EQ(fs.callsAfterCancel(), 0);
    }
}
