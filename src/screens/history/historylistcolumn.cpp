#include "screens/history/historylistcolumn.h"

#include "screens/history/historylist.h"
#include "screens/history/historypresenter.h"
#include "screens/history/historytexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/buttonsymbol.h"
#include "widgets/viewpieces.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

BusyIndicator *busyIndicator(const QString &objectName)
{
    auto *indicator = new BusyIndicator;
    indicator->setObjectName(objectName);
    return indicator;
}

} // namespace

HistoryListColumn::HistoryListColumn(HistoryPresenter &presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    setObjectName(u"history-list-column"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(AppLayout::columnMargin, AppLayout::columnMargin, AppLayout::columnMargin,
                               AppLayout::columnMargin);
    header->setSpacing(AppLayout::rowSpacing);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(AppLayout::textSpacing);
    titles->addWidget(
        textLabel(historyTitle(), AppTheme::largeTitleFont(), AppTheme::textPrimary(), u"history-title"_s));
    titles->addWidget(textLabel(historyListSubtitle(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true));
    header->addLayout(titles);
    header->addStretch(1);
    m_clearAll = new QPushButton(clearAllButtonTitle());
    m_clearAll->setObjectName(u"history-clear-all"_s);
    m_clearAll->setFlat(true);
    m_clearAll->setAutoDefault(false);
    m_clearAll->setFont(AppTheme::captionFont());
    m_clearAll->setToolTip(clearHistoryToolTip());
    m_clearAll->setAccessibleName(clearAllAccessibleName());
    m_clearAll->setCursor(Qt::PointingHandCursor);
    QPalette clearPalette = m_clearAll->palette();
    clearPalette.setColor(QPalette::ButtonText, AppTheme::accent());
    m_clearAll->setPalette(clearPalette);
    header->addWidget(m_clearAll, 0, Qt::AlignTop);
    connect(m_clearAll, &QPushButton::clicked, this, &HistoryListColumn::clearAllRequested);
    column->addLayout(header);

    m_errorSlot = new QWidget;
    m_errorSlot->setObjectName(u"history-error"_s);
    auto *errorLayout = new QVBoxLayout(m_errorSlot);
    errorLayout->setContentsMargins(AppLayout::columnMargin, 0, AppLayout::columnMargin, AppLayout::rowSpacing);
    column->addWidget(m_errorSlot);

    m_issues = textLabel({}, AppTheme::captionFont(), AppTheme::costly(), u"history-load-issues"_s, true);
    m_issues->setContentsMargins(AppLayout::columnMargin, 0, AppLayout::columnMargin, AppLayout::rowSpacing);
    column->addWidget(m_issues);
    column->addWidget(divider());

    m_content = new QStackedWidget;
    column->addWidget(m_content, 1);

    // Loading: a spinner-like bar over "Loading clean history…".
    m_loading = new QWidget;
    m_loading->setObjectName(u"history-loading"_s);
    auto *loading = new QVBoxLayout(m_loading);
    loading->setSpacing(AppLayout::rowSpacing);
    loading->addStretch(1);
    loading->addWidget(busyIndicator(u"history-loading-indicator"_s), 0, Qt::AlignHCenter);
    loading->addWidget(textLabel(historyLoadingText(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true), 0,
                       Qt::AlignHCenter);
    loading->addStretch(1);
    m_content->addWidget(m_loading);

    m_empty = new QWidget;
    m_empty->setObjectName(u"history-empty"_s);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin,
                              AppLayout::screenMargin);
    empty->setSpacing(AppLayout::rowSpacing);
    empty->addStretch(1);
    empty->addWidget(symbolLabel(u"clock.arrow.circlepath"_s, AppTheme::textTertiary(), 30), 0, Qt::AlignHCenter);
    empty->addWidget(textLabel(historyEmptyTitle(), AppTheme::subheadlineFont(), AppTheme::textPrimary()), 0,
                     Qt::AlignHCenter);
    QLabel *caption = textLabel(historyEmptyMessage(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setMaximumWidth(360);
    // Without an alignment of its own the label wraps at the width it gets.
    auto *captionRow = new QHBoxLayout;
    captionRow->addStretch(1);
    captionRow->addWidget(caption, 100);
    captionRow->addStretch(1);
    empty->addLayout(captionRow);
    // A screen's action, sized as the Review's empty states size theirs.
    QPushButton *review = mainActionButton(reviewCleanPlanButtonTitle(), u"history-review-clean-plan"_s,
                                           ButtonLook::padded);
    empty->addWidget(review, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    connect(review, &QPushButton::clicked, this, &HistoryListColumn::reviewRequested);
    m_content->addWidget(m_empty);

    m_model = new HistoryListModel(this);
    m_list = new QListView;
    m_list->setObjectName(u"history-list"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new HistoryListDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    showBackgroundThrough(m_list);
    m_content->addWidget(m_list);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { chooseRow(index.row()); });

    connect(&presenter, &HistoryPresenter::changed, this,
            [this](const HistoryScreenState &screen, ChangeCoalescer::Parts changed) {
                if (changed & HistoryPresenter::listPart)
                    apply(screen.list);
            });
    showError(std::nullopt);
    apply(presenter.screen().list);
}

void HistoryListColumn::apply(const HistoryListState &list)
{
    m_model->setSelectedID(list.selectedID);
    m_model->setEntries(list.entries, list.now, QTimeZone::systemTimeZone());
    m_clearAll->setVisible(list.showsClearAll);
    switch (list.content) {
    case HistoryListContent::loading:
        m_content->setCurrentWidget(m_loading);
        break;
    case HistoryListContent::empty:
        m_content->setCurrentWidget(m_empty);
        break;
    case HistoryListContent::records:
        m_content->setCurrentWidget(m_list);
        break;
    }
    showPaging(list);
    if (list.errorMessage != m_shownError)
        showError(list.errorMessage);
    m_issues->setVisible(!list.issuesText.isEmpty());
    m_issues->setText(list.issuesText);
}

void HistoryListColumn::showPaging(const HistoryListState &list)
{
    const bool shows = list.showsLoadMore;
    m_model->setShowsLoadMore(shows);
    if (!shows)
        return;
    const QModelIndex index = m_model->index(m_model->rowCount() - 1);
    if (!m_loadMore || !m_list->indexWidget(index))
        makeLoadMore();
    const bool loading = list.isLoading;
    m_loadMore->setEnabled(!loading);
    m_loadMore->setText(loading ? QString() : loadMoreButtonTitle());
    if (loading)
        m_loadMore->setIcon(QIcon());
    else
        setButtonSymbol(m_loadMore, u"arrow.down.circle"_s, AppTheme::accent(), 14);
    m_loadMoreProgress->setVisible(loading);
}

void HistoryListColumn::makeLoadMore()
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                               AppLayout::panelPadding);
    m_loadMore = new QPushButton;
    m_loadMore->setObjectName(u"history-load-more"_s);
    m_loadMore->setFlat(true);
    m_loadMore->setAutoDefault(false);
    m_loadMore->setFont(AppTheme::captionFont());
    m_loadMore->setCursor(Qt::PointingHandCursor);
    m_loadMore->setMinimumWidth(120);
    auto *inside = new QHBoxLayout(m_loadMore);
    inside->setContentsMargins(0, 0, 0, 0);
    m_loadMoreProgress = busyIndicator(u"history-load-more-progress"_s);
    inside->addWidget(m_loadMoreProgress, 0, Qt::AlignCenter);
    layout->addWidget(m_loadMore, 0, Qt::AlignCenter);
    connect(m_loadMore, &QPushButton::clicked, &m_presenter, &HistoryPresenter::loadMore);
    m_list->setIndexWidget(m_model->index(m_model->rowCount() - 1), holder);
}

void HistoryListColumn::showError(const std::optional<QString> &message)
{
    m_shownError = message;
    if (m_errorBanner) {
        m_errorBanner->hide();
        m_errorBanner->deleteLater();
        m_errorBanner = nullptr;
    }
    m_errorSlot->setVisible(message.has_value());
    if (!message)
        return;
    m_errorBanner = new PersistenceErrorBanner(*message, m_errorSlot);
    connect(m_errorBanner, &PersistenceErrorBanner::dismissRequested, &m_presenter, &HistoryPresenter::dismissError);
    m_errorSlot->layout()->addWidget(m_errorBanner);
}

void HistoryListColumn::chooseRow(int row)
{
    const CleanHistoryEntry *entry = m_model->entryAt(row);
    if (!entry)
        return;
    const QUuid id = entry->record.id;
    m_presenter.chooseRecord(id);
    Q_EMIT recordChosen(id);
}

} // namespace tarnel
