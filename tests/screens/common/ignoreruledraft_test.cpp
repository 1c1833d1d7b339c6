#include "screens/common/ignoreruledraft.h"

#include "model/artefactitem.h"

#include <gtest/gtest.h>

using namespace tarnel;
using Kind = IgnoreRule::Kind;

namespace {

const QString home = QStringLiteral("/home/you");

struct BuildCase {
    const char *name;
    Kind kind;
    QString value;
    QString label;
    ArtefactType type;
    std::optional<IgnoreRuleContent> expected; // none: "Add Rule" stays disabled
};

std::optional<IgnoreRuleContent> rule(Kind kind, const QString &value, std::optional<QString> label)
{
    return IgnoreRuleContent{kind, value, std::move(label)};
}

} // namespace

TEST(IgnoreRuleDraft, BuildsTheRuleOfEachKindFromWhatWasTyped)
{
    const QString none;
    const BuildCase cases[] = {
        {"pattern trimmed, no label", Kind::pathPattern, QStringLiteral("  **/dist\t"), none, ArtefactType::nodeModules,
         rule(Kind::pathPattern, QStringLiteral("**/dist"), std::nullopt)},
        {"Unicode space separators trimmed", Kind::pathPattern, QStringLiteral("\u2003release\u3000\u00A0"), none,
         ArtefactType::nodeModules, rule(Kind::pathPattern, QStringLiteral("release"), std::nullopt)},
        {"a line break in the value is kept", Kind::pathPattern, QStringLiteral("**/a\n"), none,
         ArtefactType::nodeModules, rule(Kind::pathPattern, QStringLiteral("**/a\n"), std::nullopt)},
        {"blank value", Kind::pathPattern, QStringLiteral(" \t\u00A0 "), none, ArtefactType::nodeModules, std::nullopt},
        {"empty project", Kind::project, none, QStringLiteral("Client"), ArtefactType::nodeModules, std::nullopt},
        {"project label trimmed", Kind::project, QStringLiteral("shop"), QStringLiteral("  Client  "),
         ArtefactType::nodeModules, rule(Kind::project, QStringLiteral("shop"), QStringLiteral("Client"))},
        {"blank label on a project is none", Kind::project, QStringLiteral("shop"), QStringLiteral("   "),
         ArtefactType::nodeModules, rule(Kind::project, QStringLiteral("shop"), std::nullopt)},
        {"folder with a trailing slash", Kind::folder, QStringLiteral("/Users/you/Work/ClientA/"), none,
         ArtefactType::nodeModules,
         rule(Kind::folder, QStringLiteral("/Users/you/Work/ClientA"), QStringLiteral("ClientA"))},
        {"folder ending in ..", Kind::folder, QStringLiteral("/Users/you/Work/.."), none, ArtefactType::nodeModules,
         rule(Kind::folder, QStringLiteral("/Users/you"), QStringLiteral(".."))},
        {"folder under ~ is expanded", Kind::folder, QStringLiteral("~/Work/ClientA"), QStringLiteral(" "),
         ArtefactType::nodeModules,
         rule(Kind::folder, QStringLiteral("/home/you/Work/ClientA"), QStringLiteral("ClientA"))},
        {"~ alone is the home folder", Kind::folder, QStringLiteral("~"), none, ArtefactType::nodeModules,
         rule(Kind::folder, home, QStringLiteral("you"))},
        {"relative folder is refused", Kind::folder, QStringLiteral("Work/ClientA"), none, ArtefactType::nodeModules,
         std::nullopt},
        {"another user's ~ is refused", Kind::folder, QStringLiteral("~other/Work"), none, ArtefactType::nodeModules,
         std::nullopt},
        {"the root folder", Kind::folder, QStringLiteral("/"), none, ArtefactType::nodeModules,
         rule(Kind::folder, QStringLiteral("/"), QStringLiteral("/"))},
        {"folder keeps its own label", Kind::folder, QStringLiteral("/srv/a"), QStringLiteral("Mine"),
         ArtefactType::nodeModules, rule(Kind::folder, QStringLiteral("/srv/a"), QStringLiteral("Mine"))},
        {"type rule ignores the text", Kind::artefactType, QStringLiteral("whatever"), QStringLiteral("\t"),
         ArtefactType::nodeModules,
         rule(Kind::artefactType, QStringLiteral("nodeModules"), QStringLiteral("All node_modules"))},
        {"type rule with an empty text", Kind::artefactType, none, none, ArtefactType::derivedData,
         rule(Kind::artefactType, QStringLiteral("derivedData"), QStringLiteral("All DerivedData"))},
        {"type rule with a label", Kind::artefactType, none, QStringLiteral("Mine"), ArtefactType::derivedData,
         rule(Kind::artefactType, QStringLiteral("derivedData"), QStringLiteral("Mine"))},
    };
    for (const BuildCase &c : cases) {
        SCOPED_TRACE(c.name);
        const IgnoreRuleDraft draft{c.kind, c.value, c.type, c.label, std::nullopt, QString()};
        EXPECT_EQ(ignoreRuleContent(draft, home), c.expected);
        EXPECT_EQ(canAddIgnoreRule(draft, home), c.expected.has_value());
    }
}

TEST(IgnoreRuleDraft, StartsFromAnArtefactsStandardizedFolderAndType)
{
    ArtefactItem item;
    item.path = QStringLiteral("/Users/you/shop/./web/../node_modules");
    item.artefactType = ArtefactType::nodeModules;
    const IgnoreRuleDraft draft = IgnoreRuleDraft::fromArtefact(item);
    EXPECT_EQ(draft, (IgnoreRuleDraft{Kind::folder, QStringLiteral("/Users/you/shop/node_modules"),
                                      ArtefactType::nodeModules, QString(),
                                      IgnoreRuleSource{QStringLiteral("/Users/you/shop/node_modules"), std::nullopt,
                                                       ArtefactType::nodeModules},
                                      QStringLiteral("/Users/you/shop/node_modules")}));
    EXPECT_TRUE(canAddIgnoreRule(draft, home));

    // A Docker object's address is no folder: shown as it is, never turned
    // into a path under the current folder.
    item.path = QStringLiteral("docker://local/images");
    item.artefactType = ArtefactType::dockerImage;
    const IgnoreRuleDraft docker = IgnoreRuleDraft::fromArtefact(item);
    EXPECT_EQ(docker.value, item.path);
    EXPECT_FALSE(canAddIgnoreRule(docker, home));
}

// Opened from an artefact, each kind puts in what it names of that artefact:
// a project rule gets the project root that "Ignore this project" stores,
// never the artefact's own folder, which no project rule can match.
TEST(IgnoreRuleDraft, ChoosingAKindFromAnArtefactPutsInThatKindsValue)
{
    ArtefactItem item;
    item.path = QStringLiteral("/home/you/mono/apps/web/node_modules");
    item.artefactType = ArtefactType::nodeModules;
    ProjectContext project;
    project.projectName = QStringLiteral("web");
    project.projectPath = QStringLiteral("/home/you/mono/apps/web");
    project.repositoryPath = QStringLiteral("/home/you/mono/");
    item.project = project;
    ArtefactItem cache;
    cache.path = QStringLiteral("/home/you/.npm/_cacache");
    cache.artefactType = ArtefactType::npmCache;

    struct Case {
        const char *name;
        const ArtefactItem &from;
        Kind kind;
        QString value;
        ArtefactType type;
    };
    const Case cases[] = {
        {"project: the repository root", item, Kind::project, QStringLiteral("/home/you/mono"),
         ArtefactType::nodeModules},
        {"folder: the artefact's folder", item, Kind::folder, item.path, ArtefactType::nodeModules},
        {"pattern: the artefact's folder", item, Kind::pathPattern, item.path, ArtefactType::nodeModules},
        {"type: the artefact's type", cache, Kind::artefactType, cache.path, ArtefactType::npmCache},
        {"project of no project: nothing", cache, Kind::project, QString(), ArtefactType::npmCache},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IgnoreRuleDraft draft = IgnoreRuleDraft::fromArtefact(c.from);
        // Through other kinds first, with the menu moved: while the value is
        // still the artefact's, the choice starts from the artefact.
        draft.chooseKind(Kind::project);
        draft.chooseKind(Kind::pathPattern);
        draft.type = ArtefactType::derivedData;
        draft.chooseKind(c.kind);
        EXPECT_EQ(draft.kind, c.kind);
        EXPECT_EQ(draft.value, c.value);
        EXPECT_EQ(draft.type, c.kind == Kind::artefactType ? c.type : ArtefactType::derivedData);
    }

    IgnoreRuleDraft projectDraft = IgnoreRuleDraft::fromArtefact(item);
    projectDraft.chooseKind(Kind::project);
    EXPECT_EQ(ignoreRuleContent(projectDraft, home),
              rule(Kind::project, QStringLiteral("/home/you/mono"), std::nullopt));
    const IgnoreRule stored(Kind::project, ignoreRuleContent(projectDraft, home)->value);
    EXPECT_TRUE(stored.matches(item));

    // Without a source, switching keeps what was typed.
    IgnoreRuleDraft typed;
    typed.value = QStringLiteral("release");
    typed.chooseKind(Kind::project);
    EXPECT_EQ(typed.value, QStringLiteral("release"));
}

// Switching the kind once put the artefact's folder back over a folder the
// user had chosen or typed, without a word.
TEST(IgnoreRuleDraft, AValueTheUserChoseOrTypedOutlivesAKindSwitch)
{
    ArtefactItem item;
    item.path = QStringLiteral("/home/you/shop/node_modules");
    item.artefactType = ArtefactType::nodeModules;
    ProjectContext project;
    project.projectName = QStringLiteral("shop");
    project.projectPath = QStringLiteral("/home/you/shop");
    item.project = project;

    const QString needsFullPath = QStringLiteral("A folder rule needs a full path that starts with / or ~/.");
    struct Case {
        const char *name;
        QString chosen;
        QList<Kind> kinds;
        std::optional<QString> refusal; // at the last kind
    };
    const Case cases[] = {
        {"a chosen folder as a pattern", QStringLiteral("/home/you/other"), {Kind::pathPattern}, std::nullopt},
        {"a chosen folder as a project", QStringLiteral("/home/you/other"), {Kind::project}, std::nullopt},
        {"through the type menu and back",
         QStringLiteral("/home/you/other"),
         {Kind::artefactType, Kind::pathPattern, Kind::folder},
         std::nullopt},
        {"a name typed as a folder", QStringLiteral("release"), {Kind::pathPattern, Kind::folder}, needsFullPath},
        {"the field emptied", QString(), {Kind::project, Kind::pathPattern}, std::nullopt},
        {"one letter off the artefact's folder",
         QStringLiteral("/home/you/shop/node_module"),
         {Kind::project},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IgnoreRuleDraft draft = IgnoreRuleDraft::fromArtefact(item);
        draft.value = c.chosen;
        for (const Kind kind : c.kinds)
            draft.chooseKind(kind);
        EXPECT_EQ(draft.kind, c.kinds.back());
        EXPECT_EQ(draft.value, c.chosen);
        EXPECT_EQ(ignoreRuleRefusal(draft, home), c.refusal);
    }
}

// A value its kind can never match is refused with the reason shown under
// it, before anything is saved; a blank value is merely not addable.
TEST(IgnoreRuleDraft, AValueItsKindCannotMatchIsRefusedWithAReason)
{
    ArtefactItem modules;
    modules.path = QStringLiteral("/home/you/shop/node_modules");
    modules.displayName = QStringLiteral("node_modules");
    ProjectContext project;
    project.projectName = QStringLiteral("shop");
    project.projectPath = QStringLiteral("/home/you/shop");
    modules.project = project;
    ArtefactItem cache;
    cache.path = QStringLiteral("/home/you/.cache/pip");
    cache.displayName = QStringLiteral("pip");
    cache.artefactType = ArtefactType::pipCache;
    const QList<ArtefactItem> shown{modules, cache};

    IgnoreRuleDraft fromCache = IgnoreRuleDraft::fromArtefact(cache);
    fromCache.chooseKind(Kind::project);

    struct Case {
        const char *name;
        IgnoreRuleDraft draft;
        std::optional<QString> refusal;
    };
    const auto draft = [](Kind kind, const char *value) {
        IgnoreRuleDraft d;
        d.kind = kind;
        d.value = QString::fromUtf8(value);
        return d;
    };
    const QString needsFullPath = QStringLiteral("A folder rule needs a full path that starts with / or ~/.");
    const Case cases[] = {
        {"project: an artefact's folder", draft(Kind::project, "/home/you/shop/node_modules"),
         QStringLiteral("“node_modules” is an artefact, not a project. Use the project’s folder or its "
                        "name.")},
        {"project: a folder inside an artefact", draft(Kind::project, "~/shop/node_modules/left-pad"),
         QStringLiteral("This folder lies inside “node_modules”, where no project is ever found. Use the "
                        "project’s folder or its name.")},
        {"project: a relative path", draft(Kind::project, "shop/web"),
         QStringLiteral("A project is its name, or a full folder path that starts with / or ~/.")},
        {"project: an artefact of no project", fromCache,
         QStringLiteral("This artefact belongs to no project. Ignore its folder or its type instead.")},
        {"project: its folder", draft(Kind::project, "/home/you/shop"), std::nullopt},
        {"project: its folder under ~", draft(Kind::project, "~/shop/"), std::nullopt},
        {"project: a name", draft(Kind::project, "node_modules"), std::nullopt},
        {"project: a folder beside an artefact's name", draft(Kind::project, "/home/you/shop/node_modules2"),
         std::nullopt},
        {"project: blank", draft(Kind::project, "  "), std::nullopt},
        {"folder: relative", draft(Kind::folder, "Work/ClientA"), needsFullPath},
        {"folder: a Docker address", draft(Kind::folder, "docker://local/images"), needsFullPath},
        {"folder: inside an artefact", draft(Kind::folder, "/home/you/.cache/pip/http"),
         QStringLiteral("This folder lies inside “pip”, which is measured as a whole, so nothing inside it "
                        "is ever listed. Ignore “pip” itself.")},
        {"folder: the artefact itself", draft(Kind::folder, "/home/you/.cache/pip/"), std::nullopt},
        {"folder: above artefacts", draft(Kind::folder, "~/shop"), std::nullopt},
        {"pattern: only slashes", draft(Kind::pathPattern, " // "),
         QStringLiteral("This pattern has no name to match. Use a glob like **/node_modules, or a plain name like "
                        "release.")},
        {"pattern: a glob", draft(Kind::pathPattern, "**/"), std::nullopt},
        {"type: always", draft(Kind::artefactType, "/"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ignoreRuleRefusal(c.draft, home, shown), c.refusal);
        const bool blank = c.draft.kind != Kind::artefactType && c.draft.value.trimmed().isEmpty();
        EXPECT_EQ(canAddIgnoreRule(c.draft, home, shown), !c.refusal && !blank);
        EXPECT_EQ(ignoreRuleContent(c.draft, home, shown).has_value(), !c.refusal && !blank);
    }
}

TEST(IgnoreRuleDraft, DefaultsToAnEmptyPathPatternForNodeModules)
{
    const IgnoreRuleDraft draft;
    EXPECT_EQ(draft.kind, Kind::pathPattern);
    EXPECT_EQ(draft.type, ArtefactType::nodeModules);
    EXPECT_FALSE(canAddIgnoreRule(draft, home));
}

// The type menu offered Xcode's and the simulators' types on Linux, where
// neither is scanned, and a Mac's crash reports and Xcode's cache. A Mac
// offers every type; Linux every type its scan can find (a project's Pods or
// Carthage build among them, Homebrew's cache), and a type that only a Mac
// holds just where the sheet was opened from an artefact of it.
TEST(IgnoreRuleTypes, ASystemOffersTheTypesItsScanCanFind)
{
    const QList<ArtefactType> macOnly{ArtefactType::derivedData,
                                      ArtefactType::moduleCache,
                                      ArtefactType::xcodeArchive,
                                      ArtefactType::dsym,
                                      ArtefactType::iosDeviceSupport,
                                      ArtefactType::coreSimulatorUnavailableDevice,
                                      ArtefactType::coreSimulatorRuntime,
                                      ArtefactType::diagnosticReports,
                                      ArtefactType::xcodeCache};
    const auto without = [](QList<ArtefactType> types, const QList<ArtefactType> &left) {
        types.removeIf([&left](ArtefactType type) { return left.contains(type); });
        return types;
    };
    const platform::DeveloperCategories &onMac = platform::macTables().developerCategories;
    const platform::DeveloperCategories &onLinux = platform::linuxTables().developerCategories;
    EXPECT_EQ(ignoreRuleTypes(ArtefactType::nodeModules, onMac), allCases<ArtefactType>());
    EXPECT_EQ(ignoreRuleTypes(ArtefactType::derivedData, onMac), allCases<ArtefactType>());
    EXPECT_EQ(ignoreRuleTypes(ArtefactType::nodeModules, onLinux), without(allCases<ArtefactType>(), macOnly));
    for (ArtefactType chosen : macOnly) {
        EXPECT_EQ(ignoreRuleTypes(chosen, onLinux), without(allCases<ArtefactType>(), without(macOnly, {chosen})))
            << rawValue(chosen).toStdString();
    }
}

// A folder rule's example was a Mac's home folder on every system.
TEST(IgnoreRuleDraft, EachKindsPlaceholderAndAFolderUnderTheSystemsHomes)
{
    const struct {
        Kind kind;
        const platform::PlatformWords &words;
        QString expected;
    } cases[] = {
        {Kind::folder, platform::linuxWords(), QStringLiteral("/home/you/Work/ClientA")},
        {Kind::folder, platform::macWords(), QStringLiteral("/Users/you/Work/ClientA")},
        {Kind::project, platform::linuxWords(), QStringLiteral("Project name or path")},
        {Kind::artefactType, platform::linuxWords(), QString()},
        {Kind::pathPattern, platform::macWords(), QStringLiteral("**/node_modules")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(ignoreRuleKindTitle(c.kind).toStdString() + " on " + c.words.systemName.toStdString());
        EXPECT_EQ(ignoreRuleValuePlaceholder(c.kind, c.words), c.expected);
    }
}

TEST(IgnoreRuleCaption, NamesTheKindThenWhatTheRuleMatchesOrItsState)
{
    struct Case {
        const char *name;
        Kind kind;
        QString value;
        std::optional<QString> label;
        bool enabled;
        QString title;
        QString caption;
    };
    const Case cases[] = {
        {"folder from an artefact", Kind::folder, QStringLiteral("/Users/you/Work/ClientA"), QStringLiteral("ClientA"),
         true, QStringLiteral("ClientA"), QStringLiteral("Folder \u00B7 /Users/you/Work/ClientA")},
        {"pattern without a label, active", Kind::pathPattern, QStringLiteral("**/dist"), std::nullopt, true,
         QStringLiteral("**/dist"), QStringLiteral("Path pattern \u00B7 Active")},
        {"pattern without a label, paused", Kind::pathPattern, QStringLiteral("**/dist"), std::nullopt, false,
         QStringLiteral("**/dist"), QStringLiteral("Path pattern \u00B7 Paused")},
        {"label equal to the value", Kind::project, QStringLiteral("shop"), QStringLiteral("shop"), false,
         QStringLiteral("shop"), QStringLiteral("Project \u00B7 Paused")},
        {"type rule shows the type's title", Kind::artefactType, QStringLiteral("nodeModules"),
         QStringLiteral("All node_modules"), true, QStringLiteral("All node_modules"),
         QStringLiteral("Artefact type \u00B7 node_modules")},
        {"unknown type shows the value", Kind::artefactType, QStringLiteral("gone"), QStringLiteral("Old"), true,
         QStringLiteral("Old"), QStringLiteral("Artefact type \u00B7 gone")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const IgnoreRule rule(c.kind, c.value, c.label, QDateTime::currentDateTimeUtc(), c.enabled);
        EXPECT_EQ(ignoreRuleTitle(rule), c.title);
        EXPECT_EQ(ignoreRuleCaption(rule), c.caption);
    }
}
