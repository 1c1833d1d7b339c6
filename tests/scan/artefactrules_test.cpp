/*
 * Pins the rules a scan relies on: which folder names, alone or with their parent's name, count as
 * artefacts, which names mark a project or stop the descent, which paths are protected, and how a
 * rule's base safety turns into the level for one concrete path. Longer expectations sit in tables
 * that a loop runs through. The kinds that matchArtefactRule returns are also the input to
 * effectiveSafety, so a changed base level shows up in both tests. Names come in a text form and a
 * byte form, and the two have to agree. The paths are plain strings; no test creates files for
 * them.
 */
#include "scan/artefactrules.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tarnel;

namespace {

// One lookup and its expected result. A row whose type is nullopt expects no match, and its
// remaining fields are then not looked at, which is why such rows stop there. A null hint expects
// a rule without any rebuild hint.
struct RuleCase {
    const char *name;
    const char *parent; // null: no parent name given
    std::optional<ArtefactType> type;
    EcosystemCategory ecosystem = EcosystemCategory::other;
    SafetyLevel safety = SafetyLevel::reviewFirst;
    const char *hint = nullptr;
};

// A null parent looks the name up alone, while an empty string would be passed on as a parent's
// name. Rows use this to tell rules that need a parent from those that match anywhere.
std::optional<ArtefactKind> match(const RuleCase &c)
{
    // Both strings are named locals because the views only point into them and have to stay valid
    // during the call.
    const QString name = QString::fromUtf8(c.name);
    if (!c.parent)
        return matchArtefactRule(QStringView(name));
    const QString parent = QString::fromUtf8(c.parent);
    return matchArtefactRule(QStringView(name), QStringView(parent));
}

} // namespace

TEST(ArtefactRules, FolderNamesMatchExactlyAndCaseSensitively)
{
    // "Build" matches only under exactly "Carthage", while lower-case "build" is another rule that
    // matches with that parent or none. Near misses such as "node_modules2", "output" and "env"
    // keep a rule from turning into a prefix or case-blind match.
    const RuleCase cases[] = {
        {"node_modules", "app", ArtefactType::nodeModules, EcosystemCategory::node, SafetyLevel::safe, "npm install"},
        {"Node_Modules", "app", std::nullopt},
        {"NODE_MODULES", "app", std::nullopt},
        {"node_modules2", "app", std::nullopt},
        {"Build", "Carthage", ArtefactType::carthageBuild, EcosystemCategory::xcode, SafetyLevel::safe,
         "carthage bootstrap"},
        {"Build", "carthage", std::nullopt},
        {"Build", "app", std::nullopt},
        {"Build", nullptr, std::nullopt},
        {"build", "Carthage", ArtefactType::build, EcosystemCategory::other, SafetyLevel::reviewFirst},
        {"build", nullptr, ArtefactType::build, EcosystemCategory::other, SafetyLevel::reviewFirst},
        {".env-venv", "p", ArtefactType::pythonVenv, EcosystemCategory::python, SafetyLevel::reviewFirst},
        {"venv", "p", ArtefactType::pythonVenv, EcosystemCategory::python, SafetyLevel::reviewFirst},
        {".env", "p", std::nullopt},
        {"env", "p", std::nullopt},
        {"out", "p", ArtefactType::dist, EcosystemCategory::other, SafetyLevel::reviewFirst},
        {"dist", "p", ArtefactType::dist, EcosystemCategory::other, SafetyLevel::reviewFirst},
        {"output", "p", std::nullopt},
        {"target", "p", ArtefactType::rustTarget, EcosystemCategory::rust, SafetyLevel::safe, "cargo build"},
        {"Target", "p", std::nullopt},
        {".gradle", "p", ArtefactType::gradleProjectBuild, EcosystemCategory::gradle,
         SafetyLevel::rebuildableButCostly},
        {"Pods", "ios", ArtefactType::cocoapods, EcosystemCategory::xcode, SafetyLevel::safe, "pod install"},
        {"pods", "ios", std::nullopt},
        {".swiftpm", "p", ArtefactType::swiftPMMetadata, EcosystemCategory::swiftPM, SafetyLevel::reviewFirst},
        {".svelte-kit", "p", ArtefactType::svelteKitCache, EcosystemCategory::node, SafetyLevel::safe},
        {"__pycache__", "p", ArtefactType::pycache, EcosystemCategory::python, SafetyLevel::safe},
        {"", "p", std::nullopt},
    };
    for (const RuleCase &c : cases) {
        // The parent may be null, which cannot be appended to a std::string, so the trace shows a
        // placeholder instead.
        SCOPED_TRACE(std::string(c.name) + " in " + (c.parent ? c.parent : "(none)"));
        const std::optional<ArtefactKind> kind = match(c);
        // An ASSERT, since it leaves the test on a mismatch: past this line the kind and the
        // expected type are both set or both empty, so the dereferences below are valid.
        ASSERT_EQ(kind.has_value(), c.type.has_value());
        if (!kind)
            continue;
        EXPECT_EQ(kind->type, *c.type);
        EXPECT_EQ(kind->ecosystem, c.ecosystem);
        EXPECT_EQ(kind->baseSafety, c.safety);
        EXPECT_EQ(kind->rebuildHint, c.hint ? std::optional<QString>(QString::fromUtf8(c.hint)) : std::nullopt);
        // Holds for every matching row: the walk is not to go on inside an artefact, and each rule
        // has a reason to show.
        EXPECT_TRUE(kind->stopDescent);
        EXPECT_FALSE(kind->reason.isEmpty());
    }
}

TEST(ArtefactRules, ByteAndTextFormsAgree)
{
    EXPECT_EQ(matchArtefactRule(QByteArrayView("Build"), QByteArrayView("Carthage"))->type,
              ArtefactType::carthageBuild);
    // "Build" needs its parent, so an empty parent view gives no match, just as the lookup by name
    // alone does.
    EXPECT_FALSE(matchArtefactRule(QByteArrayView("Build"), QByteArrayView()).has_value());
    // A non-ASCII name never collides with an ASCII rule name.
    EXPECT_FALSE(matchArtefactRule(QStringView(u"n\u00f6de_modules")).has_value());
}

TEST(ArtefactRules, ReviewReasonsUseEmDashes)
{
    // The whole sentence is compared, so a hyphen in place of the dash fails. Neither rule needs a
    // parent.
    EXPECT_EQ(matchArtefactRule(QStringView(u".swiftpm"))->reason,
              QStringLiteral("SwiftPM metadata; may contain editor state \u2014 review before cleaning."));
    EXPECT_EQ(matchArtefactRule(QStringView(u"dist"))->reason,
              QStringLiteral("Distribution output; may contain release artefacts \u2014 review first."));
}

TEST(ArtefactRules, NeverDescendNamesAreNoRuleNames)
{
    // The two lists have to stay disjoint, or one name would be both an artefact to report and a
    // folder to pass over. Check both lists when adding a name to either.
    for (const QString &name : neverDescendNames()) {
        EXPECT_FALSE(matchArtefactRule(QStringView(name), QStringView(u"p")).has_value()) << name.toStdString();
        EXPECT_TRUE(isNeverDescendName(QByteArrayView(name.toUtf8())));
    }
    // The lookup must not fold case, so these spellings are refused.
    EXPECT_FALSE(isNeverDescendName(QByteArrayView(".GIT")));
    EXPECT_FALSE(isNeverDescendName(QByteArrayView("derivedData")));
}

TEST(ArtefactRules, ProjectMarkers)
{
    EXPECT_EQ(markerEcosystem(u"package.json"), EcosystemCategory::node);
    EXPECT_EQ(markerEcosystem(u"settings.gradle.kts"), EcosystemCategory::gradle);
    EXPECT_EQ(markerEcosystem(u"Pipfile"), EcosystemCategory::python);
    EXPECT_FALSE(markerEcosystem(u"Package.json").has_value());
    // .git marks a project but says nothing of its ecosystem, so the two lookups differ for it on
    // purpose.
    EXPECT_FALSE(markerEcosystem(u".git").has_value());
    EXPECT_TRUE(isProjectMarkerName(u".git"));
    // Xcode's markers are recognised by their ending, whatever the name before it, and the ending
    // is case-sensitive too.
    EXPECT_TRUE(isProjectMarkerName(u"App.xcodeproj"));
    EXPECT_TRUE(isProjectMarkerName(u"App.xcworkspace"));
    EXPECT_FALSE(isProjectMarkerName(u"App.XCODEPROJ"));
    EXPECT_FALSE(isProjectMarkerName(u".gitignore"));
    EXPECT_FALSE(isProjectMarkerName(u"go.sum"));
    // The walk's byte form agrees.
    EXPECT_TRUE(isProjectMarkerName(QByteArrayView("App.xcworkspace")));
    EXPECT_TRUE(isProjectMarkerName(QByteArrayView("Cargo.toml")));
    EXPECT_TRUE(isProjectMarkerName(QByteArrayView(".git")));
    EXPECT_FALSE(isProjectMarkerName(QByteArrayView("cargo.toml")));
    EXPECT_FALSE(isProjectMarkerName(QByteArrayView(".gitignore")));
    // The counts catch an entry added or dropped unnoticed; the first and last lockfile entries
    // pin the ends of the list's order.
    EXPECT_EQ(projectMarkerEcosystems().size(), 11);
    ASSERT_EQ(lockfilePackageManagers().size(), 5);
    EXPECT_EQ(lockfilePackageManagers().first().name, QStringLiteral("pnpm-lock.yaml"));
    EXPECT_EQ(lockfilePackageManagers().last().packageManager, QStringLiteral("bun"));
}

TEST(ArtefactRules, ProtectedPaths)
{
    // Words such as release, production, archive and backup count as a whole path component in any
    // case and at any depth, so "Release" protects what lies below it but "releases" and "Backup
    // Plus" do not. The endings .xcarchive and .dSYM count on the last component only:
    // App.xcarchive is protected, App.xcarchive/Products is not.
    const struct {
        const char *path;
        bool isProtected;
    } cases[] = {
        {"/Users/dev/App.xcarchive", true},
        {"/Users/dev/App.XCArchive", true},
        {"/Users/dev/App.app.dSYM", true},
        {"/Users/dev/Release/app/node_modules", true},
        {"/Users/dev/app/RELEASE", true},
        {"/Volumes/Backup/dev/node_modules", true},
        {"/srv/production/web/node_modules", true},
        {"/srv/archive/x", true},
        {"/srv/Archives/x", true},
        {"/srv/releases/x", false},
        {"/Volumes/Backup Plus/dev", false},
        {"/srv/backups/x", false},
        {"/srv/release-notes/x", false},
        {"/srv/xcarchive-tools/build", false},
        {"/srv/App.xcarchive/Products", false},
        {"/", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isProtectedPath(QString::fromUtf8(c.path)), c.isProtected) << c.path;
}

TEST(ArtefactRules, EffectiveSafety)
{
    const ArtefactKind nodeModules = *matchArtefactRule(QStringView(u"node_modules"));
    const ArtefactKind pods = *matchArtefactRule(QStringView(u"Pods"));
    const ArtefactKind gradle = *matchArtefactRule(QStringView(u".gradle"));
    const ArtefactKind target = *matchArtefactRule(QStringView(u"target"));

    // A protected path outranks everything else: the flag is true and the base level safe, yet the
    // result is protected_.
    EXPECT_EQ(effectiveSafety(nodeModules, QStringLiteral("/srv/production/web/node_modules"), true),
              SafetyLevel::protected_);
    // With the flag false, node_modules and Pods fall from safe to reviewFirst. The .gradle and
    // target rules keep their base level without it.
    EXPECT_EQ(effectiveSafety(nodeModules, QStringLiteral("/dev/web/node_modules"), false), SafetyLevel::reviewFirst);
    EXPECT_EQ(effectiveSafety(nodeModules, QStringLiteral("/dev/web/node_modules"), true), SafetyLevel::safe);
    EXPECT_EQ(effectiveSafety(pods, QStringLiteral("/dev/ios/Pods"), false), SafetyLevel::reviewFirst);
    EXPECT_EQ(effectiveSafety(gradle, QStringLiteral("/dev/a/.gradle"), false), SafetyLevel::rebuildableButCostly);
    EXPECT_EQ(effectiveSafety(gradle, QStringLiteral("/dev/a/.gradle"), true), SafetyLevel::rebuildableButCostly);
    EXPECT_EQ(effectiveSafety(target, QStringLiteral("/dev/a/target"), false), SafetyLevel::safe);
}
