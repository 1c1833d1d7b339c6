#pragma once

// What the group screen shows, worked out from the store's values without a
// widget: titles, subtitle, chips, filters, the selection bar and the Escape
// key. The screen asks these on every rebuild and only places the results.

#include "base/enumtable.h"
#include "config/ignorerule.h"
#include "model/artefactitem.h"
#include "model/groupcard.h"
#include "model/screenfocus.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tarnel {

// The screen's own filter over the group's artefacts.
enum class ProjectFilter {
    all,
    safe,
    review,
    protectedItems,
    recentlyActive,
    largestFirst,
};

template <>
struct EnumTable<ProjectFilter> {
    static constexpr const char *noun = "project filter";
    static constexpr EnumRow<ProjectFilter> rows[] = {
        {ProjectFilter::all, "all", "All"},
        {ProjectFilter::safe, "safe", "Safe"},
        {ProjectFilter::review, "review", "Review"},
        {ProjectFilter::protectedItems, "protectedItems", "Protected"},
        {ProjectFilter::recentlyActive, "recentlyActive", "Recently Active"},
        {ProjectFilter::largestFirst, "largestFirst", "Largest First"},
    };
};
static_assert(enumTableIsComplete<ProjectFilter>(6));

// `review` keeps the costly level as well as review-first; `largestFirst`
// keeps everything, like `all` (the store's list is already largest first).
bool filterKeeps(ProjectFilter filter, const ArtefactItem &item);
QList<ArtefactItem> filteredItems(const QList<ArtefactItem> &items, ProjectFilter filter);

// All six for a project group; ecosystem and artefact-type groups have no
// "Recently Active" chip.
QList<ProjectFilter> filterOptions(GroupingMode mode);

// "project", "ecosystem" or "artefact type".
QString groupKindWord(GroupingMode mode);
// "All Projects", "All Ecosystems" or "All Artefact Types".
QString backButtonTitle(GroupingMode mode);
// The project's name or the ecosystem's or type's title.
QString groupTitle(const OpenedGroup &group);

// "1.2 GB reclaimable across 3 artefacts" when the card knows its reclaimable
// bytes. Without them, "Measuring 2 artefacts…" counting the artefacts whose
// size is still to come (`measuringCount`); when none is, the missing sizes
// will not come (skipped, unreadable, failed) and the total reads "—".
QString groupSubtitle(std::optional<qint64> reclaimableBytes, qsizetype artefactCount, qsizetype measuringCount);

// "Docker, Node, Xcode": the ecosystems' titles in plain code-unit order.
QString toolchainList(const EcosystemSet &ecosystems);

// One capsule of the header's chip row.
struct HeaderChip {
    enum class Kind { safety, none, modified, lockfile, toolchains };
    Kind kind = Kind::none;
    QString text;
    std::optional<SafetyLevel> level; // safety chips: the level whose colour the dot takes
    QString symbol;                   // info pills: the symbol before the text, or empty

    bool operator==(const HeaderChip &) const = default;
};

// The date the recent-activity rule reads for these artefacts: the latest
// modification date of the project folders they belong to; none when no
// project has one.
std::optional<QDateTime> latestProjectModification(const QList<ArtefactItem> &items);

// Safety chips for the card's non-zero totals (or "None"), then, for a
// project group with a project context, the date, lockfile and toolchain
// pills. Without a card there are no safety chips. The date is the one the
// recent-activity rule reads, so that it never contradicts a "Recently
// active" beside it: `projectsModified` (latestProjectModification of the
// group's artefacts), else the project context's; the card's, its newest
// artefact's, only when no project folder has a date.
QList<HeaderChip> headerChips(const std::optional<GroupCard> &card, GroupingMode mode,
                              const std::optional<ProjectContext> &project, const QDateTime &now,
                              const std::optional<QDateTime> &projectsModified = std::nullopt);

// The bar that builds the clean plan inside the group. Absent when the group
// has nothing selectable.
struct SelectionBarTexts {
    QString headline;
    QString caption;
    bool offersClear = false; // "Clear" with a selection, else "Select Safe"
    QString selectButtonTitle;
    QString moveTitle;
    bool moveEnabled = false;

    bool operator==(const SelectionBarTexts &) const = default;
};

// What "Select Safe" passes over among `items`: Safe artefacts the user may
// select but it leaves out because their project changed recently.
enum class SelectSafeLeavesOut {
    nothing,
    someRecentlyActive, // beside others it takes
    everySafe,          // it would select nothing
};
SelectSafeLeavesOut selectSafeLeavesOut(const QList<ArtefactItem> &items);

// Without a selection, the caption says why Select Safe leaves artefacts out
// when it does; with one, it says that the selected artefacts a clean left in
// place for want of a Trash on their disk (`withoutTrash` of them) will stay
// where they are.
std::optional<SelectionBarTexts> selectionBarTexts(qsizetype selectableCount, qsizetype selectedCount,
                                                   GroupingMode mode, bool isCleaning,
                                                   SelectSafeLeavesOut leftOut = SelectSafeLeavesOut::nothing,
                                                   qsizetype withoutTrash = 0);

// The note that stands in for the cards when the filter keeps none.
QString noMatchingArtefactsText();

// Escape closes the detail panel first, then the group.
enum class EscapeAction { closePanel, closeGroup };
EscapeAction escapeAction(bool detailPanelOpen);

} // namespace tarnel
