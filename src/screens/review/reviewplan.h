#pragma once

// What the review screen shows, worked out from the store's values alone:
// its state and layout, the plan list's entries in order, and every text of
// a row and of the selection bar. The widgets only draw these.

#include "model/artefactitem.h"
#include "model/cleanplan.h"
#include "model/enumerations.h"
#include "model/screenfocus.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel::review {

enum class ScreenState { empty, scanNeeded, plan };

// An empty result shows the empty panel; a result without a write
// authorisation only the scan-needed panel, and so does a running scan,
// whatever it has found so far.
ScreenState screenState(bool hasArtefacts, bool hasWriteAuthorization, bool isScanning);

// What the scan-needed panel says and offers. While a scan runs it says so
// with the session's message, as the Overview's banner does, and offers no
// "Scan Again": a second scan would cancel the running one.
struct ScanNeededPanel {
    QString message;
    bool offersScanAgain = true;
    bool operator==(const ScanNeededPanel &) const = default;
};
ScanNeededPanel scanNeededPanel(bool isScanning, const std::optional<QString> &freshnessMessage);

// The fixed texts of the Review screen's pages, its selection bar and its
// focus banner.
struct ReviewLabels {
    QString goToOverview;
    QString scanSettings;
    QString scanNeededTitle;
    QString scanAgain;
    QString title;
    QString subtitle;
    QString focusCaption;
    QString focusNote;
    QString clearFilter;
    QString selectionAccessibleName;
    QString selectSafeNote;
    QString clearSelection;
    QString clearSelectionHint;
    QString selectSafeHint;
    QString noMatchTitle;
    QString noMatchMessage;
    QString showAll;
};
ReviewLabels reviewLabels();

// What the empty page says: before the first scan it asks for one; after a
// scan that found nothing it says so (with the seal in the safe colour).
struct EmptyPanel {
    bool scanned = false;
    QString symbol;
    QString title;
    QString message;
    bool operator==(const EmptyPanel &) const = default;
};
EmptyPanel emptyPanel(bool hasScanned);

// From this width on the drawer stands beside the list, 320 wide.
constexpr int wideLayoutMinimumWidth = 880;
constexpr int wideDrawerWidth = 320;
// The plan list never shows fewer than a few rows.
constexpr int listMinimumHeight = 240;
inline bool isWideLayout(int width)
{
    return width >= wideLayoutMinimumWidth;
}

// The focus test of the list, the selection bar and Select Safe.
inline bool matchesFocus(const ArtefactItem &item, const ReviewFocus &focus)
{
    return focus.admits(item);
}

// The artefacts shown under the focus, in result order.
QList<ArtefactItem> visibleItems(const QList<ArtefactItem> &artefacts, const std::optional<ReviewFocus> &focus);
// Largest first, a missing size counting 0; equal sizes keep their order.
QList<ArtefactItem> sortedBySize(QList<ArtefactItem> items);
// The visible artefacts of one level, Docker objects left out, sorted.
QList<ArtefactItem> sectionItems(const QList<ArtefactItem> &visible, SafetyLevel level);
// The visible Docker objects of every level, sorted.
QList<ArtefactItem> dockerItems(const QList<ArtefactItem> &visible);

QString sectionTitle(SafetyLevel level);
QString sectionDescription(SafetyLevel level);
QString foundText(qsizetype count); // "3 found"

// One line of the plan list. A panel of rows follows each header; `first`
// and `last` mark a row's place in its panel (dividers, rounded corners).
// A row names its artefact by its index in the result, so that thousands of
// rows copy no artefact.
struct PlanEntry {
    enum class Kind { sectionHeader, dockerHeader, row, note, emptyFocus };
    Kind kind = Kind::row;
    SafetyLevel level = SafetyLevel::safe; // the section's level (rows: their section's)
    qsizetype count = 0;                   // headers: the rows of their panel
    qsizetype itemIndex = -1;              // rows: the artefact's index in the result
    bool docker = false;                   // a row of the Docker section
    bool first = false;
    bool last = false;
    bool operator==(const PlanEntry &) const = default;
};

// The whole list over `artefacts`: the empty-focus panel alone when a focus
// hides everything; else the four safety sections and the Docker section
// that have rows, then the closing note.
QList<PlanEntry> planEntries(const QList<ArtefactItem> &artefacts, const std::optional<ReviewFocus> &focus);

// Where an artefact lies, as its row shows it: the path relative to its
// project root, or the last path component when it lies outside that root or
// is the root itself; the whole path for an artefact without a project. An
// artefact lies inside the root only when its path is the root or continues
// it with "/", so "/a/foobar/x" is not inside "/a/foo".
QString locationText(const ArtefactItem &item);

// The last path component of the standardized project root; empty without a
// project.
QString projectFolderName(const ArtefactItem &item);

// The formatted size when the status says it is known ("—" if it is still
// missing), else the status's title.
QString sizeText(const ArtefactItem &item);
bool showsSize(const ArtefactItem &item);

// "name, size, Long safety title".
QString accessibilitySummary(const ArtefactItem &item);
// "review-item-" and the upper-case UUID.
QString rowIdentifier(const ArtefactItem &item);
QString rowAccessibilityValue(bool selected);
QString toggleHint();
// A read-only row's hint: "Inspection only" for the Docker eye, else the lock's.
QString readOnlyHint(bool docker);

// What stands where the checkbox would be.
enum class RowMark { checked, unchecked, lock, protectedLock, eye };
RowMark rowMark(bool interactive, bool selected, bool docker, SafetyLevel sectionLevel);

// The selection bar.
struct SelectionHeadline {
    QString text;
    bool highlighted = false; // the accent colour: something is selected
    QString accessibilityValue;
    bool operator==(const SelectionHeadline &) const = default;
};
// Emptiness is judged on the raw id set; count and size on the summary of
// the artefacts that can still be selected.
SelectionHeadline selectionHeadline(const QSet<QUuid> &selectedIDs, const CleanPlanSummary &plan);
QString selectButtonTitle(bool hasFocus);
// The IDs of the Select Safe candidates among `artefacts` that the focus
// shows. Gathered once per result or focus; how many of them are selected is
// then followed change by change (SelectionTally), so the two below take
// counts.
QSet<QUuid> visibleSafeCandidates(const QList<ArtefactItem> &artefacts, const ReviewFocus &focus);
bool allSelected(qsizetype candidates, qsizetype selectedCandidates);
bool selectButtonEnabled(qsizetype candidates, qsizetype selectedCandidates, bool isCleaning);

} // namespace tarnel::review
