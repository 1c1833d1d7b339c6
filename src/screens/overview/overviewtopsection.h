#pragma once

// The Overview's top section over a result: the sample-data banner, the
// status area (the "Scan needed" banner or the last scan, the snapshot and
// growth history errors), the unreadable locations, the header with its
// figures and main buttons, the grouping and view pickers and the safety
// filter chips. Built once; each delivery of the presenter is applied.

#include "screens/overview/overviewpresenter.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarnel {

class FilterChip;
class ScanIssuesView;
class SegmentedControl;

class OverviewTopSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewTopSection)

public:
    explicit OverviewTopSection(OverviewPresenter &presenter, QWidget *parent = nullptr);

    // The column the rows stack in; the Downloads row is placed at its top.
    QVBoxLayout *column() const { return m_column; }

    void apply(const OverviewScreen &screen);
    // Only the texts that tell the time since the last scan.
    void applyStatusArea(const OverviewStatusArea &area, bool scanNeededButtonEnabled);
    void applyGrowthSince(const QString &since);

private:
    void buildStatusArea();
    QWidget *buildHeader();
    QWidget *buildPickers();
    QWidget *buildChips();
    void applyHeader(const OverviewHeader &header);
    void applyGrowthLine(const ScanGrowthState &growth, const QString &since);
    void applyPickers(const OverviewStorage &storage);

    OverviewPresenter &m_presenter;
    QVBoxLayout *m_column = nullptr;

    QWidget *m_demoBanner;
    QWidget *m_scanNeededBanner = nullptr;
    QLabel *m_scanNeededLastScan = nullptr;
    QLabel *m_scanNeededMessage = nullptr;
    QPushButton *m_scanNeededButton = nullptr;
    QWidget *m_lastScanLabel = nullptr;
    QLabel *m_lastScanText = nullptr;
    QWidget *m_snapshotError = nullptr;
    QLabel *m_snapshotErrorText = nullptr;
    QWidget *m_growthError = nullptr;
    QLabel *m_growthErrorText = nullptr;
    ScanIssuesView *m_issuesView = nullptr;

    QLabel *m_headline = nullptr;
    QLabel *m_breakdown = nullptr;
    QWidget *m_growthLine = nullptr;
    QVBoxLayout *m_growthLineLayout = nullptr;
    std::optional<ScanGrowthState> m_shownGrowth;
    QLabel *m_growthSince = nullptr; // while a comparison is shown
    QLabel *m_progressLine = nullptr;
    QPushButton *m_reviewButton = nullptr;
    QPushButton *m_scanButton = nullptr;

    SegmentedControl *m_groupingPicker = nullptr;
    QWidget *m_visualizationRow = nullptr;
    SegmentedControl *m_visualizationPicker = nullptr;
    QList<FilterChip *> m_safetyChips;
};

} // namespace tarnel
