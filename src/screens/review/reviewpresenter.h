#pragma once

// What the Review screen shows, worked out from the parts it reads: the scan
// session (result, authorisation, whether a scan runs, when it last ran),
// the navigation's review focus, the selection, whether a clean runs and
// the clock "Last scanned …" is told by.
// Their signals are gathered into one delivery per turn, which hands the
// screen one value; the screen's buttons and rows call the intents below,
// which go to those parts and to the scan and export actions.

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "app/selectionledger.h"
#include "model/artefactitem.h"
#include "model/screenfocus.h"
#include "screens/review/cleanflowtexts.h"
#include "screens/review/reviewplan.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

#include <memory>

namespace tarnel {

class CleanRun;
class ExportActions;
class Navigation;
class AppClock;
class ScanActions;
class ScanSessionController;
class Selection;

// One state of the Review screen. Only the page of `state` is read.
struct ReviewScreen {
    review::ScreenState state = review::ScreenState::empty;

    // The empty page.
    review::EmptyPanel empty;

    // The scan-needed page.
    review::ScanNeededPanel scanNeeded;
    std::optional<QString> lastScan; // "Last scanned 3 minutes ago"

    // The plan page: its list over `artefacts` (the result's, shared), or
    // the "no matching artefacts" panel when the focus hides everything.
    QList<ArtefactItem> artefacts;
    QList<review::PlanEntry> entries;
    bool focusHidesEverything = false;
    bool authorized = false;
    std::optional<QString> focusTitle; // the focus banner, when focused
    review::SelectionHeadline headline;
    bool showsClearSelection = false;
    bool clearSelectionEnabled = false;
    QString selectSafeTitle;
    bool selectSafeEnabled = false;
    CleanPlanDrawerState drawer;

    bool operator==(const ReviewScreen &) const = default;
};

class ReviewPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReviewPresenter)

public:
    // What a delivery changed.
    enum Part : ChangeCoalescer::Parts {
        listPart = 1 << 0,   // result, authorisation, running scan, focus
        statusPart = 1 << 1, // scanned, freshness, last scan date, clock
        selectionPart = 1 << 2,
        cleaningPart = 1 << 3,
    };

    ReviewPresenter(ScanSessionController &session, Navigation &navigation, Selection &selection, CleanRun &cleanRun,
                    ScanActions &scanActions, const AppClock &clock, ExportActions &exportActions,
                    QObject *parent = nullptr);

    const ReviewScreen &screen() const { return m_screen; }
    // The selection a list takes when it is reset. Not kept in the value: a
    // copy held there would make the selection's next change copy it whole.
    const QSet<QUuid> &selectedIDs() const;
    // Works out what the screen shows now, with whatever is pending, instead
    // of on the next turn.
    void refreshNow();
    // The clock's minute (screens/common/clockfollowing.h): "Last scanned …"
    // is said again while it shows.
    void minutePassed();

    // Intents.
    void showOverview();
    void showScanSettings();
    // Never a second scan over a running one, which it would cancel; the
    // Overview is selected before the scan starts, and the scan runs on.
    void scanAgain();
    void clearFocus();
    void clearSelection();
    void selectSafe();
    void toggle(const ArtefactItem &item);
    void moveSelectedToTrash();
    void exportPlan();

Q_SIGNALS:
    // One per delivery. With `listPart`, the entries were worked out anew (a
    // new result, authorisation or focus), so the list is reset; without,
    // only the rest of the screen changed. A list change waits while the
    // plan is not shown, so the bit is set when the plan's list is made, not
    // when its inputs changed.
    void changed(const tarnel::ReviewScreen &screen, tarnel::ChangeCoalescer::Parts parts);
    // The selection of `ids` changed since the last delivery, and the list
    // on screen is current: only its rows follow, just before `changed`. A
    // list about to be reset takes the whole selection then instead.
    void rowsSelectionChanged(const QList<QUuid> &ids, const QSet<QUuid> &selected);

private:
    void deliver(ChangeCoalescer::Parts parts);
    void followSelection(const QList<QUuid> &ids);

    ScanSessionController &m_session;
    Navigation &m_navigation;
    Selection &m_selection;
    CleanRun &m_cleanRun;
    ScanActions &m_scanActions;
    const AppClock &m_clock;
    ExportActions &m_exportActions;
    ChangeCoalescer m_changes;
    ReviewScreen m_screen;
    // The entries must be worked out again the next time the plan shows.
    bool m_listStale = true;
    // The Select Safe candidates the focus shows, and how many are selected.
    SelectionTally m_focusCandidates;
    // The rows whose selection changed since the last delivery.
    QList<QUuid> m_changedRows;
};

// The Review's presenter over the application's parts; the one place its
// reading list is written, for the window and the tests alike.
std::unique_ptr<ReviewPresenter> makeReviewPresenter(const AppParts &parts);

} // namespace tarnel
