/*
 * Pins down how card totals become doughnut slices, and how those slices become sectors, hit areas
 * and percentage texts. Cards are summed into one slice per safety level, and the order of the
 * slice list then decides which class owns a value, an angle or a point on the ring. Several tests
 * share one list of 100 and 300, whose boundary falls at exactly a quarter turn. The edges covered
 * include empty lists, degenerate plots, a full turn and totals close to the 64-bit limit.
 */
#include "screens/overview/charttexts.h"
#include "screens/overview/doughnutgeometry.h"

#include "overviewfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// With a total of 400, the first class owns values 0 to 99 and the first quarter turn, and the
// second owns 100 to 399 and the remaining three quarters.
const QList<RepositoryTreemapSlice> hundredAndThreeHundred{{SafetyLevel::safe, 100}, {SafetyLevel::reviewFirst, 300}};

// A point on the ring of a 200 × 200 plot at `angle` radians clockwise from
// 12 o'clock and `radius` from the centre.
QPointF onRing(double angle, double radius)
{
    // Plot y grows downwards, so the cosine is subtracted: at radius 80, angle 0 gives (100, 20)
    // and π/2 gives about (180, 100).
    return {100 + radius * std::sin(angle), 100 - radius * std::cos(angle)};
}

} // namespace

TEST(DoughnutSlices, SumsEveryCardAndSkipsEmptyClasses)
{
    // The safe amounts add up across cards, 10 + 1 = 11, while 5 and 4 each come from one card.
    // The second amount is 0 in both, so its class must get no slice.
    const QList<GroupCard> cards{projectCard(QStringLiteral("a"), 10, 0, 5),
                                 projectCard(QStringLiteral("b"), 1, 0, 0, 4)};
    EXPECT_EQ(doughnutSlices(cards),
              (QList<RepositoryTreemapSlice>{
                  {SafetyLevel::safe, 11}, {SafetyLevel::reviewFirst, 5}, {SafetyLevel::protected_, 4}}));
    EXPECT_TRUE(doughnutSlices({projectCard(QStringLiteral("z"))}).isEmpty());
    EXPECT_TRUE(doughnutSlices({}).isEmpty());
}

TEST(DoughnutLookup, ValuesMapToClassesAndBoundariesGoClockwise)
{
    // Each slice owns a half-open range: 100 already belongs to the second class, and 400, the
    // total itself, lies past the last one.
    const struct {
        qint64 value;
        std::optional<SafetyLevel> level;
    } cases[] = {
        {0, SafetyLevel::safe},          {99, SafetyLevel::safe}, {100, SafetyLevel::reviewFirst},
        {399, SafetyLevel::reviewFirst}, {400, std::nullopt},     {-1, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(safetyLevelAtValue(c.value, hundredAndThreeHundred), c.level);
    }
    // With no slices, or only one of zero bytes, even value 0 has no owner, because the first
    // range would end where it starts.
    EXPECT_EQ(safetyLevelAtValue(0, {}), std::nullopt);
    EXPECT_EQ(safetyLevelAtValue(0, {{SafetyLevel::safe, 0}}), std::nullopt);
}

TEST(DoughnutHit, RadiiAnglesAndDegeneratePlots)
{
    const QRectF plot(0, 0, 200, 200); // outer radius 100, inner 62
    const double pi = std::numbers::pi;
    // Both radii count as part of the ring: y = 38 is 62 from the centre and hits, while 38.01 is
    // 61.99 away and falls in the hole. The angle cases use radius 80, well inside the ring, so
    // only the angle decides them.
    const struct {
        const char *name;
        QPointF point;
        std::optional<SafetyLevel> level;
    } cases[] = {
        {"inner radius inclusive", QPointF(100, 38), SafetyLevel::safe},
        {"outer radius inclusive", QPointF(100, 0), SafetyLevel::safe},
        {"in the hole", QPointF(100, 38.01), std::nullopt},
        {"outside the ring", QPointF(100, -0.01), std::nullopt},
        {"3 o'clock starts the second class", QPointF(180, 100), SafetyLevel::reviewFirst},
        {"just before 3 o'clock", onRing(pi / 2 - 0.001, 80), SafetyLevel::safe},
        {"12 o'clock", QPointF(100, 20), SafetyLevel::safe},
        {"left of 12 o'clock", onRing(2 * pi - 1e-6, 80), SafetyLevel::reviewFirst},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doughnutHit(c.point, plot, hundredAndThreeHundred), c.level);
    }
    // An angle that rounds to a full turn gives the total, which is nobody's.
    const QPointF fullTurn(100 - 1e-14, 20);
    // The point lies about 1.4e-14 left of the centre line, which at radius 80 is an angle some
    // 1.8e-16 short of a full turn. Doubles near 2π are spaced wider than that, so the angle
    // becomes 2π and the value 400.
    EXPECT_EQ(doughnutHit(fullTurn, plot, hundredAndThreeHundred), std::nullopt);

    // Zero, negative, NaN and infinite sides give no usable radius, so the answer must be no
    // class.
    for (const QRectF &bad : {QRectF(0, 0, 0, 200), QRectF(0, 0, 200, -1), QRectF(0, 0, std::nan(""), 200),
                              QRectF(0, 0, std::numeric_limits<double>::infinity(), 200)}) {
        EXPECT_EQ(doughnutHit(QPointF(0, 0), bad, hundredAndThreeHundred), std::nullopt);
    }
    // A non-square plot: the ring sits at the centre with the shorter side.
    EXPECT_EQ(doughnutHit(QPointF(150, 10), QRectF(0, 0, 300, 200), hundredAndThreeHundred), SafetyLevel::safe);
    // The centre is (150, 100) and the outer radius 100, so this point, 140 away, misses. A ring
    // sized by the longer side would reach 150 and wrongly include it.
    EXPECT_EQ(doughnutHit(QPointF(10, 100), QRectF(0, 0, 300, 200), hundredAndThreeHundred), std::nullopt);
}

TEST(DoughnutHit, OneClassTakesTheWholeRing)
{
    const QList<RepositoryTreemapSlice> one{{SafetyLevel::protected_, 7}};
    // Thirteen angles from 0 to 6.0 go round the ring, so a lone class must answer on both sides
    // of 12 o'clock.
    for (double angle = 0; angle < 6.28; angle += 0.5)
        EXPECT_EQ(doughnutHit(onRing(angle, 80), QRectF(0, 0, 200, 200), one), SafetyLevel::protected_);
    EXPECT_EQ(doughnutShareText(7, one), QStringLiteral("100%"));
}

TEST(DoughnutHit, TotalsNearTheTopOfTheRangeConvertWithoutOverflow)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const QRectF plot(0, 0, 200, 200);
    // The scaled angle rounds up to 2^63, past the largest 64-bit value.
    const QList<RepositoryTreemapSlice> nearTop{{SafetyLevel::safe, max - 20}, {SafetyLevel::protected_, 10}};
    EXPECT_EQ(doughnutHit(onRing(0.1, 80), plot, nearTop), SafetyLevel::safe);
    // The total is max - 10, but doubles just below 2^63 are 1024 apart, so it converts to 2^63
    // itself. A full turn then yields a number that no qint64 can hold, and must be rejected
    // before it is converted.
    EXPECT_EQ(doughnutHit(QPointF(100 - 1e-14, 20), plot, nearTop), std::nullopt);

    // Classes whose sum saturates: the drawn sectors decide.
    const QList<RepositoryTreemapSlice> huge{{SafetyLevel::safe, max / 2}, {SafetyLevel::protected_, max}};
    // The true sum is about one and a half times the maximum, so the total must stop at the
    // maximum instead of wrapping to a negative number.
    EXPECT_EQ(doughnutTotal(huge), max);
    EXPECT_EQ(doughnutHit(onRing(0.1, 80), plot, huge), SafetyLevel::safe);
    EXPECT_EQ(doughnutHit(onRing(6.2, 80), plot, huge), SafetyLevel::protected_);
    EXPECT_EQ(doughnutHit(QPointF(100 - 1e-14, 20), plot, huge), std::nullopt);
    const QList<DoughnutSector> sectors = doughnutSectors(huge);
    // The last sector must still close the circle although the total was cut off. The tolerance
    // allows for rounding in the division and the addition.
    EXPECT_NEAR(sectors.last().startAngle + sectors.last().spanAngle, 2 * std::numbers::pi, 1e-12);
}

TEST(DoughnutSectors, ClockwiseSharesOfAFullTurn)
{
    const QList<DoughnutSector> sectors = doughnutSectors(hundredAndThreeHundred);
    // Stops the test here on a wrong count, since the at() calls below need both sectors to exist.
    ASSERT_EQ(sectors.size(), 2);
    EXPECT_DOUBLE_EQ(sectors.at(0).startAngle, 0);
    EXPECT_DOUBLE_EQ(sectors.at(0).spanAngle, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(sectors.at(1).startAngle, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(sectors.at(1).spanAngle, 1.5 * std::numbers::pi);
    EXPECT_TRUE(doughnutSectors({}).isEmpty());
}

TEST(DoughnutShares, RoundedHalvesAwayFromZero)
{
    // The total is 200, so the shares are exactly 0.5% and 99.5%. Each is rounded on its own,
    // which lets the two texts add up to 101%.
    const QList<RepositoryTreemapSlice> slices{{SafetyLevel::safe, 1}, {SafetyLevel::reviewFirst, 199}};
    EXPECT_EQ(doughnutShareText(1, slices), QStringLiteral("1%"));     // 0.5 rounds up
    EXPECT_EQ(doughnutShareText(199, slices), QStringLiteral("100%")); // 99.5 rounds up
    const QList<RepositoryTreemapSlice> small{{SafetyLevel::safe, 1}, {SafetyLevel::reviewFirst, 999}};
    // 1 of 1000 is 0.1%, so a class that does hold bytes can still read 0%.
    EXPECT_EQ(doughnutShareText(1, small), QStringLiteral("0%"));
    EXPECT_EQ(doughnutShareText(100, hundredAndThreeHundred), QStringLiteral("25%"));
    // Without slices the total is zero, and the text must be 0% rather than the result of a
    // division by it.
    EXPECT_EQ(doughnutShareText(5, {}), QStringLiteral("0%"));
}

TEST(DoughnutRepositories, FiveListedAtMostInTheGivenOrder)
{
    EXPECT_EQ(listedRepositories(projectCards(5)).size(), 5);
    QList<GroupCard> six = projectCards(6);
    six[5].safeBytes = 1'000'000; // a later card holding more stays last
    const QList<GroupCard> listed = listedRepositories(six);
    ASSERT_EQ(listed.size(), 5);
    // Comparing with the first five input cards checks the order as well as the count, so sorting
    // by size would fail here.
    EXPECT_EQ(listed, six.mid(0, 5));

    GroupCard card = projectCard(QStringLiteral("a"));
    EXPECT_EQ(repositorySymbol(card), QStringLiteral("square.dashed"));
    // Only the mix changes on this card, so the different symbol must come from it.
    card.ecosystemMix = {EcosystemCategory::python, EcosystemCategory::node};
    EXPECT_EQ(repositorySymbol(card), QStringLiteral("shippingbox"));
    // A row's bytes are the four totals, above its reclaimable bytes.
    EXPECT_EQ(detectedBytes(projectCard(QStringLiteral("b"), 1, 2, 3, 4)), 10);
    EXPECT_EQ(doughnutRepositoryCountText(1), QStringLiteral("1 repository"));
    EXPECT_EQ(doughnutLegendHelp(SafetyLevel::rebuildableButCostly), QStringLiteral("Inspect costly items in Review"));
}
