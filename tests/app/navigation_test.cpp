/*
 * Drives a Navigation on its own, with no session or views behind it, and checks what the review
 * is focused on and which signals that sends. Focusing the review is one call with three effects:
 * it sets the focus, switches to the review section and closes the detail. The tests look at these
 * together, then count signals to show that repeating a call is silent. The last test holds the
 * sections' titles and symbols to a table.
 */
#include "app/navigation.h"

#include "model/groupcard.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarnel;

// Cards without a root path count for nothing: shop, System and api are three cards but two roots,
// hence "2 smaller repos" with the roots in card order. With no root left, the focus names no
// repository and keeps only the safety level.
TEST(Navigation, FocusOnFoldedReposCountsRootsNotCardsAndOneCardFocusesLikeThatCard)
{
    const auto card = [](const QString &title, std::optional<QString> root) {
        GroupCard result;
        result.title = title;
        result.projectRootPath = std::move(root);
        return result;
    };
    const GroupCard shop = card(QStringLiteral("shop"), QStringLiteral("/r/shop"));
    const GroupCard api = card(QStringLiteral("api"), QStringLiteral("/r/api"));
    const GroupCard system = card(QStringLiteral("System"), std::nullopt);
    struct Case {
        const char *name;
        QList<GroupCard> cards;
        ReviewFocus expected;
    };
    const Case cases[] = {
        {"one card",
         {shop},
         ReviewFocus::forRepository(QStringLiteral("shop"), QStringLiteral("/r/shop"), SafetyLevel::safe)},
        {"one card without a root", {system}, ReviewFocus::forRepository(std::nullopt, std::nullopt, SafetyLevel::safe)},
        {"three cards, two roots",
         {shop, system, api},
         ReviewFocus::forRepositories(QStringLiteral("2 smaller repos"),
                                      {QStringLiteral("/r/shop"), QStringLiteral("/r/api")}, SafetyLevel::safe)},
        {"no roots", {system, system}, ReviewFocus::forRepository(std::nullopt, std::nullopt, SafetyLevel::safe)},
        {"no cards", {}, ReviewFocus::forRepository(std::nullopt, std::nullopt, SafetyLevel::safe)},
    };
    Navigation navigation;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One Navigation serves all cases, so the section and the detail are set anew each time;
        // otherwise a later case could pass on what the one before left behind.
        navigation.setSelectedSection(AppSection::overview);
        navigation.setDetailItemID(QUuid::createUuid());
        navigation.focusReviewOnSmallerRepos(c.cards, SafetyLevel::safe);
        EXPECT_EQ(navigation.reviewFocus(), c.expected);
        EXPECT_EQ(navigation.selectedSection(), AppSection::review);
        EXPECT_FALSE(navigation.detailItemID());
    }
}

TEST(Navigation, SignalsOnlyARealChangeAndFocusOnEverythingLeavesNoRepository)
{
    Navigation navigation;
    QSignalSpy sections(&navigation, &Navigation::selectedSectionChanged);
    QSignalSpy focus(&navigation, &Navigation::reviewFocusChanged);
    QSignalSpy details(&navigation, &Navigation::detailItemIDChanged);

    navigation.setSelectedSection(AppSection::overview); // the starting section
    EXPECT_EQ(sections.count(), 0);
    navigation.focusReviewOnEverything(SafetyLevel::reviewFirst);
    EXPECT_EQ(navigation.reviewFocus(),
              ReviewFocus::forRepository(std::nullopt, std::nullopt, SafetyLevel::reviewFirst));
    EXPECT_EQ(navigation.selectedSection(), AppSection::review);
    // The same focus again: the counts below stay at one, and at none for the detail, which was
    // never set.
    navigation.focusReviewOnEverything(SafetyLevel::reviewFirst);
    EXPECT_EQ(sections.count(), 1);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(details.count(), 0);

    navigation.setDetailItemID(QUuid::createUuid());
    // Without a level there is no focus at all, unlike the call above. That is the second focus
    // change, and closing the detail just set is the second detail change.
    navigation.focusReviewOnEverything();
    EXPECT_FALSE(navigation.reviewFocus());
    EXPECT_FALSE(navigation.detailItemID());
    EXPECT_EQ(focus.count(), 2);
    EXPECT_EQ(details.count(), 2);
}

TEST(AppSection, EachSectionHasItsSidebarTitleAndSymbol)
{
    const struct {
        AppSection section;
        const char *title;
        const char *symbol;
    } cases[] = {
        {AppSection::overview, "Overview", "square.grid.2x2"},
        {AppSection::review, "Review", "checklist"},
        {AppSection::history, "History", "clock.arrow.circlepath"},
        {AppSection::settings, "Settings", "gearshape"},
    };
    // A section added to the enum without a row here fails at this line.
    ASSERT_EQ(std::size(cases), enumCaseCount<AppSection>());
    for (const auto &c : cases) {
        EXPECT_EQ(title(c.section), QLatin1String(c.title));
        EXPECT_EQ(symbolName(c.section), QLatin1String(c.symbol)) << c.title;
    }
}
