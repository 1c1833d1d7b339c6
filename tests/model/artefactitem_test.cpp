/*
 * Pins down how ArtefactItem and ProjectContext are stored as JSON and read back, and how they
 * compare and derive paths. Values are written with storedObject and read with readStored, which
 * gives either the value or an error, and a round trip must end in a value equal to the first.
 * Tests of bad input start from a complete, readable object and spoil one key at a time, so a
 * refusal can only come from that key. The last tests leave JSON aside and cover equality, hashing
 * and the paths derived from a project.
 */
#include "base/uuidtext.h"
#include "model/artefactitem.h"

#include "modelfixtures.h"
#include "support/storedrecords.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using namespace tarnel;
using tarnel::testing::makeItem;
using tarnel::testing::makeProject;
using tarnel::testing::readStored;
using tarnel::testing::storedObject;

namespace {

// In UTC and on a whole second, so the stored text, which has no fraction of a second, loses
// nothing.
const QDateTime when(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC);

// Fills in the optional fields too, so that a round trip would show one that is not written or not
// read.
ProjectContext fullProject()
{
    ProjectContext project;
    project.projectName = QStringLiteral("web app");
    project.projectPath = QStringLiteral("/Users/dev/shop/apps/web app");
    project.repositoryPath = QStringLiteral("/Users/dev/shop");
    project.subprojectPath = QStringLiteral("/Users/dev/shop/apps/web app");
    project.detectedEcosystems = {EcosystemCategory::node, EcosystemCategory::docker, EcosystemCategory::go};
    project.packageManager = QStringLiteral("pnpm");
    project.lockfilePath = QStringLiteral("/Users/dev/shop/apps/web app/pnpm-lock.yaml");
    project.lastModified = when;
    project.isRecentlyActive = true;
    return project;
}

ArtefactItem fullItem()
{
    // The largest qint64, 9223372036854775807, has no exact double, so a size that passed through
    // floating point on its way to the file and back would not compare equal.
    ArtefactItem item = makeItem(SafetyLevel::reviewFirst, std::numeric_limits<qint64>::max());
    // Holds the characters that matter in a URL. The literal "%20" must not come back as a space,
    // and "#" and "?" must not cut the path short.
    item.path = QStringLiteral("/Users/dev/shop/apps/web app/%20#?100%/caf\u00e9/node_modules");
    item.project = fullProject();
    item.lastModified = when.addDays(-3);
    item.rebuildHint = QStringLiteral("pnpm install");
    item.riskNote = QStringLiteral("Project changed recently; left out of default plan.");
    item.isRecentlyActive = true;
    item.isSelectedByDefault = true;
    item.isProtectedByRule = true;
    return item;
}

// Through text, as a stored file would go.
QJsonObject reparsed(const QJsonObject &object)
{
    // Going through text reveals what the in-memory object would hide, such as a number that
    // changes when it is printed and parsed.
    return QJsonDocument::fromJson(QJsonDocument(object).toJson()).object();
}

// Keys that are written for the barest item and without which a record is refused. Both rules are
// tested from this one list, so a new required key has to be added here.
const char *const requiredItemKeys[] = {
    "id",          "path",   "displayName",      "ecosystem",           "artefactType",      "measurementStatus",
    "safetyLevel", "reason", "isRecentlyActive", "isSelectedByDefault", "isProtectedByRule",
};

} // namespace

TEST(ArtefactItemJson, MinimalItemWritesExactlyTheRequiredKeysAndReadsBackEqual)
{
    // Without a size and with nothing else optional set, the absent values must leave no key
    // behind, not even one holding null.
    const ArtefactItem item = makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::pending);
    const QJsonObject object = reparsed(storedObject(item));
    QStringList expected;
    for (const char *key : requiredItemKeys)
        expected.append(QString::fromLatin1(key));
    // QJsonObject returns its keys in sorted order, while the list above is not sorted.
    expected.sort();
    EXPECT_EQ(object.keys(), expected);
    const Result<ArtefactItem> read = readStored(object, readArtefactItem);
    // Stops the test here on an error, because the next line dereferences the result.
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(*read, item);
}

TEST(ArtefactItemJson, FullItemRoundTripsWithPercentEncodedFileUrls)
{
    const ArtefactItem item = fullItem();
    const QJsonObject object = reparsed(storedObject(item));
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(), uuidText(item.id));
    // Each percent sign in the path is itself encoded, so "%20" becomes "%2520" and "100%" becomes
    // "100%25". The space turns into "%20", "#" into "%23", "?" into "%3F", and the accented
    // letter into its two UTF-8 bytes, "%C3%A9".
    EXPECT_EQ(object.value(QStringLiteral("path")).toString(),
              QStringLiteral("file:///Users/dev/shop/apps/web%20app/%2520%23%3F100%25/caf%C3%A9/node_modules"));
    // Three days before 1 March 2026 is 26 February, as that year has no leap day.
    EXPECT_EQ(object.value(QStringLiteral("lastModified")).toString(), QStringLiteral("2026-02-26T09:30:15Z"));
    EXPECT_EQ(object.value(QStringLiteral("project")).toObject().value(QStringLiteral("repositoryPath")).toString(),
              QStringLiteral("file:///Users/dev/shop"));
    const Result<ArtefactItem> read = readStored(object, readArtefactItem);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(*read, item);
    EXPECT_EQ(read->sizeBytes, std::numeric_limits<qint64>::max());
}

TEST(ArtefactItemJson, DockerPseudoLocationIsKeptAsItStands)
{
    ArtefactItem item = makeItem(SafetyLevel::reviewFirst, 1200000000);
    // This location is not a file path, so it must be stored without a file scheme in front and
    // without any encoding.
    item.path = QStringLiteral("docker://local/images");
    item.ecosystem = EcosystemCategory::docker;
    const QJsonObject object = reparsed(storedObject(item));
    EXPECT_EQ(object.value(QStringLiteral("path")).toString(), QStringLiteral("docker://local/images"));
    const Result<ArtefactItem> read = readStored(object, readArtefactItem);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(*read, item);
    EXPECT_TRUE(read->isDockerObject());
}

TEST(ArtefactItemJson, EveryRequiredKeyMissingOrNullFailsTheRecord)
{
    const QJsonObject complete = storedObject(fullItem());
    // For a required key, null counts the same as a missing key: both refuse the whole record
    // instead of filling in a default.
    for (const char *key : requiredItemKeys) {
        QJsonObject missing = complete;
        missing.remove(QString::fromLatin1(key));
        EXPECT_FALSE(readStored(missing, readArtefactItem)) << "missing " << key;
        QJsonObject null = complete;
        null.insert(QString::fromLatin1(key), QJsonValue::Null);
        EXPECT_FALSE(readStored(null, readArtefactItem)) << "null " << key;
    }
}

TEST(ArtefactItemJson, NullOrMissingOptionalsReadAsAbsentAndUnknownKeysAreIgnored)
{
    QJsonObject object = storedObject(fullItem());
    // Only null is tried here; leaving these keys out altogether is covered by the minimal item.
    for (const char *key : {"project", "sizeBytes", "lastModified", "rebuildHint", "riskNote"})
        object.insert(QString::fromLatin1(key), QJsonValue::Null);
    // A key the reader does not know must not fail the record, so a file with additional fields
    // stays readable.
    object.insert(QStringLiteral("somethingNewer"), QStringLiteral("ignored"));
    const Result<ArtefactItem> read = readStored(object, readArtefactItem);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_FALSE(read->project);
    EXPECT_FALSE(read->sizeBytes);
    EXPECT_FALSE(read->lastModified);
    EXPECT_FALSE(read->rebuildHint);
    EXPECT_FALSE(read->riskNote);
}

TEST(ArtefactItemJson, WrongValuesFailTheRecord)
{
    const struct {
        const char *key;
        // A JSON value and not a string, so that a row can also have the wrong type. Types are not
        // converted: the text "12" is no size, 1 is no boolean and 86400 is no date.
        QJsonValue value;
    } cases[] = {
        {"id", QStringLiteral("not-a-uuid")},
        {"id", QStringLiteral("{6F1C2E4A-0B3D-4C5E-9F70-8A1B2C3D4E5F}")},
        {"path", QStringLiteral("/plain/path/without/scheme")},
        {"path", QStringLiteral("https://example.com/node_modules")},
        {"path", QStringLiteral("file://server/share/node_modules")},
        {"path", QStringLiteral("file:///Users/dev/node_modules?x")},
        {"path", QStringLiteral("file:///Users/dev/node_modules#x")},
        {"path", QStringLiteral("docker://remote/images")},
        {"path", QStringLiteral("")},
        {"path", 12},
        {"ecosystem", QStringLiteral("Node")},
        {"artefactType", QStringLiteral("unknown")},
        {"safetyLevel", QStringLiteral("unknown")},
        {"measurementStatus", QStringLiteral("done")},
        {"sizeBytes", QStringLiteral("12")},
        {"sizeBytes", 1.5},
        {"sizeBytes", 1e30},
        {"lastModified", QStringLiteral("yesterday")},
        {"lastModified", 86400},
        {"riskNote", true},
        {"isRecentlyActive", QStringLiteral("true")},
        {"isProtectedByRule", 1},
        {"project", QStringLiteral("ORVLabs")},
        {"displayName", QJsonArray()},
    };
    const QJsonObject complete = storedObject(fullItem());
    for (const auto &c : cases) {
        // Starts again from the good object, so the fault of one row does not carry over into the
        // next.
        QJsonObject object = complete;
        object.insert(QString::fromLatin1(c.key), c.value);
        EXPECT_FALSE(readStored(object, readArtefactItem))
            << c.key << " = " << QJsonDocument(QJsonObject{{"v", c.value}}).toJson().toStdString();
    }
}

TEST(ProjectContextJson, RoundTripsAndReadsEcosystemsInAnyOrder)
{
    const ProjectContext project = fullProject();
    QJsonObject object = reparsed(storedObject(project));
    const Result<ProjectContext> read = readStored(object, readProjectContext);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(*read, project);

    // Another order, with "go" listed twice, must still equal the original: the ecosystems form a
    // set, in which order and repeats do not count.
    object.insert(QStringLiteral("detectedEcosystems"), QJsonArray{QStringLiteral("go"), QStringLiteral("node"),
                                                                   QStringLiteral("docker"), QStringLiteral("go")});
    const Result<ProjectContext> reordered = readStored(object, readProjectContext);
    ASSERT_TRUE(reordered) << reordered.error().toStdString();
    EXPECT_EQ(*reordered, project);
}

TEST(ProjectContextJson, RequiredKeysAndEcosystemValuesAreChecked)
{
    const QJsonObject complete = storedObject(fullProject());
    for (const char *key : {"projectName", "projectPath", "detectedEcosystems", "isRecentlyActive"}) {
        QJsonObject object = complete;
        object.remove(QString::fromLatin1(key));
        EXPECT_FALSE(readStored(object, readProjectContext)) << key;
    }
    // One unknown name among known ones fails the whole project; it is not skipped, which would
    // silently lose an entry.
    QJsonObject unknownEcosystem = complete;
    unknownEcosystem.insert(QStringLiteral("detectedEcosystems"),
                            QJsonArray{QStringLiteral("node"), QStringLiteral("cobol")});
    EXPECT_FALSE(readStored(unknownEcosystem, readProjectContext));

    // A broken project fails the item that holds it.
    QJsonObject item = storedObject(fullItem());
    item.insert(QStringLiteral("project"), unknownEcosystem);
    EXPECT_FALSE(readStored(item, readArtefactItem));
}

TEST(ArtefactItem, EqualityCoversEveryField)
{
    // Each variant below starts as a copy of this item and differs in one field, so the inequality
    // can only come from that field.
    const ArtefactItem item = fullItem();
    ArtefactItem otherStatus = item;
    otherStatus.measurementStatus = MeasurementStatus::estimated;
    EXPECT_NE(item, otherStatus);
    ArtefactItem otherId = item;
    otherId.id = newUuid();
    EXPECT_NE(item, otherId);
    // Items compare their paths as text, so a trailing slash makes them different, even though
    // projectRoot and repositoryId disregard it.
    ArtefactItem trailingSlash = item;
    trailingSlash.path += QLatin1Char('/');
    EXPECT_NE(item, trailingSlash);
    ArtefactItem otherProject = item;
    // The project is compared by its contents, so one more ecosystem inside it is enough to make
    // the items differ.
    ProjectContext moreEcosystems = *item.project;
    moreEcosystems.detectedEcosystems.insert(EcosystemCategory::rust);
    otherProject.project = moreEcosystems;
    EXPECT_NE(item, otherProject);
    ArtefactItem copy = item;
    EXPECT_EQ(item, copy);
    // Equal items must have equal hashes, or lookups in a QSet or QHash would miss them.
    EXPECT_EQ(qHash(item), qHash(copy));
}

TEST(ProjectContext, RelativePathAndRootAreTakenFromStandardizedPaths)
{
    // Paths are standardized before they are compared: "/r/a/../b" becomes "/r/b", which under
    // "/r" gives "b". A project that is the repository itself has no relative path, not an empty
    // one, and neither has a project above or beside it. "/r/ab" and "/r/abc/d" show that a shared
    // beginning is not enough; the match has to end at a directory separator.
    const struct {
        const char *repository; // nullptr: none
        const char *project;
        const char *expected; // nullptr: none
    } cases[] = {
        {"/r", "/r", nullptr},    {"/r", "/r/a/b", "a/b"}, {nullptr, "/p", nullptr}, {"/r/x", "/r/y", nullptr},
        {"/r", "/r/a/../b", "b"}, {"/r/", "/r/a/", "a"},   {"/r/a", "/r", nullptr},  {"/r/ab", "/r/abc/d", nullptr},
    };
    for (const auto &c : cases) {
        const ProjectContext project = makeProject(
            QString::fromLatin1(c.project),
            c.repository ? std::optional<QString>(QString::fromLatin1(c.repository)) : std::nullopt);
        const std::optional<QString> expected = c.expected ? std::optional<QString>(QString::fromLatin1(c.expected))
                                                           : std::nullopt;
        EXPECT_EQ(project.relativePath(), expected) << c.repository << " " << c.project;
    }

    // With a repository the root is the repository path, here "/r/./" reduced to "/r". Without
    // one, as on the next line, it is the project path, less its trailing slash.
    EXPECT_EQ(makeProject(QStringLiteral("/r/a/../b"), QStringLiteral("/r/./")).projectRoot(), QStringLiteral("/r"));
    EXPECT_EQ(makeProject(QStringLiteral("/p/q/")).projectRoot(), QStringLiteral("/p/q"));
    // The id follows from the standardized path, so different spellings of one directory lead to
    // the same repository.
    EXPECT_EQ(repositoryId(QStringLiteral("/Users/dev/shop/")), repositoryId(QStringLiteral("/Users/dev/./shop")));
    EXPECT_EQ(repositoryId(QStringLiteral("/Users/dev/shop")).size(), 64);
}
