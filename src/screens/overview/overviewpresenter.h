#pragma once

// What the Overview shows, worked out from the parts it reads, and what its
// buttons ask of them. It reads the scan session whole, the Overview's part
// of the navigation (the opened group, the grouping, the safety filter), the
// Downloads, the scan roots (the starting panel), the cards of the result
// (ResultViews), from the scan actions whether the sample data is on, and
// the clock the time since the last scan is told by; the visualisation
// chosen for project storage is its own, kept in settings.
//
// A scan changes its result once per measured item: the changes are gathered
// into one delivery per turn of the event loop, and while a scan runs, one at
// most every `scanningIntervalMs`.

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "model/groupcard.h"
#include "model/screenfocus.h"
#include "scan/scanissue.h"
#include "screens/overview/overviewtexts.h"
#include "session/scangrowth.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace tarnel {

class DownloadsActions;
class Navigation;
class ResultViews;
class AppClock;
class ScanActions;
class ScanSessionController;
class SettingsStore;

// The header: the totals of the whole result, the growth line, the progress
// of a scan that runs over a shown result, and its two buttons.
struct OverviewHeader {
    QString headline;
    QString breakdown;
    // The line under them: a change since the baseline, the hint that one
    // was saved, or nothing.
    ScanGrowthState growth;
    // Beside a comparison: "since Dec 14", or the time of a baseline of today.
    QString growthSince;
    std::optional<QString> progress;
    // While a scan runs the plan waits and the scan button cancels it.
    bool isScanning = false;
    QString scanButtonTitle;

    bool operator==(const OverviewHeader &) const = default;
};

// The pickers, the chips and the storage below them.
struct OverviewStorage {
    GroupingMode mode = GroupingMode::project;
    OverviewVisualizationMode visualization = OverviewVisualizationMode::treemap;
    OverviewSafetyFilter filter = OverviewSafetyFilter::all;
    StorageSectionParts parts;
    // The filtered items' cards in `mode`, the System card apart.
    StorageCards cards;
    std::optional<ScanGrowthComparison> comparison;
    // Under the growth summary's title: "Compared with …", said as the
    // header's growthSince says the baseline's date.
    QString comparedWith;

    bool operator==(const OverviewStorage &) const = default;
};

struct OverviewDownloads {
    bool buttonShown = false; // the report is turned on in the settings
    QString buttonTitle;
    bool showsSheet = false;

    bool operator==(const OverviewDownloads &) const = default;
};

struct OverviewScreen {
    // An opened group takes the overview's place where the screen opens
    // groups in place: nothing below but the Downloads is worked out then.
    std::optional<OpenedGroup> openedGroup;
    OverviewDownloads downloads;
    OverviewContent content = OverviewContent::initialPanel;

    // The panel shown without a result: one of these two.
    InitialStateContent initialState;
    ScanningStateTexts scanningState;

    // The overview proper.
    bool showsSampleDataBanner = false;
    OverviewStatusArea statusArea;
    bool scanNeededButtonEnabled = true;
    QList<ScanIssue> issues;
    OverviewHeader header;
    OverviewStorage storage;

    bool operator==(const OverviewScreen &) const = default;
};

class OverviewPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewPresenter)

public:
    // What a delivery changed.
    enum Part : ChangeCoalescer::Parts {
        state = 1,
        // The clock moved on: only the texts that tell the time since the
        // last scan (the status area, the starting panel) are worked out.
        relativeTexts = 2,
    };
    static constexpr int scanningIntervalMs = 100;

    // Everything given outlives the presenter. `choices` keeps the
    // visualisation; the application's own settings when none is given.
    OverviewPresenter(ScanSessionController &session, Navigation &navigation, DownloadsActions &downloads,
                      SettingsStore &settings, ResultViews &views, ScanActions &scans, const AppClock &clock,
                      QSettings *choices = nullptr, QObject *parent = nullptr);
    ~OverviewPresenter() override;

    // What the screen showed at the last delivery.
    const OverviewScreen &screen() const { return m_screen; }
    // Delivers now, whether anything changed or not.
    void refresh();
    // The clock's minute (screens/common/clockfollowing.h): only the
    // relative texts are worked out again.
    void minutePassed();
    // Delivers everything on a later turn.
    void refreshLater();
    // Delivers now what changed since the last delivery, if anything.
    void deliverPending();

    OverviewVisualizationMode projectVisualization() const { return m_visualization; }
    void setProjectVisualization(OverviewVisualizationMode mode);
    // Whether an opened group takes the overview's place (the window hands
    // in its screen). Without, the overview stays while a group is open.
    void setOpensGroupsInPlace(bool value);

    // What the screen's controls ask for.
    void startScan();
    // "Scan Again": nothing while a scan runs.
    void scanAgain();
    // The header's scan button: the scan's state at the tap decides.
    void scanAgainOrCancel();
    void cancelScan();
    void addScanRoot(const QString &folder);
    void openSettings();
    void leaveSampleData();
    void setSafetyFilter(OverviewSafetyFilter filter);
    void setGroupingMode(GroupingMode mode);
    // The grouping in force at the tap decides which group opens.
    void openGroup(const GroupCard &card);
    void reviewCleanPlan();
    void reviewSmallerRepositories(const QList<GroupCard> &cards, std::optional<SafetyLevel> level);
    void reviewSafetyLevel(SafetyLevel level);
    void reviewRepository(const GroupCard &card);
    void showDownloadsReport();
    void downloadsSheetClosed();

Q_SIGNALS:
    // Before the cards are asked for anew: a screen lets go of the cards it
    // shows, so that cards changed in place are not copied whole first.
    void storageWillChange();
    // Once per delivery, with what it changed (Part bits).
    void changed(const tarnel::OverviewScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    void deliver(ChangeCoalescer::Parts parts);
    OverviewScreen workedOut();
    OverviewScreen relativeTextsOnly() const;
    QString growthSince() const;
    QString growthComparedWith() const;
    InitialStateContent initialState() const;
    OverviewStatusArea statusArea() const;
    OverviewDownloads downloadsShown() const;
    void fillOverview(OverviewScreen &screen);

    ScanSessionController &m_session;
    Navigation &m_navigation;
    DownloadsActions &m_downloads;
    SettingsStore &m_settings;
    ResultViews &m_views;
    ScanActions &m_scans;
    const AppClock &m_clock;
    std::unique_ptr<QSettings> m_ownedChoices;
    QSettings *m_choices;
    OverviewVisualizationMode m_visualization = OverviewVisualizationMode::treemap;
    bool m_opensGroupsInPlace = false;
    OverviewScreen m_screen;
    ChangeCoalescer m_changes;
};

// The Overview's presenter over the application's parts; `choices` keeps
// its visualisation, the application's own settings when none is given.
// The one place its reading list is written, for the window and the tests
// alike.
std::unique_ptr<OverviewPresenter> makeOverviewPresenter(const AppParts &parts, QSettings *choices = nullptr);

} // namespace tarnel
