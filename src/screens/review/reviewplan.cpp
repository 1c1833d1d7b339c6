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
    if (isScanning)
        return ScreenState::scanNeeded;
    if (!hasArtefacts)
        return ScreenState::empty;
    return hasWriteAuthorization ? ScreenState::plan : ScreenState::scanNeeded;
}

ScanNeededPanel scanNeededPanel(bool isScanning, const std::optional<QString> &freshnessMessage)
{
    // A running scan has always told the session why the result is stale.
    if (isScanning && freshnessMessage)
        return {*freshnessMessage, false};
    return {u"This result is available for reference, but a fresh scan is required before you can build or run a "
            u"clean plan."_s,
            !isScanning};
}

EmptyPanel emptyPanel(bool hasScanned)
{
    if (hasScanned)
        return {true, u"checkmark.circle"_s, u"Nothing needs review"_s,
                u"The latest scan found no developer artefacts to add to a clean plan."_s};
    return {false, u"checklist"_s, u"No clean plan yet"_s,
            u"Run a scan first. Tarnel will list every candidate here before anything can move to Trash."_s};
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
    std::stable_sort(items.begin(), items.end(), [](const ArtefactItem &a, const ArtefactItem &b) {
        return a.sizeBytes.value_or(0) > b.sizeBytes.value_or(0);
    });
    return items;
}

QList<ArtefactItem> sectionItems(const QList<ArtefactItem> &visible, SafetyLevel level)
{
    QList<ArtefactItem> items;
    for (const ArtefactItem &item : visible) {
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

QString sectionTitle(SafetyLevel level)
{
    switch (level) {
    case SafetyLevel::safe:
        return u"Safe to Clean"_s;
    case SafetyLevel::rebuildableButCostly:
        return u"Slower to Rebuild"_s;
    case SafetyLevel::reviewFirst:
        return u"Needs Review"_s;
    case SafetyLevel::protected_:
        return u"Protected"_s;
    }
    return {};
}

QString sectionDescription(SafetyLevel level)
{
    switch (level) {
    case SafetyLevel::safe:
        return u"Generated and rebuildable. Use Select Safe or choose individual items."_s;
    case SafetyLevel::rebuildableButCostly:
        return u"Safe, but rebuilding takes time. Included only when you opt in."_s;
    case SafetyLevel::reviewFirst:
        return u"Cleanable, but inspect first. Never included by Select Safe."_s;
    case SafetyLevel::protected_:
        return u"Locked. Protected items can never enter a clean plan."_s;
    }
    return {};
}

QString foundText(qsizetype count)
{
    return QString::number(count) + u" found"_s;
}

namespace {

PlanEntry entryOf(PlanEntry::Kind kind, SafetyLevel level = SafetyLevel::safe)
{
    PlanEntry entry;
    entry.kind = kind;
    entry.level = level;
    return entry;
}

void appendPanel(QList<PlanEntry> &entries, PlanEntry header, const QList<qsizetype> &indices, bool docker)
{
    header.count = indices.size();
    entries.append(header);
    for (qsizetype i = 0; i < indices.size(); ++i) {
        PlanEntry row;
        row.kind = PlanEntry::Kind::row;
        row.level = header.level;
        row.itemIndex = indices.at(i);
        row.docker = docker;
        row.first = i == 0;
        row.last = i == indices.size() - 1;
        entries.append(row);
    }
}

// The indices of the artefacts that pass, largest first, stable.
template <typename Accept>
QList<qsizetype> sortedIndices(const QList<ArtefactItem> &artefacts, const QList<qsizetype> &visible, Accept accept)
{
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
    if (focus && visible.isEmpty()) {
        entries.append(entryOf(PlanEntry::Kind::emptyFocus));
        return entries;
    }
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
    if (item.path != *root && !item.path.startsWith(prefix))
        return lastPathComponent(item.path);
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

QString sizeText(const ArtefactItem &item)
{
    return showsSize(item) ? formatBytes(item.sizeBytes) : title(item.measurementStatus);
}

QString accessibilitySummary(const ArtefactItem &item)
{
    return item.displayName + u", "_s + sizeText(item) + u", "_s + title(item.safetyLevel);
}

QString rowIdentifier(const ArtefactItem &item)
{
    return u"review-item-"_s + uuidText(item.id);
}

QString rowAccessibilityValue(bool selected)
{
    return selected ? u"Selected"_s : u"Not selected"_s;
}

QString readOnlyHint(bool docker)
{
    return docker ? u"Inspection only"_s : u"Protected and unavailable for cleaning"_s;
}

RowMark rowMark(bool interactive, bool selected, bool docker, SafetyLevel sectionLevel)
{
    if (interactive)
        return selected ? RowMark::checked : RowMark::unchecked;
    if (docker)
        return RowMark::eye;
    return sectionLevel == SafetyLevel::protected_ ? RowMark::protectedLock : RowMark::lock;
}

SelectionHeadline selectionHeadline(const QSet<QUuid> &selectedIDs, const CleanPlanSummary &plan)
{
    if (selectedIDs.isEmpty())
        return {u"Nothing selected yet"_s, false, u"No items selected"_s};
    const QString size = formatBytes(plan.totalBytes);
    return {countedNoun(plan.selectedCount, u"item"_s, u"items"_s) + u" selected \u00B7 "_s + size, true,
            QString::number(plan.selectedCount) + u" items, "_s + size};
}

QString selectButtonTitle(bool hasFocus)
{
    return hasFocus ? u"Select Visible Safe"_s : u"Select Safe"_s;
}

QSet<QUuid> visibleSafeCandidates(const QList<ArtefactItem> &artefacts, const ReviewFocus &focus)
{
    QSet<QUuid> ids;
    for (const ArtefactItem &item : artefacts) {
        if (isSelectSafeCandidate(item) && matchesFocus(item, focus))
            ids.insert(item.id);
    }
    return ids;
}

bool allSelected(qsizetype candidates, qsizetype selectedCandidates)
{
    return candidates > 0 && selectedCandidates >= candidates;
}

bool selectButtonEnabled(qsizetype candidates, qsizetype selectedCandidates, bool isCleaning)
{
    return candidates > 0 && !allSelected(candidates, selectedCandidates) && !isCleaning;
}

} // namespace tarnel::review
