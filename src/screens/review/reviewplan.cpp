/*
 * Works out what the review screen shows from the values passed in, keeping no state between
 * calls. planEntries is the main path: it filters the artefacts by focus, groups and sorts their
 * indices, and emits a header followed by its rows for each group that has any, then the note.
 * visibleItems, sectionItems and dockerItems apply the same filter, grouping and order to copies
 * of the artefacts, so a change to the rules belongs in both places. The remaining functions
 * answer for a single row or for the selection button.
 */
#include "screens/review/reviewplan.h"

#include "app/selectionledger.h"
#include "base/formatting.h"
#include "base/paths.h"
#include "base/uuidtext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnel::review {

ScreenState screenState(bool hasArtefacts, bool hasWriteAuthorization, bool isScanning)
{
    // Comes before the artefact check, so a scan that has found nothing yet shows scanNeeded and
    // not empty.
    if (isScanning)
        return ScreenState::scanNeeded;
    if (!hasArtefacts)
        return ScreenState::empty;
    return hasWriteAuthorization ? ScreenState::plan : ScreenState::scanNeeded;
}

QList<ArtefactItem> visibleItems(const QList<ArtefactItem> &artefacts, const std::optional<ReviewFocus> &focus)
{
    if (!focus)
        return artefacts;
    QList<ArtefactItem> visible;
    for (const ArtefactItem &item : artefacts) {
        if (matchesFocus(item, *focus))
            visible.append(item);
    }
    return visible;
}

QList<ArtefactItem> sortedBySize(QList<ArtefactItem> items)
{
    // Stable, so equal sizes don't change places between calls. Sizes 5, none, 9, 5 become 9, 5,
    // 5, none, with the two fives in their old order.
    std::stable_sort(items.begin(), items.end(), [](const ArtefactItem &a, const ArtefactItem &b) {
        return a.sizeBytes.value_or(0) > b.sizeBytes.value_or(0);
    });
    return items;
}

QList<ArtefactItem> sectionItems(const QList<ArtefactItem> &visible, SafetyLevel level)
{
    QList<ArtefactItem> items;
    for (const ArtefactItem &item : visible) {
        // Docker objects have a safety level too; without the second test they would be listed
        // here and again by dockerItems.
        if (item.safetyLevel == level && !item.isDockerObject())
            items.append(item);
    }
    return sortedBySize(std::move(items));
}

QList<ArtefactItem> dockerItems(const QList<ArtefactItem> &visible)
{
    QList<ArtefactItem> items;
    for (const ArtefactItem &item : visible) {
        if (item.isDockerObject())
            items.append(item);
    }
    return sortedBySize(std::move(items));
}

namespace {

PlanEntry entryOf(PlanEntry::Kind kind, SafetyLevel level = SafetyLevel::safe)
{
    // Leaves itemIndex at -1, since headers, the note and the empty-focus entry stand for no
    // artefact.
    PlanEntry entry;
    entry.kind = kind;
    entry.level = level;
    return entry;
}

void appendPanel(QList<PlanEntry> &entries, PlanEntry header, const QList<qsizetype> &indices, bool docker)
{
    // The header is taken by value, so the count goes into this copy just before it is appended.
    // Callers pass at least one index; an empty list would leave a header without rows.
    header.count = indices.size();
    entries.append(header);
    for (qsizetype i = 0; i < indices.size(); ++i) {
        PlanEntry row;
        row.kind = PlanEntry::Kind::row;
        row.level = header.level;
        row.itemIndex = indices.at(i);
        row.docker = docker;
        // A panel with a single row has both first and last set.
        row.first = i == 0;
        row.last = i == indices.size() - 1;
        entries.append(row);
    }
}

// The indices of the artefacts that pass, largest first, stable.
template <typename Accept>
QList<qsizetype> sortedIndices(const QList<ArtefactItem> &artefacts, const QList<qsizetype> &visible, Accept accept)
{
    // Holds positions in the full artefact list, not in `visible`, so they can go into
    // PlanEntry::itemIndex unchanged. With sizes 5, 9, 7 and visible 0 and 2, the result is 2, 0.
    QList<qsizetype> indices;
    for (const qsizetype index : visible) {
        if (accept(artefacts.at(index)))
            indices.append(index);
    }
    std::stable_sort(indices.begin(), indices.end(), [&](qsizetype a, qsizetype b) {
        return artefacts.at(a).sizeBytes.value_or(0) > artefacts.at(b).sizeBytes.value_or(0);
    });
    return indices;
}

} // namespace

QList<PlanEntry> planEntries(const QList<ArtefactItem> &artefacts, const std::optional<ReviewFocus> &focus)
{
    QList<qsizetype> visible;
    visible.reserve(artefacts.size());
    for (qsizetype i = 0; i < artefacts.size(); ++i) {
        if (!focus || matchesFocus(artefacts.at(i), *focus))
            visible.append(i);
    }
    QList<PlanEntry> entries;
    // Needs a focus: an empty result without one falls through and yields the note alone.
    if (focus && visible.isEmpty()) {
        entries.append(entryOf(PlanEntry::Kind::emptyFocus));
        return entries;
    }
    // Room for the rows plus at most six others: four section headers, the Docker header and the
    // note.
    entries.reserve(visible.size() + 6);
    for (const SafetyLevel level :
         {SafetyLevel::safe, SafetyLevel::rebuildableButCostly, SafetyLevel::reviewFirst, SafetyLevel::protected_}) {
        const QList<qsizetype> items = sortedIndices(artefacts, visible, [level](const ArtefactItem &item) {
            return item.safetyLevel == level && !item.isDockerObject();
        });
        if (!items.isEmpty())
            appendPanel(entries, entryOf(PlanEntry::Kind::sectionHeader, level), items, false);
    }
    const QList<qsizetype> docker = sortedIndices(artefacts, visible,
                                                  [](const ArtefactItem &item) { return item.isDockerObject(); });
    // The Docker header is given the protected level and its rows copy it, whatever level the
    // objects themselves have.
    if (!docker.isEmpty())
        appendPanel(entries, entryOf(PlanEntry::Kind::dockerHeader, SafetyLevel::protected_), docker, true);
    entries.append(entryOf(PlanEntry::Kind::note));
    return entries;
}

QString locationText(const ArtefactItem &item)
{
    const std::optional<QString> root = item.projectRoot();
    if (!root)
        return item.path;
    // The root is standardized: it ends in "/" only when it is "/" itself.
    const QString prefix = root->endsWith(u'/') ? *root : *root + u'/';
    // Comparing with the slash included keeps a sibling folder that merely begins with the root's
    // name from counting as inside.
    if (item.path != *root && !item.path.startsWith(prefix))
        return lastPathComponent(item.path);
    // Skips every slash after the root, so root "/a/foo" turns "/a/foo//build/x" into "build/x".
    // With root "/" the path "/x" gives "x". Nothing remains when the path is the root, and the
    // last component stands in: "foo".
    qsizetype start = root->size();
    while (start < item.path.size() && item.path.at(start) == u'/')
        ++start;
    const QString remainder = item.path.mid(start);
    return remainder.isEmpty() ? lastPathComponent(item.path) : remainder;
}

QString projectFolderName(const ArtefactItem &item)
{
    const std::optional<QString> root = item.projectRoot();
    return root ? lastPathComponent(*root) : QString();
}

bool showsSize(const ArtefactItem &item)
{
    return hasSize(item.measurementStatus);
}

QString rowIdentifier(const ArtefactItem &item)
{
    return u"review-item-"_s + uuidText(item.id);
}

RowMark rowMark(bool interactive, bool selected, bool docker, SafetyLevel sectionLevel)
{
    // `selected` counts only for interactive rows. The Docker test has to precede the level test,
    // because Docker rows carry the protected level from planEntries and would otherwise show
    // protectedLock.
    if (interactive)
        return selected ? RowMark::checked : RowMark::unchecked;
    if (docker)
        return RowMark::eye;
    return sectionLevel == SafetyLevel::protected_ ? RowMark::protectedLock : RowMark::lock;
}

QSet<QUuid> visibleSafeCandidates(const QList<ArtefactItem> &artefacts, const ReviewFocus &focus)
{
    QSet<QUuid> ids;
    for (const ArtefactItem &item : artefacts) {
        // An artefact has to pass both tests, so candidates hidden by the focus are left out of
        // the set and of counts taken from it.
        if (isSelectSafeCandidate(item) && matchesFocus(item, focus))
            ids.insert(item.id);
    }
    return ids;
}

bool allSelected(qsizetype candidates, qsizetype selectedCandidates)
{
    // No candidates counts as not all selected, so an empty list never reads as complete.
    return candidates > 0 && selectedCandidates >= candidates;
}

bool selectButtonEnabled(qsizetype candidates, qsizetype selectedCandidates, bool isCleaning)
{
    // The first test is needed because allSelected is false for 0 candidates. With 3 candidates
    // the button is enabled at 2 selected and disabled at 3, or at any count while cleaning.
    return candidates > 0 && !allSelected(candidates, selectedCandidates) && !isCleaning;
}

} // namespace tarnel::review
