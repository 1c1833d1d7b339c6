/*
 * Shows one delivery of the storage by switching prebuilt views on and off and filling those that
 * are visible. `apply` follows the parts chosen in `storage.parts` and does not judge the cards
 * itself. The growth summary is the exception to building once: it is deleted and made anew when
 * its comparison changes. Clicks in the views go directly to the presenter, which answers with a
 * later delivery.
 */
#include "screens/overview/overviewstoragesection.h"

#include "screens/overview/groupcardlist.h"
#include "screens/overview/growthviews.h"
#include "screens/overview/overviewtexts.h"
#include "screens/overview/repositorydoughnutview.h"
#include "screens/overview/repositorytreemapview.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarnel {

// The views are created without a parent and get one when the column is attached to this widget,
// which then owns them.
OverviewStorageSection::OverviewStorageSection(OverviewPresenter &presenter, QWidget *parent)
    : QWidget(parent)
    , m_treemap(new RepositoryTreemapView)
    , m_doughnut(new RepositoryDoughnutView)
    , m_projectsList(new GroupCardList(QStringLiteral("overviewProjectsList")))
    , m_systemList(new GroupCardList(QStringLiteral("overviewSystemList")))
    , m_groupList(new GroupCardList(QStringLiteral("overviewGroupList")))
{
    setObjectName(QStringLiteral("overviewStorage"));
    setMaximumWidth(AppLayout::overviewStorageMaxWidth);

    connect(m_treemap, &RepositoryTreemapView::reviewRequested, &presenter,
            &OverviewPresenter::reviewSmallerRepositories);
    connect(m_doughnut, &RepositoryDoughnutView::safetyReviewRequested, &presenter,
            &OverviewPresenter::reviewSafetyLevel);
    connect(m_doughnut, &RepositoryDoughnutView::repositoryReviewRequested, &presenter,
            &OverviewPresenter::reviewRepository);
    // The three lists share one slot: a card does not say which grouping it belongs to, and the
    // presenter settles that when it opens.
    for (GroupCardList *list : {m_projectsList, m_systemList, m_groupList})
        connect(list, &GroupCardList::opened, &presenter, &OverviewPresenter::openGroup);
    // The growth summary, when there is one, goes in above the parts.
    layouting::Column{layouting::Spacing{AppLayout::sectionSpacing},
                      m_treemap,
                      m_doughnut,
                      m_projectsList,
                      m_systemList,
                      m_groupList,
                      layouting::Stretch{1}}
        .bindTo(m_column)
        .attachTo(this);
    // Hidden until the first `apply` says which parts are wanted, so no empty view shows before
    // there is content.
    for (QWidget *part :
         std::initializer_list<QWidget *>{m_treemap, m_doughnut, m_projectsList, m_systemList, m_groupList})
        part->hide();
}

// Belongs before the cards are changed: a `QList` still shared with the treemap would be copied
// whole on the first write to it.
void OverviewStorageSection::releaseCards()
{
    m_treemap->releaseCards();
}

// Reaches the label by its object name, so the name here and the one in the summary view must stay
// the same. Without a summary or such a label nothing happens.
void OverviewStorageSection::applyComparedWith(const QString &comparedWith)
{
    if (!m_growthSummary)
        return;
    if (auto *line = m_growthSummary->findChild<QLabel *>(QStringLiteral("growthSummarySubtitle")))
        line->setText(comparedWith);
}

void OverviewStorageSection::apply(const OverviewStorage &storage)
{
    const StorageSectionParts &parts = storage.parts;
    const std::optional<ScanGrowthComparison> &comparison = storage.comparison;
    // The second test catches a summary that is missing or left over although the comparison is
    // the same.
    if (m_shownComparison != comparison || bool(m_growthSummary) != parts.growthSummary) {
        // Deleting a null pointer is harmless, and the `QPointer` clears itself, so with no new
        // summary `m_growthSummary` is left null.
        delete m_growthSummary;
        m_shownComparison = comparison;
        if (parts.growthSummary) {
            // Relies on `growthSummary` being set only together with a comparison, as
            // `storageSectionParts` does when told truly whether there is one; otherwise the
            // dereference would be undefined.
            auto *summary = new ScanGrowthSummaryView(*comparison, storage.comparedWith);
            m_column->insertWidget(0, summary);
            m_growthSummary = summary;
        }
    }
    // Needed even when the summary was kept, because the wording of the baseline's date can change
    // while the comparison does not.
    applyComparedWith(storage.comparedWith);

    const StorageCards &split = storage.cards;
    using ProjectStorage = StorageSectionParts::ProjectStorage;
    setVisibleIfChanged(m_treemap, parts.projectStorage == ProjectStorage::treemap);
    // Only the view on show gets content, which spares the others work nobody would see.
    if (parts.projectStorage == ProjectStorage::treemap)
        m_treemap->setContent(split.groupCards, comparison);
    setVisibleIfChanged(m_doughnut, parts.projectStorage == ProjectStorage::doughnut);
    if (parts.projectStorage == ProjectStorage::doughnut)
        m_doughnut->setContent(split.groupCards, comparison);

    // Pairs each card with its growth change. Only project cards are looked up in the comparison;
    // system cards and other groupings get none.
    const auto rows = [&comparison](const QList<GroupCard> &list, bool isProject) {
        QList<GroupCardListModel::Row> result;
        result.reserve(list.size());
        for (const GroupCard &card : list)
            result.append({card, isProject ? growthChangeFor(card, comparison) : std::nullopt});
        return result;
    };
    setVisibleIfChanged(m_projectsList, parts.projectStorage == ProjectStorage::list);
    if (parts.projectStorage == ProjectStorage::list)
        m_projectsList->setContent(projectsListTitle(), projectsListSubtitle(split.groupCards.size()),
                                   rows(split.groupCards, true), true);
    setVisibleIfChanged(m_systemList, parts.systemList);
    if (parts.systemList)
        m_systemList->setContent(systemStorageTitle(), std::nullopt, rows(split.systemCards, false), false);
    setVisibleIfChanged(m_groupList, parts.groupList);
    if (parts.groupList)
        m_groupList->setContent(title(storage.mode), groupListSubtitle(split.groupCards.size()),
                                rows(split.groupCards, false), false);
}

} // namespace tarnel
