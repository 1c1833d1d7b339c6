/*
 * Checks the functions that decide what the Review plan list says and in which order, without
 * creating any widget. Items are built in memory by two helpers, the second adding an id, size,
 * safety level and ecosystem to what the first makes. The functions are then called directly and
 * their return values compared. For the list itself, the entries are turned into one line of text,
 * so that headers, order and section edges are checked together. Entries refer to items by index,
 * so they must be read with the same list they were planned from.
 */
#include "screens/review/reviewplan.h"

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// A repository path counts only together with a project path; without one the item gets no project
// at all. The id, size and safety level are left at their defaults.
ArtefactItem itemAt(const QString &path, std::optional<QString> projectPath = std::nullopt,
                    std::optional<QString> repositoryPath = std::nullopt)
{
    ArtefactItem item;
    item.path = path;
    if (projectPath) {
        ProjectContext project;
        project.projectPath = *projectPath;
        project.repositoryPath = repositoryPath;
        item.project = project;
    }
    return item;
}

} // namespace

// The root is the repository's path where there is one, otherwise the project's. With "/r" as
// repository and "/r/apps/web" as project, "/r/apps/web/.next" therefore reads "apps/web/.next".
TEST(PlanListTexts, LocationTextIsRelativeToTheRootOnlyInsideIt)
{
    struct Case {
        const char *name;
        ArtefactItem item;
        QString location;
        QString folder;
    };
    // A root matches whole path parts only. "/a/foobar/x" begins with the letters of "/a/foo" but
    // is not inside it, so it falls back to its last part, "x", and not to "bar/x". Extra slashes
    // after the root or at its end make no difference, and an item equal to its root shows the
    // root's own name rather than an empty text.
    const Case cases[] = {
        {"no project: the whole path", itemAt(u"/cache/pip"_s), u"/cache/pip"_s, QString()},
        {"inside the project", itemAt(u"/a/foo/node_modules"_s, u"/a/foo"_s), u"node_modules"_s, u"foo"_s},
        {"sibling sharing a prefix", itemAt(u"/a/foobar/x"_s, u"/a/foo"_s), u"x"_s, u"foo"_s},
        {"outside the root", itemAt(u"/b/build"_s, u"/a/foo"_s), u"build"_s, u"foo"_s},
        {"equal to the root", itemAt(u"/a/foo"_s, u"/a/foo"_s), u"foo"_s, u"foo"_s},
        {"root followed by slashes", itemAt(u"/a/foo//"_s, u"/a/foo"_s), u"foo"_s, u"foo"_s},
        {"doubled slash after the root", itemAt(u"/a/foo//dist"_s, u"/a/foo/"_s), u"dist"_s, u"foo"_s},
        {"relative to the repository", itemAt(u"/r/apps/web/.next"_s, u"/r/apps/web"_s, u"/r"_s), u"apps/web/.next"_s,
         u"r"_s},
        {"root is the file-system root", itemAt(u"/tmp/x"_s, u"/"_s), u"tmp/x"_s, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(review::locationText(c.item), c.location);
        // The folder name depends on the root alone, so "/b/build" still gives "foo". It is empty
        // without a project and for the root "/", which has no last part.
        EXPECT_EQ(review::projectFolderName(c.item), c.folder);
    }
}

namespace {

// Every item made here belongs to the project "/w" and gets a fresh id. The status is calculated
// even when no size is given, so a missing size can be tested apart from an unfinished
// measurement.
ArtefactItem sized(const char *name, std::optional<qint64> bytes, SafetyLevel level = SafetyLevel::safe,
                   EcosystemCategory ecosystem = EcosystemCategory::node)
{
    ArtefactItem item = itemAt(u"/w/"_s + QString::fromUtf8(name), u"/w"_s);
    item.id = QUuid::createUuid();
    item.displayName = QString::fromUtf8(name);
    item.sizeBytes = bytes;
    item.measurementStatus = MeasurementStatus::calculated;
    item.safetyLevel = level;
    item.ecosystem = ecosystem;
    return item;
}

// The ids are random, so lists are compared by display name, in order.
QStringList names(const QList<ArtefactItem> &items)
{
    QStringList result;
    for (const ArtefactItem &item : items)
        result.append(item.displayName);
    return result;
}

// Writes a header as its title with the count in brackets, and a row as its name with ^ if it is
// the first of its section and $ if it is the last. A section of one row therefore reads
// "check^$".
QString describe(const QList<review::PlanEntry> &entries, const QList<ArtefactItem> &artefacts)
{
    QStringList parts;
    for (const review::PlanEntry &entry : entries) {
        switch (entry.kind) {
        case review::PlanEntry::Kind::sectionHeader:
            parts.append(review::sectionTitle(entry.level) + u'(' + QString::number(entry.count) + u')');
            break;
        case review::PlanEntry::Kind::dockerHeader:
            parts.append(u"Docker("_s + QString::number(entry.count) + u')');
            break;
        case review::PlanEntry::Kind::row:
            // The index points into the list the plan was made from and not into the sorted
            // section: "b" is drawn first in its section but is item 2 of the list.
            parts.append(artefacts.at(entry.itemIndex).displayName + (entry.first ? u"^"_s : QString())
                         + (entry.last ? u"$"_s : QString()));
            break;
        case review::PlanEntry::Kind::note:
            parts.append(u"note"_s);
            break;
        case review::PlanEntry::Kind::emptyFocus:
            parts.append(u"empty-focus"_s);
            break;
        }
    }
    return parts.join(u' ');
}

} // namespace

TEST(PlanListTexts, ScreenStateAndLayoutWidth)
{
    // With nothing to show and no scan running the state is empty, whatever the second argument
    // says.
    EXPECT_EQ(review::screenState(false, true, false), review::ScreenState::empty);
    EXPECT_EQ(review::screenState(false, false, false), review::ScreenState::empty);
    EXPECT_EQ(review::screenState(true, false, false), review::ScreenState::scanNeeded);
    EXPECT_EQ(review::screenState(true, true, false), review::ScreenState::plan);
    // A scan running, the very first one included: never "nothing to review".
    EXPECT_EQ(review::screenState(false, false, true), review::ScreenState::scanNeeded);
    EXPECT_EQ(review::screenState(true, false, true), review::ScreenState::scanNeeded);

    const QString inProgress = u"Scan in progress. Cleaning will be available when it finishes."_s;
    // While a scan runs the panel gives the reason but offers no new scan, and the next check
    // shows that this holds without a reason too.
    EXPECT_EQ(review::scanNeededPanel(true, inProgress), (review::ScanNeededPanel{inProgress, false}));
    EXPECT_FALSE(review::scanNeededPanel(true, std::nullopt).offersScanAgain);
    EXPECT_TRUE(
        review::scanNeededPanel(false, u"Scan configuration changed. Scan again before cleaning."_s).offersScanAgain);
    // The limit belongs to the wide layout: 880 is wide, 879 is not.
    EXPECT_TRUE(review::isWideLayout(880));
    EXPECT_FALSE(review::isWideLayout(879));
}

TEST(PlanListTexts, SectionsSortLargestFirstStablyWithDockerApartAndTheNoteLast)
{
    // "a" and "c" have the same size, to show that equal items keep their order. The two Docker
    // items carry levels that other items have as well, to show that they are not counted there.
    const QList<ArtefactItem> artefacts = {
        sized("a", 10),
        sized("unsized", std::nullopt),
        sized("b", 30),
        sized("c", 10),
        sized("volume", 500, SafetyLevel::protected_, EcosystemCategory::docker),
        sized("keys", 5, SafetyLevel::protected_),
        sized("cache", 7, SafetyLevel::reviewFirst, EcosystemCategory::docker),
        sized("check", 7, SafetyLevel::reviewFirst),
    };
    // Largest first gives 30, 10, 10, and the item without a size comes after all those that have
    // one.
    EXPECT_EQ(names(review::sectionItems(artefacts, SafetyLevel::safe)),
              (QStringList{u"b"_s, u"a"_s, u"c"_s, u"unsized"_s}));
    // Docker items are taken out of the level sections: "volume" is protected and "cache" needs
    // review, yet both of those counts stay at 1. Within the Docker section, too, 500 comes before
    // 7.
    EXPECT_EQ(describe(review::planEntries(artefacts, std::nullopt), artefacts),
              u"Safe to Clean(4) b^ a c unsized$ Needs Review(1) check^$ Protected(1) keys^$ "
              u"Docker(2) volume^ cache$ note"_s);

    ReviewFocus reviewOnly;
    reviewOnly.safetyLevel = SafetyLevel::reviewFirst;
    // The level filter reaches into the Docker section: "volume" is protected and drops out,
    // "cache" stays, and the count falls from 2 to 1.
    EXPECT_EQ(describe(review::planEntries(artefacts, reviewOnly), artefacts),
              u"Needs Review(1) check^$ Docker(1) cache^$ note"_s);

    const QList<ArtefactItem> dockerOnly = {artefacts.at(4)};
    // A section without items gets no header, so the Docker header can be the first entry.
    EXPECT_EQ(describe(review::planEntries(dockerOnly, std::nullopt), dockerOnly), u"Docker(1) volume^$ note"_s);
    EXPECT_EQ(describe(review::planEntries({}, std::nullopt), {}), u"note"_s);

    ReviewFocus elsewhere = ReviewFocus::forRepository(u"other"_s, u"/elsewhere"_s, std::nullopt);
    // A focus that hides every item gives only the empty-focus entry, without the note. An empty
    // plan with no focus, just above, is the opposite case and keeps the note.
    EXPECT_EQ(describe(review::planEntries(artefacts, elsewhere), artefacts), u"empty-focus"_s);
}

TEST(PlanListTexts, FocusWithRootsHidesItemsWithoutAProjectAndMatchesTheProjectPath)
{
    ArtefactItem loose = sized("loose", 1);
    loose.project.reset();
    const ArtefactItem inside = sized("inside", 1);
    // The root ends in a slash while the item's project path is "/w", and they still have to
    // match.
    const ReviewFocus byRoot = ReviewFocus::forRepository(u"w"_s, u"/w/"_s, std::nullopt);
    ReviewFocus byLevel;
    byLevel.safetyLevel = SafetyLevel::safe;
    EXPECT_EQ(names(review::visibleItems({loose, inside}, byRoot)), QStringList{u"inside"_s});
    // A focus on a level alone has no roots, so an item without a project is not held back by it.
    EXPECT_EQ(names(review::visibleItems({loose, inside}, byLevel)), (QStringList{u"loose"_s, u"inside"_s}));
}

TEST(PlanListTexts, SizeSummaryIdentifierAndMarks)
{
    struct Case {
        MeasurementStatus status;
        std::optional<qint64> bytes;
        QString size;
    };
    // The status is looked at before the size: a pending item reads "Pending" although it has 1500
    // bytes. Only a finished or estimated measurement gets as far as the number, and shows a dash
    // when there is none. Units are decimal, so 1500 bytes are 1.5 kB.
    const Case cases[] = {
        {MeasurementStatus::calculated, 1500, u"1.5 kB"_s},
        {MeasurementStatus::estimated, std::nullopt, u"\u2014"_s},
        {MeasurementStatus::pending, 1500, u"Pending"_s},
        {MeasurementStatus::measuring, std::nullopt, u"Measuring\u2026"_s},
        {MeasurementStatus::permissionDenied, std::nullopt, u"Permission needed"_s},
        {MeasurementStatus::failed, std::nullopt, u"Failed"_s},
    };
    for (const Case &c : cases) {
        ArtefactItem item = sized("node_modules", c.bytes, SafetyLevel::rebuildableButCostly);
        item.measurementStatus = c.status;
        EXPECT_EQ(review::sizeText(item), c.size);
        EXPECT_EQ(review::accessibilitySummary(item), u"node_modules, "_s + c.size + u", Rebuildable but Costly"_s);
    }

    ArtefactItem item = sized("x", 1);
    item.id = QUuid(u"{0f8fad5b-d9cb-469f-a165-70867728950e}"_s);
    // QUuid writes its text in lower case and with braces by default; the identifier has neither.
    EXPECT_EQ(review::rowIdentifier(item), u"review-item-0F8FAD5B-D9CB-469F-A165-70867728950E"_s);

    using review::RowMark;
    // When the first argument is true, the second chooses between checked and unchecked. When it
    // is false the row has no check box, and the third argument turns the lock of a protected item
    // into an eye.
    EXPECT_EQ(review::rowMark(true, true, false, SafetyLevel::safe), RowMark::checked);
    EXPECT_EQ(review::rowMark(true, false, false, SafetyLevel::safe), RowMark::unchecked);
    EXPECT_EQ(review::rowMark(false, true, false, SafetyLevel::safe), RowMark::lock);
    EXPECT_EQ(review::rowMark(false, false, false, SafetyLevel::protected_), RowMark::protectedLock);
    EXPECT_EQ(review::rowMark(false, false, true, SafetyLevel::protected_), RowMark::eye);
    EXPECT_EQ(review::readOnlyHint(true), u"Inspection only"_s);
    EXPECT_EQ(review::readOnlyHint(false), u"Protected and unavailable for cleaning"_s);
}

TEST(PlanListTexts, HeadlineTestsTheRawIdsButCountsTheSelectableItems)
{
    CleanPlanSummary none;
    // An id that can no longer be selected: something is selected, yet the
    // count of what will move is 0.
    const QSet<QUuid> stale = {QUuid::createUuid()};
    struct Case {
        QSet<QUuid> ids;
        CleanPlanSummary plan;
        QString text;
        bool highlighted;
        QString value;
    };
    CleanPlanSummary one;
    one.selectedCount = 1;
    one.totalBytes = 2000;
    CleanPlanSummary three;
    three.selectedCount = 3;
    three.totalBytes = 5'000'000;
    // The ids decide only whether the headline is highlighted, while the numbers come from the
    // plan. One id with an empty plan is therefore highlighted and says 0 items, and the same
    // single id with a plan of three says 3.
    const Case cases[] = {
        {{}, none, u"Nothing selected yet"_s, false, u"No items selected"_s},
        {stale, none, u"0 items selected \u00B7 0 bytes"_s, true, u"0 items, 0 bytes"_s},
        {stale, one, u"1 item selected \u00B7 2 kB"_s, true, u"1 items, 2 kB"_s},
        {stale, three, u"3 items selected \u00B7 5 MB"_s, true, u"3 items, 5 MB"_s},
    };
    for (const Case &c : cases) {
        const review::SelectionHeadline headline = review::selectionHeadline(c.ids, c.plan);
        EXPECT_EQ(headline.text, c.text);
        EXPECT_EQ(headline.highlighted, c.highlighted);
        EXPECT_EQ(headline.accessibilityValue, c.value);
    }
}

TEST(PlanListTexts, SelectButtonFollowsTheVisibleCandidates)
{
    ArtefactItem inside = sized("inside", 1);
    ArtefactItem outside = sized("outside", 1);
    // Only the project path is moved to "/v"; the item's own path stays under "/w". It must still
    // be left out, because the focus goes by the project.
    ProjectContext elsewhere = *outside.project;
    elsewhere.projectPath = u"/v"_s;
    outside.project = elsewhere;
    ArtefactItem notByDefault = sized("not-by-default", 1);
    ArtefactItem costly = sized("costly", 1, SafetyLevel::rebuildableButCostly);
    // The costly item is selected by default as well, so its safety level is the only thing that
    // can rule it out. The item missing from this list differs from "inside" in this flag instead.
    for (ArtefactItem *item : {&inside, &outside, &costly})
        item->isSelectedByDefault = true;
    const ReviewFocus focus = ReviewFocus::forRepository(u"w"_s, u"/w"_s, std::nullopt);
    EXPECT_EQ(review::visibleSafeCandidates({inside, outside, notByDefault, costly}, focus), QSet<QUuid>{inside.id});
    EXPECT_EQ(review::selectButtonTitle(true), u"Select Visible Safe"_s);
    EXPECT_EQ(review::selectButtonTitle(false), u"Select Safe"_s);
    // The button is enabled in this call only. Each of the three below changes a single argument,
    // and any one of them is enough to disable it.
    EXPECT_TRUE(review::selectButtonEnabled(1, 0, false));
    EXPECT_FALSE(review::selectButtonEnabled(1, 1, false));
    EXPECT_FALSE(review::selectButtonEnabled(1, 0, true));
    EXPECT_FALSE(review::selectButtonEnabled(0, 0, false));
}
