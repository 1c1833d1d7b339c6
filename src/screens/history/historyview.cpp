/*
 * Shows the list of clean records and one record's detail, side by side or one at a time, and
 * passes the user's choices on to the presenter. A resize, a changed detail and a flip of the
 * compact flag all lead to arrange(), which picks the arrangement from the width, the flag and the
 * presenter's current detail. While the detail column is to be seen, arrange() goes on to
 * showDetail(), which replaces the detail widget only when what it was built from has changed.
 * Deleting a record or the whole history waits for the answer of a confirmation box, which arrives
 * by signal.
 */
#include "screens/history/historyview.h"

#include "screens/history/historydetailview.h"
#include "screens/history/historylistcolumn.h"
#include "screens/history/historytexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/confirmationbox.h"
#include "widgets/emptystate.h"
#include "widgets/layoutbuilder.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace tarnel {

HistoryView::HistoryView(HistoryPresenter &presenter, QWidget *parent) : QWidget(parent), m_presenter(presenter)
{
    using namespace layouting;
    setObjectName(u"history-screen"_s);
    m_list = new HistoryListColumn(presenter);
    m_divider = divider(Qt::Vertical);
    m_placeholder = new EmptyState(EmptyStateScale::placeholder,
                                   {.symbol = u"doc.text.magnifyingglass"_s, .title = historyPlaceholderTitle()},
                                   u"history-placeholder"_s);
    // The placeholder, or a record's detail in its place.
    m_detailColumn = Column{m_placeholder}.bindTo(m_detailColumnLayout).emerge(u"history-detail-column"_s);
    Row{m_list, m_divider, stretched(m_detailColumn)}.attachTo(this);

    connect(m_list, &HistoryListColumn::clearAllRequested, this, &HistoryView::confirmClearAll);
    connect(m_list, &HistoryListColumn::reviewRequested, &presenter, &HistoryPresenter::reviewCleanPlan);
    // In the wide arrangement the detail is already in view, so choosing a record leaves the
    // compact flag as it was.
    connect(m_list, &HistoryListColumn::recordChosen, this, [this] {
        if (m_arrangement != HistoryArrangement::wide)
            setShowsCompactDetail(true);
    });
    connect(&presenter, &HistoryPresenter::changed, this, &HistoryView::apply);
    connect(&presenter, &HistoryPresenter::trashChecked, this, &HistoryView::trashChecked);
    // Comes last because it reads the presenter's state and touches the list, the divider and the
    // detail column, which must exist by then.
    arrange();
}

HistoryView::~HistoryView() = default;

void HistoryView::paintEvent(QPaintEvent *)
{
    paintScreenBackground(this);
}

void HistoryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_presenter.setShown(true);
}

void HistoryView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_presenter.setShown(false);
}

void HistoryView::apply(const HistoryScreenState &screen, ChangeCoalescer::Parts parts)
{
    // The detail goes first because arrange() may replace the widget; the scan state below then
    // reaches the one that stays. There may be none while no record is chosen.
    if (parts & HistoryPresenter::detailPart)
        arrange();
    if ((parts & HistoryPresenter::scanningPart) && m_detail)
        m_detail->setScanRunning(screen.scanRunning);
}

void HistoryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void HistoryView::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken only while the compact flag is set; otherwise it goes to QWidget, so that a
    // parent can still act on it.
    if (event->key() == Qt::Key_Escape && m_showsCompactDetail) {
        setShowsCompactDetail(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HistoryView::setShowsCompactDetail(bool shows)
{
    if (m_showsCompactDetail == shows)
        return;
    // Set before arrange(), which reads the flag to choose between list and detail.
    m_showsCompactDetail = shows;
    arrange();
}

void HistoryView::arrange()
{
    const bool hasEntry = m_presenter.screen().detail.has_value();
    m_arrangement = historyArrangement(width(), m_showsCompactDetail, hasEntry);
    switch (m_arrangement) {
    case HistoryArrangement::wide:
        m_list->setFixedWidth(historyListColumnWidth);
        m_list->show();
        m_divider->show();
        m_detailColumn->show();
        break;
    case HistoryArrangement::narrowList:
        // The wide arrangement fixes the width by setting both minimum and maximum to 390. Both
        // must be undone here, or the list would stay that narrow when it stands alone.
        m_list->setMinimumWidth(0);
        m_list->setMaximumWidth(QWIDGETSIZE_MAX);
        m_list->show();
        m_divider->hide();
        m_detailColumn->hide();
        break;
    case HistoryArrangement::narrowDetail:
        m_list->hide();
        m_divider->hide();
        m_detailColumn->show();
        break;
    }
    // isVisibleTo() asks whether the column would show if this view did, so the detail is also
    // built before the view is first shown. With the list alone on screen the rebuild is put off
    // until the column returns.
    if (m_detailColumn->isVisibleTo(this))
        showDetail();
}

void HistoryView::showDetail()
{
    const std::optional<HistoryDetailState> &shown = m_presenter.screen().detail;
    std::optional<DetailKey> key;
    // The key also holds whether the detail stands alone, so crossing between the wide and the
    // narrow arrangement rebuilds it, as does a change in the Trash paths found.
    if (shown)
        key = DetailKey{shown->entry, shown->existingTrashPaths, m_arrangement == HistoryArrangement::narrowDetail};
    // Equal keys are not enough: if the widget has been destroyed elsewhere, the QPointer is null
    // and the detail must be built again. With no record before or now, the placeholder simply
    // stays.
    if (key == m_detailKey && (m_detail || !key))
        return;
    m_detailKey = key;
    if (m_detail) {
        // Deletion is deferred because a signal of this very widget may have led here and must
        // still return into it. Until then it is hidden, so that it doesn't show beside its
        // successor, and the pointer is cleared by hand.
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    m_placeholder->setVisible(!key);
    if (!key)
        return;

    auto *detail = new HistoryDetailView(key->entry, key->existing, key->showsBack);
    detail->setScanRunning(m_presenter.screen().scanRunning);
    m_detail = detail;
    m_detailColumnLayout->addWidget(detail);
    // The handlers below capture this copy, so they act on the record the detail was built from
    // even after the key has moved on.
    const CleanHistoryEntry entry = key->entry;
    connect(detail, &HistoryDetailView::backRequested, this, [this] { setShowsCompactDetail(false); });
    connect(detail, &HistoryDetailView::exportRequested, this,
            [this, entry] { m_presenter.exportReport(entry.record); });
    connect(detail, &HistoryDetailView::revealRequested, this,
            [this, entry] { m_presenter.revealInTrash(entry.record); });
    connect(detail, &HistoryDetailView::retryRequested, this, [this, entry] { m_presenter.scanAgain(entry); });
    connect(detail, &HistoryDetailView::deleteRequested, this, [this, entry] { confirmDelete(entry); });
}

void HistoryView::confirmDelete(const CleanHistoryEntry &entry)
{
    m_deleteTarget = entry;
    ConfirmationBox *box = openDestructiveConfirmation(this, u"history-delete"_s, deleteRecordConfirmation());
    m_confirmation = box;
    connect(box, &ConfirmationBox::chosen, this, [this](int chosen) {
        // However the alert closes, the target goes with it.
        const std::optional<CleanHistoryEntry> target = std::exchange(m_deleteTarget, std::nullopt);
        if (chosen != confirmedAnswer || !target)
            return;
        // The compact flag is dropped before the presenter deletes, so a change it reports is
        // arranged without asking for the narrow detail. The target is a local copy and outlives
        // any rebuild this causes.
        setShowsCompactDetail(false);
        m_presenter.deleteRecord(*target);
    });
}

void HistoryView::confirmClearAll()
{
    ConfirmationBox *box = openDestructiveConfirmation(this, u"history-clear"_s, clearHistoryConfirmation());
    m_confirmation = box;
    connect(box, &ConfirmationBox::chosen, this, [this](int chosen) {
        if (chosen != confirmedAnswer)
            return;
        setShowsCompactDetail(false);
        m_presenter.clearAll();
    });
}

HistoryView *makeHistoryView(const AppParts &parts, bool loadsOnAppear, QWidget *parent)
{
    auto *presenter = makeHistoryPresenter(parts, loadsOnAppear).release();
    auto *view = new HistoryView(*presenter, parent);
    // The presenter is made first, as the view keeps a reference to it, and then becomes the
    // view's child. Qt deletes children after HistoryView's own destructor has run, so the
    // reference holds until then.
    presenter->setParent(view);
    return view;
}

} // namespace tarnel
