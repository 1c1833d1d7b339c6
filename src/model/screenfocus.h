#pragma once

// What a screen is narrowed to, as values the navigation keeps: the
// Overview's safety filter, the group opened from an Overview card and the
// focus of the Review.

#include "model/artefactitem.h"
#include "model/enumerations.h"
#include "model/groupcard.h"
#include "model/scanresult.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tarnel {

// The overview's safety filter. `review` admits the costly level as well as
// review-first; `safe` admits `safe` alone.
enum class OverviewSafetyFilter {
    all,
    safe,
    review,
    protectedItems,
};

template <>
struct EnumTable<OverviewSafetyFilter> {
    static constexpr const char *noun = "safety filter";
    static constexpr EnumRow<OverviewSafetyFilter> rows[] = {
        {OverviewSafetyFilter::all, "all", "All"},
        {OverviewSafetyFilter::safe, "safe", "Safe"},
        {OverviewSafetyFilter::review, "review", "Review"},
        {OverviewSafetyFilter::protectedItems, "protectedItems", "Protected"},
    };
};
static_assert(enumTableIsComplete<OverviewSafetyFilter>(4));

bool admits(OverviewSafetyFilter filter, SafetyLevel level);

// The overview's artefacts under a filter: the result itself for `all`, else
// the result without the artefacts the filter does not admit, its totals
// recomputed.
ScanResult filteredResult(const ScanResult &result, OverviewSafetyFilter filter);

// The group the user opened from an overview card. The grouping mode says
// which case it is; a project group carries its name and, unless it is the
// System group, its root; the other two carry the card's title in `name`.
struct OpenedGroup {
    GroupingMode mode = GroupingMode::project;
    QString name;
    std::optional<QString> rootPath; // project groups only

    bool operator==(const OpenedGroup &) const = default;

    static OpenedGroup project(QString name, std::optional<QString> rootPath);
    static OpenedGroup ecosystem(QString title);
    static OpenedGroup artefactType(QString title);
    static OpenedGroup fromCard(const GroupCard &card, GroupingMode mode);

    // Whether an item belongs to the group: by standardized project root when
    // the group has a root, else by the card name or title.
    bool contains(const ArtefactItem &item) const;

    // The card that heads the group among cards of the group's mode: for a
    // project group with a root the first card with that root, else the first
    // card titled by the group's name.
    std::optional<GroupCard> findCard(const QList<GroupCard> &cards) const;
    std::optional<GroupCard> findCard(const QList<ArtefactItem> &items) const;
    std::optional<GroupCard> findCard(const QList<const ArtefactItem *> &items) const;
};

size_t qHash(const OpenedGroup &group, size_t seed = 0) noexcept;

// What the review screen is narrowed to.
struct ReviewFocus {
    std::optional<QString> repositoryName; // shown in the heading; never filters
    QSet<QString> repositoryRoots;         // standardized project roots; empty narrows nothing
    std::optional<SafetyLevel> safetyLevel;

    bool operator==(const ReviewFocus &) const = default;

    // One repository (or none: the level alone narrows).
    static ReviewFocus forRepository(std::optional<QString> name, std::optional<QString> rootPath,
                                     std::optional<SafetyLevel> level);
    // Several repositories at once; the order of the roots does not matter.
    static ReviewFocus forRepositories(std::optional<QString> name, const QList<QString> &rootPaths,
                                       std::optional<SafetyLevel> level);

    // "All artefacts", a level's title, the name, or "name · Short".
    QString title() const;

    bool admits(const ArtefactItem &item) const;
};

size_t qHash(const ReviewFocus &focus, size_t seed = 0) noexcept;

// With no focus every artefact shows.
inline bool reviewShows(const std::optional<ReviewFocus> &focus, const ArtefactItem &item)
{
    return !focus || focus->admits(item);
}

} // namespace tarnel
