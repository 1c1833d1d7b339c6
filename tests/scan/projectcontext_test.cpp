#include "scan/projectcontextresolver.h"

#include "support/fakeclock.h"
#include "support/faultyfilesystem.h"
#include "support/treebuilder.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

ProjectContext resolveFolder(const ProjectContextResolver &resolver, const QString &folder,
                             const QDateTime &now = QDateTime::currentDateTimeUtc())
{
    return resolver.resolve(folder, resolver.markers(folder), now);
}

} // namespace

TEST(ProjectContext, MarkersAreExactNamesOfFilesOrFolders)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("app/package.json"))
        .folder(QStringLiteral("app/App.xcodeproj"))
        .file(QStringLiteral("app/.git"), QByteArray("gitdir: ../.git/worktrees/app\n"))
        .file(QStringLiteral("app/Package.JSON"))
        .file(QStringLiteral("app/.gitignore"))
        .file(QStringLiteral("app/README.md"));
    const ProjectContextResolver resolver;
    QStringList markers = resolver.markers(tree.path(QStringLiteral("app")));
    markers.sort();
    EXPECT_EQ(markers,
              (QStringList{QStringLiteral(".git"), QStringLiteral("App.xcodeproj"), QStringLiteral("package.json")}));
    EXPECT_TRUE(resolver.markers(tree.path(QStringLiteral("missing"))).isEmpty());
}

TEST(ProjectContext, UnlistableFolderHasNoMarkers)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("app/package.json"));
    FaultyFileSystem fs;
    fs.fail(FaultyFileSystem::Operation::read, tree.path(QStringLiteral("app")), EACCES);
    const ProjectContextResolver resolver(0, fs);
    EXPECT_TRUE(resolver.markers(tree.path(QStringLiteral("app"))).isEmpty());
}

TEST(ProjectContext, GitFolderAloneIsAProjectWithoutEcosystems)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("repo/.git"));
    const QString repo = tree.path(QStringLiteral("repo"));
    const ProjectContext context = resolveFolder(ProjectContextResolver(), repo);
    EXPECT_TRUE(context.detectedEcosystems.empty());
    EXPECT_EQ(context.repositoryPath, repo);
    EXPECT_FALSE(context.subprojectPath.has_value());
    EXPECT_EQ(context.projectName, QStringLiteral("repo"));
    EXPECT_EQ(context.projectPath, repo);
    EXPECT_FALSE(context.packageManager.has_value());
}

TEST(ProjectContext, PackageInsideRepositoryIsASubproject)
{
    TreeBuilder tree;
    // A linked worktree or a submodule has a ".git" file, not a folder.
    tree.file(QStringLiteral("shop/.git"), QByteArray("gitdir: /elsewhere\n"))
        .file(QStringLiteral("shop/apps/web/package.json"))
        .file(QStringLiteral("shop/apps/web/pnpm-lock.yaml"))
        .file(QStringLiteral("shop/apps/web/yarn.lock"));
    const QString web = tree.path(QStringLiteral("shop/apps/web"));
    const ProjectContext context = resolveFolder(ProjectContextResolver(), web);
    EXPECT_EQ(context.repositoryPath, tree.path(QStringLiteral("shop")));
    EXPECT_EQ(context.subprojectPath, web);
    EXPECT_EQ(context.detectedEcosystems, (EcosystemSet{EcosystemCategory::node}));
    // Several lockfiles: the first in the fixed lookup order wins.
    EXPECT_EQ(context.packageManager, QStringLiteral("pnpm"));
    EXPECT_EQ(context.lockfilePath, web + QStringLiteral("/pnpm-lock.yaml"));
}

TEST(ProjectContext, NestedRepositoryIsItsOwnRoot)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("outer/.git"))
        .folder(QStringLiteral("outer/vendor/inner/.git"))
        .file(QStringLiteral("outer/vendor/inner/lib/Cargo.toml"));
    const ProjectContextResolver resolver;
    EXPECT_EQ(resolver.repositoryRoot(tree.path(QStringLiteral("outer/vendor/inner/lib"))),
              tree.path(QStringLiteral("outer/vendor/inner")));
    EXPECT_EQ(resolver.repositoryRoot(tree.path(QStringLiteral("outer/vendor"))), tree.path(QStringLiteral("outer")));
    EXPECT_EQ(resolver.repositoryRoot(tree.path(QStringLiteral("outer/vendor/../vendor/inner/lib/./"))),
              tree.path(QStringLiteral("outer/vendor/inner")));
    EXPECT_FALSE(resolver.repositoryRoot(QStringLiteral("/")).has_value());
}

TEST(ProjectContext, EcosystemsAndLockfiles)
{
    TreeBuilder tree;
    tree.file(QStringLiteral("kit/Package.swift"))
        .folder(QStringLiteral("kit/App.xcodeproj"))
        .file(QStringLiteral("web/package.json"))
        .file(QStringLiteral("web/yarn.lock"))
        .file(QStringLiteral("bare/package.json"));
    const ProjectContextResolver resolver;

    const ProjectContext kit = resolveFolder(resolver, tree.path(QStringLiteral("kit")));
    EXPECT_EQ(kit.detectedEcosystems, (EcosystemSet{EcosystemCategory::swiftPM, EcosystemCategory::xcode}));
    EXPECT_FALSE(kit.repositoryPath.has_value());
    EXPECT_FALSE(kit.subprojectPath.has_value());

    const ProjectContext web = resolveFolder(resolver, tree.path(QStringLiteral("web")));
    EXPECT_EQ(web.packageManager, QStringLiteral("yarn"));
    EXPECT_EQ(web.lockfilePath, tree.path(QStringLiteral("web/yarn.lock")));

    // Lockfiles are looked for in the project folder only.
    tree.file(QStringLiteral("bare/sub/package.json"));
    const ProjectContext bare = resolveFolder(resolver, tree.path(QStringLiteral("bare/sub")));
    EXPECT_FALSE(bare.packageManager.has_value());
    EXPECT_FALSE(bare.lockfilePath.has_value());
}

TEST(ProjectContext, RecentActivityComparesWithTheWindowStrictly)
{
    FakeClock clock;
    const QDateTime now = clock.now();
    TreeBuilder tree;
    const struct {
        const char *name;
        qint64 ageSeconds;
        double window;
        bool recent;
    } cases[] = {
        {"a", 86400, 86400, false},  {"b", 86399, 86400, true},
        {"c", 3600, 0, false},       {"d", -60, 0, true}, // dated in the future
        {"e", 500000, 604800, true}, {"f", 172800, 172800, false},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        tree.file(name + QStringLiteral("/go.mod")).modified(name, now.addSecs(-c.ageSeconds));
        const ProjectContext context = resolveFolder(ProjectContextResolver(c.window), tree.path(name), now);
        ASSERT_TRUE(context.lastModified.has_value()) << c.name;
        EXPECT_EQ(*context.lastModified, now.addSecs(-c.ageSeconds)) << c.name;
        EXPECT_EQ(context.isRecentlyActive, c.recent) << c.name;
    }
}

TEST(ProjectContext, UnreadableModificationDateIsNeverRecent)
{
    FakeClock clock;
    TreeBuilder tree;
    tree.file(QStringLiteral("app/go.mod")).modified(QStringLiteral("app"), clock.now());
    FaultyFileSystem fs;
    fs.fail(FaultyFileSystem::Operation::status, tree.path(QStringLiteral("app")), EIO);
    const ProjectContextResolver resolver(604800, fs);
    const ProjectContext context = resolveFolder(resolver, tree.path(QStringLiteral("app")), clock.now());
    EXPECT_FALSE(context.lastModified.has_value());
    EXPECT_FALSE(context.isRecentlyActive);
}
