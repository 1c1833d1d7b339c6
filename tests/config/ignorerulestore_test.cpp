/*
 * Tests how the ignore rule store loads, changes and saves its JSON file, and when it reports an
 * error. A test typically points a store at a path in a temporary tree, changes rules through add,
 * remove or setEnabled, then compares the rules in memory with the bytes on disk. Several tests
 * delete the file between steps, so that its reappearance proves a save. Others build a second
 * store on the same path to see what a restart would load. A failed load blocks later saves, while
 * a failed save can be retried by the next change.
 */
#include "config/ignorerulestore.h"
#include "filebytes.h"
#include "support/fakehome.h"
#include "support/treebuilder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::FakeHome;
using tarnel::testing::fileBytes;
using tarnel::testing::fileObject;
using tarnel::testing::TreeBuilder;
using tarnel::testing::writeFileBytes;
using Kind = IgnoreRule::Kind;

namespace {

// Exact text expected from a change made after a failed load. It differs from the load error
// itself, so a match shows that the refused save set its own message.
const QString rulesBlockedMessage = QStringLiteral(
    "Ignore rules could not be saved: The existing data could not be loaded, so Tarnel left the file unchanged.");

// Tallies of the two notifications: hook counts rulesAssigned, signal counts rulesChanged. Keeping
// them apart shows a save that left the list as it was, where hook rises and signal does not.
struct Counters {
    int hook = 0;
    int signal = 0;
};

// Counting starts at this call, so changes made earlier are not included. The lambdas hold
// counters by reference, so it must still be alive at every later change to the store.
void count(IgnoreRuleStore &store, Counters &counters)
{
    QObject::connect(&store, &IgnoreRuleStore::rulesAssigned, &store, [&counters] { ++counters.hook; });
    QObject::connect(&store, &IgnoreRuleStore::rulesChanged, &store, [&counters] { ++counters.signal; });
}

TEST(IgnoreRuleStore, DefaultFileLivesInTheDataFolderAndIsCreatedByTheFirstChange)
{
    // Declared before the store so that the default path is resolved inside the fake home and is
    // destroyed after it.
    FakeHome home;
    EXPECT_EQ(IgnoreRuleStore::defaultFileUrl(), home.dataFolder() + QStringLiteral("/ignore-rules.json"));
    IgnoreRuleStore store;
    EXPECT_EQ(store.fileUrl(), IgnoreRuleStore::defaultFileUrl());
    EXPECT_TRUE(store.rules().isEmpty());
    EXPECT_FALSE(store.persistenceErrorMessage());
    EXPECT_FALSE(store.isLoading());
    // Constructing a store on an absent file is no error and creates nothing; the file appears
    // with the add below.
    EXPECT_FALSE(QFile::exists(store.fileUrl()));

    store.add(IgnoreRule(Kind::artefactType, QStringLiteral("nodeModules")));
    EXPECT_TRUE(QFile::exists(store.fileUrl()));
    EXPECT_FALSE(store.persistenceErrorMessage());
}

TEST(IgnoreRuleStore, RulesRoundTripNewestFirstWithSortedKeys)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("data/ignore-rules.json"));
    // A whole-second UTC time, so the comparison after rereading does not hang on fractions of a
    // second or the local zone.
    const QDateTime created(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    const IgnoreRule a(Kind::folder, QStringLiteral("~/a"), QStringLiteral("a"), created);
    // The last argument creates this rule disabled, which is why enabledRules below returns just
    // a, although rules returns both.
    const IgnoreRule b(Kind::pathPattern, QStringLiteral("*.log"), std::nullopt, created, false);
    {
        IgnoreRuleStore store(path);
        store.add(a);
        store.add(b);
        EXPECT_EQ(store.rules(), (QList<IgnoreRule>{b, a}));
        EXPECT_EQ(store.enabledRules(), QList<IgnoreRule>{a});
    }
    const QByteArray bytes = fileBytes(path).value();
    // Byte offsets reveal the key order in the file: "rules" sorts before "schemaVersion", and
    // inside a rule "createdAt" sorts before "enabled".
    EXPECT_LT(bytes.indexOf("\"rules\""), bytes.indexOf("\"schemaVersion\""));
    EXPECT_LT(bytes.indexOf("\"createdAt\""), bytes.indexOf("\"enabled\""));
    EXPECT_TRUE(bytes.contains("\n    ")) << "pretty printed";
    EXPECT_EQ(fileObject(path).value(QStringLiteral("schemaVersion")).toInt(), 1);

    IgnoreRuleStore reread(path);
    EXPECT_EQ(reread.rules(), (QList<IgnoreRule>{b, a}));
    EXPECT_FALSE(reread.persistenceErrorMessage());
    EXPECT_EQ(fileBytes(path).value(), bytes) << "loading writes nothing";
}

TEST(IgnoreRuleStore, DuplicatesAreSameKindAndCanonicallyEqualValue)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("ignore-rules.json"));
    IgnoreRuleStore store(path);
    Counters counters;
    count(store, counters);

    // Here é is one code point; the next add spells it as e plus a combining accent. The two
    // strings differ in code units but are canonically equal, so the second counts as a duplicate.
    store.add(IgnoreRule(Kind::folder, QString::fromUtf8("/p/caf\u00e9")));
    ASSERT_EQ(counters.hook, 1);
    // With the file gone, any write by the duplicate add would bring it back.
    QFile::remove(path);

    store.add(IgnoreRule(Kind::folder, QString::fromUtf8("/p/cafe\u0301")));
    EXPECT_EQ(store.rules().size(), 1);
    EXPECT_EQ(counters.hook, 1);
    EXPECT_FALSE(QFile::exists(path)) << "a duplicate writes nothing";

    // Four near misses that must all be kept: another kind with the same value, another letter
    // case, and a path written once with a tilde and once in full. Neither case folding nor home
    // expansion takes part in the comparison, so 1 + 4 gives 5 rules and 5 of each notification.
    store.add(IgnoreRule(Kind::pathPattern, QString::fromUtf8("/p/caf\u00e9")));
    store.add(IgnoreRule(Kind::folder, QString::fromUtf8("/P/CAF\u00c9")));
    store.add(IgnoreRule(Kind::folder, QStringLiteral("~/x")));
    store.add(IgnoreRule(Kind::folder, QDir::homePath() + QStringLiteral("/x")));
    EXPECT_EQ(store.rules().size(), 5);
    EXPECT_EQ(counters.hook, 5);
    EXPECT_EQ(counters.signal, 5);
}

TEST(IgnoreRuleStore, RemoveAndSwitchSaveAndAnnounceAsDocumented)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("ignore-rules.json"));
    IgnoreRuleStore store(path);
    const IgnoreRule rule(Kind::artefactType, QStringLiteral("nodeModules"));
    store.add(rule);
    // Attached after the first add, so both counts start at zero for the steps below.
    Counters counters;
    count(store, counters);

    QFile::remove(path);
    store.remove(QUuid::createUuid());
    EXPECT_TRUE(QFile::exists(path)) << "removing an unknown id still rewrites the file";
    EXPECT_EQ(counters.hook, 1);
    EXPECT_EQ(counters.signal, 0);

    QFile::remove(path);
    store.setEnabled(QUuid::createUuid(), false);
    EXPECT_FALSE(QFile::exists(path)) << "switching an unknown id does nothing";
    EXPECT_EQ(counters.hook, 1);

    // The rule is already enabled, so the list stays equal: the save and rulesAssigned happen,
    // rulesChanged does not.
    store.setEnabled(rule.id(), true);
    EXPECT_TRUE(QFile::exists(path)) << "switching to the same value still saves";
    EXPECT_EQ(counters.hook, 2);
    EXPECT_EQ(counters.signal, 0);

    store.setEnabled(rule.id(), false);
    EXPECT_FALSE(store.rules().front().enabled());
    EXPECT_TRUE(store.enabledRules().isEmpty());
    EXPECT_EQ(counters.signal, 1);
    // The default of true makes the check fail if the key is absent or not a boolean, instead of
    // passing by accident.
    EXPECT_FALSE(fileObject(path)[QStringLiteral("rules")][0][QStringLiteral("enabled")].toBool(true));

    store.remove(rule.id());
    EXPECT_TRUE(store.rules().isEmpty());
    EXPECT_EQ(counters.hook, 4);
    EXPECT_EQ(counters.signal, 2);
}

TEST(IgnoreRuleStore, LenientReadsOfSchemaAndMissingKeys)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("ignore-rules.json"));
    // Absent or null keys count as defaults, a schema version below the supported one is accepted,
    // and unknown keys are ignored.
    const QByteArray cases[] = {
        "{}",
        "{\"schemaVersion\": null, \"rules\": null}",
        "{\"schemaVersion\": -3, \"rules\": [], \"other\": true}",
        "{\"schemaVersion\": 1, \"rules\": []}",
    };
    for (const QByteArray &bytes : cases) {
        writeFileBytes(path, bytes);
        IgnoreRuleStore store(path);
        EXPECT_TRUE(store.rules().isEmpty()) << bytes.constData();
        EXPECT_FALSE(store.persistenceErrorMessage()) << bytes.constData();
        EXPECT_FALSE(store.hasLoadFailure()) << bytes.constData();
    }

    // This rule has neither id nor createdAt, so both must be filled in while loading.
    writeFileBytes(path, "{\"rules\": [{\"kind\": \"folder\", \"value\": \"/a\"}]}");
    QUuid firstId;
    {
        IgnoreRuleStore store(path);
        ASSERT_EQ(store.rules().size(), 1);
        firstId = store.rules().front().id();
    }
    IgnoreRuleStore store(path);
    ASSERT_EQ(store.rules().size(), 1);
    EXPECT_NE(store.rules().front().id(), firstId) << "a rule without id gets a new one at each start";
    // Switching to the value it already has changes nothing but forces a save, which puts the
    // filled-in id and date on disk.
    store.setEnabled(store.rules().front().id(), true);
    const QJsonObject written = fileObject(path)[QStringLiteral("rules")][0].toObject();
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(),
              store.rules().front().id().toString(QUuid::WithoutBraces).toUpper());
    // An absent creation date becomes the first moment of year 1, not the time of loading.
    EXPECT_EQ(written.value(QStringLiteral("createdAt")).toString(), QStringLiteral("0001-01-01T00:00:00Z"));
}

TEST(IgnoreRuleStore, UnusableFilesAreRefusedAndNeverRewritten)
{
    // The message is matched by its start, since some errors go on with further detail, such as
    // that of the JSON parser.
    struct Case {
        const char *name;
        QByteArray bytes;
        QString messageStart;
    };
    // One bad rule rejects the whole file: in the unknown kind case the valid rule at index 0 is
    // dropped too, and the message names the culprit by its zero-based index, rules[1].
    const Case cases[] = {
        {"newer schema", "{\"schemaVersion\": 2, \"rules\": []}",
         QStringLiteral("Ignore rules could not be loaded: This data was created by a newer Tarnel version (schema 2; "
                        "supported 1).")},
        {"not JSON", "{\"rules\": [", QStringLiteral("Ignore rules could not be loaded: The data is not valid JSON")},
        {"empty file", "", QStringLiteral("Ignore rules could not be loaded: The data is not valid JSON")},
        {"not an object", "[]", QStringLiteral("Ignore rules could not be loaded: The data is not a JSON object.")},
        {"schema of the wrong type", "{\"schemaVersion\": \"1\"}",
         QStringLiteral("Ignore rules could not be loaded: The value “schemaVersion” is not an integer.")},
        {"one rule of an unknown kind",
         "{\"rules\": [{\"kind\": \"folder\", \"value\": \"/a\"}, {\"kind\": \"regex\", \"value\": \".*\"}]}",
         QStringLiteral("Ignore rules could not be loaded: The value “regex” of “rules[1].kind”")},
        {"a rule without value", "{\"rules\": [{\"kind\": \"folder\"}]}",
         QStringLiteral("Ignore rules could not be loaded: The required value “rules[0].value” is missing.")},
        {"rules not an array", "{\"rules\": {}}",
         QStringLiteral("Ignore rules could not be loaded: The value “rules” is not an array.")},
    };
    for (const Case &c : cases) {
        TreeBuilder tree;
        const QString path = tree.path(QStringLiteral("ignore-rules.json"));
        writeFileBytes(path, c.bytes);
        IgnoreRuleStore store(path);
        Counters counters;
        count(store, counters);
        EXPECT_TRUE(store.hasLoadFailure()) << c.name;
        EXPECT_TRUE(store.rules().isEmpty()) << c.name;
        EXPECT_TRUE(store.persistenceErrorMessage().value_or(QString()).startsWith(c.messageStart))
            << c.name << ": " << store.persistenceErrorMessage().value_or(QString()).toStdString();

        const IgnoreRule rule(Kind::folder, QStringLiteral("/x"));
        // The add takes effect in memory and is announced, but its save is refused, so the load
        // error gives way to the blocked message.
        store.add(rule);
        EXPECT_EQ(store.rules().size(), 1) << c.name << ": changes still work in memory";
        EXPECT_EQ(counters.hook, 1) << c.name;
        EXPECT_EQ(store.persistenceErrorMessage(), rulesBlockedMessage) << c.name;
        store.dismissPersistenceError();
        EXPECT_FALSE(store.persistenceErrorMessage()) << c.name;
        store.setEnabled(rule.id(), false);
        EXPECT_EQ(store.persistenceErrorMessage(), rulesBlockedMessage)
            << c.name << ": dismissing does not lift the block";
        store.remove(rule.id());
        // An absent file would not equal the expected bytes, so this also catches deletion, even
        // in the empty file case.
        EXPECT_EQ(fileBytes(path), c.bytes) << c.name << ": the file stays byte for byte";
    }
}

TEST(IgnoreRuleStore, DanglingLinkInPlaceOfTheFileIsNotReplaced)
{
    TreeBuilder tree;
    // The link's target does not exist. QFile::exists returns false for such a link, so an
    // existence check alone would take it for a first start and allow a save.
    tree.symlink(QStringLiteral("ignore-rules.json"), tree.path(QStringLiteral("elsewhere/ignore-rules.json")));
    const QString path = tree.path(QStringLiteral("ignore-rules.json"));
    IgnoreRuleStore store(path);
    EXPECT_TRUE(store.hasLoadFailure());
    store.add(IgnoreRule(Kind::folder, QStringLiteral("/x")));
    EXPECT_EQ(store.persistenceErrorMessage(), rulesBlockedMessage);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("elsewhere/ignore-rules.json"))));
}

TEST(IgnoreRuleStore, FolderInPlaceOfTheFileIsAFailedLoad)
{
    TreeBuilder tree;
    // Creating a child turns the store's own path into a folder, which can be neither read nor
    // replaced as a file.
    tree.file(QStringLiteral("ignore-rules.json/keep"), QByteArray("x"));
    IgnoreRuleStore store(tree.path(QStringLiteral("ignore-rules.json")));
    EXPECT_TRUE(store.hasLoadFailure());
    store.add(IgnoreRule(Kind::folder, QStringLiteral("/x")));
    EXPECT_EQ(store.persistenceErrorMessage(), rulesBlockedMessage);
    EXPECT_EQ(fileBytes(tree.path(QStringLiteral("ignore-rules.json/keep"))), QByteArray("x"));
}

TEST(IgnoreRuleStore, AFileThatLoadsIsNeverWrittenBackLargerThanItCouldBeLoaded)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("ignore-rules.json"));
    // Compact, about 14 MB: under the 16 MiB read cap, but far over it
    // pretty-printed.
    const QDateTime created(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    QJsonArray rules;
    for (int i = 0; i < 100'000; ++i)
        rules.append(toJson(IgnoreRule(Kind::pathPattern, QStringLiteral("p%1").arg(i), std::nullopt, created)));
    QJsonObject payload{{QStringLiteral("schemaVersion"), 1}, {QStringLiteral("rules"), rules}};
    const QByteArray compact = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    // The starting file has to fit under the read cap, or the load below would fail for a
    // different reason.
    ASSERT_LT(compact.size(), 16 * 1024 * 1024);
    writeFileBytes(path, compact);
    {
        IgnoreRuleStore store(path);
        ASSERT_EQ(store.rules().size(), 100'000);
        store.add(IgnoreRule(Kind::artefactType, QStringLiteral("nodeModules")));
        EXPECT_FALSE(store.persistenceErrorMessage());
    }
    ASSERT_TRUE(fileBytes(path).has_value());
    // Indenting 100,001 rules would exceed the cap, so the save has to choose a smaller form for
    // the next start to read it.
    EXPECT_LE(fileBytes(path)->size(), 16 * 1024 * 1024);
    IgnoreRuleStore reloaded(path);
    EXPECT_FALSE(reloaded.persistenceErrorMessage());
    EXPECT_EQ(reloaded.rules().size(), 100'001);

    // Past the cap even compact: the change is refused a file, the old one stays.
    const QByteArray before = *fileBytes(path);
    // One pattern of 5 MiB on top of about 14 MB gives roughly 19 MB, above the 16 MiB limit of
    // about 16.8 MB, so no layout can make it fit.
    reloaded.add(IgnoreRule(Kind::pathPattern, QString(5 * 1024 * 1024, QLatin1Char('x'))));
    ASSERT_TRUE(reloaded.persistenceErrorMessage().has_value());
    EXPECT_TRUE(reloaded.persistenceErrorMessage()->contains(QStringLiteral("larger than 16 MiB")))
        << qPrintable(*reloaded.persistenceErrorMessage());
    EXPECT_EQ(fileBytes(path), before);
}

TEST(IgnoreRuleStore, FailedSaveShowsItsReasonAndTheNextGoodSaveClearsIt)
{
    TreeBuilder tree;
    // A plain file sits where the store needs a parent folder. Loading sees no rules file, but
    // saving cannot create the folder.
    tree.file(QStringLiteral("blocker"));
    const QString path = tree.path(QStringLiteral("blocker/ignore-rules.json"));
    IgnoreRuleStore store(path);
    EXPECT_FALSE(store.hasLoadFailure()) << "a file under a plain file is simply absent";
    Counters counters;
    count(store, counters);

    store.add(IgnoreRule(Kind::folder, QStringLiteral("/x")));
    EXPECT_EQ(counters.hook, 1) << "rulesAssigned is emitted after a failed save too";
    EXPECT_TRUE(store.persistenceErrorMessage().value_or(QString()).startsWith(
        QStringLiteral("Ignore rules could not be saved: The folder “%1” could not be created")
            .arg(tree.path(QStringLiteral("blocker")))))
        << store.persistenceErrorMessage().value_or(QString()).toStdString();

    // Once the obstacle is gone the next change can create the folder. Each save writes the whole
    // list, so /x, whose own save failed, reaches the disk together with /y.
    QFile::remove(tree.path(QStringLiteral("blocker")));
    store.add(IgnoreRule(Kind::folder, QStringLiteral("/y")));
    EXPECT_FALSE(store.persistenceErrorMessage());
    EXPECT_EQ(fileObject(path)[QStringLiteral("rules")].toArray().size(), 2);
}

} // namespace
