/*
 * Builds short lists of artefact items in memory, passes them to GroupCard::build with a grouping
 * mode, and compares the returned cards with values worked out by hand. Items come from makeItem
 * and inProject, so a test states just the level, size, status or project it is about. Tests of a
 * single card's figures keep their members in one group, by a common ecosystem or by the lack of a
 * project, and then read the first card.
 */
#include "model/groupcard.h"

#include "modelfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <random>

using namespace tarnel;
using tarnel::testing::inProject;
using tarnel::testing::makeItem;

namespace {

// Keeps the order of the cards, so one comparison checks both which groups exist and how they are
// sorted.
QStringList idsOf(const QList<GroupCard> &cards)
{
    QStringList ids;
    for (const GroupCard &card : cards)
        ids.append(card.id());
    return ids;
}

} // namespace

TEST(GroupCard, NoArtefactsGiveNoCards)
{
    // Project mode has a catch-all System group, which must not appear either when there is
    // nothing to put in it.
    for (GroupingMode mode : allCases<GroupingMode>())
        EXPECT_TRUE(GroupCard::build({}, mode).isEmpty());
}

TEST(GroupCard, ProjectModeKeysByRepositoryElseProjectAndCollectsTheRestInSystem)
{
    // The web and api items name the same repository, once with a trailing slash, and must share a
    // card; "/dev/tool/./" must be cleaned to "/dev/tool". The two items without a project stand
    // apart, at positions 1 and 4, so System has to collect its members across the whole list.
    const QList<ArtefactItem> items = {
        inProject(makeItem(SafetyLevel::safe, 10), QStringLiteral("/dev/shop/apps/web"), QStringLiteral("/dev/shop")),
        makeItem(SafetyLevel::safe, 1),
        inProject(makeItem(SafetyLevel::safe, 20), QStringLiteral("/dev/shop/apps/api"), QStringLiteral("/dev/shop/")),
        inProject(makeItem(SafetyLevel::safe, 5), QStringLiteral("/dev/tool/./")),
        makeItem(SafetyLevel::reviewFirst, 2),
    };
    const QList<GroupCard> cards = GroupCard::build(items, GroupingMode::project);
    // Stops the test on a wrong count, because the lines below index up to cards[2].
    ASSERT_EQ(cards.size(), 3);

    // Cards come largest first: shop has 10 + 20 = 30 bytes, tool 5 and System 1 + 2 = 3.
    EXPECT_EQ(cards[0].id(), QStringLiteral("project:/dev/shop"));
    EXPECT_EQ(cards[0].title, QStringLiteral("shop"));
    EXPECT_EQ(cards[0].projectRootPath, QStringLiteral("/dev/shop"));
    // The members lie in two project paths, apps/web and apps/api. A project without a repository
    // counts as 1, and System as 0.
    EXPECT_EQ(cards[0].subprojectCount, 2);
    // Member ids keep the input order and are not sorted by size: the 10-byte item precedes the
    // 20-byte one.
    EXPECT_EQ(cards[0].itemIDs, (QList<QUuid>{items[0].id, items[2].id}));

    EXPECT_EQ(cards[1].id(), QStringLiteral("project:/dev/tool"));
    EXPECT_EQ(cards[1].title, QStringLiteral("tool"));
    EXPECT_EQ(cards[1].projectRootPath, QStringLiteral("/dev/tool"));
    EXPECT_EQ(cards[1].subprojectCount, 1);

    EXPECT_EQ(cards[2].id(), QStringLiteral("project:system"));
    EXPECT_EQ(cards[2].title, QStringLiteral("System"));
    // System stands for no directory, so its root is absent rather than an empty path.
    EXPECT_FALSE(cards[2].projectRootPath);
    EXPECT_EQ(cards[2].subprojectCount, 0);
    EXPECT_EQ(cards[2].itemIDs, (QList<QUuid>{items[1].id, items[4].id}));
}

TEST(GroupCard, OtherModesKeyAndTitleByTheEnumerationTitleWithoutRoots)
{
    // Only this item has a project, which shows that the other modes leave the root out even when
    // a member could supply one.
    ArtefactItem venv = inProject(makeItem(SafetyLevel::safe, 3), QStringLiteral("/dev/py"));
    venv.ecosystem = EcosystemCategory::python;
    venv.artefactType = ArtefactType::pythonVenv;
    const QList<ArtefactItem> items = {makeItem(SafetyLevel::safe, 1), venv, makeItem(SafetyLevel::safe, 1)};

    const QList<GroupCard> byEcosystem = GroupCard::build(items, GroupingMode::ecosystem);
    // Python has 3 bytes and Node 1 + 1 = 2, so Python leads although a Node item comes first in
    // the input.
    EXPECT_EQ(idsOf(byEcosystem), (QStringList{QStringLiteral("ecosystem:Python"), QStringLiteral("ecosystem:Node")}));
    const QList<GroupCard> byType = GroupCard::build(items, GroupingMode::artefactType);
    EXPECT_EQ(idsOf(byType),
              (QStringList{QStringLiteral("artefactType:.venv"), QStringLiteral("artefactType:node_modules")}));
    for (const GroupCard &card : byEcosystem + byType) {
        EXPECT_FALSE(card.projectRootPath);
        // Takes the text after the first colon, so "artefactType:.venv" must have the title
        // ".venv".
        EXPECT_EQ(card.id().section(QLatin1Char(':'), 1), card.title);
    }
}

TEST(GroupCard, ReclaimableNeedsEverySizeKnownAndLeavesProtectedOut)
{
    // One pending member is enough to leave reclaimableBytes without a value, while the sums per
    // level still add up the sizes that are known.
    const QList<ArtefactItem> unknown = {
        makeItem(SafetyLevel::protected_, 1000),
        makeItem(SafetyLevel::safe, 10),
        makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::pending),
    };
    ArtefactItem failedWithSize = makeItem(SafetyLevel::safe, 10, MeasurementStatus::failed);
    // An estimated size counts as known, so the card has a figure: 30 + 20 + 10 = 60, with the
    // protected 1000 left out.
    const QList<ArtefactItem> known = {
        makeItem(SafetyLevel::protected_, 1000),
        makeItem(SafetyLevel::rebuildableButCostly, 30),
        makeItem(SafetyLevel::reviewFirst, 20),
        makeItem(SafetyLevel::safe, 10, MeasurementStatus::estimated),
    };

    const GroupCard unknownCard = GroupCard::build(unknown, GroupingMode::ecosystem).first();
    EXPECT_FALSE(unknownCard.reclaimableBytes);
    EXPECT_EQ(unknownCard.safeBytes, 10);
    EXPECT_EQ(unknownCard.protectedBytes, 1000);
    // Two safe members outvote one protected member, although their known bytes are 10 against
    // 1000.
    EXPECT_EQ(unknownCard.dominantSafety, SafetyLevel::safe) << "by member count when a size is missing";

    EXPECT_FALSE(GroupCard::build({failedWithSize}, GroupingMode::ecosystem).first().reclaimableBytes)
        << "a failed status is not a known size, whatever the size field holds";

    const GroupCard knownCard = GroupCard::build(known, GroupingMode::ecosystem).first();
    EXPECT_EQ(knownCard.reclaimableBytes, 60);
    // With each size known the bytes decide instead: the protected 1000 outweighs 30, 20 and 10,
    // even though it is not reclaimable.
    EXPECT_EQ(knownCard.dominantSafety, SafetyLevel::protected_);
    EXPECT_EQ(knownCard.costlyBytes, 30);
    EXPECT_EQ(knownCard.reviewBytes, 20);
}

// A card waits for sizes only while some member is pending or being
// measured; a size missing for good (skipped, unreadable, failed, cancelled)
// will not come, however many of them the card holds.
TEST(GroupCard, AwaitsMeasurementOnlyWhileAMemberSizeIsStillToCome)
{
    // Statuses that carry a size are passed over, so each remaining round tests one reason for a
    // size to be missing.
    for (MeasurementStatus missing : allCases<MeasurementStatus>()) {
        if (hasSize(missing))
            continue;
        // The last member is skipped in each round. A pending round must therefore wait in spite
        // of a size that will not come, and a failed round must not wait although two sizes are
        // missing.
        const QList<ArtefactItem> members = {
            makeItem(SafetyLevel::protected_, 1000),
            makeItem(SafetyLevel::safe, std::nullopt, missing),
            makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::skipped),
        };
        const GroupCard card = GroupCard::build(members, GroupingMode::project).first();
        const bool stillToCome = missing == MeasurementStatus::pending || missing == MeasurementStatus::measuring;
        EXPECT_EQ(card.awaitsMeasurement, stillToCome) << rawValue(missing).toStdString();
        // The reclaimable figure is absent in both situations; awaitsMeasurement is what tells
        // them apart.
        EXPECT_FALSE(card.reclaimableBytes) << rawValue(missing).toStdString();
    }
    const GroupCard measured = GroupCard::build({makeItem(SafetyLevel::safe, 10)}, GroupingMode::project).first();
    EXPECT_FALSE(measured.awaitsMeasurement);
}

TEST(GroupCard, BytesOfEverySafetyClassSaturateInsteadOfWrappingNegative)
{
    constexpr qint64 maximum = std::numeric_limits<qint64>::max();
    // Sizes reported by tools can be absurd; two of them must not wrap.
    for (SafetyLevel level : allCases<SafetyLevel>()) {
        SCOPED_TRACE(rawValue(level).toStdString());
        // The exact sum would be maximum + 5. Plain signed addition past the limit is undefined
        // behaviour in C++ and often yields a negative number, so the sum has to stop at the
        // maximum.
        const GroupCard card =
            GroupCard::build({makeItem(level, maximum - 5), makeItem(level, 10)}, GroupingMode::ecosystem).first();
        // Indexed by the numeric value of the level, so the entries must stand in the order in
        // which SafetyLevel numbers its cases. Reordering the enumeration means reordering this
        // array.
        const qint64 bytes[] = {card.safeBytes, card.costlyBytes, card.reviewBytes, card.protectedBytes};
        EXPECT_EQ(bytes[static_cast<std::size_t>(level)], maximum);
        // Protected bytes never enter the reclaimable sum, so there is no saturated value to
        // expect for that level.
        if (level != SafetyLevel::protected_) {
            EXPECT_EQ(card.reclaimableBytes, maximum);
        }
    }
    // Each level fits by itself here; the limit is passed only when reclaimableBytes adds the safe
    // maximum and the 1 byte to review.
    const GroupCard across = GroupCard::build(
                                 {makeItem(SafetyLevel::safe, maximum), makeItem(SafetyLevel::reviewFirst, 1)},
                                 GroupingMode::ecosystem)
                                 .first();
    EXPECT_EQ(across.reclaimableBytes, maximum);
}

TEST(GroupCard, DominantLevelTiesGoToTheLevelWithMoreKnownBytesThenTheSaferOne)
{
    // The cases go down the tie-break step by step. Bytes decide while all sizes are known and not
    // all zero, otherwise the member count does; then come the known bytes, and last the safer
    // level. In the fourth case both levels have two members, and protected wins with 4.5 + 3.8 =
    // 8.3 billion known bytes against none.
    const struct {
        QList<ArtefactItem> members;
        SafetyLevel expected;
    } cases[] = {
        // Equal bytes.
        {{makeItem(SafetyLevel::reviewFirst, 50), makeItem(SafetyLevel::safe, 50)}, SafetyLevel::safe},
        // All zero: by member count.
        {{makeItem(SafetyLevel::safe, 0), makeItem(SafetyLevel::reviewFirst, 0), makeItem(SafetyLevel::reviewFirst, 0)},
         SafetyLevel::reviewFirst},
        // All zero and equal counts.
        {{makeItem(SafetyLevel::protected_, 0), makeItem(SafetyLevel::rebuildableButCostly, 0)},
         SafetyLevel::rebuildableButCostly},
        // A size missing and equal counts: the level whose known bytes are
        // the larger, not the safer one (two protected archives measured,
        // two safe caches that could not be).
        {{makeItem(SafetyLevel::protected_, 4'500'000'000), makeItem(SafetyLevel::protected_, 3'800'000'000),
          makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::skipped),
          makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::permissionDenied)},
         SafetyLevel::protected_},
        // A size missing, equal counts and equal known bytes: the safer level.
        {{makeItem(SafetyLevel::reviewFirst, 7), makeItem(SafetyLevel::safe, 7),
          makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::pending),
          makeItem(SafetyLevel::reviewFirst, std::nullopt, MeasurementStatus::pending)},
         SafetyLevel::safe},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GroupCard::build(c.members, GroupingMode::ecosystem).first().dominantSafety, c.expected);
}

TEST(GroupCard, TopArtefactsAreTheFourLargestInStableOrder)
{
    // The position in this array becomes the display name, so the expected names below tell which
    // entry was picked.
    const std::optional<qint64> sizes[] = {5, std::nullopt, 9, 9, 1, 7};
    QList<ArtefactItem> items;
    for (int i = 0; i < 6; ++i) {
        ArtefactItem item = makeItem(SafetyLevel::safe, sizes[i]);
        item.displayName = QString::number(i);
        items.append(item);
    }
    // The two 9s keep their input order, 2 before 3. Entry 1 has no size and entry 4 is the
    // smallest, so these two are dropped.
    const QList<GroupCardArtefact> expected = {
        {QStringLiteral("2"), 9}, {QStringLiteral("3"), 9}, {QStringLiteral("5"), 7}, {QStringLiteral("0"), 5}};
    EXPECT_EQ(GroupCard::build(items, GroupingMode::ecosystem).first().topArtefacts, expected);
}

TEST(GroupCard, CardsSortByReclaimableThenTitleThenIdWhateverTheInputOrder)
{
    // Three projects tie at 100 bytes. Their titles are app, app and Beta, and a plain character
    // comparison would put the upper-case Beta first, so the order by title has to ignore case.
    QList<ArtefactItem> items = {
        inProject(makeItem(SafetyLevel::safe, 0), QStringLiteral("/a/zero")),
        inProject(makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::pending), QStringLiteral("/a/pending")),
        inProject(makeItem(SafetyLevel::safe, 500), QStringLiteral("/a/big")),
        inProject(makeItem(SafetyLevel::safe, 100), QStringLiteral("/b/app")),
        inProject(makeItem(SafetyLevel::safe, 100), QStringLiteral("/a/app")),
        inProject(makeItem(SafetyLevel::safe, 100), QStringLiteral("/c/Beta")),
        inProject(makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::failed), QStringLiteral("/a/broken")),
        makeItem(SafetyLevel::safe, std::nullopt, MeasurementStatus::skipped),
    };
    // The last three cards have no reclaimable figure, whether the size is pending or lost for
    // good, and fall back to the title: broken, pending, System.
    const QStringList expected = {
        QStringLiteral("project:/a/big"),    QStringLiteral("project:/a/app"),
        QStringLiteral("project:/b/app"), // same title as /a/app: by id
        QStringLiteral("project:/c/Beta"),
        QStringLiteral("project:/a/zero"), // 0 comes before every card without reclaimable bytes
        QStringLiteral("project:/a/broken"), QStringLiteral("project:/a/pending"), QStringLiteral("project:system"),
    };
    // The fixed seed makes a failing round repeatable with the same standard library. Round 0
    // checks the list as written, since the shuffle comes after the check.
    std::mt19937 random(11);
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(idsOf(GroupCard::build(items, GroupingMode::project)), expected) << "round " << round;
        std::shuffle(items.begin(), items.end(), random);
    }
}

TEST(GroupCard, FootnoteAndRecencyFollowTheMembers)
{
    // The footnote depends on two facts, whether a member is selected by default and whether one
    // is recently active. The four rows cover each combination.
    const struct {
        bool selected;
        bool recent;
        const char *footnote;
    } cases[] = {
        {true, false, "Stale workspace. Safe artefacts available to select."},
        {true, true, "Recently active. Review before cleaning."},
        {false, false, "Generated artefacts that can be recreated."},
        {false, true, "Recently active. Select intentionally before cleaning."},
    };
    for (const auto &c : cases) {
        // The two flags sit on different members, so a card that looked at its first member alone
        // would miss the activity. Neither item has a project, which puts both into the System
        // card despite their different ecosystems.
        ArtefactItem first = makeItem(SafetyLevel::safe, 1);
        first.isSelectedByDefault = c.selected;
        first.lastModified = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        ArtefactItem second = makeItem(SafetyLevel::safe, 1);
        second.isRecentlyActive = c.recent;
        second.lastModified = QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC);
        second.ecosystem = EcosystemCategory::rust;
        const GroupCard card = GroupCard::build({first, second}, GroupingMode::project).first();
        EXPECT_EQ(card.footnote, QString::fromLatin1(c.footnote));
        EXPECT_EQ(card.containsRecentlyActive, c.recent);
        // The card takes the latest date of its members, here 1 May rather than 1 January.
        EXPECT_EQ(card.lastModified, second.lastModified);
        EXPECT_EQ(card.ecosystemMix, (EcosystemSet{EcosystemCategory::node, EcosystemCategory::rust}));
    }
}
