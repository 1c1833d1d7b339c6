#pragma once

// The Overview's storage section: the growth summary when there is a
// baseline, then the project storage as treemap, doughnut or card list, the
// System card's list, or the cards of another grouping. Built once; each
// delivery of the presenter is applied.

#include "screens/overview/overviewpresenter.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tarnel {

class GroupCardList;
class RepositoryDoughnutView;
class RepositoryTreemapView;

class OverviewStorageSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewStorageSection)

public:
    explicit OverviewStorageSection(OverviewPresenter &presenter, QWidget *parent = nullptr);

    void apply(const OverviewStorage &storage);
    // The growth summary's "Compared with …" as the clock moves on.
    void applyComparedWith(const QString &comparedWith);
    // Lets go of the cards the treemap shows until the next apply.
    void releaseCards();

private:
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_growthSummary;
    std::optional<ScanGrowthComparison> m_shownComparison;
    RepositoryTreemapView *m_treemap;
    RepositoryDoughnutView *m_doughnut;
    GroupCardList *m_projectsList;
    GroupCardList *m_systemList;
    GroupCardList *m_groupList;
};

} // namespace tarnel
