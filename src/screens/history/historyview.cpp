#include "screens/history/historyview.h"

#include "app/appstore.h"
#include "screens/common/confirmationbox.h"
#include "screens/history/historydetailview.h"
#include "screens/history/historylistcolumn.h"
#include "screens/history/historytexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

// Moved items whose Trash location is on record: what a detail assumes is
// still there until the first check answers.
QStringList recordedTrashPaths(const CleanOperationRecord &record)
{
    QStringList paths;
    for (const CleanOperationRecord::Item &item : record.items) {
        if (item.outcome == "movedToTrash"_L1 && item.trashPath)
            paths.append(*item.trashPath);
    }
    return paths;
}

} // namespace

HistoryView::HistoryView(AppStore &store, bool loadsOnAppear, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loadsOnAppear(loadsOnAppear)
{
    setObjectName(u"history-screen"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_list = new HistoryListColumn(store.history());
    layout->addWidget(m_list);
    m_divider = divider(Qt::Vertical);
    layout->addWidget(m_divider);

    m_detailColumn = new QWidget;
    m_detailColumn->setObjectName(u"history-detail-column"_s);
    auto *detailLayout = new QVBoxLayout(m_detailColumn);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new QWidget;
    m_placeholder->setObjectName(u"history-placeholder"_s);
    auto *placeholder = new QVBoxLayout(m_placeholder);
    placeholder->setSpacing(AppLayout::rowSpacing);
    placeholder->addStretch(1);
    placeholder->addWidget(symbolLabel(u"doc.text.magnifyingglass"_s, AppTheme::textTertiary(), 28), 0,
                           Qt::AlignHCenter);
    placeholder->addWidget(textLabel(u"Select a clean record"_s, AppTheme::subheadlineFont(), AppTheme::textPrimary()),
                           0, Qt::AlignHCenter);
    placeholder->addStretch(1);
    detailLayout->addWidget(m_placeholder);
    layout->addWidget(m_detailColumn, 1);

    connect(m_list, &HistoryListColumn::clearAllRequested, this, &HistoryView::confirmClearAll);
    connect(m_list, &HistoryListColumn::reviewRequested, this,
            [this] { m_store.navigation().setSelectedSection(AppSection::review); });
    connect(m_list, &HistoryListColumn::recordChosen, this, [this] {
        if (m_arrangement != HistoryArrangement::wide)
            setShowsCompactDetail(true);
    });
    connect(&store.history(), &CleanHistory::selectedIDChanged, this, [this] {
        checkTrash();
        arrange();
    });
    connect(&store.history(), &CleanHistory::entriesChanged, this, [this] {
        checkTrash();
        arrange();
    });
    connect(&store.scanSession(), &ScanSessionController::isScanningChanged, this, [this](bool scanning) {
        if (m_detail)
            m_detail->setScanRunning(scanning);
    });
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
    checkTrash();
    if (m_loadsOnAppear && !m_store.history().hasLoaded()) {
        // Nothing to do when the page arrives: the store announces it. The
        // continuation is bound to the screen all the same.
        m_store.history().loadPage(true).then(this, [] {});
    }
}

void HistoryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void HistoryView::keyPressEvent(QKeyEvent *event)
{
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
    m_showsCompactDetail = shows;
    arrange();
}

void HistoryView::arrange()
{
    const bool hasEntry = m_store.history().selectedEntry().has_value();
    m_arrangement = historyArrangement(width(), m_showsCompactDetail, hasEntry);
    switch (m_arrangement) {
    case HistoryArrangement::wide:
        m_list->setFixedWidth(historyListColumnWidth);
        m_list->show();
        m_divider->show();
        m_detailColumn->show();
        break;
    case HistoryArrangement::narrowList:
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
    if (m_detailColumn->isVisibleTo(this))
        showDetail();
}

void HistoryView::showDetail()
{
    const std::optional<CleanHistoryEntry> entry = m_store.history().selectedEntry();
    std::optional<DetailKey> key;
    if (entry) {
        const auto answer = m_trashAnswers.constFind(entry->record.id);
        key = DetailKey{*entry, answer != m_trashAnswers.cend() ? *answer : recordedTrashPaths(entry->record),
                        m_arrangement == HistoryArrangement::narrowDetail};
    }
    if (key == m_detailKey && (m_detail || !key))
        return;
    m_detailKey = key;
    if (m_detail) {
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    m_placeholder->setVisible(!key);
    if (!key)
        return;

    auto *detail = new HistoryDetailView(key->entry, key->existing, key->showsBack);
    detail->setScanRunning(m_store.scanSession().isScanning());
    m_detail = detail;
    m_detailColumn->layout()->addWidget(detail);
    const CleanHistoryEntry shown = key->entry;
    connect(detail, &HistoryDetailView::backRequested, this, [this] { setShowsCompactDetail(false); });
    connect(detail, &HistoryDetailView::exportRequested, this,
            [this, shown] { m_store.exportHistoryReport(shown.record); });
    connect(detail, &HistoryDetailView::revealRequested, this,
            [this, shown] { m_store.revealTrashedItems(shown.record); });
    // Not bound to the screen: the scan runs on after the History is left.
    connect(detail, &HistoryDetailView::retryRequested, this, [this, shown] { m_store.scanAgainForRecord(shown); });
    connect(detail, &HistoryDetailView::deleteRequested, this, [this, shown] { confirmDelete(shown); });
}

void HistoryView::checkTrash()
{
    const std::optional<CleanHistoryEntry> entry = m_store.history().selectedEntry();
    if (!entry || !isVisible())
        return;
    ++m_trashChecks;
    m_store.history()
        .revealableTrashPaths(entry->record)
        .then(this, [this, id = entry->record.id](const QStringList &paths) {
            m_trashAnswers.insert(id, paths);
            ++m_trashAnswerCount;
            // An answer for a record no longer chosen only waits in the cache.
            if (m_store.history().selectedID() == id)
                arrange();
            Q_EMIT trashChecked();
        });
}

void HistoryView::confirmDelete(const CleanHistoryEntry &entry)
{
    m_deleteTarget = entry;
    Confirmation confirmation;
    confirmation.objectName = u"history-delete-confirmation"_s;
    confirmation.title = u"Delete History Record?"_s;
    confirmation.text = u"Delete History Record?"_s;
    confirmation.informativeText = deleteRecordMessage();
    confirmation.buttons = {{u"Delete Record"_s, QMessageBox::DestructiveRole, u"history-delete-confirm"_s},
                            {u"Cancel"_s, QMessageBox::RejectRole, u"history-delete-cancel"_s}};
    confirmation.defaultButton = 1;
    confirmation.escapeButton = 1;
    ConfirmationBox *box = tarnel::openConfirmation(this, confirmation);
    m_confirmation = box;
    connect(box, &ConfirmationBox::chosen, this, [this](int chosen) {
        // However the alert closes, the target goes with it.
        const std::optional<CleanHistoryEntry> target = std::exchange(m_deleteTarget, std::nullopt);
        if (chosen != 0 || !target)
            return;
        setShowsCompactDetail(false);
        // Not bound to the screen: the deletion completes after it has gone.
        m_store.history().deleteEntry(*target);
    });
}

void HistoryView::confirmClearAll()
{
    Confirmation confirmation;
    confirmation.objectName = u"history-clear-confirmation"_s;
    confirmation.title = u"Clear All History?"_s;
    confirmation.text = u"Clear All History?"_s;
    confirmation.informativeText = clearHistoryMessage();
    confirmation.buttons = {{u"Clear History"_s, QMessageBox::DestructiveRole, u"history-clear-confirm"_s},
                            {u"Cancel"_s, QMessageBox::RejectRole, u"history-clear-cancel"_s}};
    confirmation.defaultButton = 1;
    confirmation.escapeButton = 1;
    ConfirmationBox *box = tarnel::openConfirmation(this, confirmation);
    m_confirmation = box;
    connect(box, &ConfirmationBox::chosen, this, [this](int chosen) {
        if (chosen != 0)
            return;
        setShowsCompactDetail(false);
        m_store.history().clear();
    });
}

} // namespace tarnel
