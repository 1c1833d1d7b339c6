/*
 * Pins down how scan results are narrowed for display: by safety filter, by an opened group of
 * artefacts, and by a review focus of repository roots and safety level. Small hand-made items go
 * through each predicate, and the expected members are spelled out or gathered again by a plain
 * loop. Groups are also followed in a circle, from items to cards, from a card back to a group,
 * and from the group to its card again. Each test builds its own items, so none depends on another
 * having run.
 */
#include "model/screenfocus.h"

#include "modelfixtures.h"

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::inProject;
using tarnel::testing::makeItem;

namespace {

// Keeps the order and any repeats of the artefacts, so a comparison with it checks the order of a
// filtered result as well as its content.
QList<SafetyLevel> levelsOf(const ScanResult &result)
{
    QList<SafetyLevel> levels;
    for (const ArtefactItem &item : result.artefacts)
        levels.append(item.safetyLevel);
    return levels;
}

} // namespace

TEST(OverviewSafetyFilter, ParsesOnlyItsRawValues)
{
    EXPECT_EQ(allCases<OverviewSafetyFilter>().size(), 4);
    for (OverviewSafetyFilter filter : allCases<OverviewSafetyFilter>())
        EXPECT_EQ(enumFromRawValue<OverviewSafetyFilter>(rawValue(filter)), filter);
    EXPECT_EQ(enumFromRawValue<OverviewSafetyFilter>(QStringLiteral("protectedItems")),
              OverviewSafetyFilter::protectedItems);
    // The raw value is the whole case name, so the shorter word gives an empty optional and not a
    // near match.
    EXPECT_FALSE(enumFromRawValue<OverviewSafetyFilter>(QStringLiteral("protected")).has_value());
    EXPECT_EQ(title(OverviewSafetyFilter::protectedItems), QStringLiteral("Protected"));
}

TEST(OverviewSafetyFilter, FiltersTheResultAndRecomputesItsTotals)
{
    // Sizes are distinct powers of ten, so a total shows which items went into it; together they
    // make the 1111 passed as measured bytes.
    ScanResult result = ScanResult::build(
        {makeItem(SafetyLevel::safe, 1), makeItem(SafetyLevel::rebuildableButCostly, 10),
         makeItem(SafetyLevel::reviewFirst, 100), makeItem(SafetyLevel::protected_, 1000)},
        {}, 5, 1111);

    const ScanResult review = filteredResult(result, OverviewSafetyFilter::review);
    EXPECT_EQ(levelsOf(review), (QList<SafetyLevel>{SafetyLevel::rebuildableButCostly, SafetyLevel::reviewFirst}));
    // 10 and 100 come from the two kept items; the 1 and the 1000 of the dropped ones must not
    // appear.
    EXPECT_EQ(review.totals(), (ScanTotals{10, 100, 0}));
    EXPECT_EQ(review.totalProjectCount, 5);
    // The project count and the measured bytes describe the whole scan, so they stay at 5 and 1111
    // although the kept items add up to only 110.
    EXPECT_EQ(review.measuredBytes, 1111);

    EXPECT_EQ(levelsOf(filteredResult(result, OverviewSafetyFilter::safe)), QList<SafetyLevel>{SafetyLevel::safe});
    EXPECT_EQ(levelsOf(filteredResult(result, OverviewSafetyFilter::protectedItems)),
              QList<SafetyLevel>{SafetyLevel::protected_});

    // `all` is the result itself, stored figures included.
    result.safeBytes = 7;
    // The only safe item has size 1, so 7 survives only if nothing is recomputed on this path.
    EXPECT_EQ(filteredResult(result, OverviewSafetyFilter::all).safeBytes, 7);
}

TEST(OpenedGroup, ProjectGroupsMatchByRootOrByName)
{
    const ArtefactItem shopWeb = inProject(makeItem(SafetyLevel::safe, 1), QStringLiteral("/a/shop/web"),
                                           QStringLiteral("/a/shop"));
    const ArtefactItem otherShop = inProject(makeItem(SafetyLevel::safe, 1), QStringLiteral("/b/shop"));
    const ArtefactItem loose = makeItem(SafetyLevel::safe, 1);

    // The trailing slash must not matter: the item's root is written "/a/shop" and still has to
    // match.
    const OpenedGroup first = OpenedGroup::project(QStringLiteral("shop"), QStringLiteral("/a/shop/"));
    const OpenedGroup second = OpenedGroup::project(QStringLiteral("shop"), QStringLiteral("/b/shop"));
    // Both are called "shop"; the root alone keeps them apart, here and in the membership checks
    // below.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.contains(shopWeb));
    EXPECT_FALSE(first.contains(otherShop));
    EXPECT_TRUE(second.contains(otherShop));
    EXPECT_FALSE(second.contains(shopWeb));
    EXPECT_FALSE(first.contains(loose));

    // An item without a project belongs to the "System" group, which has no root to match by.
    const OpenedGroup system = OpenedGroup::project(QStringLiteral("System"), std::nullopt);
    EXPECT_TRUE(system.contains(loose));
    EXPECT_FALSE(system.contains(shopWeb));
    // Without a root, any project whose root is named alike belongs.
    EXPECT_TRUE(OpenedGroup::project(QStringLiteral("shop"), std::nullopt).contains(otherShop));
}

TEST(OpenedGroup, EcosystemAndTypeGroupsMatchByTitleAndDifferByCase)
{
    const ArtefactItem node = makeItem(SafetyLevel::safe, 1);
    EXPECT_TRUE(OpenedGroup::ecosystem(QStringLiteral("Node")).contains(node));
    EXPECT_FALSE(OpenedGroup::ecosystem(QStringLiteral("node")).contains(node));
    EXPECT_TRUE(OpenedGroup::artefactType(QStringLiteral("node_modules")).contains(node));
    EXPECT_NE(OpenedGroup::ecosystem(QStringLiteral("Other")), OpenedGroup::artefactType(QStringLiteral("Other")));
    // Unequal values may share a hash in general; this asks for more, that the kind of group feeds
    // the hash and not just the title.
    EXPECT_NE(qHash(OpenedGroup::ecosystem(QStringLiteral("Other"))),
              qHash(OpenedGroup::artefactType(QStringLiteral("Other"))));
}

TEST(OpenedGroup, RoundTripsThroughItsCard)
{
    // Two projects share the name "shop" under different roots and one item has no project, so
    // grouping by project has to cope with both.
    const QList<ArtefactItem> items = {
        inProject(makeItem(SafetyLevel::safe, 5), QStringLiteral("/a/shop/web"), QStringLiteral("/a/shop")),
        inProject(makeItem(SafetyLevel::safe, 3), QStringLiteral("/b/shop")),
        makeItem(SafetyLevel::safe, 1),
    };
    // Holds pointers into `items`, which is const and outlives the list, so they stay valid
    // throughout the test.
    QList<const ArtefactItem *> held;
    for (const ArtefactItem &item : items)
        held.append(&item);
    for (GroupingMode mode : allCases<GroupingMode>()) {
        EXPECT_EQ(GroupCard::buildOf(held, mode), GroupCard::build(items, mode));
        for (const GroupCard &card : GroupCard::build(items, mode)) {
            const OpenedGroup group = OpenedGroup::fromCard(card, mode);
            QList<QUuid> members;
            for (const ArtefactItem &item : items) {
                if (group.contains(item))
                    members.append(item.id);
            }
            // Members are gathered in the order of `items`, so the card has to list its IDs in
            // that order too.
            EXPECT_EQ(members, card.itemIDs) << card.id().toStdString();
            const std::optional<GroupCard> found = group.findCard(items);
            // Stops the test here when no card is found, since the next line dereferences the
            // optional.
            ASSERT_TRUE(found) << card.id().toStdString();
            EXPECT_EQ(found->id(), card.id());
            EXPECT_EQ(group.findCard(held), found);
        }
    }
    // A group that no item belongs to yields no card, rather than an empty one.
    EXPECT_FALSE(OpenedGroup::project(QStringLiteral("gone"), QStringLiteral("/gone")).findCard(items));
}

TEST(ReviewFocus, NarrowsByRootsAndLevel)
{
    const ArtefactItem shopSafe = inProject(makeItem(SafetyLevel::safe, 1), QStringLiteral("/a/shop/web"),
                                            QStringLiteral("/a/shop"));
    const ArtefactItem shopReview = inProject(makeItem(SafetyLevel::reviewFirst, 1), QStringLiteral("/a/shop"));
    const ArtefactItem toolSafe = inProject(makeItem(SafetyLevel::safe, 1), QStringLiteral("/a/tool"));
    const ArtefactItem loose = makeItem(SafetyLevel::safe, 1);

    // With neither name nor root only the level decides, so even an item outside any project is
    // admitted.
    const ReviewFocus levelOnly = ReviewFocus::forRepository(std::nullopt, std::nullopt, SafetyLevel::safe);
    EXPECT_TRUE(levelOnly.admits(loose));
    EXPECT_TRUE(levelOnly.admits(toolSafe));
    EXPECT_FALSE(levelOnly.admits(shopReview));

    // The root is compared in cleaned form: "/a/./shop/" has to match items whose root is
    // "/a/shop".
    const ReviewFocus shop = ReviewFocus::forRepository(QStringLiteral("shop"), QStringLiteral("/a/./shop/"),
                                                        std::nullopt);
    EXPECT_TRUE(shop.admits(shopSafe));
    EXPECT_TRUE(shop.admits(shopReview));
    EXPECT_FALSE(shop.admits(toolSafe));
    // Once a root is asked for, an item without a project can't match.
    EXPECT_FALSE(shop.admits(loose));

    // Without a focus nothing is held back.
    EXPECT_TRUE(reviewShows(std::nullopt, loose));

    const ReviewFocus both = ReviewFocus::forRepositories(
        std::nullopt, {QStringLiteral("/a/shop"), QStringLiteral("/a/tool")}, std::nullopt);
    const ReviewFocus reversed = ReviewFocus::forRepositories(
        std::nullopt, {QStringLiteral("/a/tool/"), QStringLiteral("/a/shop")}, std::nullopt);
    // Neither the order of the roots nor a trailing slash counts, and the hashes must then agree
    // as well, or equal focuses would be separate keys in a hash.
    EXPECT_EQ(both, reversed);
    EXPECT_EQ(qHash(both), qHash(reversed));
    EXPECT_TRUE(both.admits(toolSafe));
    EXPECT_FALSE(both.admits(loose));
}

TEST(ReviewFocus, TitleNamesTheRepositoryAndLevel)
{
    EXPECT_EQ(ReviewFocus::forRepository(std::nullopt, std::nullopt, std::nullopt).title(),
              QStringLiteral("All artefacts"));
    EXPECT_EQ(ReviewFocus::forRepository(std::nullopt, std::nullopt, SafetyLevel::rebuildableButCostly).title(),
              QStringLiteral("Rebuildable but Costly"));
    EXPECT_EQ(ReviewFocus::forRepository(QStringLiteral("shop"), std::nullopt, std::nullopt).title(),
              QStringLiteral("shop"));
    // Name and level are joined by a middle dot (U+00B7); the root narrows the focus but doesn't
    // show in the title.
    EXPECT_EQ(
        ReviewFocus::forRepository(QStringLiteral("shop"), QStringLiteral("/a/shop"), SafetyLevel::reviewFirst).title(),
        QStringLiteral("shop \u00B7 Review"));
}
