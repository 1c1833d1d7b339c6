/*
 * Pins the wording built from a storage comparison: the badge of a single change, the chips that
 * sum up a whole comparison, and the phrases that date the baseline scan. Inputs are made by hand
 * and the returned values are compared with literal text, so a change of wording, rounding or unit
 * shows up here. The date tests pass the present moment, the locale and the time zone as
 * arguments, so their outcome does not hang on the day they run. The tests share no state and can
 * run in whatever order.
 */
#include "screens/overview/growthtexts.h"

#include "overviewfixtures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarnel;
using namespace tarnel::testing;

// Builds the badge of each change twice, without and with context, and holds the plain one to the
// table. The flag may alter the label alone, so the second badge is mostly compared with the
// first.
TEST(GrowthViewsBadge, EachCaseWithAndWithoutContext)
{
    using Direction = GrowthBadgeModel::Direction;
    // The first argument of comparable() is the current size and the second the baseline's:
    // comparable(2, 1) is one byte more. One byte is used because it needs the singular "byte" in
    // all three texts.
    const struct {
        const char *name;
        ScanGrowthChange change;
        Direction direction;
        const char *symbol;
        GrowthTone tone;
        QString label;
        QString help;
        QString accessibility;
    } cases[] = {
        {"one byte more", ScanGrowthChange::comparable(2, 1), Direction::increase, "arrow.up.right", GrowthTone::review,
         QStringLiteral("+1 byte"),
         QStringLiteral("1 byte more developer storage was detected than in the baseline scan."),
         QStringLiteral("Increased by 1 byte since the baseline scan")},
        {"one byte less", ScanGrowthChange::comparable(1, 2), Direction::reduction, "arrow.down.right",
         GrowthTone::safe, QStringLiteral("\u22121 byte"),
         QStringLiteral("1 byte less developer storage was detected than in the baseline scan."),
         QStringLiteral("Decreased by 1 byte since the baseline scan")},
        {"equal", ScanGrowthChange::comparable(5, 5), Direction::noChange, "minus", GrowthTone::textTertiary,
         QStringLiteral("No change"), QStringLiteral("The detected developer storage matches the baseline scan."),
         QStringLiteral("No detected storage change since the baseline scan")},
        {"new", ScanGrowthChange::newProject(1500), Direction::newProject, "sparkles", GrowthTone::accent,
         QStringLiteral("New"), QStringLiteral("New in this scan with 1.5 kB detected."),
         QStringLiteral("New in this scan, 1.5 kB detected")},
        {"not comparable", ScanGrowthChange::notComparable(), Direction::notComparable, "questionmark",
         GrowthTone::costly, QStringLiteral("Not comparable"),
         QStringLiteral("One of the scans contains artefacts without a measured size."),
         QStringLiteral("Storage change is not comparable")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const GrowthBadgeModel plain = growthBadge(c.change, false);
        const GrowthBadgeModel context = growthBadge(c.change, true);
        EXPECT_EQ(plain.direction, c.direction);
        // The table keeps the symbol as a plain C string, so it is wrapped for the comparison with
        // a QString.
        EXPECT_EQ(plain.symbol, QLatin1String(c.symbol));
        EXPECT_EQ(plain.tone, c.tone);
        EXPECT_EQ(plain.label, c.label);
        EXPECT_EQ(plain.helpText, c.help);
        EXPECT_EQ(plain.accessibilityText, c.accessibility);
        // The longer texts already name the scan they refer to, so context must leave them as they
        // are.
        EXPECT_EQ(context.helpText, plain.helpText);
        EXPECT_EQ(context.accessibilityText, plain.accessibilityText);
        // Context turns "+1 byte" into "+1 byte detected" and "No change" into "No change
        // detected". "Not comparable" is the exception and keeps its label, since nothing was
        // detected to speak of.
        const QString expected = c.direction == Direction::notComparable ? c.label
                                                                         : c.label + QStringLiteral(" detected");
        EXPECT_EQ(context.label, expected);
    }
}

// Feeds the badge the limits of the 64-bit range, where a plain subtraction of the two sizes no
// longer fits. Direction and label must both come out as if the numbers had no limit.
TEST(GrowthViewsBadge, ExtremeStoredValuesNeitherWrapNorLoseTheirSign)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // current − previous overflows in both directions.
    const GrowthBadgeModel up = growthBadge(ScanGrowthChange::comparable(max, -1), false);
    // max − (−1) is 2^63, one more than qint64 holds. Wrapped, it would become the lowest negative
    // value and read as a reduction.
    EXPECT_EQ(up.direction, GrowthBadgeModel::Direction::increase);
    // 2^63 is about 9,223,372,036,854,775,808 bytes; divided by 10^15 and rounded to one decimal
    // it reads 9,223.4 PB.
    EXPECT_EQ(up.label, QStringLiteral("+9,223.4 PB"));
    const GrowthBadgeModel down = growthBadge(ScanGrowthChange::comparable(min, 1), false);
    // min − 1 would wrap to the highest positive value and read as an increase.
    EXPECT_EQ(down.direction, GrowthBadgeModel::Direction::reduction);
    EXPECT_EQ(down.label, QStringLiteral("\u22129,223.4 PB"));
    // The difference here is min itself and fits, but its magnitude does not: negating min to
    // print the digits behind the minus sign would overflow.
    const GrowthBadgeModel fromZero = growthBadge(ScanGrowthChange::comparable(min, 0), false);
    EXPECT_EQ(fromZero.label, QStringLiteral("\u22129,223.4 PB"));
}

// Checks the summary's counts and chips first without removed projects, then with as many as are
// listed by name, then with one more than that.
TEST(GrowthViewsSummary, CountsChipsAndRemovedProjects)
{
    ScanGrowthComparison comparison;
    comparison.projectChanges = {
        {QStringLiteral("a"), ScanGrowthChange::comparable(2, 1)},
        {QStringLiteral("b"), ScanGrowthChange::comparable(1, 2)},
        {QStringLiteral("c"), ScanGrowthChange::comparable(1, 1)},
        {QStringLiteral("d"), ScanGrowthChange::newProject(3)},
        {QStringLiteral("e"), ScanGrowthChange::notComparable()},
        {QStringLiteral("f"), ScanGrowthChange::comparable(10, 0)},
    };
    // "a" and "f" grew, "b" shrank and "d" is new. "f" had a baseline of zero bytes and still
    // counts as growing, not as new. The unchanged "c" and the incomparable "e" enter none of the
    // counts.
    EXPECT_EQ(growthSummaryCounts(comparison), (GrowthSummaryCounts{2, 1, 1, 0}));
    QList<GrowthCountChip> chips = growthCountChips(comparison);
    // With no project removed there is no chip saying so. The size is asserted because the lines
    // below index into the list.
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips.at(0).text, QStringLiteral("2 growing"));
    EXPECT_EQ(chips.at(1).text, QStringLiteral("1 reduced"));
    EXPECT_EQ(chips.at(2).text, QStringLiteral("1 new"));
    EXPECT_TRUE(removedProjectChips(comparison).isEmpty());

    // Makes a comparison with nothing but removed projects. Only the first has a measured size, so
    // both forms of a chip occur, and the names carry markup to show how it is passed on.
    const auto removed = [](int count) {
        ScanGrowthComparison c;
        for (int i = 0; i < count; ++i)
            c.removedProjects.append({QStringLiteral("id%1").arg(i), QStringLiteral("<b>old%1</b>").arg(i),
                                      i == 0 ? std::optional<qint64>(2000) : std::nullopt});
        return c;
    };
    const ScanGrowthComparison four = removed(4);
    EXPECT_EQ(removedProjectChips(four).size(), 4);
    // Four is the most that are listed by name, so at exactly four no remainder is mentioned.
    EXPECT_FALSE(removedProjectsMoreText(four));
    EXPECT_EQ(growthCountChips(four).last().text, QStringLiteral("4 no longer detected"));

    const ScanGrowthComparison five = removed(5);
    const QList<RemovedProjectChip> fiveChips = removedProjectChips(five);
    ASSERT_EQ(fiveChips.size(), 4);
    // Five removed less the four listed leaves one.
    EXPECT_EQ(removedProjectsMoreText(five), QStringLiteral("+1 more"));
    // This comparison has no project changes, yet four chips come back: those for growing, reduced
    // and new stand even at zero, and only the one for removed projects depends on its count.
    EXPECT_EQ(growthCountChips(five).size(), 4);
    // The count covers all five, not just the four that have a chip of their own.
    EXPECT_EQ(growthCountChips(five).last().count, 5);
    // The name keeps its angle brackets, neither escaped nor stripped, so whatever displays it has
    // to treat it as plain text.
    EXPECT_EQ(fiveChips.at(0).name, QStringLiteral("<b>old0</b>"));
    EXPECT_EQ(fiveChips.at(0).size, QStringLiteral("\u00B7 2 kB"));
    // A project without a measured size gets no size text at all, rather than one claiming zero
    // bytes.
    EXPECT_FALSE(fiveChips.at(1).size);
}

// Covers baselines of an earlier day: the subtitle writes the year in both cases, the short text
// only when the baseline's year differs from the present one.
TEST(GrowthViewsSummary, BaselineDatesInEnglish)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    // Half an hour before midnight, so that a zone one hour east already moves the date.
    const QDateTime date(QDate(2026, 3, 7), QTime(23, 30), utc);
    // Two days on rather than one: seen an hour east the baseline falls on the 8th, and it must
    // still be an earlier day than the present to be given as a date.
    const QDateTime nextDay(QDate(2026, 3, 9), QTime(10, 0), utc);
    EXPECT_EQ(growthSummarySubtitle(date, nextDay, english, utc),
              QStringLiteral("Compared with Mar 7, 2026 using the same folders and scan settings."));
    EXPECT_EQ(growthSinceText(date, nextDay, english, utc), QStringLiteral("since Mar 7"));
    // The day is the user's: an hour east of UTC it is already the 8th.
    EXPECT_EQ(growthSinceText(date, nextDay, english, QTimeZone(3600)), QStringLiteral("since Mar 8"));
    // A baseline of an earlier year says its year.
    const QDateTime nextYear(QDate(2027, 1, 2), QTime(10, 0), utc);
    EXPECT_EQ(growthSinceText(date, nextYear, english, utc), QStringLiteral("since Mar 7, 2026"));
    EXPECT_EQ(growthSummarySubtitle(date, nextYear, english, utc),
              QStringLiteral("Compared with Mar 7, 2026 using the same folders and scan settings."));
}

// A scan five minutes before, the same day, once read "since Dec 16"; then
// "since 13:35:30" where the short time carries seconds. Both texts say a
// baseline of today by its hours and minutes. The summary once dropped the
// year of an older baseline of this year ("Compared with Dec 14 …"): it says
// the date whole, while the header's short "since" keeps it for other years.
TEST(GrowthViewsSummary, ABaselineOfTodayIsSaidByItsTimeAndAnOlderOneByItsDate)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The C locale writes 24-hour times, so the same baseline reads 13:35 here and 1:35 PM in
    // English.
    const QLocale posix = QLocale::c();
    const QTimeZone utc = QTimeZone::utc();
    // The 30 seconds are there to be noticed should a text carry them.
    const QDateTime baseline(QDate(2026, 12, 16), QTime(13, 35, 30), utc);
    // A named zone is needed for the clock change, which a fixed offset cannot have. Going from
    // 01:30, two hours later it is 04:30 on the same day, and 23 hours later it is 01:30 on the
    // next.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // 01:30 in Berlin on the night the clocks go forward at 02:00.
    const QDateTime beforeTheShift(QDate(2026, 3, 29), QTime(1, 30), berlin);
    // The last two fields hold only the part that varies, and they differ just where a date of the
    // present year is meant: "Dec 16" against "Dec 16, 2026". In "the day before" the present lies
    // a day earlier than the baseline, which must then be given by its date as well.
    const struct {
        const char *name;
        QDateTime baseline;
        QLocale locale;
        QDateTime now;
        QTimeZone zone;
        QString since;
        QString comparedWith;
    } cases[] = {
        {"five minutes later", baseline, english, baseline.addSecs(5 * 60), utc, QStringLiteral("1:35 PM"),
         QStringLiteral("1:35 PM")},
        {"five minutes later, POSIX locale", baseline, posix, baseline.addSecs(5 * 60), utc, QStringLiteral("13:35"),
         QStringLiteral("13:35")},
        {"the day's last second", baseline, english, QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59), utc), utc,
         QStringLiteral("1:35 PM"), QStringLiteral("1:35 PM")},
        {"the next day's first second", baseline, english, QDateTime(QDate(2026, 12, 17), QTime(0, 0), utc), utc,
         QStringLiteral("Dec 16"), QStringLiteral("Dec 16, 2026")},
        // Eleven hours east, the baseline is past midnight of the 17th and now the 17th too.
        {"the same day in the user's zone", baseline, english, QDateTime(QDate(2026, 12, 16), QTime(14, 50), utc),
         QTimeZone(11 * 3600), QStringLiteral("12:35 AM"), QStringLiteral("12:35 AM")},
        // Ten hours east, the baseline is the evening of the 16th and now the 17th.
        {"the same day in UTC, the next in the user's zone", baseline, english,
         QDateTime(QDate(2026, 12, 16), QTime(14, 50), utc), QTimeZone(10 * 3600), QStringLiteral("Dec 16"),
         QStringLiteral("Dec 16, 2026")},
        {"the day before", baseline, english, baseline.addDays(-1), utc, QStringLiteral("Dec 16"),
         QStringLiteral("Dec 16, 2026")},
        {"the next day", baseline, english, baseline.addDays(1), utc, QStringLiteral("Dec 16"),
         QStringLiteral("Dec 16, 2026")},
        {"earlier this year", QDateTime(QDate(2026, 1, 1), QTime(0, 0), utc), english, baseline, utc,
         QStringLiteral("Jan 1"), QStringLiteral("Jan 1, 2026")},
        {"the last second of last year", QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), utc), english,
         QDateTime(QDate(2026, 1, 1), QTime(0, 0), utc), utc, QStringLiteral("Dec 31, 2025"),
         QStringLiteral("Dec 31, 2025")},
        // An hour east, the last second of the year in UTC is already the new year's first hour.
        {"last year in UTC, this year's day in the user's zone", QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), utc),
         english, QDateTime(QDate(2026, 1, 1), QTime(9, 0), utc), QTimeZone(3600), QStringLiteral("12:59 AM"),
         QStringLiteral("12:59 AM")},
        {"the same day across the clocks going forward", beforeTheShift, english, beforeTheShift.addSecs(2 * 3600),
         berlin, QStringLiteral("1:30 AM"), QStringLiteral("1:30 AM")},
        {"the next day after the clocks went forward", beforeTheShift, english, beforeTheShift.addSecs(23 * 3600),
         berlin, QStringLiteral("Mar 29"), QStringLiteral("Mar 29, 2026")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both texts get the same moments, locale and zone, so they must agree on whether the
        // baseline is of today.
        EXPECT_EQ(growthSinceText(c.baseline, c.now, c.locale, c.zone), QStringLiteral("since ") + c.since);
        EXPECT_EQ(growthSummarySubtitle(c.baseline, c.now, c.locale, c.zone),
                  QStringLiteral("Compared with %1 using the same folders and scan settings.").arg(c.comparedWith));
    }
}
