#include "scan/projectscanner.h"

#include "scan/readahead.h"
#include "scan/scantexts.h"

#include "base/formatting.h"

#include "support/fakeclock.h"
#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/qtprinting.h"
#include "support/racingfilesystem.h"
#include "support/scratchmount.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

ProjectScanner scannerWith(ProjectScanner::Options options = {},
                           const platform::FileSystem &fs = platform::posixFileSystem(), double window = 0,
                           Clock clock = systemClock())
{
    return ProjectScanner(options, ProjectContextResolver(window, fs), std::move(clock));
}

QStringList artefactPaths(const ProjectScanner::Discovery &discovery, const QString &root)
{
    QStringList paths;
    for (const ArtefactItem &item : discovery.artefacts)
        paths.append(item.path.mid(root.size() + 1));
    paths.sort();
    return paths;
}

const ArtefactItem *itemAt(const ProjectScanner::Discovery &discovery, const QString &path)
{
    for (const ArtefactItem &item : discovery.artefacts) {
        if (item.path == path)
            return &item;
    }
    return nullptr;
}

struct Recorder {
    QList<ProjectScanner::Progress> reports;
    ProjectScanner::ProgressCallback callback()
    {
        return [this](const ProjectScanner::Progress &progress) { reports.append(progress); };
    }
    QList<int> counts() const
    {
        QList<int> list;
        for (const auto &report : reports)
            list.append(report.directoriesVisited);
        return list;
    }
};

} // namespace

TEST(ProjectScanner, FindsArtefactsWithTheirProjectAndSafety)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("web/package.json"))
        .file(QStringLiteral("web/pnpm-lock.yaml"))
        .folder(QStringLiteral("web/node_modules/left-pad/node_modules"))
        .folder(QStringLiteral("web/.next"))
        .folder(QStringLiteral("web/src/components"))
        .file(QStringLiteral("ios/Podfile.lock"))
        .folder(QStringLiteral("ios/Pods"))
        .folder(QStringLiteral("ios2/Pods"))
        .folder(QStringLiteral("loose/node_modules"))
        .file(QStringLiteral("backup/app/package.json"))
        .file(QStringLiteral("backup/app/package-lock.json"))
        .folder(QStringLiteral("backup/app/node_modules"))
        .file(QStringLiteral("coverage"));
    const QString root = tree.root();
    const ProjectScanner::Discovery discovery = scannerWith().discover({root}, {});

    EXPECT_EQ(artefactPaths(discovery, root),
              (QStringList{QStringLiteral("backup/app/node_modules"), QStringLiteral("ios/Pods"),
                           QStringLiteral("ios2/Pods"), QStringLiteral("loose/node_modules"),
                           QStringLiteral("web/.next"), QStringLiteral("web/node_modules")}));
    EXPECT_TRUE(discovery.issues.isEmpty());
    ASSERT_EQ(discovery.projects.size(), 2);

    const ArtefactItem *web = itemAt(discovery, tree.path(QStringLiteral("web/node_modules")));
    ASSERT_TRUE(web);
    EXPECT_EQ(web->rebuildHint, QStringLiteral("pnpm install"));
    EXPECT_EQ(web->safetyLevel, SafetyLevel::safe);
    EXPECT_TRUE(web->isSelectedByDefault);
    EXPECT_EQ(web->displayName, QStringLiteral("node_modules"));
    EXPECT_EQ(web->measurementStatus, MeasurementStatus::pending);
    EXPECT_FALSE(web->sizeBytes.has_value());
    EXPECT_TRUE(web->lastModified.has_value());
    ASSERT_TRUE(web->project.has_value());
    EXPECT_EQ(web->project->projectPath, tree.path(QStringLiteral("web")));

    const ArtefactItem *loose = itemAt(discovery, tree.path(QStringLiteral("loose/node_modules")));
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->rebuildHint, QStringLiteral("npm install"));
    EXPECT_EQ(loose->safetyLevel, SafetyLevel::reviewFirst);
    EXPECT_FALSE(loose->project.has_value());
    EXPECT_FALSE(loose->isSelectedByDefault);

    EXPECT_EQ(itemAt(discovery, tree.path(QStringLiteral("ios/Pods")))->safetyLevel, SafetyLevel::safe);
    EXPECT_EQ(itemAt(discovery, tree.path(QStringLiteral("ios2/Pods")))->safetyLevel, SafetyLevel::reviewFirst);

    const ArtefactItem *guarded = itemAt(discovery, tree.path(QStringLiteral("backup/app/node_modules")));
    EXPECT_EQ(guarded->safetyLevel, SafetyLevel::protected_);
    EXPECT_TRUE(guarded->isProtectedByRule);
    EXPECT_FALSE(guarded->isSelectedByDefault);
}

TEST(ProjectScanner, ProjectsKnowTheirRepositoryAboveAndBelowTheRoot)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("shop/.git"))
        .file(QStringLiteral("shop/apps/web/package.json"))
        .file(QStringLiteral("shop/apps/web/bun.lock"))
        .folder(QStringLiteral("shop/apps/web/node_modules"))
        .file(QStringLiteral("shop/vendor/lib/.git"), QByteArray("gitdir: x\n"))
        .file(QStringLiteral("shop/vendor/lib/go.mod"))
        .folder(QStringLiteral("shop/vendor/lib/build"));
    const QString shop = tree.path(QStringLiteral("shop"));
    // Rooted at the repository, and rooted below it (found by climbing).
    for (const QString &root : {shop, tree.path(QStringLiteral("shop/apps")), tree.root()}) {
        SCOPED_TRACE(root.toStdString());
        const ProjectScanner::Discovery discovery = scannerWith().discover({root}, {});
        const ArtefactItem *web = itemAt(discovery, tree.path(QStringLiteral("shop/apps/web/node_modules")));
        ASSERT_TRUE(web && web->project);
        EXPECT_EQ(web->project->repositoryPath, shop);
        EXPECT_EQ(web->project->subprojectPath, tree.path(QStringLiteral("shop/apps/web")));
        EXPECT_EQ(web->project->packageManager, QStringLiteral("bun"));
        EXPECT_EQ(web->rebuildHint, QStringLiteral("bun install"));
        if (root == tree.path(QStringLiteral("shop/apps")))
            continue;
        const ArtefactItem *lib = itemAt(discovery, tree.path(QStringLiteral("shop/vendor/lib/build")));
        ASSERT_TRUE(lib && lib->project);
        EXPECT_EQ(lib->project->repositoryPath, tree.path(QStringLiteral("shop/vendor/lib")));
        EXPECT_FALSE(lib->project->subprojectPath.has_value());
        // Each project's record equals what the resolver alone says.
        const ProjectContextResolver resolver;
        const QString libPath = tree.path(QStringLiteral("shop/vendor/lib"));
        EXPECT_EQ(*lib->project, resolver.resolve(libPath, resolver.markers(libPath), QDateTime::currentDateTimeUtc()));
    }
}

TEST(ProjectScanner, RecentlyActiveProjectKeepsSafetyButIsNotSelected)
{
    FakeClock clock;
    TreeBuilder tree;
    tree.file(QStringLiteral("app/Cargo.toml")).folder(QStringLiteral("app/target"));
    tree.modified(QStringLiteral("app"), clock.now().addSecs(-3600));
    const ProjectScanner scanner = scannerWith({}, platform::posixFileSystem(), 86400, clock.clock());
    const ProjectScanner::Discovery discovery = scanner.discover({tree.root()}, {});
    ASSERT_EQ(discovery.artefacts.size(), 1);
    const ArtefactItem &item = discovery.artefacts.first();
    EXPECT_EQ(item.safetyLevel, SafetyLevel::safe);
    EXPECT_TRUE(item.isRecentlyActive);
    EXPECT_FALSE(item.isSelectedByDefault);
    EXPECT_EQ(item.riskNote,
              QStringLiteral("This project changed recently, so Tarnel leaves it out of the safe recommendation set."));

    clock.advance(86400);
    const ProjectScanner::Discovery later = scanner.discover({tree.root()}, {});
    EXPECT_FALSE(later.artefacts.first().isRecentlyActive);
    EXPECT_TRUE(later.artefacts.first().isSelectedByDefault);
    EXPECT_FALSE(later.artefacts.first().riskNote.has_value());
}

TEST(ProjectScanner, DatesFarFromTodayReachTheItemAndItsTextAsTheyAreOnDisk)
{
    // A folder dated 2300 once came out of the scan as modified on
    // 2262-04-11, where a nanosecond count since 1970 runs out, and its card
    // said "Modified in 235 years".
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    const struct {
        const char *project;
        QDateTime date;
        const char *shown;
        bool recentlyActive; // a date ahead of now counts as recent, as it always has
    } cases[] = {
        {"future", QDateTime(QDate(2300, 1, 1), QTime(0, 0), Qt::UTC), "Modified in 273 years", true},
        {"early", QDateTime(QDate(1910, 1, 1), QTime(0, 0), Qt::UTC), "Modified 116 years ago", false},
        {"before-epoch", QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC), "Modified 56 years ago",
         false},
    };
    TreeBuilder tree;
    for (const auto &c : cases) {
        const QString project = QString::fromLatin1(c.project);
        tree.file(project + QStringLiteral("/package.json")).folder(project + QStringLiteral("/node_modules"));
        tree.modified(project + QStringLiteral("/node_modules"), c.date).modified(project, c.date);
    }
    const ProjectScanner scanner = scannerWith({}, platform::posixFileSystem(), 48 * 3600, [now] { return now; });
    const ProjectScanner::Discovery discovery = scanner.discover({tree.root()}, {});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.project);
        const ArtefactItem *item = itemAt(discovery,
                                          tree.path(QString::fromLatin1(c.project) + QStringLiteral("/node_modules")));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->lastModified, c.date);
        ASSERT_TRUE(item->project.has_value());
        EXPECT_EQ(item->project->lastModified, c.date);
        EXPECT_EQ(item->isRecentlyActive, c.recentlyActive);
        EXPECT_EQ(modifiedDateText(item->lastModified, now), QString::fromLatin1(c.shown));
    }
}

TEST(ProjectScanner, DepthLimitListsTheLastLevelButEntersNoDeeper)
{
    TreeBuilder tree;
    QString level12;
    for (int level = 1; level <= 12; ++level)
        level12 += QStringLiteral("l%1/").arg(level);
    tree.folder(level12 + QStringLiteral("node_modules")).folder(level12 + QStringLiteral("l13/node_modules"));
    Recorder recorder;
    const ProjectScanner::Discovery discovery = scannerWith().discover({tree.root()}, recorder.callback());
    EXPECT_EQ(artefactPaths(discovery, tree.root()), QStringList{level12 + QStringLiteral("node_modules")});
    // The root and twelve levels are counted; level 13 is neither counted nor listed.
    ASSERT_FALSE(recorder.reports.isEmpty());
    EXPECT_EQ(recorder.reports.last().directoriesVisited, 13);

    ProjectScanner::Options shallow;
    shallow.maxDepth = 0;
    const ProjectScanner::Discovery rootOnly = scannerWith(shallow).discover({tree.root()}, {});
    EXPECT_TRUE(rootOnly.artefacts.isEmpty());
}

TEST(ProjectScanner, HiddenAndNeverDescendFolders)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral(".cache/tool/node_modules"))
        .folder(QStringLiteral("app/.venv/lib/node_modules"))
        .folder(QStringLiteral(".git/node_modules"))
        .folder(QStringLiteral("x/.hg/node_modules"))
        .folder(QStringLiteral("x/.svn/node_modules"))
        .folder(QStringLiteral("x/DerivedData/node_modules"));
    const QString root = tree.root();

    EXPECT_EQ(artefactPaths(scannerWith().discover({root}, {}), root), QStringList{QStringLiteral("app/.venv")});

    ProjectScanner::Options hidden;
    hidden.includeHiddenFolders = true;
    EXPECT_EQ(artefactPaths(scannerWith(hidden).discover({root}, {}), root),
              (QStringList{QStringLiteral(".cache/tool/node_modules"), QStringLiteral("app/.venv")}));
}

TEST(ProjectScanner, RootNamedLikeAnArtefactIsWalked)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("node_modules/pkg/node_modules"));
    const QString root = tree.path(QStringLiteral("node_modules"));
    EXPECT_EQ(artefactPaths(scannerWith().discover({root}, {}), root), QStringList{QStringLiteral("pkg/node_modules")});
}

TEST(ProjectScanner, ProgressOnFirstEverySixtyFourthAndEndOfRoot)
{
    TreeBuilder tree;
    for (int i = 0; i < 129; ++i)
        tree.folder(QStringLiteral("big/d%1").arg(i, 3, 10, QLatin1Char('0')));
    tree.folder(QStringLiteral("small/node_modules"));
    Recorder recorder;
    scannerWith().discover({tree.path(QStringLiteral("big")), tree.path(QStringLiteral("small"))}, recorder.callback());
    // 130 folders in the first root, then the second root's one folder
    // continues the count.
    EXPECT_EQ(recorder.counts(), (QList<int>{1, 64, 128, 130, 131}));
    EXPECT_EQ(recorder.reports.at(0).currentPath, tree.path(QStringLiteral("big")));
    EXPECT_EQ(recorder.reports.at(3).currentPath, tree.path(QStringLiteral("big")));
    EXPECT_EQ(recorder.reports.at(4).currentPath, tree.path(QStringLiteral("small")));
    EXPECT_EQ(recorder.reports.at(4).artefactsFound, 1);
    EXPECT_EQ(recorder.reports.at(3).artefactsFound, 0);
}

TEST(ProjectScanner, OverlappingRootsListEveryArtefactAndProjectOnce)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("dev/web/package.json"))
        .folder(QStringLiteral("dev/web/node_modules"))
        .folder(QStringLiteral("dev/web/src/coverage"))
        .folder(QStringLiteral("dev/api/target"));
    const QString dev = tree.path(QStringLiteral("dev"));
    const QString web = tree.path(QStringLiteral("dev/web"));
    const QStringList expected{QStringLiteral("api/target"), QStringLiteral("web/node_modules"),
                               QStringLiteral("web/src/coverage")};

    for (const QStringList &roots :
         {QStringList{dev, web}, QStringList{web, dev}, QStringList{dev, dev + "/", web + "/."}}) {
        Recorder recorder;
        const ProjectScanner::Discovery discovery = scannerWith().discover(roots, recorder.callback());
        EXPECT_EQ(artefactPaths(discovery, dev), expected) << roots.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(discovery.projects.size(), 1);
        // Each folder is listed once: dev, web, web/src, api.
        EXPECT_EQ(recorder.reports.last().directoriesVisited, 4);
    }
}

TEST(ProjectScanner, RootInsideAnArtefactFolderAddsNothingCountedTwice)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("app/package.json"))
        .folder(QStringLiteral("app/node_modules/pkg/node_modules/dep"))
        .folder(QStringLiteral("app/node_modules/pkg/coverage"))
        .folder(QStringLiteral("app/target"));
    const QString app = tree.path(QStringLiteral("app"));
    const QString pkg = tree.path(QStringLiteral("app/node_modules/pkg"));
    for (const QStringList &roots : {QStringList{app, pkg}, QStringList{pkg, app}}) {
        SCOPED_TRACE(roots.first().toStdString());
        QStringList reported;
        const ProjectScanner::Discovery discovery = scannerWith().discover(
            roots, {}, CancellationToken::never(), nullptr,
            [&reported](const ArtefactItem &item) { reported.append(item.path); });
        // node_modules holds everything found inside it; it is measured whole.
        EXPECT_EQ(artefactPaths(discovery, app),
                  (QStringList{QStringLiteral("node_modules"), QStringLiteral("target")}));
        // Each listed artefact was reported as it was found, in list order;
        // one reported and then dropped lies inside a listed one.
        qsizetype next = 0;
        for (const QString &path : std::as_const(reported)) {
            if (next < discovery.artefacts.size() && path == discovery.artefacts.at(next).path) {
                ++next;
                continue;
            }
            EXPECT_TRUE(path.startsWith(tree.path(QStringLiteral("app/node_modules/")))) << path.toStdString();
        }
        EXPECT_EQ(next, discovery.artefacts.size());
    }
}

TEST(ProjectScanner, RootInsideAnotherRootKeepsItsFullDepth)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("outer/package.json"))
        .folder(QStringLiteral("outer/x/inner/a/b/node_modules"))
        .folder(QStringLiteral("outer/x/y/z/node_modules"));
    ProjectScanner::Options shallow;
    shallow.maxDepth = 2;
    const QString outer = tree.path(QStringLiteral("outer"));
    const QString inner = tree.path(QStringLiteral("outer/x/inner"));
    for (const QStringList &roots : {QStringList{outer, inner}, QStringList{inner, outer}}) {
        Recorder recorder;
        const ProjectScanner::Discovery discovery = scannerWith(shallow).discover(roots, recorder.callback());
        // outer/x/y/z is beyond the outer root's depth; inner/a/b is within
        // the inner root's own.
        EXPECT_EQ(artefactPaths(discovery, outer), QStringList{QStringLiteral("x/inner/a/b/node_modules")});
        // outer, x, y, inner, a, b: each listed once.
        EXPECT_EQ(recorder.reports.last().directoriesVisited, 6);
    }
    // Met inside the outer root first, the inner root's artefacts keep the
    // outer project.
    const ProjectScanner::Discovery outerFirst = scannerWith(shallow).discover({outer, inner}, {});
    ASSERT_EQ(outerFirst.artefacts.size(), 1);
    ASSERT_TRUE(outerFirst.artefacts.first().project.has_value());
    EXPECT_EQ(outerFirst.artefacts.first().project->projectPath, outer);
}

TEST(ProjectScanner, UnreadableFoldersBecomeIssues)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("a/b/c/node_modules"))
        .folder(QStringLiteral("a/b/d/node_modules"))
        .folder(QStringLiteral("other/node_modules"));
    FaultyFileSystem fs;
    fs.fail(FaultyFileSystem::Operation::open, tree.path(QStringLiteral("a/b/c")), EACCES);
    fs.fail(FaultyFileSystem::Operation::read, tree.path(QStringLiteral("other")), EIO);
    fs.fail(FaultyFileSystem::Operation::open, tree.path(QStringLiteral("gone")), ENOENT);

    Recorder recorder;
    const ProjectScanner::Discovery discovery = scannerWith({}, fs).discover(
        {tree.root(), tree.path(QStringLiteral("gone"))}, recorder.callback());
    EXPECT_EQ(artefactPaths(discovery, tree.root()), QStringList{QStringLiteral("a/b/d/node_modules")});
    ASSERT_EQ(discovery.issues.size(), 3);

    QHash<QString, ScanIssue> byPath;
    for (const ScanIssue &issue : discovery.issues)
        byPath.insert(issue.path, issue);
    const ScanIssue deep = byPath.value(tree.path(QStringLiteral("a/b/c")));
    EXPECT_EQ(deep.kind, ScanIssue::Kind::unreadableDirectory);
    EXPECT_EQ(deep.message, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_FALSE(deep.id.isNull());
    EXPECT_EQ(byPath.value(tree.path(QStringLiteral("other"))).kind, ScanIssue::Kind::unreadableDirectory);
    EXPECT_EQ(byPath.value(tree.path(QStringLiteral("other"))).message, QString::fromLocal8Bit(std::strerror(EIO)));
    EXPECT_EQ(byPath.value(tree.path(QStringLiteral("gone"))).kind, ScanIssue::Kind::unreadableRoot);
    EXPECT_NE(discovery.issues.at(0).id, discovery.issues.at(1).id);

    // The unreadable root is counted but gives no closing progress.
    EXPECT_EQ(recorder.reports.last().currentPath, tree.root());
}

TEST(ProjectScanner, LinksToFoldersAreFollowedOnlyWhenAsked)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("elsewhere/tool/target"))
        .symlink(QStringLiteral("root/linked"), tree.path(QStringLiteral("elsewhere/tool")));
    const QString root = tree.path(QStringLiteral("root"));

    EXPECT_TRUE(scannerWith().discover({root}, {}).artefacts.isEmpty());

    ProjectScanner::Options follow;
    follow.followSymlinks = true;
    EXPECT_EQ(artefactPaths(scannerWith(follow).discover({root}, {}), root),
              QStringList{QStringLiteral("linked/target")});

    // Two links to one folder: what it holds is one artefact, measured once.
    tree.symlink(QStringLiteral("root/linked2"), tree.path(QStringLiteral("elsewhere/tool")));
    EXPECT_EQ(scannerWith(follow).discover({root}, {}).artefacts.size(), 1);
}

// The clean follows no link: every artefact keeps where it really lies, and
// below a link its date comes from a look there. The chosen folder is
// resolved once and each followed link where it is entered; an artefact
// whose real place cannot be told is left out, the scan saying why at the
// folder or link that could not be resolved (it said nothing of a link),
// and nothing else is resolved.
TEST(ProjectScanner, EveryArtefactKeepsWhereItReallyLies)
{
    const QDateTime shopDate = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    const QDateTime webDate = QDateTime::fromSecsSinceEpoch(1'650'000'000, Qt::UTC);
    TreeBuilder tree;
    tree.file(QStringLiteral("elsewhere/shop/package.json"), QByteArray("{}"))
        .folder(QStringLiteral("elsewhere/shop/node_modules/left-pad"))
        .modified(QStringLiteral("elsewhere/shop/node_modules"), shopDate)
        .file(QStringLiteral("elsewhere/work/web/package.json"), QByteArray("{}"))
        .folder(QStringLiteral("elsewhere/work/web/node_modules"))
        .modified(QStringLiteral("elsewhere/work/web/node_modules"), webDate)
        .file(QStringLiteral("root/plain/package.json"), QByteArray("{}"))
        .folder(QStringLiteral("root/plain/node_modules"))
        .symlink(QStringLiteral("root/code/shop"), tree.path(QStringLiteral("elsewhere/shop")))
        .symlink(QStringLiteral("root/linked"), tree.path(QStringLiteral("elsewhere/work")))
        .symlink(QStringLiteral("chosen"), tree.path(QStringLiteral("root")));
    const QString shop = QStringLiteral("code/shop/node_modules");
    const QString web = QStringLiteral("linked/web/node_modules");
    const QString plain = QStringLiteral("plain/node_modules");
    const QString realShop = QStringLiteral("elsewhere/shop/node_modules");
    const QString realWeb = QStringLiteral("elsewhere/work/web/node_modules");
    const QString realPlain = QStringLiteral("root/plain/node_modules");
    const QHash<QString, QDateTime> dates{{shop, shopDate}, {web, webDate}};

    struct Case {
        const char *name;
        const char *chosen; // the folder scanned
        bool follow;
        QString unresolvable;                // relative to the chosen folder ("." itself); empty: none
        QHash<QString, QString> found;       // relative to the chosen folder: the real place relative to the tree
        std::optional<ScanIssue::Kind> said; // of the unresolvable folder
    };
    const Case cases[] = {
        {"links not followed", "root", false, {}, {{plain, realPlain}}, std::nullopt},
        {"links followed", "root", true, {}, {{shop, realShop}, {web, realWeb}, {plain, realPlain}}, std::nullopt},
        {"the chosen folder is a link",
         "chosen",
         true,
         {},
         {{shop, realShop}, {web, realWeb}, {plain, realPlain}},
         std::nullopt},
        {"the chosen folder, a link, not followed below", "chosen", false, {}, {{plain, realPlain}}, std::nullopt},
        {"the project that is a link cannot be resolved",
         "root",
         true,
         QStringLiteral("code/shop"),
         {{web, realWeb}, {plain, realPlain}},
         ScanIssue::Kind::unreadableDirectory},
        {"the link above a folder cannot be resolved",
         "root",
         true,
         QStringLiteral("linked"),
         {{shop, realShop}, {plain, realPlain}},
         ScanIssue::Kind::unreadableDirectory},
        // Nothing in it could be cleaned: the scan says why instead.
        {"the chosen folder cannot be resolved",
         "chosen",
         true,
         QStringLiteral("."),
         {},
         ScanIssue::Kind::unreadableRoot},
        {"nothing is resolved below the chosen folder but at links",
         "root",
         true,
         QStringLiteral("plain"),
         {{shop, realShop}, {web, realWeb}, {plain, realPlain}},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString chosen = tree.path(QString::fromUtf8(c.chosen));
        FaultyFileSystem fs;
        if (!c.unresolvable.isEmpty())
            fs.fail(FaultyFileSystem::Operation::resolve,
                    c.unresolvable == u'.' ? chosen : chosen + u'/' + c.unresolvable, EIO);
        ProjectScanner::Options options;
        options.followSymlinks = c.follow;
        const ProjectScanner::Discovery discovery = scannerWith(options, fs).discover({chosen}, {});

        QHash<QString, QString> found;
        for (const ArtefactItem &item : discovery.artefacts) {
            const QString listedAt = item.path.mid(chosen.size() + 1);
            ASSERT_TRUE(item.realPlace);
            found.insert(listedAt, item.realPlace->path.mid(tree.root().size() + 1));
            if (dates.contains(listedAt)) {
                EXPECT_EQ(item.lastModified, dates.value(listedAt)) << listedAt.toStdString();
            }
        }
        EXPECT_EQ(found, c.found);
        if (c.said) {
            ASSERT_EQ(discovery.issues.size(), 1);
            EXPECT_EQ(discovery.issues.first().path, c.unresolvable == u'.' ? chosen : chosen + u'/' + c.unresolvable);
            EXPECT_EQ(discovery.issues.first().kind, *c.said);
            EXPECT_EQ(discovery.issues.first().message, qt_error_string(EIO));
        } else {
            EXPECT_TRUE(discovery.issues.isEmpty());
        }
    }
}

// A link above an artefact re-pointed while the scan looks: the date the
// clean tells a change by and the place it acts on are of one folder, the
// one the link led to as the scan resolved it.
TEST(ProjectScanner, ALinkRePointedWhileAnArtefactBelowItIsLookedAtGivesTheDateAndPlaceOfOneFolder)
{
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    const QDateTime second = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    TreeBuilder tree;
    tree.folder(QStringLiteral("first/node_modules"))
        .folder(QStringLiteral("second/node_modules"))
        .modified(QStringLiteral("first/node_modules"), first)
        .modified(QStringLiteral("second/node_modules"), second)
        .symlink(QStringLiteral("root/shop"), tree.path(QStringLiteral("first")));
    const auto pointTo = [&](const QString &target) {
        ASSERT_TRUE(QFile::remove(tree.path(QStringLiteral("root/shop"))));
        tree.symlink(QStringLiteral("root/shop"), tree.path(target));
    };
    RacingFileSystem fs;
    fs.stage(RacingFileSystem::Moment::before, RacingFileSystem::Call::resolve, tree.path(QStringLiteral("root/shop")),
             [&] { pointTo(QStringLiteral("second")); });
    fs.stage(RacingFileSystem::Moment::after, RacingFileSystem::Call::resolve, tree.path(QStringLiteral("root/shop")),
             [&] { pointTo(QStringLiteral("first")); });
    ProjectScanner::Options follow;
    follow.followSymlinks = true;
    follow.readAheadThreads = 0;
    const ProjectScanner::Discovery discovery =
        scannerWith(follow, fs).discover({tree.path(QStringLiteral("root"))}, {});

    EXPECT_TRUE(fs.allRan());
    ASSERT_EQ(discovery.artefacts.size(), 1);
    EXPECT_EQ(discovery.artefacts.first().path, tree.path(QStringLiteral("root/shop/node_modules")));
    ASSERT_TRUE(discovery.artefacts.first().realPlace);
    EXPECT_EQ(discovery.artefacts.first().realPlace->path, tree.path(QStringLiteral("second/node_modules")));
    EXPECT_EQ(discovery.artefacts.first().lastModified, second);
}

TEST(ProjectScanner, FollowedLinkLoopIsEnteredOnce)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("root/a/node_modules"))
        .symlink(QStringLiteral("root/a/up"), QStringLiteral(".."))
        .symlink(QStringLiteral("root/a/self"), QStringLiteral("."))
        .symlink(QStringLiteral("root/again"), tree.path(QStringLiteral("root/a")));
    const QString root = tree.path(QStringLiteral("root"));
    ProjectScanner::Options follow;
    follow.followSymlinks = true;
    Recorder recorder;
    const ProjectScanner::Discovery discovery = scannerWith(follow).discover({root}, recorder.callback());
    // The folder is reached as "a" or through "again", whichever the listing
    // gives first, and listed once.
    ASSERT_EQ(discovery.artefacts.size(), 1);
    EXPECT_TRUE(discovery.artefacts.first().path.endsWith(QStringLiteral("/node_modules")));
    // root and a; every link leads back to one of them.
    EXPECT_EQ(recorder.reports.last().directoriesVisited, 2);
}

// A link in an artefact's place was listed as the artefact: measured at the
// folder it leads to, which lies elsewhere (shared, or the project itself),
// and refused by every clean. It is not listed; a real artefact it leads to
// is listed where it lies.
TEST(ProjectScanner, ALinkInAnArtefactsPlaceIsNotListedWhereverItLeads)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("root/own/package.json"), QByteArray("{}"))
        .symlink(QStringLiteral("root/own/node_modules"), QStringLiteral("."))
        .file(QStringLiteral("root/up/package.json"), QByteArray("{}"))
        .symlink(QStringLiteral("root/up/node_modules"), tree.root())
        .file(QStringLiteral("root/beside/package.json"), QByteArray("{}"))
        .symlink(QStringLiteral("root/beside/node_modules"), tree.path(QStringLiteral("shared/deps")))
        .folder(QStringLiteral("shared/deps/left-pad"))
        .file(QStringLiteral("root/alias/package.json"), QByteArray("{}"))
        .symlink(QStringLiteral("root/alias/node_modules"), tree.path(QStringLiteral("root/real/node_modules")))
        .file(QStringLiteral("root/real/package.json"), QByteArray("{}"))
        .folder(QStringLiteral("root/real/node_modules/left-pad"));
    const QString root = tree.path(QStringLiteral("root"));
    ProjectScanner::Options follow;
    follow.followSymlinks = true;
    const ProjectScanner::Discovery discovery = scannerWith(follow).discover({root}, {});
    EXPECT_EQ(artefactPaths(discovery, root), QStringList{QStringLiteral("real/node_modules")});
    ASSERT_FALSE(discovery.artefacts.isEmpty());
    EXPECT_EQ(discovery.artefacts.first().diskPath(), tree.path(QStringLiteral("root/real/node_modules")));
}

// What lies in a Trash was thrown away already: a scan of the home listed
// it, counted it, and a clean moved it within the Trash, freeing nothing.
// A chosen folder in a Trash was left out of every scan without a word.
TEST(ProjectScanner, NothingInATrashIsListedHoweverTheWalkReachesIt)
{
    const QString uid = QString::number(::getuid());
    const QString inTrash = scantext::folderInTrashMessage();
    const QStringList ordinary{QStringLiteral(".local/share/Trashcan/node_modules"),
                               QStringLiteral("code/.Trash-x/node_modules"),
                               QStringLiteral("code/.Trashes-1/node_modules"),
                               QStringLiteral("code/Trash/node_modules"), QStringLiteral("code/app/node_modules")};
    const QStringList inCode = ordinary.filter(QRegularExpression(QStringLiteral("^code/")));
    QStringList inCodeButApp = inCode;
    inCodeButApp.removeOne(QStringLiteral("code/app/node_modules"));
    struct Case {
        const char *name;
        bool shareLinked; // ~/.local/share a link to "elsewhere/share", outside the home
        QString root;     // relative to the home, or to "elsewhere/"
        bool follow;
        QStringList listed; // relative to the home
        QStringList said;   // the issues: kind, path relative to the home, message
        QString unreadable; // relative to the home: its status cannot be read
    };
    const Case cases[] = {
        {"the home, links followed", false, {}, true, ordinary, {}, {}},
        {"the home, links not followed", false, {}, false, ordinary, {}, {}},
        {"the home Trash chosen",
         false,
         QStringLiteral(".local/share/Trash/files"),
         false,
         {},
         {QStringLiteral("unreadableRoot .local/share/Trash/files: ") + inTrash},
         {}},
        {"a disk's Trash chosen",
         false,
         QStringLiteral("disk/.Trash-") + uid,
         false,
         {},
         {QStringLiteral("unreadableRoot disk/.Trash-") + uid + QStringLiteral(": ") + inTrash},
         {}},
        {"a link into the home Trash chosen",
         false,
         QStringLiteral("code/old"),
         false,
         {},
         {QStringLiteral("unreadableRoot code/old: ") + inTrash},
         {}},
        // Only the name of the Trash's folder begins like it.
        {"a folder beside the home Trash chosen",
         false,
         QStringLiteral(".local/share/Trashcan"),
         false,
         {QStringLiteral(".local/share/Trashcan/node_modules")},
         {},
         {}},
        // The Trash lies where the link leads, known through it and there.
        {"the home, ~/.local/share a link, links followed", true, {}, true, ordinary, {}, {}},
        {"the home Trash's real folder chosen, ~/.local/share a link",
         true,
         QStringLiteral("elsewhere/share/Trash/files"),
         false,
         {},
         {QStringLiteral("unreadableRoot elsewhere/share/Trash/files: ") + inTrash},
         {}},
        // Where it lies cannot be told: the scan says so, and goes on.
        {"the home Trash cannot be looked at",
         false,
         QStringLiteral("code"),
         false,
         inCode,
         {QStringLiteral("unreadableDirectory .local/share/Trash: ") + qt_error_string(EACCES)},
         QStringLiteral(".local/share/Trash")},
        // Nor can what a folder is, which tells the Trash under another name.
        {"a folder whose own status cannot be read",
         false,
         QStringLiteral("code"),
         false,
         inCodeButApp,
         {QStringLiteral("unreadableDirectory code/app: ") + qt_error_string(EACCES)},
         QStringLiteral("code/app/.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHome home;
        TreeBuilder tree(home.path());
        TreeBuilder elsewhere;
        if (c.shareLinked) {
            ASSERT_TRUE(QDir(home.path()).rmdir(QStringLiteral(".local/share")));
            elsewhere.folder(QStringLiteral("share"));
            tree.symlink(QStringLiteral(".local/share"), elsewhere.path(QStringLiteral("share")));
        }
        const auto shown = [&](const QString &path) -> QString {
            if (path.startsWith(elsewhere.root() + u'/'))
                return QStringLiteral("elsewhere/") + path.mid(elsewhere.root().size() + 1);
            return path.mid(home.path().size() + 1);
        };
        tree.file(QStringLiteral(".local/share/Trash/files/oldproj/package.json"), QByteArray("{}"))
            .folder(QStringLiteral(".local/share/Trash/files/oldproj/node_modules/left-pad"))
            .folder(QStringLiteral(".local/share/Trashcan/node_modules"))
            // A disk's Trash is any user's.
            .folder(QStringLiteral("disk/.Trash-") + uid + QStringLiteral("/files/p/node_modules"))
            .folder(QStringLiteral("disk/.Trash-1001/files/q/node_modules"))
            .folder(QStringLiteral("disk/.Trash-1009/files/s/node_modules"))
            .folder(QStringLiteral("disk/.Trash-0/files/t/node_modules"))
            .folder(QStringLiteral("disk/.Trash/") + uid + QStringLiteral("/files/r/node_modules"))
            .symlink(QStringLiteral("code/old"), tree.path(QStringLiteral(".local/share/Trash/files/oldproj")))
            .symlink(QStringLiteral("code/thrown"),
                     tree.path(QStringLiteral("disk/.Trash-") + uid + QStringLiteral("/files/p")))
            // Names only like a Trash's are ordinary folders.
            .folder(QStringLiteral("code/Trash/node_modules"))
            .folder(QStringLiteral("code/.Trash-x/node_modules"))
            .folder(QStringLiteral("code/.Trashes-1/node_modules"))
            .file(QStringLiteral("code/app/package.json"), QByteArray("{}"))
            .folder(QStringLiteral("code/app/node_modules"));
        FaultyFileSystem fs;
        if (!c.unreadable.isEmpty())
            fs.fail(FaultyFileSystem::Operation::status, tree.path(c.unreadable), EACCES);
        ProjectScanner::Options options;
        options.includeHiddenFolders = true;
        options.followSymlinks = c.follow;
        const QString root = c.root.isEmpty()                                  ? home.path()
                             : c.root.startsWith(QStringLiteral("elsewhere/")) ? elsewhere.path(c.root.mid(10))
                                                                               : tree.path(c.root);
        const ProjectScanner::Discovery discovery = scannerWith(options, fs).discover({root}, {});
        QStringList listed;
        for (const ArtefactItem &item : discovery.artefacts)
            listed.append(shown(item.path));
        listed.sort();
        EXPECT_EQ(listed, c.listed);
        QStringList said;
        for (const ScanIssue &issue : discovery.issues)
            said.append(rawValue(issue.kind) + u' ' + shown(issue.path) + QStringLiteral(": ") + issue.message);
        EXPECT_EQ(said, c.said);
    }
}

// The home Trash bound into a chosen folder, or the whole home bound under
// one, was walked as any folder: it is no link, and its path's text is not
// the Trash's. What lies in it was listed and counted as reclaimable.
TEST(ProjectScanner, ATrashUnderASecondNameThatIsNoLinkIsNoLongerWalked)
{
    FakeHome home;
    TreeBuilder tree(home.path());
    tree.file(QStringLiteral(".local/share/Trash/files/oldproj/package.json"), QByteArray("{}"))
        .folder(QStringLiteral(".local/share/Trash/files/oldproj/node_modules/left-pad"))
        .file(QStringLiteral("code/app/package.json"), QByteArray("{}"))
        .folder(QStringLiteral("code/app/node_modules"))
        .folder(QStringLiteral("code/tb"))
        .folder(QStringLiteral("code/tf"));
    TreeBuilder shared;
    shared.folder(QStringLiteral("users/me"));
    const QString trash = tree.path(QStringLiteral(".local/share/Trash"));
    const std::unique_ptr<ScratchMount> trashBound = ScratchMount::bindOver(tree.path(QStringLiteral("code/tb")),
                                                                            trash);
    if (!trashBound)
        GTEST_SKIP() << "nothing can be mounted here (only root mounts, and not in every container)";
    const std::unique_ptr<ScratchMount> filesBound = ScratchMount::bindOver(tree.path(QStringLiteral("code/tf")),
                                                                            trash + QStringLiteral("/files"));
    const std::unique_ptr<ScratchMount> homeBound = ScratchMount::bindOver(shared.path(QStringLiteral("users/me")),
                                                                           home.path());
    ASSERT_TRUE(filesBound && homeBound);

    const QString inTrash = scantext::folderInTrashMessage();
    struct Case {
        const char *name;
        QString root; // chosen
        bool follow;
        QStringList listed; // relative to the chosen folder
        bool said;          // that the chosen folder lies in a Trash
    };
    const Case cases[] = {
        {"the home, links not followed", home.path(), false, {QStringLiteral("code/app/node_modules")}, false},
        {"the home, links followed", home.path(), true, {QStringLiteral("code/app/node_modules")}, false},
        {"the bound Trash chosen", tree.path(QStringLiteral("code/tb")), false, {}, true},
        {"a folder in the bound Trash chosen", tree.path(QStringLiteral("code/tb/files/oldproj")), false, {}, true},
        {"the Trash's bound files folder chosen", tree.path(QStringLiteral("code/tf")), false, {}, true},
        {"the whole home bound under the chosen folder",
         shared.path(QStringLiteral("users/me")),
         false,
         {QStringLiteral("code/app/node_modules")},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectScanner::Options options;
        options.includeHiddenFolders = true;
        options.followSymlinks = c.follow;
        const ProjectScanner::Discovery discovery = scannerWith(options).discover({c.root}, {});
        EXPECT_EQ(artefactPaths(discovery, c.root), c.listed);
        if (c.said) {
            ASSERT_EQ(discovery.issues.size(), 1);
            EXPECT_EQ(discovery.issues.first().path, c.root);
            EXPECT_EQ(discovery.issues.first().kind, ScanIssue::Kind::unreadableRoot);
            EXPECT_EQ(discovery.issues.first().message, inTrash);
        } else {
            EXPECT_TRUE(discovery.issues.isEmpty());
        }
    }
}

// A node_modules bound under a second name below the chosen folder was
// listed under both, with links not followed, and measured twice.
TEST(ProjectScanner, OneArtefactUnderTwoNamesThatAreNoLinksIsListedOnce)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("app/package.json"), QByteArray("{}"))
        .folder(QStringLiteral("app/node_modules/left-pad"))
        .file(QStringLiteral("copy/package.json"), QByteArray("{}"))
        .folder(QStringLiteral("copy/node_modules"));
    const std::unique_ptr<ScratchMount> secondName = ScratchMount::bindOver(
        tree.path(QStringLiteral("copy/node_modules")), tree.path(QStringLiteral("app/node_modules")));
    if (!secondName)
        GTEST_SKIP() << "nothing can be mounted here (only root mounts, and not in every container)";
    const ProjectScanner::Discovery discovery = scannerWith().discover({tree.root()}, {});
    EXPECT_EQ(discovery.artefacts.size(), 1);
}

// An item listed Protected for where it really lies (a link into a
// production or backup folder) said nothing of it: its shown path holds no
// protected name, and its Details read "No special risks".
TEST(ProjectScanner, AnArtefactProtectedOnlyWhereItReallyLiesNamesThatPlaceInItsRiskNote)
{
    FakeClock clock;
    TreeBuilder elsewhere;
    TreeBuilder tree;
    for (const QString &project :
         {QStringLiteral("production/site"), QStringLiteral("backup/deploy"), QStringLiteral("ordinary/plain")}) {
        elsewhere.file(project + QStringLiteral("/package.json"), QByteArray("{}"))
            .file(project + QStringLiteral("/package-lock.json"), QByteArray("{}"))
            .folder(project + QStringLiteral("/node_modules/left-pad"));
    }
    const QDateTime longAgo = clock.now().addDays(-30);
    elsewhere.modified(QStringLiteral("production/site"), clock.now().addSecs(-3600))
        .modified(QStringLiteral("backup/deploy"), longAgo)
        .modified(QStringLiteral("ordinary/plain"), longAgo);
    tree.symlink(QStringLiteral("code/site"), elsewhere.path(QStringLiteral("production/site")))
        .symlink(QStringLiteral("code/deploy"), elsewhere.path(QStringLiteral("backup/deploy")))
        .symlink(QStringLiteral("code/plain"), elsewhere.path(QStringLiteral("ordinary/plain")))
        .file(QStringLiteral("code/backup/app/package.json"), QByteArray("{}"))
        .file(QStringLiteral("code/backup/app/package-lock.json"), QByteArray("{}"))
        .folder(QStringLiteral("code/backup/app/node_modules"))
        .modified(QStringLiteral("code/backup/app"), longAgo);
    struct Case {
        const char *listedAt; // relative to the chosen folder
        bool protectedThere;  // by where it really lies alone
        bool recentlyActive;
    };
    const Case cases[] = {
        // Protection matters more than a recent change, which its flag shows.
        {"site/node_modules", true, true},
        {"deploy/node_modules", true, false},
        // The shown path says it already.
        {"backup/app/node_modules", false, false},
        {"plain/node_modules", false, false},
    };
    ProjectScanner::Options follow;
    follow.followSymlinks = true;
    const QString code = tree.path(QStringLiteral("code"));
    const ProjectScanner::Discovery discovery =
        scannerWith(follow, platform::posixFileSystem(), 86400, clock.clock()).discover({code}, {});
    ASSERT_EQ(discovery.artefacts.size(), qsizetype(std::size(cases)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listedAt);
        const ArtefactItem *item = itemAt(discovery, code + u'/' + QString::fromUtf8(c.listedAt));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->realPlace);
        EXPECT_EQ(item->isRecentlyActive, c.recentlyActive);
        if (c.protectedThere) {
            EXPECT_TRUE(item->isProtectedByRule);
            ASSERT_TRUE(item->riskNote);
            EXPECT_TRUE(item->riskNote->contains(u'“' + item->realPlace->path + u'”')) << item->riskNote->toStdString();
        } else {
            EXPECT_EQ(item->riskNote, std::nullopt);
        }
    }
}

TEST(ProjectScanner, FolderNamesThatAreNotUtf8NoLongerAliasAnotherFolder)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("root"));
    const QByteArray root = QFile::encodeName(tree.path(QStringLiteral("root")));
    // "a" + 0xFF decodes to "a\uFFFD", the name of the other folder.
    for (const QByteArray &name : {QByteArray("a\xFF"), QByteArray("a\xEF\xBF\xBD")}) {
        const QByteArray project = root + '/' + name;
        ASSERT_EQ(::mkdir(project.constData(), 0755), 0);
        ASSERT_EQ(::mkdir(QByteArray(project + "/node_modules").constData(), 0755), 0);
        // By its bytes: no decoded name reaches the first folder.
        ASSERT_EQ(::close(::open(QByteArray(project + "/package.json").constData(), O_CREAT | O_WRONLY, 0644)), 0);
    }
    const QString rootPath = QFile::decodeName(root);
    const ProjectScanner::Discovery discovery = scannerWith().discover({rootPath}, {});
    ASSERT_EQ(discovery.artefacts.size(), 1);
    EXPECT_EQ(discovery.artefacts.first().path, rootPath + QStringLiteral("/a\uFFFD/node_modules"));
    EXPECT_EQ(QFile::encodeName(discovery.artefacts.first().path), root + "/a\xEF\xBF\xBD/node_modules");
    ASSERT_EQ(discovery.issues.size(), 1);
    EXPECT_EQ(discovery.issues.first().path, rootPath);
    EXPECT_EQ(discovery.issues.first().kind, ScanIssue::Kind::unreadableDirectory);
    // Named, or the user cannot tell which folder of the many it was.
    EXPECT_EQ(discovery.issues.first().message.toStdString(),
              QString::fromUtf8("A folder here has a name that is not valid UTF-8 (“a\\xFF”); it was not scanned.")
                  .toStdString());

    // Removed by its bytes too, which the tree's own clean-up cannot do.
    const QByteArray invalid = root + "/a\xFF";
    ::unlink(QByteArray(invalid + "/package.json").constData());
    ::rmdir(QByteArray(invalid + "/node_modules").constData());
    ::rmdir(invalid.constData());
}

TEST(ProjectScanner, FoldersSkippedForTheirNamesAreNamedInTheOrderOfTheirBytes)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("root/plain"));
    const QByteArray root = QFile::encodeName(tree.path(QStringLiteral("root")));
    // Enough names that the listing's order is unlikely to be theirs.
    const QList<QByteArray> names{QByteArray("c\xE9"), QByteArray("a\xFF"), QByteArray("b\\\xFE"), QByteArray("e\xE0"),
                                  QByteArray("d\xC0")};
    for (const QByteArray &name : names)
        ASSERT_EQ(::mkdir(QByteArray(root + '/' + name).constData(), 0755), 0);
    const QString rootPath = QFile::decodeName(root);
    const ProjectScanner::Discovery discovery = scannerWith().discover({rootPath}, {});
    ASSERT_EQ(discovery.issues.size(), 1);
    EXPECT_EQ(discovery.issues.first().path, rootPath);
    EXPECT_EQ(discovery.issues.first().message.toStdString(),
              QString::fromUtf8("5 folders here have names that are not valid UTF-8 (“a\\xFF”, “b\\\\\\xFE”, "
                                "“c\\xE9”, “d\\xC0” and “e\\xE0”); they were not scanned.")
                  .toStdString());
    for (const QByteArray &name : names)
        ::rmdir(QByteArray(root + '/' + name).constData());
}

TEST(ProjectScanner, CancellationStopsTheWalk)
{
    TreeBuilder tree;
    for (int i = 0; i < 100; ++i)
        tree.folder(QStringLiteral("r/p%1/node_modules").arg(i));

    CancellationToken before;
    before.cancel();
    Recorder none;
    const ProjectScanner::Discovery nothing = scannerWith().discover({tree.root()}, none.callback(), before);
    EXPECT_TRUE(nothing.artefacts.isEmpty());
    EXPECT_TRUE(none.reports.isEmpty());

    CancellationToken during;
    int reports = 0;
    const ProjectScanner::Discovery partial = scannerWith().discover(
        {tree.path(QStringLiteral("r")), tree.path(QStringLiteral("r/p1"))},
        [&](const ProjectScanner::Progress &progress) {
            ++reports;
            if (progress.directoriesVisited == 64)
                during.cancel();
        },
        during);
    EXPECT_EQ(reports, 2); // no closing report and no second root
    // The root is folder 1; folders 2 to 63 each gave their node_modules,
    // folder 64 stopped before its first entry.
    EXPECT_EQ(partial.artefacts.size(), 62);
}

TEST(ProjectScanner, ReadingAheadChangesNothingAndLeaksNoDescriptor)
{
    TreeBuilder tree;
    for (int team = 0; team < 6; ++team) {
        for (int project = 0; project < 12; ++project) {
            const QString base = QStringLiteral("code/team%1/p%2/").arg(team).arg(project);
            tree.file(base + (project % 2 ? QStringLiteral("package.json") : QStringLiteral("Cargo.toml")))
                .folder(base + (project % 2 ? QStringLiteral("node_modules") : QStringLiteral("target")))
                .folder(base + QStringLiteral("src/a/b/coverage"))
                .folder(base + QStringLiteral("src/c/d"));
            if (project % 3 == 0)
                tree.file(base + QStringLiteral("pnpm-lock.yaml"));
        }
        tree.folder(QStringLiteral("code/team%1/.git").arg(team));
    }
    tree.symlink(QStringLiteral("code/team0/p1/src/loop"), tree.path(QStringLiteral("code")));
    FaultyFileSystem fs;
    fs.fail(FaultyFileSystem::Operation::open, tree.path(QStringLiteral("code/team2/p3/src/c")), EACCES);
    fs.fail(FaultyFileSystem::Operation::read, tree.path(QStringLiteral("code/team4/p7/src")), EIO);
    const QStringList roots{tree.path(QStringLiteral("code")), tree.path(QStringLiteral("code/team3"))};

    // Helpers run on these threads; a pool thread keeps a descriptor of its
    // own while it lives, so the count is taken once they have ended.
    QThreadPool helpers;
    const auto run = [&](int threads, bool follow, QList<ProjectScanner::Progress> &reports) {
        ProjectScanner::Options options;
        options.readAheadThreads = threads;
        options.followSymlinks = follow;
        return scannerWith(options, fs)
            .discover(
                roots, [&reports](const ProjectScanner::Progress &progress) { reports.append(progress); },
                CancellationToken::never(), &helpers);
    };
    const QStringList descriptorsBefore = openDescriptors();
    for (bool follow : {false, true}) {
        QList<ProjectScanner::Progress> alone;
        QList<ProjectScanner::Progress> helped;
        const ProjectScanner::Discovery one = run(0, follow, alone);
        const ProjectScanner::Discovery many = run(7, follow, helped);
        ASSERT_EQ(one.artefacts.size(), 2 * 6 * 12 - 1);
        ASSERT_EQ(many.artefacts.size(), one.artefacts.size());
        for (qsizetype i = 0; i < one.artefacts.size(); ++i) {
            ArtefactItem a = one.artefacts.at(i);
            ArtefactItem b = many.artefacts.at(i);
            b.id = a.id;
            EXPECT_EQ(a, b) << a.path.toStdString();
        }
        EXPECT_EQ(one.projects, many.projects);
        ASSERT_EQ(one.issues.size(), 2);
        ASSERT_EQ(many.issues.size(), 2);
        for (qsizetype i = 0; i < one.issues.size(); ++i) {
            EXPECT_EQ(one.issues.at(i).path, many.issues.at(i).path);
            EXPECT_EQ(one.issues.at(i).message, many.issues.at(i).message);
        }
        EXPECT_EQ(alone, helped);
    }

    // Cancelled midway, with helpers far ahead of the walk.
    CancellationToken cancel;
    ProjectScanner::Options options;
    options.readAheadThreads = 7;
    const ProjectScanner::Discovery partial = scannerWith(options, fs)
                                                  .discover(
                                                      roots,
                                                      [&cancel](const ProjectScanner::Progress &progress) {
                                                          if (progress.directoriesVisited >= 64)
                                                              cancel.cancel();
                                                      },
                                                      cancel, &helpers);
    EXPECT_LT(partial.artefacts.size(), 2 * 6 * 12 - 1);
    // Only the injected faults: folders the helpers skipped once the scan
    // was cancelled are no issues.
    for (const ScanIssue &issue : partial.issues)
        EXPECT_TRUE(issue.path.endsWith(QStringLiteral("/src/c")) || issue.path.endsWith(QStringLiteral("p7/src")))
            << issue.path.toStdString();
    helpers.waitForDone();
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

TEST(ProjectScanner, TheWalkLetsGoOfEachListingAndItemsShareTheirProject)
{
    TreeBuilder tree;
    for (int group = 0; group < 3; ++group) {
        for (int project = 0; project < 30; ++project) {
            const QString base = QStringLiteral("g%1/p%2/").arg(group).arg(project);
            tree.file(base + QStringLiteral("package.json"))
                .folder(base + QStringLiteral("node_modules"))
                .folder(base + QStringLiteral("web/.next"));
        }
    }
    ProjectScanner::Options options;
    options.readAheadThreads = 0;
    const qsizetype before = ListingTask::alive();
    qsizetype most = 0;
    const ProjectScanner::Discovery discovery = scannerWith(options).discover(
        {tree.root()}, {}, CancellationToken::never(), nullptr,
        [&](const ArtefactItem &) { most = std::max(most, ListingTask::alive() - before); });

    // The root, its three groups, the thirty projects of one group and one
    // project's "web" at most; the listings of every folder walked before
    // stayed until the end.
    EXPECT_LE(most, 1 + 3 + 30 + 1);
    EXPECT_EQ(ListingTask::alive(), before);

    // One context per project, shared by its items (also the one found in a
    // folder below the project's), never one per item.
    ASSERT_EQ(discovery.artefacts.size(), 2 * 3 * 30);
    ASSERT_EQ(discovery.projects.size(), 3 * 30);
    QHash<QString, SharedProject> byFolder;
    for (const ArtefactItem &item : discovery.artefacts) {
        ASSERT_TRUE(item.project) << item.path.toStdString();
        const auto first = byFolder.constFind(item.project->projectPath);
        if (first == byFolder.cend()) {
            for (const SharedProject &other : std::as_const(byFolder))
                EXPECT_FALSE(item.project.sharesWith(other));
            byFolder.insert(item.project->projectPath, item.project);
        } else {
            EXPECT_TRUE(item.project.sharesWith(*first)) << item.path.toStdString();
        }
    }
    EXPECT_EQ(byFolder.size(), 3 * 30);
    // The discovered projects are the very contexts their items hold.
    for (const SharedProject &project : discovery.projects)
        EXPECT_TRUE(byFolder.value(project->projectPath).sharesWith(project)) << project->projectPath.toStdString();
}
