/*
 * Shows the left-hand list of clean records with its heading, error banner, load issues and paging
 * button. State flows one way: the presenter reports a change, apply() writes the new list state
 * into the model and widgets, and user actions go back as presenter calls or as signals of the
 * column. A stack switches between loading, empty and records, while the error and issue lines
 * above it show independently of that choice. The paging button lives inside the list as the
 * widget of the model's last row, so the rows must be up to date before it is placed.
 */
#include "screens/history/historylistcolumn.h"

#include "screens/history/historylist.h"
#include "screens/history/historypresenter.h"
#include "screens/history/historytexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/buttonsymbol.h"
#include "widgets/emptystate.h"
#include "widgets/layoutbuilder.h"
#include "widgets/viewpieces.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

QString loadMoreSymbol()
{
    return u"arrow.down.circle"_s;
}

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
    using namespace layouting;
    setObjectName(u"history-list-column"_s);
    m_clearAll = clearAllButton();
    m_errorSlot = new QWidget;
    m_errorSlot->setObjectName(u"history-error"_s);
    // The layout is kept because showError adds a banner to it later; until then the slot holds
    // nothing but margins.
    Column{margins(AppLayout::columnMargin, 0, AppLayout::columnMargin, AppLayout::rowSpacing)}
        .bindTo(m_errorSlotLayout)
        .attachTo(m_errorSlot);
    m_issues = textLabel({}, AppTheme::captionFont(), AppTheme::costly(), u"history-load-issues"_s, true);
    m_issues->setContentsMargins(AppLayout::columnMargin, 0, AppLayout::columnMargin, AppLayout::rowSpacing);
    m_loading = loadingState();
    m_empty = emptyState();
    m_model = new HistoryListModel(this);
    m_list = recordList(m_model);
    m_content = Stack{{m_loading, m_empty, m_list}}.emerge();

    Column{
        Row{margins(AppLayout::columnMargin), Spacing{AppLayout::rowSpacing},
            Column{Spacing{AppLayout::textSpacing},
                   textLabel(historyTitle(), AppTheme::largeTitleFont(), AppTheme::textPrimary(), u"history-title"_s),
                   textLabel(historyListSubtitle(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true)},
            Stretch{1}, aligned(m_clearAll, Qt::AlignTop)},
        m_errorSlot,
        m_issues,
        divider(),
        stretched(m_content, 1),
    }
        .attachTo(this);

    connect(m_clearAll, &QAbstractButton::clicked, this, &HistoryListColumn::clearAllRequested);
    // A mouse click and an activation, such as Enter on the current row, lead to the same choice.
    // chooseRow sorts out the rows that are not records.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
    connect(&presenter, &HistoryPresenter::changed, this,
            [this](const HistoryScreenState &screen, ChangeCoalescer::Parts changed) {
                // The presenter reports which parts of the screen changed; other parts leave the
                // list untouched.
                if (changed & HistoryPresenter::listPart)
                    apply(screen.list);
            });
    // Called once by hand to hide the empty slot. apply() calls showError only when the message
    // differs from the one shown, so a start without an error would otherwise leave the slot's
    // margins visible.
    showError(std::nullopt);
    // The signal announces later changes only, so the state the presenter already holds is applied
    // here.
    apply(presenter.screen().list);
}

QAbstractButton *HistoryListColumn::clearAllButton()
{
    QAbstractButton *button = linkButton(clearAllButtonTitle(), u"history-clear-all"_s, AppTheme::accent());
    button->setToolTip(clearHistoryToolTip());
    button->setAccessibleName(clearAllAccessibleName());
    return button;
}

QWidget *HistoryListColumn::loadingState()
{
    // A spinner-like bar over "Loading clean history…".
    return new EmptyState(EmptyStateScale::placeholder, {.busy = true, .message = historyLoadingText()},
                          u"history-loading"_s);
}

QWidget *HistoryListColumn::emptyState()
{
    // A screen's action, sized as the Review's empty states size theirs.
    QPushButton *review = mainActionButton(reviewCleanPlanButtonTitle(), u"history-review-clean-plan"_s,
                                           ButtonLook::padded);
    connect(review, &QPushButton::clicked, this, &HistoryListColumn::reviewRequested);
    return new EmptyState(EmptyStateScale::panel,
                          {.symbol = u"clock.arrow.circlepath"_s,
                           .title = historyEmptyTitle(),
                           .message = historyEmptyMessage(),
                           .actions = review},
                          u"history-empty"_s);
}

QListView *HistoryListColumn::recordList(HistoryListModel *model)
{
    auto *list = new QListView;
    list->setObjectName(u"history-list"_s);
    list->setModel(model);
    // setItemDelegate does not take ownership, so the delegate gets the list as its parent and
    // goes away with it.
    list->setItemDelegate(new HistoryListDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's own selection is off; the chosen record is lit by the model and the delegate.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    showBackgroundThrough(list);
    return list;
}

// The order matters: the chosen id is set before the entries, so rows brought in by setEntries are
// lit correctly from the start, and paging comes after the entries, when the last row is known.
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
    // Comparing first keeps a banner that is already up in place, rather than rebuilding it with
    // each change to the list.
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
    // With paging shown, the last row of the model is the paging row, so there is at least one row
    // here.
    const QModelIndex index = m_model->index(m_model->rowCount() - 1);
    // The view discards the widget when its row is removed or the model is reset, so having made a
    // button once is not enough: the row itself is asked whether it still carries one. After a
    // plain append the widget has moved along with its row and is used again.
    if (!m_loadMore || !m_list->indexWidget(index))
        makeLoadMore();
    // While a page loads, the button stays in place but is disabled and emptied, and the progress
    // shows where the title was. Disabling it also prevents a second request by click.
    const bool loading = list.isLoading;
    m_loadMore->setEnabled(!loading);
    m_loadMore->setText(loading ? QString() : loadMoreButtonTitle());
    m_loadMore->setSymbol(loading ? QString() : loadMoreSymbol(), linkSymbolSide);
    m_loadMoreProgress->setVisible(loading);
}

void HistoryListColumn::makeLoadMore()
{
    using namespace layouting;
    m_loadMore = linkButton(loadMoreButtonTitle(), u"history-load-more"_s, AppTheme::accent(), loadMoreSymbol());
    // As tall while loading, when the progress stands in for the title.
    m_loadMore->setMinimumSize(AppLayout::loadMoreMinimumWidth, m_loadMore->sizeHint().height());
    m_loadMoreProgress = busyIndicator(u"history-load-more-progress"_s);
    // The progress sits over the button, in place of its title.
    Row{aligned(m_loadMoreProgress, Qt::AlignCenter)}.attachTo(m_loadMore);
    QWidget *holder = Row{margins(AppLayout::panelPadding), aligned(m_loadMore, Qt::AlignCenter)}.emerge();
    connect(m_loadMore, &QAbstractButton::clicked, &m_presenter, &HistoryPresenter::loadMore);
    // The view takes ownership of the holder, and with it of the button and the progress, so they
    // live no longer than the paging row's widget. The placement relies on the paging row being in
    // the model already.
    m_list->setIndexWidget(m_model->index(m_model->rowCount() - 1), holder);
}

void HistoryListColumn::showError(const std::optional<QString> &message)
{
    m_shownError = message;
    if (m_errorBanner) {
        m_errorBanner->hide();
        // A dismissal starts in a signal of this very banner, which must outlive its own emission,
        // so deletion waits for the event loop. Hiding it first takes it off the screen at once.
        m_errorBanner->deleteLater();
        m_errorBanner = nullptr;
    }
    m_errorSlot->setVisible(message.has_value());
    if (!message)
        return;
    m_errorBanner = new PersistenceErrorBanner(*message, m_errorSlot);
    connect(m_errorBanner, &PersistenceErrorBanner::dismissRequested, &m_presenter, &HistoryPresenter::dismissError);
    m_errorSlotLayout->addWidget(m_errorBanner);
}

void HistoryListColumn::chooseRow(int row)
{
    const CleanHistoryEntry *entry = m_model->entryAt(row);
    if (!entry)
        return;
    // The id is copied before the presenter is called: choosing a record can lead back to apply(),
    // and replacing the rows there would leave the entry pointer dangling by the time the signal
    // is sent.
    const QUuid id = entry->record.id;
    m_presenter.chooseRecord(id);
    Q_EMIT recordChosen(id);
}

} // namespace tarnel
