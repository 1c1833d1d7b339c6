#pragma once

// What the growth badge and the growth summary say about a change of
// developer storage since the baseline scan, free of widgets.

#include "session/scangrowth.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tarnel {

// The colours the growth views draw in, named by their theme role.
enum class GrowthTone { review, safe, textTertiary, accent, costly };

struct GrowthBadgeModel {
    enum class Direction { increase, reduction, noChange, newProject, notComparable };

    Direction direction = Direction::notComparable;
    QString symbol;
    GrowthTone tone = GrowthTone::costly;
    QString label;
    QString helpText;          // the same with or without context
    QString accessibilityText; // the same with or without context

    bool operator==(const GrowthBadgeModel &) const = default;
};

// `showsContext` appends " detected" to every label but "Not comparable".
GrowthBadgeModel growthBadge(const ScanGrowthChange &change, bool showsContext);

// current − previous, held at the ends of the range instead of wrapping.
qint64 growthDifference(const ScanGrowthChange &change);

struct GrowthSummaryCounts {
    qsizetype growing = 0;
    qsizetype reduced = 0;
    qsizetype newProjects = 0;
    qsizetype removed = 0;

    bool operator==(const GrowthSummaryCounts &) const = default;
};

GrowthSummaryCounts growthSummaryCounts(const ScanGrowthComparison &comparison);

struct GrowthCountChip {
    QString title; // "Growing", "Reduced", "New", "No longer detected"
    GrowthTone tone = GrowthTone::review;
    qsizetype count = 0;
    QString text; // "3 growing"

    bool operator==(const GrowthCountChip &) const = default;
};

// Three chips always, a fourth for removed projects when there are any.
QList<GrowthCountChip> growthCountChips(const ScanGrowthComparison &comparison);

struct RemovedProjectChip {
    QString repositoryID;
    QString name;                // as written
    std::optional<QString> size; // "· 1.2 GB" when the previous size is known

    bool operator==(const RemovedProjectChip &) const = default;
};

// The first four removed projects, and "+N more" when there are five or more.
QList<RemovedProjectChip> removedProjectChips(const ScanGrowthComparison &comparison);
std::optional<QString> removedProjectsMoreText(const ScanGrowthComparison &comparison);

// When the baseline was made: a baseline of the same day as `now` in `zone`
// by its time in both texts below, since the day alone would say nothing of a
// scan made minutes before; an older one by its date, with its year in the
// summary's line ("Compared with Dec 14, 2026 using the same folders and scan
// settings.") and only when it is not this year's in the header's (momentText).
QString growthSummarySubtitle(const QDateTime &baselineDate, const QDateTime &now, const QLocale &locale = QLocale(),
                              const QTimeZone &zone = QTimeZone::systemTimeZone());
// "since Dec 14", "since 9:30 AM".
QString growthSinceText(const QDateTime &baselineDate, const QDateTime &now, const QLocale &locale = QLocale(),
                        const QTimeZone &zone = QTimeZone::systemTimeZone());
// The summary panel's title and the heading of its removed projects.
QString growthSummaryTitle();
QString removedProjectsTitle();

} // namespace tarnel
