/*
 * Maps plain values such as flags, safety levels, counts and items to the text the Review screen
 * shows. The functions keep no state and do not depend on any order of calls. The presenter asks
 * for the panels, the headline and the button title while it works out a delivery, whereas the
 * view reads the fixed labels when it builds its widgets. A text that changes with the state
 * therefore belongs in a function with parameters, not in `reviewLabels`.
 */
#include "screens/review/reviewplan.h"

#include "app/apptexts.h"
#include "base/formatting.h"
#include "screens/common/commontexts.h"

using namespace Qt::StringLiterals;

// The Review screen's words: its labels and panels, the sections' titles,
// the rows' texts and hints and the selection's headline.
namespace tarnel::review {

ScanNeededPanel scanNeededPanel(bool isScanning, const std::optional<QString> &freshnessMessage)
{
    // A running scan has always told the session why the result is stale.
    if (isScanning && freshnessMessage)
        return {*freshnessMessage, false};
    // Reached by an idle session, even one with a freshness message, and by a running scan without
    // a message. Both get the same text, but only the idle one is offered the button, since a scan
    // must not be started over a running one.
    return {u"This result is available for reference, but a fresh scan is required before you can build or run a "
            u"clean plan."_s,
            !isScanning};
}

ReviewLabels reviewLabels()
{
    ReviewLabels labels;
    labels.goToOverview = u"Go to Overview"_s;
    labels.scanSettings = u"Scan Settings"_s;
    // This title and the next come from functions and not from literals here, so their wording has
    // to be changed there.
    labels.scanNeededTitle = scanNeededTitle();
    labels.scanAgain = scanAgainTitle();
    labels.title = u"Review Clean Plan"_s;
    labels.subtitle = u"Choose what moves to Trash. Protected items can never be selected."_s;
    labels.focusCaption = u"Filtered from Overview"_s;
    labels.focusNote = u"This changes what is shown, not what is selected."_s;
    labels.clearFilter = u"Clear Filter"_s;
    labels.selectionAccessibleName = u"Clean plan selection"_s;
    labels.selectSafeNote = u"Select Safe excludes recently active projects."_s;
    labels.clearSelection = u"Clear"_s;
    labels.clearSelectionHint = u"Removes every item from the current clean plan"_s;
    labels.selectSafeHint = u"Adds conservative safe recommendations, excluding recently active projects"_s;
    labels.noMatchTitle = u"No matching artefacts"_s;
    labels.noMatchMessage = u"The latest scan has no items matching this treemap region."_s;
    labels.showAll = u"Show All Artefacts"_s;
    return labels;
}

EmptyPanel emptyPanel(bool hasScanned)
{
    // The leading flag is more than text: the view colours the symbol by it, so that a scan that
    // found nothing looks different from no scan at all.
    if (hasScanned)
        return {true, u"checkmark.circle"_s, u"Nothing needs review"_s,
                u"The latest scan found no developer artefacts to add to a clean plan."_s};
    return {false, u"checklist"_s, u"No clean plan yet"_s,
            u"Run a scan first. Tarnel will list every candidate here before anything can move to Trash."_s};
}

QString sectionTitle(SafetyLevel level)
{
    // There is no default case, so a compiler can warn when a safety level is added without a
    // title. The empty string after the switch covers a value outside the enumeration.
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
    // Has to name the same levels as `sectionTitle`; a level missing here would get an empty
    // description.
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

QString sizeText(const ArtefactItem &item)
{
    // Where the item has no size to show, the title of its measurement status takes the place of
    // the number.
    return showsSize(item) ? formatBytes(item.sizeBytes) : title(item.measurementStatus);
}

QString accessibilitySummary(const ArtefactItem &item)
{
    // Uses `sizeText`, so an item without a size is read out with its status in the same place.
    return item.displayName + u", "_s + sizeText(item) + u", "_s + title(item.safetyLevel);
}

QString rowAccessibilityValue(bool selected)
{
    return selected ? u"Selected"_s : u"Not selected"_s;
}

QString readOnlyHint(bool docker)
{
    return docker ? u"Inspection only"_s : u"Protected and unavailable for cleaning"_s;
}

SelectionHeadline selectionHeadline(const QSet<QUuid> &selectedIDs, const CleanPlanSummary &plan)
{
    // The ids decide whether anything is selected, while the count and size come from the plan.
    // With a count of 3 the text reads "3 items selected", a middle dot and the size, and the
    // accessible value "3 items, " and the size.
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

QString toggleHint()
{
    return u"Toggles this artefact in the clean plan"_s;
}

} // namespace tarnel::review
