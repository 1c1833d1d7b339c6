#include "screens/common/ignorerulecomposerpresenter.h"

#include "app/appstore.h"
#include "config/ignorerulestore.h"
#include "screens/support/screenharness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;
using Kind = IgnoreRule::Kind;

TEST(IgnoreRuleComposerPresenter, EachKindShowsItsInputsAndAddingStoresTheRuleAndAppliesIt)
{
    ScreenHarness harness;
    const ArtefactItem modules = harness.folderItem(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem dist = harness.folderItem(QStringLiteral("shop/dist"), SafetyLevel::safe, 1000);
    harness.showScan(ScreenHarness::resultOf({modules, dist}));
    AppStore &store = harness.store();
    IgnoreRuleComposerPresenter presenter(store.ignoreRules(), store.scanSession(), store.ignoreActions(), modules,
                                          harness.home().path());
    // Opened from an artefact: a rule for its folder, ready to add.
    EXPECT_EQ(presenter.draft().kind, Kind::folder);
    EXPECT_TRUE(presenter.screen().canAdd);

    const struct {
        Kind kind;
        bool showsTypes;
        bool showsChooseFolder;
    } kinds[] = {
        {Kind::pathPattern, false, false},
        {Kind::artefactType, true, false},
        {Kind::project, false, false},
        {Kind::folder, false, true},
    };
    for (const auto &each : kinds) {
        presenter.chooseKind(each.kind);
        const IgnoreRuleComposerScreen &screen = presenter.screen();
        EXPECT_EQ(screen.showsTypes, each.showsTypes) << int(each.kind);
        EXPECT_EQ(screen.showsChooseFolder, each.showsChooseFolder) << int(each.kind);
        EXPECT_EQ(screen.help, QString::fromUtf8(ignoreRuleKindRow(each.kind).help));
        EXPECT_EQ(screen.valueCaption, QString::fromUtf8(ignoreRuleKindRow(each.kind).valueCaption));
    }

    // A folder inside an artefact can never match: refused, and nothing added.
    QSignalSpy changed(&presenter, &IgnoreRuleComposerPresenter::changed);
    presenter.setValue(modules.path + QStringLiteral("/lodash"));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(presenter.screen().refusal.has_value());
    EXPECT_FALSE(presenter.screen().canAdd);
    EXPECT_FALSE(presenter.add());
    EXPECT_TRUE(store.ignoreRules().rules().isEmpty());

    // The artefact's own folder: stored, and it leaves the result.
    presenter.setValue(dist.path);
    presenter.setLabel(QStringLiteral("Build output"));
    EXPECT_FALSE(presenter.screen().refusal.has_value());
    ASSERT_TRUE(presenter.add());
    ASSERT_EQ(store.ignoreRules().rules().size(), 1);
    EXPECT_EQ(store.ignoreRules().rules().first().label(), QStringLiteral("Build output"));
    EXPECT_EQ(store.scanSession().result().artefacts.size(), 1);
    EXPECT_EQ(store.scanSession().result().artefacts.first().id, modules.id);
}

// The type menu offers this system's types and, opened from an artefact of
// a type only a Mac holds (the sample data's dSYM, say), that type too: the
// menu shows what the draft holds.
TEST(IgnoreRuleComposerPresenter, TheTypeMenuHoldsTheSystemsTypesAndTheArtefactsOwn)
{
    ScreenHarness harness;
    AppStore &store = harness.store();
    ArtefactItem symbols = harness.folderItem(QStringLiteral("shop/App.dSYM"), SafetyLevel::protected_, 1000);
    symbols.artefactType = ArtefactType::dsym;
    for (const std::optional<ArtefactItem> &prefill : {std::optional<ArtefactItem>(), std::optional(symbols)}) {
        const IgnoreRuleComposerPresenter presenter(store.ignoreRules(), store.scanSession(), store.ignoreActions(),
                                                    prefill, harness.home().path());
        const ArtefactType type = prefill ? ArtefactType::dsym : ArtefactType::nodeModules;
        EXPECT_EQ(presenter.screen().types, ignoreRuleTypes(type)) << prefill.has_value();
        EXPECT_TRUE(presenter.screen().types.contains(type)) << prefill.has_value();
    }
}

// The folder panel opens where the value points, else as near to it as
// exists, else at home: the file system is the presenter's caller's, so a
// disk where nothing is a folder, not even "/", is tried too.
TEST(IgnoreRuleComposerPresenter, TheFolderPanelOpensAtTheNearestFolderOfTheValue)
{
    ScreenHarness harness;
    AppStore &store = harness.store();
    IgnoreRuleComposerPresenter presenter(store.ignoreRules(), store.scanSession(), store.ignoreActions(), std::nullopt,
                                          QStringLiteral("/home/me"));
    presenter.chooseKind(Kind::folder);
    const QStringList folders{QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/me"),
                              QStringLiteral("/home/me/Work")};
    const auto onDisk = [&folders](const QString &path) { return folders.contains(path); };
    const auto nowhere = [](const QString &) { return false; };
    const struct {
        QString value;
        bool disk;
        QString opensIn;
    } cases[] = {
        {QStringLiteral("/home/me/Work"), true, QStringLiteral("/home/me/Work")},
        {QStringLiteral("~/Work/ClientA/src"), true, QStringLiteral("/home/me/Work")},
        {QStringLiteral(" /home/other/x "), true, QStringLiteral("/home")},
        {QStringLiteral("/srv/x"), true, QStringLiteral("/")},
        {QStringLiteral("Work"), true, QStringLiteral("/home/me")},
        {QString(), true, QStringLiteral("/home/me")},
        {QStringLiteral("/home/me/Work"), false, QStringLiteral("/home/me")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        presenter.setValue(c.value);
        EXPECT_EQ(presenter.folderPanelStart(c.disk ? std::function<bool(const QString &)>(onDisk)
                                                    : std::function<bool(const QString &)>(nowhere)),
                  c.opensIn);
    }
}
