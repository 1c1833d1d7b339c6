/*
 * Checks how scan totals are summed from artefacts, kept current while sizes arrive, changed by
 * removing or cancelling, and carried through the stored JSON. Results from ScanResult::build have
 * figures that follow from their artefacts, while those from withFixedFigures have figures that do
 * not. With the second kind, a figure that stays the same was copied and one that changes was
 * recomputed. The JSON tests encode a result, alter single members of the object and read it back.
 */
#include "model/scanresult.h"

#include "modelfixtures.h"
#include "support/scanresultchecks.h"
#include "support/storedrecords.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace tarnel;
using tarnel::testing::expectSameResult;
using tarnel::testing::makeItem;
using tarnel::testing::makeProject;

namespace {

// A result's stored form, perhaps edited, read back by the one reader.
Result<ScanResult> readBack(const QJsonObject &object)
{
    return tarnel::testing::readStored(object, readScanResult);
}

// The figures are unrelated to the artefacts passed in, and 37 projects stand beside one listed
// project. Only the reclaimable total keeps its rule: 1000 safe + 2000 to review = 3000.
ScanResult withFixedFigures(QList<ArtefactItem> artefacts)
{
    ScanResult result;
    result.artefacts = std::move(artefacts);
    result.projects = {makeProject(QStringLiteral("/dev/a"))};
    result.totalProjectCount = 37;
    result.safeBytes = 1000;
    result.reviewBytes = 2000;
    result.protectedBytes = 3000;
    result.totalReclaimableBytes = 3000;
    result.measuredBytes = 4242;
    return result;
}

} // namespace

TEST(ScanResult, EmptyResultEncodesEightKeysAndDecodesBack)
{
    const QJsonObject object = tarnel::testing::storedObject(ScanResult::empty());
    // Two lists and six figures. Empty lists and zeros are written out rather than omitted,
    // because the reader rejects a result that lacks one of these keys.
    EXPECT_EQ(object.keys().size(), 8);
    EXPECT_EQ(object.value(QStringLiteral("artefacts")), QJsonValue(QJsonArray()));
    EXPECT_EQ(object.value(QStringLiteral("measuredBytes")), QJsonValue(0));
    const Result<ScanResult> read = readBack(object);
    ASSERT_TRUE(read) << read.error().toStdString();
    expectSameResult(*read, ScanResult::empty());
    // The empty result is one shared object, so two calls give the same address.
    EXPECT_EQ(&ScanResult::empty(), &ScanResult::empty());
}

TEST(ScanResult, TotalsCountPresentSizesByLevelWhateverTheStatus)
{
    // Costly items count as safe bytes here: 100 + 100 = 200. Review gets 100 + 50 = 150, since a
    // present size counts even with a failed status, unlike in a group card. Items without a size
    // add nothing, so protected stays 0 and the reclaimable total is 200 + 150 = 350.
    const QList<ArtefactItem> artefacts = {
        makeItem(SafetyLevel::safe, 100),
        makeItem(SafetyLevel::rebuildableButCostly, 100),
        makeItem(SafetyLevel::reviewFirst, 100),
        makeItem(SafetyLevel::protected_, std::nullopt),
        makeItem(SafetyLevel::reviewFirst, 50, MeasurementStatus::failed),
        makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::calculated),
    };
    const ScanResult result = ScanResult::build(artefacts, {}, 0, 0);
    EXPECT_EQ(result.safeBytes, 200);
    EXPECT_EQ(result.reviewBytes, 150);
    EXPECT_EQ(result.protectedBytes, 0);
    EXPECT_EQ(result.totalReclaimableBytes, 350);
    // The predicate sees the exact level, so the costly item counts as not safe although safeBytes
    // includes it: 100 + 100 + 50 = 250.
    EXPECT_EQ(result.sumOfSizes([](const ArtefactItem &item) { return item.safetyLevel != SafetyLevel::safe; }), 250);
}

TEST(ScanResult, IncrementalTotalsAgreeWithTotalsFromScratch)
{
    // Items arrive pending without size, then are measured one by one in a
    // random order; some measurements fail, some cached sizes are replaced.
    std::mt19937 random(7);
    QList<ArtefactItem> artefacts;
    for (int i = 0; i < 200; ++i) {
        // The level repeats after 4 items and the cached size after 5. These numbers share no
        // factor, so each level occurs both with and without a cached size.
        const SafetyLevel level = allCases<SafetyLevel>().at(i % 4);
        artefacts.append(makeItem(level, i % 5 == 0 ? std::optional<qint64>(i * 10) : std::nullopt,
                                  i % 5 == 0 ? MeasurementStatus::estimated : MeasurementStatus::pending));
    }
    // The starting total already contains the cached sizes, which replace must later take out
    // again.
    ScanTotals running = ScanTotals::of(artefacts);
    std::vector<int> order(artefacts.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    for (int index : order) {
        ArtefactItem measured = artefacts.at(index);
        // Each seventh item fails and loses its size. Index 35 had a cached 350 bytes, which must
        // be subtracted with nothing added in return; index 7 had no size, so the totals must not
        // move.
        if (index % 7 == 0) {
            measured.measurementStatus = MeasurementStatus::failed;
            measured.sizeBytes.reset();
        } else {
            measured.measurementStatus = MeasurementStatus::calculated;
            // Even 200 sizes of 10^12 bytes come to 2 × 10^14, far below the limit of qint64, so
            // overflow plays no part in this comparison.
            measured.sizeBytes = std::uniform_int_distribution<qint64>(0, 1'000'000'000'000)(random);
        }
        // Needs the old item as well as the new one, so it must run before the list entry is
        // overwritten. After the overwrite both arguments would be equal and the totals would not
        // change.
        running.replace(artefacts.at(index), measured);
        artefacts[index] = measured;
        // Comparing after each single step stops the test at the first item whose update goes
        // wrong, before later updates could hide the difference.
        ASSERT_EQ(running, ScanTotals::of(artefacts));
    }
    ScanResult result;
    result.artefacts = artefacts;
    // Takes the running totals into a result, which must then equal one built from scratch, the
    // derived reclaimable total included.
    result.setTotals(running);
    expectSameResult(result, ScanResult::build(artefacts, {}, 0, 0));
}

TEST(ScanResult, RemovingRecomputesTotalsFromTheKeptArtefactsOnly)
{
    const ArtefactItem a = makeItem(SafetyLevel::safe, 10);
    const ArtefactItem b = makeItem(SafetyLevel::reviewFirst, 20);
    const ArtefactItem c = makeItem(SafetyLevel::protected_, 30);
    const ScanResult fixed = withFixedFigures({a, b, c});

    // An empty set of ids still triggers the recount: 1000, 2000 and 3000 become 10, 20 and 30,
    // and the reclaimable total becomes 10 + 20 = 30.
    const ScanResult none = fixed.removing({});
    EXPECT_EQ(none.artefacts, fixed.artefacts);
    EXPECT_EQ(none.totals(), (ScanTotals{10, 20, 30}));
    EXPECT_EQ(none.totalReclaimableBytes, 30);

    // An id that matches no artefact is ignored, so only b goes and its 20 bytes leave the review
    // total.
    const ScanResult some = fixed.removing({b.id, newUuid()});
    EXPECT_EQ(some.artefacts, (QList<ArtefactItem>{a, c}));
    EXPECT_EQ(some.totals(), (ScanTotals{10, 0, 30}));

    const ScanResult all = fixed.removing({a.id, b.id, c.id});
    EXPECT_TRUE(all.artefacts.isEmpty());
    EXPECT_EQ(all.totals(), ScanTotals{});
    EXPECT_EQ(all.totalReclaimableBytes, 0);
    // Projects, project count and measured bytes are carried over unchanged, even when no artefact
    // is left.
    EXPECT_EQ(all.projects, fixed.projects);
    EXPECT_EQ(all.totalProjectCount, 37);
    EXPECT_EQ(all.measuredBytes, 4242);
}

TEST(ScanResult, CancellingUnmeasuredKeepsEveryTotal)
{
    // One item for each outcome: measuring with a partial size, pending without one, estimated
    // with a size, and already failed. The first two are unfinished and become cancelled, the
    // other two stay as they are.
    const ScanResult fixed = withFixedFigures({
        makeItem(SafetyLevel::safe, 5, MeasurementStatus::measuring),
        makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::pending),
        makeItem(SafetyLevel::safe, 7, MeasurementStatus::estimated),
        makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::failed),
    });
    const ScanResult cancelled = fixed.cancellingUnmeasured();
    const MeasurementStatus expectedStatus[] = {MeasurementStatus::cancelled, MeasurementStatus::cancelled,
                                                MeasurementStatus::estimated, MeasurementStatus::failed};
    // The partial 5 bytes of the measuring item are dropped, whereas the estimated 7 are kept.
    const std::optional<qint64> expectedSize[] = {std::nullopt, std::nullopt, 7, std::nullopt};
    ASSERT_EQ(cancelled.artefacts.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cancelled.artefacts.at(i).measurementStatus, expectedStatus[i]) << i;
        EXPECT_EQ(cancelled.artefacts.at(i).sizeBytes, expectedSize[i]) << i;
        EXPECT_EQ(cancelled.artefacts.at(i).id, fixed.artefacts.at(i).id);
    }
    // The totals are copied, not summed again: safeBytes stays 1000, although the sizes left in
    // the list add up to only 7.
    EXPECT_EQ(cancelled.totals(), fixed.totals());
    EXPECT_EQ(cancelled.totalReclaimableBytes, fixed.totalReclaimableBytes);
    EXPECT_EQ(cancelled.measuredBytes, fixed.measuredBytes);
    EXPECT_EQ(fixed.artefacts.at(0).measurementStatus, MeasurementStatus::measuring) << "input unchanged";
}

TEST(ScanResult, ProjectCountIsTheNumberOfDistinctRoots)
{
    // The root is the repository if there is one, otherwise the project path, so apps/api counts
    // as /dev/shop.
    ArtefactItem inRepository = makeItem(SafetyLevel::safe, 1);
    inRepository.project = makeProject(QStringLiteral("/dev/shop/apps/api"), QStringLiteral("/dev/shop"));
    ArtefactItem alone = makeItem(SafetyLevel::safe, 1);
    alone.project = makeProject(QStringLiteral("/dev/tool/"));
    const QList<SharedProject> projects = {
        makeProject(QStringLiteral("/dev/shop/apps/web"), QStringLiteral("/dev/shop/")),
        makeProject(QStringLiteral("/dev/shop")),
        makeProject(QStringLiteral("/dev/tool")),
    };
    // The projects and items name five roots, some with a trailing slash, and these reduce to
    // /dev/shop and /dev/tool. The item without a project adds no root.
    EXPECT_EQ(countProjectRoots(projects, {inRepository, alone, makeItem(SafetyLevel::safe, 1)}), 2);
    EXPECT_EQ(countProjectRoots({}, {}), 0);
}

TEST(ScanResultJson, RoundTripsAndKeepsStoredFigures)
{
    ArtefactItem item = makeItem(SafetyLevel::safe, 10);
    item.project = makeProject(QStringLiteral("/dev/a"));
    // The second item is calculated but has no size, so the missing value has to survive the round
    // trip as well.
    const ScanResult fixed = withFixedFigures({item, makeItem(SafetyLevel::reviewFirst, std::nullopt)});
    const Result<ScanResult> read = tarnel::testing::readStoredBytes(encodeScanResult(fixed), readScanResult);
    ASSERT_TRUE(read) << read.error().toStdString();
    expectSameResult(*read, fixed);
}

TEST(ScanResultJson, ItemsOfOneProjectShareOneContextWhenRead)
{
    // Each item carries its project in the file; read back, the items of one
    // project hold one context again, and only equal contexts are shared.
    const ProjectContext shop = makeProject(QStringLiteral("/dev/shop"));
    // Differs from shop in the date alone. The path is the same, yet the two must not share a
    // context, or one date would be lost.
    ProjectContext shopLater = shop;
    shopLater.lastModified = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const ProjectContext tool = makeProject(QStringLiteral("/dev/tool"));
    const ProjectContext projects[] = {shop, tool, shop, shopLater, tool, shop};
    QList<ArtefactItem> items;
    for (const ProjectContext &project : projects) {
        ArtefactItem item = makeItem(SafetyLevel::safe, 10);
        item.project = project;
        items.append(item);
    }
    const ScanResult fixed = withFixedFigures(items);
    const Result<ScanResult> read = tarnel::testing::readStoredBytes(encodeScanResult(fixed), readScanResult);
    ASSERT_TRUE(read) << read.error().toStdString();
    expectSameResult(*read, fixed);
    const QList<ArtefactItem> &loaded = read->artefacts;
    for (qsizetype i = 0; i < loaded.size(); ++i) {
        // Checks each pair once, in both senses. shop stands at 0, 2 and 5 and tool at 1 and 4, so
        // the pairs 0-2, 0-5, 2-5 and 1-4 share a context and the other eleven do not.
        for (qsizetype j = i + 1; j < loaded.size(); ++j)
            EXPECT_EQ(loaded[i].project.sharesWith(loaded[j].project), projects[i] == projects[j]) << i << ", " << j;
    }
}

TEST(ScanResultJson, OneBadMemberFailsTheWholeResult)
{
    const ScanResult fixed = withFixedFigures({makeItem(SafetyLevel::safe, 10), makeItem(SafetyLevel::safe, 20)});
    const QJsonObject complete = tarnel::testing::storedObject(fixed);

    // Takes away one top-level key at a time. Each of them is required, and none is replaced by a
    // default on reading.
    for (const QString &key : complete.keys()) {
        QJsonObject missing = complete;
        missing.remove(key);
        EXPECT_FALSE(readBack(missing)) << key.toStdString();
    }

    // toArray and toObject return copies, so the changed artefact must be put back into the array
    // and the array back into the object. The complete document stays untouched for the next call.
    const auto withArtefactMember = [&](const QString &key, const QJsonValue &value) {
        QJsonArray artefacts = complete.value(QStringLiteral("artefacts")).toArray();
        QJsonObject second = artefacts.at(1).toObject();
        second.insert(key, value);
        artefacts.replace(1, second);
        QJsonObject object = complete;
        object.insert(QStringLiteral("artefacts"), artefacts);
        return readBack(object);
    };
    EXPECT_FALSE(withArtefactMember(QStringLiteral("safetyLevel"), QStringLiteral("unknown")));
    // A valid value put in by the same helper is accepted, which shows that the refusal above
    // comes from the value and not from the editing.
    EXPECT_TRUE(withArtefactMember(QStringLiteral("ecosystem"), QStringLiteral("other")));

    QJsonObject notAnObject = complete;
    // A project must be an object; a bare path string is not accepted in its place.
    notAnObject.insert(QStringLiteral("projects"), QJsonArray{QStringLiteral("/dev/a")});
    EXPECT_FALSE(readBack(notAnObject));
    QJsonObject fraction = complete;
    // Byte counts must be whole numbers, and 1.5 is refused rather than rounded.
    fraction.insert(QStringLiteral("safeBytes"), 1.5);
    EXPECT_FALSE(readBack(fraction));
}

TEST(ScanResultJson, ErrorsNameTheMemberByItsPathInTheDocument)
{
    // Only the second artefact has a project, and it is the one edited below, so the expected
    // paths begin with artefacts[1], counted from 0.
    ArtefactItem withProject = makeItem(SafetyLevel::safe, 10);
    withProject.project = makeProject(QStringLiteral("/dev/a"));
    const QJsonObject complete = tarnel::testing::storedObject(
        withFixedFigures({makeItem(SafetyLevel::safe, 10), withProject}));
    const auto edited = [&](const std::function<void(QJsonObject & secondArtefact)> &edit) {
        QJsonArray artefacts = complete.value(QStringLiteral("artefacts")).toArray();
        QJsonObject second = artefacts.at(1).toObject();
        edit(second);
        artefacts.replace(1, second);
        QJsonObject object = complete;
        object.insert(QStringLiteral("artefacts"), artefacts);
        return object;
    };
    // Goes one level deeper by the same copy and put back. The inner function may capture key and
    // value by reference because edited calls it before it returns.
    const auto projectEdited = [&](const QString &key, const QJsonValue &value) {
        return edited([&](QJsonObject &artefact) {
            QJsonObject project = artefact.value(QStringLiteral("project")).toObject();
            project.insert(key, value);
            artefact.insert(QStringLiteral("project"), project);
        });
    };
    // The empty object at index 0 fails on its missing id before the number at index 1 is reached,
    // so the expected error names artefacts[0].id.
    QJsonObject artefactNotAnObject = complete;
    artefactNotAnObject.insert(QStringLiteral("artefacts"), QJsonArray{QJsonObject(), 3});

    // Each row breaks one kind of rule and expects the full message. "Safe" is refused because raw
    // values are matched with their case, and the path is refused although it begins with file:,
    // as it carries a query after the question mark.
    const struct {
        const char *note;
        QJsonObject document;
        QString error;
    } cases[] = {
        {"missing in an element", edited([](QJsonObject &a) { a.remove(QStringLiteral("reason")); }),
         QStringLiteral("The required value \u201Cartefacts[1].reason\u201D is missing.")},
        {"wrong type in a nested object", projectEdited(QStringLiteral("isRecentlyActive"), QStringLiteral("yes")),
         QStringLiteral("The value \u201Cartefacts[1].project.isRecentlyActive\u201D is not a boolean.")},
        {"unknown raw value",
         edited([](QJsonObject &a) { a.insert(QStringLiteral("safetyLevel"), QStringLiteral("Safe")); }),
         QStringLiteral("The value \u201CSafe\u201D of \u201Cartefacts[1].safetyLevel\u201D is not valid.")},
        {"element of a list of raw values",
         projectEdited(QStringLiteral("detectedEcosystems"),
                       QJsonArray{QStringLiteral("node"), QStringLiteral("deno")}),
         QStringLiteral(
             "The value \u201Cdeno\u201D of \u201Cartefacts[1].project.detectedEcosystems[1]\u201D is not valid.")},
        {"element that is no object", artefactNotAnObject,
         QStringLiteral("The required value \u201Cartefacts[0].id\u201D is missing.")},
        {"path that is no file URL",
         edited([](QJsonObject &a) { a.insert(QStringLiteral("path"), QStringLiteral("file:///a?b")); }),
         QStringLiteral("The value \u201Cartefacts[1].path\u201D is not a file URL.")},
    };
    for (const auto &c : cases) {
        const Result<ScanResult> read = readBack(c.document);
        // Must stop here if the document was accepted, since there would be no error text to
        // compare.
        ASSERT_FALSE(read) << c.note;
        EXPECT_EQ(read.error(), c.error) << c.note;
    }

    // Here the first artefact is valid, so the reader gets as far as the number at index 1 and has
    // to report the element itself, with no member name after the index.
    const Result<ScanResult> second = readBack([&] {
        QJsonObject object = complete;
        object.insert(QStringLiteral("artefacts"),
                      QJsonArray{complete.value(QStringLiteral("artefacts")).toArray().at(0), 3});
        return object;
    }());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), QStringLiteral("The value \u201Cartefacts[1]\u201D is not a JSON object."));
}
