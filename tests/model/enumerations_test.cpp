/*
 * Checks the enumerations of the model and the set of ecosystems built on one of them. Template
 * helpers walk allCases for a given enumeration and compare raw values, parsing and titles, so one
 * rule is applied alike to several types. The stored texts are also spelled out in tables, because
 * a round trip alone would still pass after a case had been renamed. Further tests cover strict
 * parsing, the JSON form with its error texts, hashing and shared strings. The last one compares
 * EcosystemSet with plain vectors giving the expected order.
 */
#include "model/enumerations.h"

#include "model/ecosystemset.h"

#include "support/storedforms.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tarnel;
using tarnel::testing::expectStoredForms;

namespace {

// Takes each case to its raw value and back. The expected count is passed in by the caller, so a
// case missing from allCases cannot go unnoticed by shortening both sides alike.
template <typename E>
void expectEveryRawValueParsesBack(qsizetype expectedCount)
{
    const QList<E> &cases = allCases<E>();
    // A failed ASSERT leaves this helper but not the calling test, which goes on to the next
    // enumeration.
    ASSERT_EQ(cases.size(), expectedCount);
    QSet<QString> raws;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // The numeric value must equal the position, so the cases run from 0 without gaps.
        EXPECT_EQ(static_cast<qsizetype>(cases.at(i)), i) << "cases are listed in declaration order";
        const QString raw = rawValue(cases.at(i));
        raws.insert(raw);
        EXPECT_EQ(enumFromRawValue<E>(raw), cases.at(i)) << raw.toStdString();
    }
    // A set drops repeats, so two cases sharing one raw value would leave it smaller than the
    // expected count.
    EXPECT_EQ(raws.size(), expectedCount);
}

// Empty titles are caught one by one, and repeated ones by the size of the set, as with raw values
// above.
template <typename E>
void expectUniqueTitles()
{
    QSet<QString> titles;
    for (E value : allCases<E>()) {
        EXPECT_FALSE(title(value).isEmpty());
        titles.insert(title(value));
    }
    EXPECT_EQ(titles.size(), allCases<E>().size());
}

} // namespace

TEST(Enumerations, EveryRawValueParsesBackToItsOwnCase)
{
    // The counts are written out on purpose: adding or removing a case has to be confirmed here.
    expectEveryRawValueParsesBack<ArtefactType>(47);
    expectEveryRawValueParsesBack<EcosystemCategory>(10);
    expectEveryRawValueParsesBack<SafetyLevel>(4);
    expectEveryRawValueParsesBack<MeasurementStatus>(8);
    expectEveryRawValueParsesBack<GroupingMode>(3);
    // Together with the position check, this fixes both ends of the list, so a new type has to go
    // between them.
    EXPECT_EQ(allCases<ArtefactType>().first(), ArtefactType::derivedData);
    EXPECT_EQ(allCases<ArtefactType>().last(), ArtefactType::other);
    // The enumerator ends in an underscore because "protected" is a C++ keyword. The underscore
    // must not reach the stored text.
    EXPECT_EQ(rawValue(SafetyLevel::protected_), QStringLiteral("protected"));
}

// What saved scans, the history, the clean records and the ignore rules hold.
TEST(Enumerations, StoredFormsArePinned)
{
    // These texts are a storage format. Renaming an enumerator is harmless as long as its text
    // stays; changing a text here means that data already saved under the old one no longer
    // parses. GroupingMode has no table, so its raw values are checked for the round trip but not
    // for their wording.
    expectStoredForms<ArtefactType>({
        {ArtefactType::derivedData, "derivedData"},
        {ArtefactType::moduleCache, "moduleCache"},
        {ArtefactType::xcodeArchive, "xcodeArchive"},
        {ArtefactType::dsym, "dsym"},
        {ArtefactType::iosDeviceSupport, "iosDeviceSupport"},
        {ArtefactType::coreSimulatorUnavailableDevice, "coreSimulatorUnavailableDevice"},
        {ArtefactType::coreSimulatorRuntime, "coreSimulatorRuntime"},
        {ArtefactType::nodeModules, "nodeModules"},
        {ArtefactType::nextCache, "nextCache"},
        {ArtefactType::turboCache, "turboCache"},
        {ArtefactType::viteCache, "viteCache"},
        {ArtefactType::nuxtCache, "nuxtCache"},
        {ArtefactType::swiftBuild, "swiftBuild"},
        {ArtefactType::swiftPMMetadata, "swiftPMMetadata"},
        {ArtefactType::gradleProjectBuild, "gradleProjectBuild"},
        {ArtefactType::gradleGlobalCache, "gradleGlobalCache"},
        {ArtefactType::dockerBuildCache, "dockerBuildCache"},
        {ArtefactType::dockerImage, "dockerImage"},
        {ArtefactType::dockerContainer, "dockerContainer"},
        {ArtefactType::dockerVolume, "dockerVolume"},
        {ArtefactType::rustTarget, "rustTarget"},
        {ArtefactType::cargoCache, "cargoCache"},
        {ArtefactType::pythonVenv, "pythonVenv"},
        {ArtefactType::goBuildCache, "goBuildCache"},
        {ArtefactType::npmCache, "npmCache"},
        {ArtefactType::yarnCache, "yarnCache"},
        {ArtefactType::pnpmStore, "pnpmStore"},
        {ArtefactType::pipCache, "pipCache"},
        {ArtefactType::mavenRepository, "mavenRepository"},
        {ArtefactType::cocoapodsCache, "cocoapodsCache"},
        {ArtefactType::dist, "dist"},
        {ArtefactType::build, "build"},
        {ArtefactType::coverage, "coverage"},
        {ArtefactType::cocoapods, "cocoapods"},
        {ArtefactType::carthageBuild, "carthageBuild"},
        {ArtefactType::pycache, "pycache"},
        {ArtefactType::pytestCache, "pytestCache"},
        {ArtefactType::mypyCache, "mypyCache"},
        {ArtefactType::ruffCache, "ruffCache"},
        {ArtefactType::expoCache, "expoCache"},
        {ArtefactType::expoSharedCache, "expoSharedCache"},
        {ArtefactType::parcelCache, "parcelCache"},
        {ArtefactType::svelteKitCache, "svelteKitCache"},
        {ArtefactType::diagnosticReports, "diagnosticReports"},
        {ArtefactType::xcodeCache, "xcodeCache"},
        {ArtefactType::homebrewCache, "homebrewCache"},
        {ArtefactType::other, "other"},
    });
    // "other" is also an artefact type, so a stored text has a meaning only together with the
    // enumeration it is read as.
    expectStoredForms<EcosystemCategory>({
        {EcosystemCategory::xcode, "xcode"},
        {EcosystemCategory::node, "node"},
        {EcosystemCategory::swiftPM, "swiftPM"},
        {EcosystemCategory::simulator, "simulator"},
        {EcosystemCategory::docker, "docker"},
        {EcosystemCategory::gradle, "gradle"},
        {EcosystemCategory::rust, "rust"},
        {EcosystemCategory::python, "python"},
        {EcosystemCategory::go, "go"},
        {EcosystemCategory::other, "other"},
    });
    expectStoredForms<SafetyLevel>({
        {SafetyLevel::safe, "safe"},
        {SafetyLevel::rebuildableButCostly, "rebuildableButCostly"},
        {SafetyLevel::reviewFirst, "reviewFirst"},
        {SafetyLevel::protected_, "protected"},
    });
    expectStoredForms<MeasurementStatus>({
        {MeasurementStatus::pending, "pending"},
        {MeasurementStatus::measuring, "measuring"},
        {MeasurementStatus::estimated, "estimated"},
        {MeasurementStatus::calculated, "calculated"},
        {MeasurementStatus::permissionDenied, "permissionDenied"},
        {MeasurementStatus::skipped, "skipped"},
        {MeasurementStatus::cancelled, "cancelled"},
        {MeasurementStatus::failed, "failed"},
    });
}

TEST(Enumerations, ParsingIsExactAndCaseSensitive)
{
    // Neither case nor surrounding spaces are forgiven, and the empty text does not fall back to a
    // default case. Each text but the empty one is a near miss of "derivedData".
    for (const char *text : {"DerivedData", "derivedData ", " derivedData", "deriveddata", "", "derived Data"})
        EXPECT_FALSE(enumFromRawValue<ArtefactType>(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_FALSE(enumFromRawValue<SafetyLevel>(QStringLiteral("Protected")).has_value());
    // The C++ spelling of the enumerator is not accepted in place of the stored text.
    EXPECT_FALSE(enumFromRawValue<SafetyLevel>(QStringLiteral("protected_")).has_value());
    // A raw value of another enumeration is not a value of this one.
    EXPECT_FALSE(enumFromRawValue<EcosystemCategory>(QStringLiteral("nodeModules")).has_value());
    EXPECT_FALSE(enumFromRawValue<MeasurementStatus>(QStringLiteral("Measured")).has_value());
}

TEST(Enumerations, TitlesAreUniqueWithinEachEnumeration)
{
    expectUniqueTitles<ArtefactType>();
    expectUniqueTitles<EcosystemCategory>();
    expectUniqueTitles<SafetyLevel>();
    expectUniqueTitles<MeasurementStatus>();
    expectUniqueTitles<GroupingMode>();
    // Both belong to one enumeration, so the set comparison above covers them already; this line
    // names the pair if the two build titles ever become the same.
    EXPECT_NE(title(ArtefactType::swiftBuild), title(ArtefactType::build));
    // The ellipsis is the single character U+2026, so three dots would not match.
    EXPECT_EQ(title(MeasurementStatus::measuring), QStringLiteral("Measuring\u2026"));
    // The short title is a text of its own, apart from the title checked for uniqueness above.
    EXPECT_EQ(shortTitle(SafetyLevel::rebuildableButCostly), QStringLiteral("Costly"));
}

TEST(Enumerations, OnlyEstimatedAndCalculatedSizesAreKnown)
{
    for (MeasurementStatus status : allCases<MeasurementStatus>()) {
        // The remaining six statuses count as having no size, among them measuring, where work is
        // still under way. Going over all cases means that a new status is expected to have no
        // size until it is added here.
        const bool expected = status == MeasurementStatus::estimated || status == MeasurementStatus::calculated;
        EXPECT_EQ(hasSize(status), expected) << rawValue(status).toStdString();
    }
}

TEST(Enumerations, JsonHoldsTheRawValueAndRefusesAnythingElse)
{
    EXPECT_EQ(toJson(ArtefactType::nodeModules), QJsonValue(QStringLiteral("nodeModules")));
    EXPECT_EQ(*enumFromJson<SafetyLevel>(QJsonValue(QStringLiteral("protected"))), SafetyLevel::protected_);
    EXPECT_EQ(*enumFromJson<EcosystemCategory>(QJsonValue(QStringLiteral("other"))), EcosystemCategory::other);
    // An unknown text is an error and is not turned into some default level.
    EXPECT_FALSE(enumFromJson<SafetyLevel>(QJsonValue(QStringLiteral("unknown"))));
    // 0 is the numeric value of a level, yet it is refused: the JSON form is the text, so
    // reordering the cases cannot change what stored data means.
    EXPECT_FALSE(enumFromJson<SafetyLevel>(QJsonValue(0)));
    EXPECT_FALSE(enumFromJson<SafetyLevel>(QJsonValue(QJsonValue::Null)));
    // Undefined is what QJsonObject::value returns for a missing key, so an absent field fails in
    // the same way as a wrong one.
    EXPECT_FALSE(enumFromJson<SafetyLevel>(QJsonValue(QJsonValue::Undefined)));
}

TEST(Enumerations, ErrorsNameTheEnumerationAndTheText)
{
    // Differs from a valid raw value in one capital letter. The message quotes the text as it was
    // read, which makes such a slip visible.
    const Result<ArtefactType> unknown = enumFromJson<ArtefactType>(QJsonValue(QStringLiteral("nodemodules")));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), QStringLiteral("Unknown artefact type \u201Cnodemodules\u201D."));
    // A value that is not a text gets another message, which names the enumeration but does not
    // quote the value.
    const Result<GroupingMode> notText = enumFromJson<GroupingMode>(QJsonValue(2));
    ASSERT_FALSE(notText);
    EXPECT_EQ(notText.error(), QStringLiteral("Expected a text for the grouping mode."));
}

TEST(Enumerations, CasesHashAsKeysOfQtContainers)
{
    QSet<EcosystemCategory> seen;
    for (EcosystemCategory value : allCases<EcosystemCategory>())
        seen.insert(value);
    // Docker is already in the set after the loop. The second insert must find it by hash and
    // equality, leaving ten entries and not eleven.
    seen.insert(EcosystemCategory::docker);
    EXPECT_EQ(seen.size(), 10);
}

TEST(Enumerations, TextsAreMadeOnceAndShared)
{
    // Every item and card names its type and ecosystem: one text each.
    EXPECT_EQ(title(ArtefactType::nodeModules), QStringLiteral("node_modules"));
    // Compares the addresses of the characters, not the characters. Equal text built anew on each
    // call would pass the check above and fail here.
    EXPECT_EQ(title(ArtefactType::nodeModules).constData(), title(ArtefactType::nodeModules).constData());
    EXPECT_EQ(rawValue(EcosystemCategory::node), QStringLiteral("node"));
    EXPECT_EQ(rawValue(EcosystemCategory::node).constData(), rawValue(EcosystemCategory::node).constData());
    EXPECT_EQ(rawValue(SafetyLevel::protected_), QStringLiteral("protected"));
}

TEST(EcosystemSet, HoldsEachOnceAndIteratesInDeclarationOrder)
{
    struct Case {
        const char *name;
        std::vector<EcosystemCategory> inserted;
        std::vector<EcosystemCategory> iterated;
    };
    using E = EcosystemCategory;
    // Each row gives the order of insertion and the order expected from iteration. Two rows insert
    // in reverse, so a container that merely remembered insertion order would fail, and "again"
    // adds two values twice to show that repeats vanish.
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {E::node}, {E::node}},
        {"first and last", {E::other, E::xcode}, {E::xcode, E::other}},
        {"again", {E::rust, E::node, E::rust, E::node}, {E::node, E::rust}},
        {"every one backwards",
         {E::other, E::go, E::python, E::rust, E::gradle, E::docker, E::simulator, E::swiftPM, E::node, E::xcode},
         {E::xcode, E::node, E::swiftPM, E::simulator, E::docker, E::gradle, E::rust, E::python, E::go, E::other}},
    };
    for (const Case &c : cases) {
        EcosystemSet set;
        for (const E value : c.inserted)
            set.insert(value);
        // Built from the iterator pair, so begin and end are tested as a standard algorithm or
        // container would use them.
        const std::vector<E> iterated(set.begin(), set.end());
        EXPECT_EQ(iterated, c.iterated) << c.name;
        EXPECT_EQ(set.size(), qsizetype(c.iterated.size())) << c.name;
        EXPECT_EQ(set.empty(), c.iterated.empty()) << c.name;
        // Asks for absent categories as well as held ones, so a set that answered yes to
        // everything would fail. For the empty row, all ten answers must be no.
        for (const E value : allCases<E>()) {
            const bool held = std::find(c.iterated.begin(), c.iterated.end(), value) != c.iterated.end();
            EXPECT_EQ(set.contains(value), held) << c.name << " " << rawValue(value).toStdString();
        }
        // The same members inserted in declaration order and without repeats. Equality must depend
        // on what is held and not on how it got there: {rust, node, rust, node} equals {node,
        // rust}.
        EcosystemSet listed;
        for (const E value : c.iterated)
            listed.insert(value);
        EXPECT_EQ(set, listed) << c.name;
        // An empty set has no first element to read through begin, and it equals a default set, so
        // both checks are left out for the empty row.
        if (!c.iterated.empty()) {
            EXPECT_NE(set, EcosystemSet{}) << c.name;
            EXPECT_EQ(*set.begin(), c.iterated.front()) << c.name;
        }
    }
}
