/*
 * Checks which artefacts an ignore rule hides and how a rule is stored as JSON. A rule pairs a
 * kind (folder, project, artefact type or path pattern) with a value, and can be asked in three
 * ways: by itself, as part of a list, or through an IgnoreRuleMatcher that is kept over many
 * artefacts. Tables of expected results fix the meaning of the single rule, and further tests hold
 * the other two ways to the same answers. Folder and project rules depend on symbolic links, so
 * the tests build real folder trees. A file system that fails on request shows what happens when a
 * link or folder cannot be read.
 */
#include "config/ignorerule.h"
#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/storedforms.h"
#include "support/treebuilder.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::FakeHome;
using tarnel::testing::TreeBuilder;
using Kind = IgnoreRule::Kind;

namespace {

// Holds the project half of a table row as plain UTF-8 text. A null repository means that the
// project has no repository path, which differs from an empty one.
struct ProjectSpec {
    const char *name;
    const char *path;
    const char *repository = nullptr;
};

// One row: a rule, an item with or without a project, and whether the rule should match it.
struct MatchCase {
    Kind kind;
    QString value;
    // The item's path is standardized before it is matched, whereas a pattern is taken as written.
    // The pattern "/p/r" therefore matches "/p/./q/../r/", but the same two texts the other way
    // round do not match.
    QString path;
    // A project rule compares its value with the project's name, ignoring case, or takes it as a
    // folder that holds the project path or the repository path. The item's own path plays no
    // part, so an item without a project is never matched by this kind.
    std::optional<ProjectSpec> project;
    bool expected;
    // Printed when the row fails, and says which rule of matching the row stands for.
    const char *note;
};

// "{H}" stands for the fake home folder in values and paths.
QString withHome(QString text, const QString &home)
{
    // QString::replace changes the string in place; the text was passed by value, so the table row
    // stays as it was.
    return text.replace(QStringLiteral("{H}"), home);
}

// Builds the least an item needs for matching, with a new id on every call. The display name is
// what follows the last slash, so it is empty for a path that ends in one.
ArtefactItem itemAt(const QString &path, ArtefactType type = ArtefactType::other)
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = path;
    item.displayName = path.section(QLatin1Char('/'), -1);
    item.artefactType = type;
    return item;
}

// The same word in two Unicode spellings: the first has one character for the accented letter, the
// second a plain e followed by a combining accent. They look alike but differ in length and in
// every byte comparison, which is what the canonical equivalence rows rely on.
const QString nfcCafe = QString::fromUtf8("caf\u00e9");
const QString nfdCafe = QString::fromUtf8("cafe\u0301");

TEST(IgnoreRuleMatching, TableOfKindsValuesAndPaths)
{
    FakeHome home;
    // The rows that begin with "~" expect it to stand for this folder.
    const QString h = home.path();
    // {H}/link points at {H}/Volumes/dev; {H}/devlink/app points into it too.
    TreeBuilder tree(h);
    // The accented folder exists on disk in the composed spelling only, while the rows use both
    // spellings for rules and items.
    tree.folder(QStringLiteral("Volumes/dev/app/build"))
        .symlink(QStringLiteral("link"), h + QStringLiteral("/Volumes/dev"))
        .folder(QStringLiteral("Projects/") + nfcCafe);

    const std::vector<MatchCase> cases = {
        {Kind::pathPattern, "node_modules", "{H}/app/node_modules", {}, true, "component name"},
        {Kind::pathPattern, "NODE_MODULES", "{H}/app/node_modules", {}, true, "case-insensitive"},
        {Kind::pathPattern, "node_modules", "{H}/node_modules/pkg/build", {}, true, "any component, not only the last"},
        {Kind::pathPattern,
         "*.xcarchive",
         "{H}/Library/Developer/Xcode/Archives/2024-05-01/App 1.xcarchive",
         {},
         true,
         "star"},
        {Kind::pathPattern, "build?", "/p/build1", {}, true, "question mark"},
        {Kind::pathPattern, "build?", "/p/build12", {}, false, "one character only"},
        {Kind::pathPattern, "a.b", "/p/aXb", {}, false, "a dot is literal"},
        {Kind::pathPattern, "a+(b)[c]", "/p/A+(B)[C]", {}, true, "regular-expression characters are literal"},
        {Kind::pathPattern, "*", "/any/item", {}, true, "star alone"},
        {Kind::pathPattern, "", "/any/item", {}, false, "empty pattern"},
        {Kind::pathPattern, " \t ", "/any/item", {}, false, "spaces only"},
        {Kind::pathPattern, "  node_modules\t", "/a/node_modules", {}, true, "spaces trimmed"},
        {Kind::pathPattern, "**/node_modules", "{H}/app/node_modules", {}, true, "double star then name"},
        {Kind::pathPattern, "**/node_modules", "{H}/app/node_modules/x", {}, false, "the last component must match"},
        {Kind::pathPattern, "node_modules/", "{H}/app/node_modules", {}, false, "a separator covers the whole path"},
        {Kind::pathPattern, "~/Projects/**", "{H}/Projects", {}, true, "double star matches zero components"},
        {Kind::pathPattern, "~/Projects/**", "{H}/Projects/app/build", {}, true, "double star matches several"},
        {Kind::pathPattern, "/p/**/build/**/x", "/p/a/build/b/c/x", {}, true, "two double stars"},
        {Kind::pathPattern, "/p/**/build/**/x", "/p/a/b/c/x", {}, false, "two double stars, middle missing"},
        {Kind::pathPattern, "/p/a**b", "/p/aXYb", {}, true, "double star inside a component is a star"},
        {Kind::pathPattern, "/Users/*/app/build", "/Users/ana/app/build", {}, true, "star in a whole-path pattern"},
        {Kind::pathPattern, "//Users//ana/", "/Users/ana", {}, true, "empty pieces dropped"},
        {Kind::pathPattern, "**/", "/any/item", {}, true, "double star alone"},
        {Kind::pathPattern, "/", "/any/item", {}, false, "no components"},
        {Kind::pathPattern, "volumes", "docker://local/volumes", {}, true, "Docker pseudo URL"},
        {Kind::pathPattern, "~/link/**", "{H}/Volumes/dev/app", {}, false, "patterns do not resolve links"},
        {Kind::pathPattern, "/p/./q/../r", "/p/r", {}, false, "the pattern is not standardized"},
        {Kind::pathPattern, "/p/r", "/p/./q/../r/", {}, true, "the path is standardized"},
        {Kind::folder, "~/Projects/app", "{H}/Projects/app/node_modules", {}, true, "below the folder"},
        {Kind::folder, "~/Projects/app", "{H}/Projects/app", {}, true, "a folder contains itself"},
        {Kind::folder, "~/Projects/app/", "{H}/Projects/app/build", {}, true, "trailing separator ignored"},
        {Kind::folder, "~/Projects/app", "{H}/Projects/application/build", {}, false, "prefix of a name"},
        {Kind::folder, "~/Projects/app", "{H}/projects/app/build", {}, false, "case-sensitive"},
        {Kind::folder, "/", "/any/item", {}, true, "the root contains everything"},
        {Kind::folder, "~/link", "{H}/Volumes/dev/app/build", {}, true, "link in the rule resolved"},
        {Kind::folder, "~/Volumes/dev", "{H}/link/app/build", {}, true, "link in the item resolved"},
        {Kind::folder,
         "{H}/link/../Volumes/dev",
         "{H}/Volumes/dev/app",
         {},
         true,
         "dot-dot standardized before resolving"},
        {Kind::folder, "~/Projects/" + nfdCafe, "{H}/Projects/" + nfcCafe + "/build", {}, true, "canonical equivalence"},
        {Kind::folder,
         "~/Projects/" + nfcCafe,
         "{H}/Projects/" + nfdCafe + "/x",
         {},
         true,
         "canonical equivalence, other way"},
        {Kind::folder, "", "/any/item", {}, false, "mended: an empty folder matches nothing"},
        {Kind::folder, "Projects", "/Projects/x", {}, false, "mended: a relative folder matches nothing"},
        {Kind::folder, ".", "/x", {}, false, "mended: the current folder is never meant"},
        {Kind::folder, "~nosuchuser-tarnel/x", "/x", {}, false, "mended: an unknown user's home stays relative"},
        {Kind::project, "myapp", "/p/MyApp/node_modules", ProjectSpec{"MyApp", "/p/MyApp"}, true,
         "name, case-insensitive"},
        {Kind::project, nfdCafe.toUpper(), "/p/x", ProjectSpec{"caf\u00e9", "/p/x"}, true,
         "name, canonical equivalence"},
        {Kind::project, "~/Projects/mono", "{H}/Projects/mono/packages/web/dist",
         ProjectSpec{"web", "{H}/Projects/mono/packages/web"}, true, "project path inside the folder"},
        {Kind::project, "/Users/ana/Projects/mono", "/x",
         ProjectSpec{"other", "/Users/ana/Projects/other", "/Users/ana/Projects/mono"}, true, "repository path"},
        {Kind::project, "/Users/ana/Projects/mono", "/Users/ana/Projects/mono/x",
         ProjectSpec{"other", "/Users/ana/Projects/other"}, false, "the item path is not tested"},
        {Kind::project, "MyApp", "/p/MyApp/node_modules", {}, false, "an item without a project"},
        {Kind::project, "", "/p/x", ProjectSpec{"x", "/p/x"}, false,
         "mended: an empty project value matches no folder"},
        {Kind::project, "p", "/p/x", ProjectSpec{"x", "/p"}, false,
         "mended: a relative project value matches no folder"},
        {Kind::project, "app", "/p/x", ProjectSpec{"App", "/p/App"}, true, "mended rule still compares names"},
        {Kind::artefactType, "nodeModules", "/p/node_modules", {}, true, "raw value"},
        {Kind::artefactType, "NodeModules", "/p/node_modules", {}, false, "raw value, exact"},
        {Kind::artefactType, " nodeModules", "/p/node_modules", {}, false, "raw value, not trimmed"},
    };

    for (const MatchCase &c : cases) {
        // Every item gets the nodeModules type, so the artefactType rows differ in the rule's
        // value alone.
        ArtefactItem item = itemAt(withHome(c.path, h), ArtefactType::nodeModules);
        if (c.project) {
            ProjectContext project;
            project.projectName = QString::fromUtf8(c.project->name);
            project.projectPath = withHome(QString::fromUtf8(c.project->path), h);
            // The field stays unset unless the row gives a repository. This separates the row that
            // matches by its repository path from the next one, where the same rule value finds
            // nothing.
            if (c.project->repository)
                project.repositoryPath = withHome(QString::fromUtf8(c.project->repository), h);
            item.project = project;
        }
        const IgnoreRule rule(c.kind, withHome(c.value, h));
        EXPECT_EQ(rule.matches(item), c.expected)
            << c.note << ": " << rawValue(c.kind).toStdString() << " '" << rule.value().toStdString() << "' against "
            << item.path.toStdString();
        // The static function must give the same answer from the raw path and pattern, trimming
        // and blank patterns included.
        if (c.kind == Kind::pathPattern) {
            EXPECT_EQ(IgnoreRule::pathPatternMatches(item.path, rule.value()), c.expected) << c.note;
        }
    }
}

TEST(IgnoreRuleMatching, AnyMatchesAgreesWithTheRulesOneByOne)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("real/app")).symlink(QStringLiteral("link"), tree.path(QStringLiteral("real")));
    // Only the last rule can match the first item; the two before it make sure that the search
    // goes on after a miss.
    const QList<IgnoreRule> rules{
        IgnoreRule(Kind::artefactType, QStringLiteral("dsym")),
        IgnoreRule(Kind::folder, tree.path(QStringLiteral("elsewhere"))),
        IgnoreRule(Kind::project, tree.path(QStringLiteral("real"))),
    };
    // The item is reached through the link while the rules name the real folder, so a match needs
    // link/app to be resolved to real/app.
    ArtefactItem inside = itemAt(tree.path(QStringLiteral("link/app/build")));
    ProjectContext project;
    project.projectName = QStringLiteral("app");
    project.projectPath = tree.path(QStringLiteral("link/app"));
    inside.project = project;
    const ArtefactItem outside = itemAt(tree.path(QStringLiteral("other/build")));

    EXPECT_TRUE(IgnoreRule::anyMatches(rules, inside));
    EXPECT_FALSE(IgnoreRule::anyMatches(rules, outside));
    // With no rules at all, nothing is hidden.
    EXPECT_FALSE(IgnoreRule::anyMatches({}, inside));
    EXPECT_TRUE(IgnoreRule::anyMatches({IgnoreRule(Kind::folder, tree.path(QStringLiteral("real")))}, inside));
}

// The matcher resolves shared folders once and an artefact by its parent and
// name; each rule alone, and all of them together over artefacts that follow
// each other, must give what the rules give one by one.
TEST(IgnoreRuleMatching, MatcherAgreesWithTheRulesOneByOne)
{
    TreeBuilder tree;
    // The link "out" climbs four levels from the web folder, through packages, repo and real, to
    // the top of the tree, and then enters elsewhere/out. Its target is relative to where the link
    // really lies, also when it is reached through "link" or "relative". The dangling link points
    // at a folder that is never made.
    tree.folder(QStringLiteral("real/repo/packages/web/node_modules"))
        .folder(QStringLiteral("real/repo/packages/web/dist"))
        .folder(QStringLiteral("real/ab/build"))
        .folder(QStringLiteral("real/abc/build"))
        .folder(QStringLiteral("real/") + nfdCafe + QStringLiteral("/build"))
        .folder(QStringLiteral("elsewhere/out"))
        .symlink(QStringLiteral("link"), tree.path(QStringLiteral("real")))
        .symlink(QStringLiteral("relative"), QStringLiteral("real/repo"))
        .symlink(QStringLiteral("real/repo/packages/web/out"), QStringLiteral("../../../../elsewhere/out"))
        .symlink(QStringLiteral("real/repo/packages/web/dangling"), tree.path(QStringLiteral("nowhere")));

    struct ItemSpec {
        // Relative to the top of the tree. Some of these paths are missing on disk, as an artefact
        // may be removed between the scan and the check.
        const char *path;
        // Left null for an item without a project; the repository is then not looked at.
        const char *projectPath = nullptr;
        const char *repository = nullptr;
    };
    // Artefacts of one folder follow each other, as a scan delivers them.
    const ItemSpec items[] = {
        {"real/repo/packages/web/node_modules", "real/repo/packages/web", "real/repo"},
        {"real/repo/packages/web/dist", "real/repo/packages/web", "real/repo"},
        {"real/repo/packages/web/out", "real/repo/packages/web", "real/repo"},
        {"real/repo/packages/web/dangling", "real/repo/packages/web", "real/repo"},
        {"real/repo/packages/web/removed-since-the-scan", "real/repo/packages/web", "real/repo"},
        {"link/repo/packages/web/dist", "link/repo/packages/web", "link/repo"},
        {"link/repo/packages/web/out", "link/repo/packages/web", "link/repo"},
        {"relative/packages/web/dist", "relative/packages/web", "relative"},
        {"link/repo/packages/web/dangling", "link/repo/packages/web", "link/repo"},
        {"real/repo/packages/web/removed/since/the/scan"},
        {"real/ab/build"},
        {"real/abc/build"},
        {"link/abc/./build/../build/"},
        {"link/caf\u00e9/build"},
        {"real/cafe\u0301/build"},
        {"real"},
        {"link"},
    };
    // Each value is used for a folder rule and for a project rule. Among them are links, a link to
    // nowhere, missing folders, both spellings of the accented name, and real/ab, whose name is a
    // prefix of its neighbour real/abc.
    const QString folderValues[] = {
        QStringLiteral("real/repo"),
        QStringLiteral("link/repo"),
        QStringLiteral("relative"),
        QStringLiteral("elsewhere"),
        QStringLiteral("real/ab"),
        QStringLiteral("link/caf\u00e9"),
        QStringLiteral("real/") + nfdCafe,
        QStringLiteral("real/repo/packages/web/out"),
        QStringLiteral("real/repo/packages/web/dangling"),
        QStringLiteral("nowhere"),
        QStringLiteral("link/repo/packages/web/removed"),
        QStringLiteral("real"),
    };

    QList<IgnoreRule> rules;
    // The rules are appended in pairs, folder then project, and the selection of the first eight
    // further down relies on this order.
    for (const QString &value : folderValues) {
        rules.append(IgnoreRule(Kind::folder, tree.path(value)));
        rules.append(IgnoreRule(Kind::project, tree.path(value)));
    }
    // These last rules cover the extremes: the root contains any absolute path, while a relative
    // folder and a pattern of spaces match nothing.
    rules.append(IgnoreRule(Kind::folder, QStringLiteral("/")));
    rules.append(IgnoreRule(Kind::folder, QStringLiteral("relative/folder")));
    // Matches by name, since the projects below are called "web" and case is ignored.
    rules.append(IgnoreRule(Kind::project, QStringLiteral("WEB")));
    rules.append(IgnoreRule(Kind::artefactType, QStringLiteral("nodeModules")));
    rules.append(IgnoreRule(Kind::artefactType, QStringLiteral("noSuchType")));
    rules.append(IgnoreRule(Kind::pathPattern, QStringLiteral("**/link/**/dist")));
    rules.append(IgnoreRule(Kind::pathPattern, QStringLiteral("CAF\u00c9")));
    rules.append(IgnoreRule(Kind::pathPattern, QStringLiteral("  ")));

    QList<ArtefactItem> artefacts;
    for (const ItemSpec &spec : items) {
        // The table's items are all typed dist, whatever their folder is called, so the
        // nodeModules rule finds nothing among them.
        ArtefactItem item = itemAt(tree.path(QString::fromUtf8(spec.path)), ArtefactType::dist);
        if (spec.projectPath) {
            ProjectContext project;
            project.projectName = QStringLiteral("web");
            project.projectPath = tree.path(QString::fromUtf8(spec.projectPath));
            if (spec.repository)
                project.repositoryPath = tree.path(QString::fromUtf8(spec.repository));
            item.project = project;
        }
        artefacts.append(item);
    }
    // A Docker volume has a pseudo URL instead of a path on disk, and the matcher has to cope with
    // it between ordinary folders.
    artefacts.append(itemAt(QStringLiteral("docker://local/volumes"), ArtefactType::dockerVolume));
    // The same folder as the first item but with the nodeModules type, so that the artefactType
    // rule has something to match.
    artefacts.append(
        itemAt(tree.path(QStringLiteral("real/repo/packages/web/node_modules")), ArtefactType::nodeModules));

    int matchedPairs = 0;
    for (const IgnoreRule &rule : rules) {
        // One matcher serves all artefacts in turn, so whatever it remembers from one folder is
        // put to the test by the next.
        IgnoreRuleMatcher matcher({rule});
        for (const ArtefactItem &item : artefacts) {
            // The expectation comes from the rule itself. This loop therefore proves agreement
            // only; the table of kinds above says what the right answers are.
            const bool expected = rule.matches(item);
            matchedPairs += expected ? 1 : 0;
            EXPECT_EQ(matcher.anyMatches(item), expected)
                << rawValue(rule.kind()).toStdString() << " '" << rule.value().toStdString() << "' against "
                << item.path.toStdString();
        }
    }
    // Agreement would mean little if nearly all answers were the same. There are 32 rules and 19
    // artefacts, 608 pairs, so the matches have to number from 41 to 303.
    EXPECT_GT(matchedPairs, 40) << "the table must hold matches as well as misses";
    EXPECT_LT(matchedPairs, rules.size() * artefacts.size() / 2);

    // Without the rules that match everything, some artefacts go through.
    const QList<IgnoreRule> narrow = rules.mid(0, 8);
    // This matcher holds several rules at once: the folder and project pairs for real/repo,
    // link/repo, relative and elsewhere.
    IgnoreRuleMatcher all(narrow);
    int kept = 0;
    for (const ArtefactItem &item : artefacts) {
        const bool expected = IgnoreRule::anyMatches(narrow, item);
        // Counts the artefacts that no rule hides. Without at least one, a matcher that always
        // said yes would pass this loop too.
        kept += expected ? 0 : 1;
        EXPECT_EQ(all.anyMatches(item), expected) << item.path.toStdString();
    }
    EXPECT_GT(kept, 0);
}

// A rule is kept for the whole run, a link can be pointed elsewhere meanwhile.
TEST(IgnoreRuleMatching, FolderRuleThroughALinkRepointedAfterTheRuleWasMadeFollowsTheLink)
{
    TreeBuilder tree;
    tree.folder(QStringLiteral("first/build")).folder(QStringLiteral("second/build"));
    tree.symlink(QStringLiteral("current"), tree.path(QStringLiteral("first")));
    // Made while the link still points at the first folder. The rule must keep the path as given
    // and not the target it had at this moment.
    const IgnoreRule rule(Kind::folder, tree.path(QStringLiteral("current")));
    const ArtefactItem inFirst = itemAt(tree.path(QStringLiteral("first/build")));
    const ArtefactItem inSecond = itemAt(tree.path(QStringLiteral("second/build")));
    EXPECT_TRUE(IgnoreRuleMatcher({rule}).anyMatches(inFirst));

    // A link cannot be changed in place, so it is removed and made again. If the removal fails,
    // the rest would still see the old target, hence the ASSERT.
    ASSERT_TRUE(QFile::remove(tree.path(QStringLiteral("current"))));
    tree.symlink(QStringLiteral("current"), tree.path(QStringLiteral("second")));
    // A new matcher is made after the change, because a matcher resolves shared folders once. The
    // rule, in contrast, is the same object as before and has to look the link up again on each
    // call.
    IgnoreRuleMatcher matcher({rule});
    EXPECT_FALSE(matcher.anyMatches(inFirst));
    EXPECT_TRUE(matcher.anyMatches(inSecond));
    EXPECT_FALSE(rule.matches(inFirst));
    EXPECT_TRUE(rule.matches(inSecond));
}

// Folders are resolved through the file system the matcher or the rule is
// given. A link that cannot be resolved there is compared as it stands, so a
// fault hides nothing it should not; a folder that cannot be opened is looked
// at name by name instead, with the same answer.
TEST(IgnoreRuleMatching, FoldersAreResolvedThroughTheFileSystemItIsGiven)
{
    using Operation = tarnel::testing::FaultyFileSystem::Operation;
    TreeBuilder tree;
    tree.folder(QStringLiteral("real/app/build")).symlink(QStringLiteral("link"), tree.path(QStringLiteral("real")));
    const ArtefactItem build = itemAt(tree.path(QStringLiteral("real/app/build")));
    const IgnoreRule throughLink(Kind::folder, tree.path(QStringLiteral("link")));
    const IgnoreRule direct(Kind::folder, tree.path(QStringLiteral("real")));

    struct Case {
        const char *what;
        // Empty means that nothing fails, which shows that the following row fails because of its
        // fault and not because of the tree.
        std::optional<Operation> operation;
        QString path;
        // Refers to one of the two rules above, which outlive the table.
        const IgnoreRule &rule;
        bool expected;
    };
    // When the link cannot be resolved, the rule's folder stays ".../link", which does not contain
    // ".../real/app/build", so the artefact remains visible. When the artefact's parent cannot be
    // opened, the answer must still be a match.
    const Case cases[] = {
        {"no fault: the link is followed", std::nullopt, QString(), throughLink, true},
        {"the link cannot be resolved", Operation::resolve, tree.path(QStringLiteral("link")), throughLink, false},
        {"the artefact's folder cannot be opened", Operation::open, tree.path(QStringLiteral("real/app")), direct,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file system, so a fault set for one does not reach the next.
        tarnel::testing::FaultyFileSystem fs;
        if (c.operation)
            fs.fail(*c.operation, c.path, EIO);
        // All three ways of asking take the file system as an argument and must agree under the
        // same fault.
        EXPECT_EQ(IgnoreRuleMatcher({c.rule}, fs).anyMatches(build), c.expected);
        EXPECT_EQ(c.rule.matches(build, fs), c.expected);
        EXPECT_EQ(IgnoreRule::anyMatches({c.rule}, build, fs), c.expected);
    }
}

TEST(IgnoreRuleMatching, DoubleStarPatternAgainstDeepPathFinishesAtOnce)
{
    // Trying every split for each "**" would take about C(60, 20) steps here.
    QString pattern;
    for (int i = 0; i < 20; ++i)
        pattern += QStringLiteral("/**/a");
    pattern += QStringLiteral("/**/b");
    QString path;
    for (int i = 0; i < 60; ++i)
        path += QStringLiteral("/a");
    path += QStringLiteral("/c");

    EXPECT_FALSE(IgnoreRule::pathPatternMatches(path, pattern));
    // With "/b" added the same pattern matches, because the last "**" takes up the remaining
    // components, "c" included. The quick refusal above is thus not bought by giving up too early.
    EXPECT_TRUE(IgnoreRule::pathPatternMatches(path + QStringLiteral("/b"), pattern));
    // The same trap inside a single component, with stars in place of double stars and a final "b"
    // that the text lacks.
    const QString stars = QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*b");
    EXPECT_FALSE(IgnoreRule::globMatches(stars, QString(200, QLatin1Char('a'))));
}

TEST(IgnoreRuleMatching, ComponentsAndGlobsDirectly)
{
    using L = QList<QString>;
    // An empty pattern list matches an empty path list and nothing else, whereas a lone "**" is
    // also content with no components.
    EXPECT_TRUE(IgnoreRule::componentsMatch({}, {}));
    EXPECT_FALSE(IgnoreRule::componentsMatch({}, L{"a"}));
    EXPECT_TRUE(IgnoreRule::componentsMatch(L{"**"}, {}));
    // Two double stars in a row are allowed: one takes "a", the other takes nothing, and "b"
    // matches itself.
    EXPECT_TRUE(IgnoreRule::componentsMatch(L{"**", "**", "b"}, L{"a", "b"}));
    EXPECT_FALSE(IgnoreRule::componentsMatch(L{"a", "**"}, L{"b"}));
    // Here "*" takes "a", "**" takes "b", and "c?" takes "cd".
    EXPECT_TRUE(IgnoreRule::componentsMatch(L{"*", "**", "c?"}, L{"a", "b", "cd"}));
    // A star accepts empty text, while a question mark needs exactly one character.
    EXPECT_TRUE(IgnoreRule::globMatches(QStringLiteral("*"), QString()));
    EXPECT_FALSE(IgnoreRule::globMatches(QStringLiteral("?"), QString()));
    // This character lies outside the basic plane and fills two QChars, yet it counts as one for
    // the question mark. Matching QChar by QChar would fail here.
    EXPECT_TRUE(IgnoreRule::globMatches(QStringLiteral("?"), QString::fromUtf8("\U0001F600")));
    // Case is ignored for accented letters too, not just for ASCII.
    EXPECT_TRUE(IgnoreRule::globMatches(QStringLiteral("\u00c9T\u00c9"), QStringLiteral("\u00e9t\u00e9")));
    EXPECT_FALSE(IgnoreRule::globMatches(QStringLiteral("a*"), QStringLiteral("ab/c"))) << "a star never spans a slash";
    EXPECT_FALSE(IgnoreRule::globMatches(QStringLiteral("a?c"), QStringLiteral("a/c")));
    // A slash written in the glob matches a slash in the text, so only the wildcards are kept from
    // crossing it.
    EXPECT_TRUE(IgnoreRule::globMatches(QStringLiteral("a*/c?"), QStringLiteral("AB/cd")));
}

TEST(IgnoreRuleJson, RoundTripAndDefaultsOfMissingKeys)
{
    // A UTC time in whole seconds, because the stored text has no fraction and the equality check
    // after reading would otherwise fail.
    const QDateTime created(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    // The label is set and the rule is disabled, so neither field can come back right merely by
    // its default.
    const IgnoreRule labelled(Kind::folder, QStringLiteral("~/a"), QStringLiteral("a"), created, false);
    const QJsonObject json = toJson(labelled);
    EXPECT_EQ(json.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2026-03-01T09:30:00Z"));
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), labelled.id().toString(QUuid::WithoutBraces).toUpper());
    const Result<IgnoreRule> back = ignoreRuleFromJson(json);
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(*back, labelled);

    // A missing label is left out of the object instead of being written as null.
    const IgnoreRule unlabelled(Kind::pathPattern, QStringLiteral("*.log"));
    EXPECT_FALSE(toJson(unlabelled).contains(QStringLiteral("label")));

    // Reading is more lenient than writing: a label of null counts as a missing one.
    const QJsonObject minimal{{"kind", "artefactType"}, {"value", "nodeModules"}, {"label", QJsonValue()}};
    // The same object is read twice, so that the id made up for each reading can be compared.
    const Result<IgnoreRule> first = ignoreRuleFromJson(minimal);
    const Result<IgnoreRule> second = ignoreRuleFromJson(minimal);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id(), second->id()) << "a rule without id gets a fresh one on every read";
    EXPECT_TRUE(first->enabled());
    EXPECT_FALSE(first->label());
    // The missing date gets a fixed value and not the time of reading, so it is the same on every
    // start. Its text is the earliest date that the date parser accepts.
    EXPECT_EQ(first->createdAt(), distantPast());
    EXPECT_EQ(toJson(*first).value(QStringLiteral("createdAt")).toString(), QStringLiteral("0001-01-01T00:00:00Z"));

    // The kind and the value are required, and the kind must be spelled exactly. A field that is
    // present with the wrong type or with unreadable text makes the whole rule fail; it is not
    // quietly replaced by its default, so "enabled": "yes" is no rule at all.
    const QJsonObject refused[] = {
        {{"value", "x"}},
        {{"kind", "folder"}},
        {{"kind", "Folder"}, {"value", "x"}},
        {{"kind", "folder"}, {"value", 3}},
        {{"kind", "folder"}, {"value", "x"}, {"enabled", "yes"}},
        {{"kind", "folder"}, {"value", "x"}, {"id", "not-a-uuid"}},
        {{"kind", "folder"}, {"value", "x"}, {"createdAt", "yesterday"}},
    };
    for (const QJsonObject &object : refused)
        EXPECT_FALSE(ignoreRuleFromJson(object)) << QJsonDocument(object).toJson().toStdString();
}

TEST(IgnoreRuleJson, EqualityTakesEveryField)
{
    const QDateTime created(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    // Shared by the rules below so that they differ in one field at a time.
    const QUuid id = QUuid::createUuid();
    const IgnoreRule rule(Kind::folder, QStringLiteral("/a"), std::nullopt, created, true, id);
    EXPECT_EQ(rule, IgnoreRule(Kind::folder, QStringLiteral("/a"), std::nullopt, created, true, id));
    // Without the last argument the constructor makes a new id, and that alone makes the rules
    // unequal.
    EXPECT_NE(rule, IgnoreRule(Kind::folder, QStringLiteral("/a"), std::nullopt, created, true));
    EXPECT_NE(rule, IgnoreRule(Kind::project, QStringLiteral("/a"), std::nullopt, created, true, id));
    EXPECT_NE(rule, IgnoreRule(Kind::folder, QStringLiteral("/a"), QStringLiteral("a"), created, true, id));
    EXPECT_NE(rule, IgnoreRule(Kind::folder, QStringLiteral("/a"), std::nullopt, created, false, id));
    // Equal rules must have equal hashes, or a QSet or QHash would not find them again. The
    // reverse is not required, so unequal rules are not checked for different hashes.
    EXPECT_EQ(qHash(rule), qHash(IgnoreRule(Kind::folder, QStringLiteral("/a"), std::nullopt, created, true, id)));
}

} // namespace

// These texts stand in saved rules. Since reading refuses an unknown kind, changing one of them
// would make rules that are already stored unreadable, even if the enum and the code still agreed
// with each other.
TEST(IgnoreRule, StoredKindsArePinned)
{
    tarnel::testing::expectStoredForms<Kind>({
        {Kind::folder, "folder"},
        {Kind::project, "project"},
        {Kind::artefactType, "artefactType"},
        {Kind::pathPattern, "pathPattern"},
    });
}
