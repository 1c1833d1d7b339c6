/*
 * Puts the change between two scans into words, symbols and tones, keeping no state of its own. A
 * single change goes through growthDifference and becomes a badge model; a whole comparison is
 * first counted and then turned into chips, so the chips and the counts come from one pass over
 * the projects. Removed projects travel separately, because they sit in their own list and not
 * among the project changes. The remaining functions word the baseline's moment in a given zone
 * and supply fixed headings.
 */
#include "screens/overview/growthtexts.h"

#include "base/formatting.h"
#include "base/localdatetext.h"
#include "base/saturating.h"

#include <QCoreApplication>

#include <limits>

namespace tarnel {

namespace {

// The size of a reduction: −2^63 has no positive twin, so it is held at the
// largest count there is.
qint64 magnitude(qint64 difference)
{
    // Callers pass a reduction, so the plain negation yields a positive size: −1200 becomes 1200.
    // Negating the smallest value would overflow, which is undefined for signed integers.
    return difference == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -difference;
}

} // namespace

qint64 growthDifference(const ScanGrowthChange &change)
{
    // Saturating keeps the sign right. A wrapped result could turn an enormous growth negative,
    // and growthSummaryCounts, which goes by the sign alone, would count it as a reduction.
    return saturatingSubtract(change.currentBytes, change.previousBytes);
}

GrowthBadgeModel growthBadge(const ScanGrowthChange &change, bool showsContext)
{
    using Direction = GrowthBadgeModel::Direction;
    GrowthBadgeModel model;
    const qint64 difference = growthDifference(change);
    switch (change.kind) {
    case ScanGrowthChange::Kind::comparable:
        // The direction comes from the two byte counts themselves, the amount from their
        // difference. From 500 to 1700 bytes the difference is 1200; the label puts a plus before
        // it, while the sentences say "more" and "Increased" and take it unsigned.
        if (change.previousBytes < change.currentBytes) {
            const QString amount = formatBytes(difference);
            model = {Direction::increase,
                     QStringLiteral("arrow.up.right"),
                     GrowthTone::review,
                     QStringLiteral("+") + amount,
                     QStringLiteral("%1 more developer storage was detected than in the baseline scan.").arg(amount),
                     QStringLiteral("Increased by %1 since the baseline scan").arg(amount)};
        } else if (change.previousBytes > change.currentBytes) {
            // The difference is negative here, so its sign is dropped before formatting: the label
            // writes its own minus (U+2212) and the sentences already say "less" and "Decreased".
            const QString amount = formatBytes(magnitude(difference));
            model = {Direction::reduction,
                     QStringLiteral("arrow.down.right"),
                     GrowthTone::safe,
                     QStringLiteral("\u2212") + amount,
                     QStringLiteral("%1 less developer storage was detected than in the baseline scan.").arg(amount),
                     QStringLiteral("Decreased by %1 since the baseline scan").arg(amount)};
        } else {
            // Only exactly equal byte counts end up here; a change of a single byte already counts
            // as an increase or a reduction.
            model = {Direction::noChange,
                     QStringLiteral("minus"),
                     GrowthTone::textTertiary,
                     QStringLiteral("No change"),
                     QStringLiteral("The detected developer storage matches the baseline scan."),
                     QStringLiteral("No detected storage change since the baseline scan")};
        }
        break;
    case ScanGrowthChange::Kind::newProject: {
        // A new project is quoted with its whole current size, in the help and accessibility texts
        // only; the label stays "New".
        const QString amount = formatBytes(change.currentBytes);
        model = {Direction::newProject,
                 QStringLiteral("sparkles"),
                 GrowthTone::accent,
                 QStringLiteral("New"),
                 QStringLiteral("New in this scan with %1 detected.").arg(amount),
                 QStringLiteral("New in this scan, %1 detected").arg(amount)};
        break;
    }
    case ScanGrowthChange::Kind::notComparable:
        model = {Direction::notComparable,
                 QStringLiteral("questionmark"),
                 GrowthTone::costly,
                 QStringLiteral("Not comparable"),
                 QStringLiteral("One of the scans contains artefacts without a measured size."),
                 QStringLiteral("Storage change is not comparable")};
        // Leaves the function instead of the switch: a break would run into the suffix below and
        // give "Not comparable detected".
        return model;
    }
    // Turns "No change" into "No change detected" and "New" into "New detected", after the model
    // is complete, so no case has to know about context.
    if (showsContext)
        model.label += QStringLiteral(" detected");
    return model;
}

GrowthSummaryCounts growthSummaryCounts(const ScanGrowthComparison &comparison)
{
    GrowthSummaryCounts counts;
    for (const ScanGrowthChange &change : comparison.projectChanges) {
        switch (change.kind) {
        case ScanGrowthChange::Kind::comparable: {
            const qint64 difference = growthDifference(change);
            // A difference of zero raises neither count, and changes that are not comparable are
            // passed over below, so the counts need not add up to the number of projects.
            if (difference >= 1)
                ++counts.growing;
            else if (difference < 0)
                ++counts.reduced;
            break;
        }
        case ScanGrowthChange::Kind::newProject:
            ++counts.newProjects;
            break;
        case ScanGrowthChange::Kind::notComparable:
            break;
        }
    }
    counts.removed = comparison.removedProjects.size();
    return counts;
}

QList<GrowthCountChip> growthCountChips(const ScanGrowthComparison &comparison)
{
    const GrowthSummaryCounts counts = growthSummaryCounts(comparison);
    const auto chip = [](const char *title, GrowthTone tone, qsizetype count) {
        // One title serves as the chip's name and, in lower case, as the end of its text: "No
        // longer detected" with a count of 5 gives "5 no longer detected".
        const QString name = QString::fromUtf8(title);
        return GrowthCountChip{name, tone, count, QStringLiteral("%1 %2").arg(QString::number(count), name.toLower())};
    };
    QList<GrowthCountChip> chips{
        chip("Growing", GrowthTone::review, counts.growing),
        chip("Reduced", GrowthTone::safe, counts.reduced),
        chip("New", GrowthTone::accent, counts.newProjects),
    };
    if (counts.removed != 0)
        chips.append(chip("No longer detected", GrowthTone::textTertiary, counts.removed));
    return chips;
}

QList<RemovedProjectChip> removedProjectChips(const ScanGrowthComparison &comparison)
{
    QList<RemovedProjectChip> chips;
    // mid stops at the end of a shorter list, so fewer than four projects need no check. The four
    // here has to agree with the limits in removedProjectsMoreText, or projects would be missed or
    // counted twice.
    for (const RemovedScanProject &project : comparison.removedProjects.mid(0, 4)) {
        RemovedProjectChip chip{project.repositoryID, project.displayName, std::nullopt};
        // Asks whether a size is known, not whether it is above zero: a known size of zero still
        // gets its text.
        if (project.previousBytes)
            chip.size = QStringLiteral("\u00B7 ") + formatBytes(*project.previousBytes);
        chips.append(chip);
    }
    return chips;
}

std::optional<QString> removedProjectsMoreText(const ScanGrowthComparison &comparison)
{
    const qsizetype count = comparison.removedProjects.size();
    if (count < 5)
        return std::nullopt;
    // Seven removed projects make four chips and "+3 more"; five make "+1 more".
    return QStringLiteral("+%1 more").arg(count - 4);
}

QString growthSummarySubtitle(const QDateTime &baselineDate, const QDateTime &now, const QLocale &locale,
                              const QTimeZone &zone)
{
    // Both moments are moved into the same zone before their dates are compared, so 23:50 and
    // 00:10 are different days although twenty minutes apart. The validity check keeps two invalid
    // moments, whose dates are equally null, from passing as the same day.
    const bool sameDay = now.isValid() && baselineDate.toTimeZone(zone).date() == now.toTimeZone(zone).date();
    return QStringLiteral("Compared with %1 using the same folders and scan settings.")
        .arg(sameDay ? shortTimeText(baselineDate, locale, zone) : monthDayYearText(baselineDate, locale, zone));
}

QString growthSinceText(const QDateTime &baselineDate, const QDateTime &now, const QLocale &locale,
                        const QTimeZone &zone)
{
    return QStringLiteral("since %1").arg(momentText(baselineDate, now, locale, zone));
}

QString growthSummaryTitle()
{
    return QStringLiteral("Since last matching scan");
}

QString removedProjectsTitle()
{
    return QStringLiteral("No longer detected");
}

} // namespace tarnel
