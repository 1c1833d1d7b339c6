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
        const IgnoreRuleDraft draft{c.kind, c.value, c.type, c.label};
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
                                      ArtefactType::nodeModules, QString()}));
    EXPECT_TRUE(canAddIgnoreRule(draft, home));

    // A Docker object's address is no folder: shown as it is, never turned
    // into a path under the current folder.
    item.path = QStringLiteral("docker://local/images");
    item.artefactType = ArtefactType::dockerImage;
    const IgnoreRuleDraft docker = IgnoreRuleDraft::fromArtefact(item);
    EXPECT_EQ(docker.value, item.path);
    EXPECT_FALSE(canAddIgnoreRule(docker, home));
}

TEST(IgnoreRuleDraft, DefaultsToAnEmptyPathPatternForNodeModules)
{
    const IgnoreRuleDraft draft;
    EXPECT_EQ(draft.kind, Kind::pathPattern);
    EXPECT_EQ(draft.type, ArtefactType::nodeModules);
    EXPECT_FALSE(canAddIgnoreRule(draft, home));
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
