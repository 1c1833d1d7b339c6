#pragma once

// The Overview section: the starting and scanning panels before a result;
// with a result or the sample data, the status area, the header with its
// figures and main buttons, the grouping and view pickers, the safety filter
// chips and the storage section; the group screen while a group is open; and
// the Downloads report as a sheet. Those two belong to other features: the
// window hands in how to build them (OverviewCompanions).
//
// A scan delivers an interim result per measured item. The view only marks
// itself dirty on each change and rebuilds once per turn of the event loop,
// and at most about ten times a second while a scan runs.

#include "model/groupcard.h"
#include "screens/overview/overviewtexts.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QSettings;
class QStackedWidget;
class QVBoxLayout;

namespace tarnel {

class AppStore;
class FilterChip;
class GroupCardList;
class OverviewInitialState;
class RepositoryDoughnutView;
class RepositoryTreemapView;
class ScanIssuesView;
class ScanningState;
class SegmentedControl;
struct OpenedGroup;

// What the Overview opens but another feature shows. Either may be left
// empty: an opened group then leaves the overview on screen, and a request
// for the Downloads report opens nothing.
struct OverviewCompanions {
    // The screen of an opened group, shown in the overview's place.
    std::function<QWidget *(const OpenedGroup &group)> groupPage;
    // The Downloads report, opened as a sheet over `parent`; it deletes
    // itself once closed.
    std::function<QDialog *(QWidget *parent)> downloadsSheet;
};

class OverviewView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewView)

public:
    static constexpr int scanningRebuildIntervalMs = 100;

    // `settings` keeps the visualisation choice; the application's own
    // settings when none is given.
    explicit OverviewView(AppStore &store, QSettings *settings = nullptr, QWidget *parent = nullptr);
    ~OverviewView() override;

    // Takes effect at the next rebuild, which it asks for.
    void setCompanions(OverviewCompanions companions);

    OverviewVisualizationMode projectVisualization() const { return m_visualization; }
    void setProjectVisualization(OverviewVisualizationMode mode);

    // What is on screen: the group screen, or the overview's content.
    bool showsGroup() const;
    OverviewContent content() const { return m_content; }
    // How many times the view rebuilt from the store.
    int rebuildCount() const { return m_rebuilds; }
    // Rebuilds now if anything changed since the last rebuild.
    void rebuildIfDirty();
    // Rebuilds now, for measuring.
    void rebuildNow();
    QDialog *downloadsSheet() const { return m_downloadsSheet; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void markDirty();
    void rebuild();
    void rebuildContent();
    void rebuildGroup();
    void rebuildStatePanel();
    void rebuildOverview();
    void rebuildStatusArea();
    void refreshRelativeTexts();
    void rebuildHeader(qsizetype projectCount);
    void rebuildStorage();
    void syncDownloadsSheet();
    void placeDownloadsRow(QVBoxLayout *into);
    QWidget *buildTopSection();
    QWidget *buildHeader();
    QWidget *buildPickers();
    void toggleScan();
    void reviewCleanPlan();

    AppStore &m_store;
    OverviewCompanions m_companions;
    std::unique_ptr<QSettings> m_ownedSettings;
    QSettings *m_settings;
    OverviewVisualizationMode m_visualization = OverviewVisualizationMode::treemap;

    QTimer m_rebuildTimer;
    QElapsedTimer m_sinceRebuild;
    bool m_dirty = false;
    int m_rebuilds = 0;
    OverviewContent m_content = OverviewContent::initialPanel;

    QStackedWidget *m_pages;
    QWidget *m_overviewPage;
    QPointer<QWidget> m_groupPage;
    std::optional<QString> m_groupKey;
    QStackedWidget *m_contentStack;

    // State panel.
    QWidget *m_statePanel;
    QVBoxLayout *m_statePanelLayout;
    OverviewInitialState *m_initialState;
    ScanningState *m_scanningState;

    // Downloads row, moved between the state panel and the top section.
    QWidget *m_downloadsRow;
    QPushButton *m_downloadsButton;
    QPointer<QDialog> m_downloadsSheet;

    // Overview proper.
    QWidget *m_scrollPage;
    QVBoxLayout *m_topLayout;
    QWidget *m_demoBanner;
    QWidget *m_scanNeededBanner;
    QLabel *m_scanNeededLastScan;
    QLabel *m_scanNeededMessage;
    QPushButton *m_scanNeededButton;
    QWidget *m_lastScanLabel;
    QLabel *m_lastScanText;
    QWidget *m_snapshotError;
    QLabel *m_snapshotErrorText;
    QWidget *m_growthError;
    QLabel *m_growthErrorText;
    ScanIssuesView *m_issuesView;
    QLabel *m_headline;
    QLabel *m_breakdown;
    QWidget *m_growthLine;
    QVBoxLayout *m_growthLineLayout;
    std::optional<ScanGrowthState> m_shownGrowth;
    QLabel *m_progressLine;
    QPushButton *m_reviewButton;
    QPushButton *m_scanButton;
    SegmentedControl *m_groupingPicker;
    QWidget *m_visualizationRow;
    SegmentedControl *m_visualizationPicker;
    QWidget *m_chips;
    QList<FilterChip *> m_safetyChips;
    QScrollArea *m_scroll;
    QWidget *m_storage;
    QVBoxLayout *m_storageLayout;
    QPointer<QWidget> m_growthSummary;
    std::optional<ScanGrowthComparison> m_shownComparison;
    RepositoryTreemapView *m_treemap;
    RepositoryDoughnutView *m_doughnut;
    GroupCardList *m_projectsList;
    GroupCardList *m_systemList;
    GroupCardList *m_groupList;
};

} // namespace tarnel
