#include "screens/history/downloadsreportview.h"

#include "app/downloadsactions.h"
#include "downloads/downloadsreportcontroller.h"
#include "screens/common/busyindicator.h"
#include "screens/common/confirmationbox.h"
#include "screens/common/minutetimer.h"
#include "screens/common/segmentedcontrol.h"
#include "screens/history/downloaditemrow.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

constexpr int countRole = Qt::UserRole + 1;

// A section row: the symbol and title, the number of files at the right.
class SectionRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setFont(AppTheme::captionFont());
        painter->setPen((option.state & QStyle::State_Selected) ? AppTheme::textPrimary() : AppTheme::textTertiary());
        painter->drawText(option.rect.adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(index.data(countRole).toLongLong()));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, 30));
    }
};

QWidget *centredState(const QString &objectName, const QList<QWidget *> &pieces)
{
    auto *state = new QWidget;
    state->setObjectName(objectName);
    auto *layout = new QVBoxLayout(state);
    layout->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin,
                               AppLayout::screenMargin);
    layout->setSpacing(AppLayout::emptyStateSpacing);
    layout->addStretch(1);
    for (QWidget *piece : pieces) {
        auto *label = qobject_cast<QLabel *>(piece);
        if (!label || !label->wordWrap()) {
            layout->addWidget(piece, 0, Qt::AlignHCenter);
            continue;
        }
        // A wrapping label with an alignment of its own would not wrap: it
        // sits in a row of its own between stretches instead.
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(label, 100);
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addStretch(1);
    return state;
}

QLabel *centredText(const QString &text, const QFont &font, const QColor &color, int maximumWidth,
                    const QString &objectName = {})
{
    QLabel *label = textLabel(text, font, color, objectName, true);
    label->setAlignment(Qt::AlignHCenter);
    label->setMaximumWidth(maximumWidth);
    return label;
}

} // namespace

DownloadsReportView::DownloadsReportView(DownloadsActions &actions, QWidget *parent)
    : QDialog(parent)
    , m_actions(actions)
    , m_controller(actions.controller())
{
    setObjectName(u"downloads-report"_s);
    setWindowTitle(u"Downloads Report"_s);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumSheetSize);
    resize(idealSheetSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header());
    layout->addWidget(divider());
    layout->addWidget(stateViews(), 1);
    m_barDivider = divider();
    layout->addWidget(m_barDivider);
    layout->addWidget(selectionBar());

    connect(&m_controller, &DownloadsReportController::reportChanged, this, [this] {
        showState();
        showSection();
    });
    connect(&m_controller, &DownloadsReportController::loadingChanged, this, [this] {
        showState();
        showFlags();
    });
    connect(&m_controller, &DownloadsReportController::errorMessageChanged, this, &DownloadsReportView::showState);
    connect(&m_controller, &DownloadsReportController::movingToTrashChanged, this, &DownloadsReportView::showFlags);
    connect(&m_controller, &DownloadsReportController::staleChanged, this, &DownloadsReportView::showFlags);
    connect(&m_controller, &DownloadsReportController::selectionChanged, this, &DownloadsReportView::showSelection);
    connect(&m_controller, &DownloadsReportController::thresholdChanged, this, [this](DownloadAgeThreshold threshold) {
        m_threshold->setCurrentIndex(int(threshold));
        showSection();
    });
    // Closing the sheet, by any means, is what marks it hidden.
    connect(this, &QDialog::finished, this, [this] { m_actions.setShowsReport(false); });
    refreshEveryMinute(this, [this] { showRelativeTexts(); });

    showState();
    showSection();
    showFlags();
}

DownloadsReportView::~DownloadsReportView() = default;

void DownloadsReportView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::windowFill());
}

QWidget *DownloadsReportView::header()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(AppLayout::sheetMargin, AppLayout::sheetMargin, AppLayout::sheetMargin,
                            AppLayout::sheetMargin);
    row->setSpacing(AppLayout::blockSpacing);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(AppLayout::textSpacing);
    titles->addWidget(textLabel(u"Downloads Report"_s, AppTheme::headlineFont(), AppTheme::textPrimary()));
    // Wraps: the tagline that names Linux's package types is wider than the
    // narrowest sheet leaves beside the controls.
    m_subtitle = textLabel({}, AppTheme::captionFont(), AppTheme::textSecondary(), u"downloads-summary"_s, true);
    titles->addWidget(m_subtitle);
    // The titles take the room the controls leave, so the subtitle wraps
    // only when the sheet is too narrow for it.
    row->addLayout(titles, 1);

    row->addWidget(textLabel(u"Age"_s, AppTheme::captionFont(), AppTheme::textSecondary()));
    m_threshold = new QComboBox;
    m_threshold->setObjectName(u"downloads-threshold"_s);
    m_threshold->setFixedWidth(120);
    m_threshold->setToolTip(u"Old item threshold"_s);
    m_threshold->setAccessibleName(u"Age"_s);
    for (DownloadAgeThreshold threshold :
         {DownloadAgeThreshold::thirty, DownloadAgeThreshold::sixty, DownloadAgeThreshold::ninety})
        m_threshold->addItem(thresholdTitle(threshold));
    m_threshold->setCurrentIndex(int(m_controller.threshold()));
    connect(m_threshold, &QComboBox::activated, this,
            [this](int index) { m_controller.setThreshold(DownloadAgeThreshold(index)); });
    row->addWidget(m_threshold);

    m_refresh = symbolButton(u"arrow.clockwise"_s, AppTheme::textSecondary(), 14, u"downloads-refresh"_s,
                             u"Refresh Downloads report"_s, u"Refresh Downloads report"_s);
    // Not bound to the sheet: a refresh runs to its end after a close.
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_controller.refreshReport(); });
    row->addWidget(m_refresh);
    QPushButton *close = symbolButton(u"xmark.circle.fill"_s, AppTheme::textTertiary(), 16, u"downloads-close"_s,
                                      u"Close"_s, u"Close Downloads report"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget *DownloadsReportView::stateViews()
{
    m_states = new QStackedWidget;

    auto *progress = new BusyIndicator;
    m_loading = centredState(
        u"downloads-loading"_s,
        {progress, textLabel(u"Reading Downloads metadata\u2026"_s, AppTheme::bodyFont(), AppTheme::textSecondary())});
    m_states->addWidget(m_loading);

    m_errorMessage = centredText({}, AppTheme::bodyFont(), AppTheme::textSecondary(), 440,
                                 u"downloads-error-message"_s);
    QPushButton *retry = borderedButton(u"Try Again"_s, u"downloads-try-again"_s);
    makeProminent(retry);
    connect(retry, &QPushButton::clicked, this, [this] { m_controller.refreshReport(); });
    m_error = centredState(u"downloads-error"_s, {symbolLabel(u"folder.badge.questionmark"_s, AppTheme::costly(), 34),
                                                  textLabel(u"Downloads couldn\u2019t be read"_s,
                                                            AppTheme::headlineFont(), AppTheme::textPrimary()),
                                                  m_errorMessage, retry});
    m_states->addWidget(m_error);

    m_empty = centredState(
        u"downloads-empty"_s,
        {symbolLabel(u"arrow.down.circle"_s, AppTheme::textTertiary(), 34),
         textLabel(u"No supported downloads"_s, AppTheme::headlineFont(), AppTheme::textPrimary()),
         centredText(downloadsEmptyMessage(), AppTheme::bodyFont(), AppTheme::textSecondary(), 460)});
    m_states->addWidget(m_empty);

    m_body = reportBody();
    m_states->addWidget(m_body);
    return m_states;
}

QWidget *DownloadsReportView::reportBody()
{
    // The sidebar and the files side by side, parted by a hairline: the
    // sidebar's width is fixed, so there is nothing to drag and no grip.
    auto *body = new QWidget;
    body->setObjectName(u"downloads-report-body"_s);
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);

    m_sidebar = new QListWidget;
    m_sidebar->setObjectName(u"downloads-sections"_s);
    m_sidebar->setItemDelegate(new SectionRowDelegate(m_sidebar));
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setFixedWidth(220);
    m_sidebar->setIconSize(QSize(14, 14));
    for (DownloadsReportSection section : allDownloadsReportSections) {
        auto *item = new QListWidgetItem(symbolIcon(sectionSymbol(section), AppTheme::textSecondary(), 14),
                                         sectionTitle(section));
        item->setData(Qt::AccessibleTextRole, sectionTitle(section));
        m_sidebar->addItem(item);
    }
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setSection(DownloadsReportSection(row));
    });
    bodyLayout->addWidget(m_sidebar);
    m_sidebarDivider = divider(Qt::Vertical);
    bodyLayout->addWidget(m_sidebarDivider);

    auto *pane = new QWidget;
    pane->setMinimumWidth(460);
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    m_picker = new SegmentedControl;
    m_picker->setObjectName(u"downloads-section-picker"_s);
    m_picker->setAccessibleName(u"Report section"_s);
    for (DownloadsReportSection section : allDownloadsReportSections)
        m_picker->addSegment(sectionTitle(section), u"downloads-segment-"_s + rawValue(section));
    connect(m_picker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setSection(DownloadsReportSection(index)); });
    auto *pickerRow = new QWidget;
    pickerRow->setObjectName(u"downloads-picker-row"_s);
    auto *pickerLayout = new QHBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                                     AppLayout::panelPadding);
    pickerLayout->addWidget(m_picker);
    paneLayout->addWidget(pickerRow);

    m_stale = new QWidget;
    m_stale->setObjectName(u"downloads-stale"_s);
    m_stale->setAutoFillBackground(true);
    QPalette stalePalette = m_stale->palette();
    stalePalette.setColor(QPalette::Window, AppTheme::panelFill());
    m_stale->setPalette(stalePalette);
    auto *staleLayout = new QHBoxLayout(m_stale);
    staleLayout->setContentsMargins(AppLayout::noticePadding, AppLayout::noticePadding, AppLayout::noticePadding,
                                    AppLayout::noticePadding);
    staleLayout->setSpacing(AppLayout::noteSymbolSpacing);
    staleLayout->addWidget(symbolLabel(u"arrow.clockwise.circle"_s, AppTheme::costly(), 12));
    staleLayout->addWidget(textLabel(downloadsStaleMessage(), AppTheme::captionFont(), AppTheme::costly(), {}, true),
                           1);
    paneLayout->addWidget(m_stale);

    m_sectionContent = new QStackedWidget;
    m_sectionEmptySymbol = new QLabel;
    m_sectionEmptyText = textLabel({}, AppTheme::subheadlineFont(), AppTheme::textSecondary(),
                                   u"downloads-section-empty-text"_s);
    m_sectionEmpty = new QWidget;
    m_sectionEmpty->setObjectName(u"downloads-section-empty"_s);
    auto *emptyLayout = new QVBoxLayout(m_sectionEmpty);
    emptyLayout->setSpacing(AppLayout::rowSpacing);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_sectionEmptySymbol, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(m_sectionEmptyText, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_sectionContent->addWidget(m_sectionEmpty);
    m_items = new DownloadItemList(new DownloadSectionModel);
    m_items->setObjectName(u"downloads-items"_s);
    connect(m_items, &DownloadItemList::toggleRequested, this,
            [this](const QUuid &id) { m_controller.toggleSelection(id); });
    connect(m_items, &DownloadItemList::revealRequested, this,
            [this](int row) { m_actions.reveal(m_items->sectionModel()->item(row)); });
    m_sectionContent->addWidget(m_items);
    paneLayout->addWidget(m_sectionContent, 1);

    m_unreadable = textLabel({}, AppTheme::labelFont(), AppTheme::costly(), u"downloads-unreadable"_s, true);
    m_unreadable->setContentsMargins(AppLayout::noticePadding, AppLayout::noticePadding, AppLayout::noticePadding,
                                     AppLayout::noticePadding);
    paneLayout->addWidget(m_unreadable);
    bodyLayout->addWidget(pane, 1);
    return body;
}

QWidget *DownloadsReportView::selectionBar()
{
    m_bar = new QWidget;
    m_bar->setObjectName(u"downloads-selection-bar"_s);
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                            AppLayout::panelPadding);
    row->setSpacing(AppLayout::rowSpacing);
    m_count = textLabel({}, AppTheme::captionFont(), AppTheme::textSecondary(), u"downloads-selection-count"_s);
    row->addWidget(m_count);
    row->addStretch(1);
    m_clear = borderedButton(u"Clear"_s, u"downloads-clear"_s);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_controller.clearSelection(); });
    row->addWidget(m_clear);
    m_move = borderedButton(u"Move to Trash"_s, u"downloads-move"_s, ButtonLook::compact, u"trash"_s);
    makeProminent(m_move);
    connect(m_move, &QPushButton::clicked, this, &DownloadsReportView::confirmMove);
    row->addWidget(m_move);
    return m_bar;
}

void DownloadsReportView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loadedOnOpening)
        return;
    m_loadedOnOpening = true;
    if (downloadsOpeningLoads(m_controller.report().has_value(), m_controller.errorMessage().has_value())) {
        // The controller holds the outcome; the continuation is bound to the sheet.
        m_controller.refreshReport().then(this, [] {});
    }
}

void DownloadsReportView::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrange();
}

void DownloadsReportView::arrange()
{
    m_usesSidebar = downloadsUsesSidebar(m_states->width());
    m_sidebar->setVisible(m_usesSidebar);
    m_sidebarDivider->setVisible(m_usesSidebar);
    m_picker->parentWidget()->setVisible(!m_usesSidebar);
}

void DownloadsReportView::setSection(DownloadsReportSection section)
{
    if (m_section == section)
        return;
    m_section = section;
    showSection();
}

void DownloadsReportView::showState()
{
    const std::optional<DownloadReport> &report = m_controller.report();
    m_state = downloadsScreenState(m_controller.isLoading(), m_controller.errorMessage().has_value(), report);
    switch (m_state) {
    case DownloadsScreenState::loading:
        m_states->setCurrentWidget(m_loading);
        break;
    case DownloadsScreenState::error:
        m_errorMessage->setText(m_controller.errorMessage().value_or(QString()));
        m_states->setCurrentWidget(m_error);
        break;
    case DownloadsScreenState::empty:
        m_states->setCurrentWidget(m_empty);
        break;
    case DownloadsScreenState::report:
        m_states->setCurrentWidget(m_body);
        break;
    }
    m_subtitle->setText(report ? downloadsSummaryText(*report, m_actions.now()) : downloadsDefaultSubtitle());
    m_barDivider->setVisible(report.has_value());
    m_bar->setVisible(report.has_value());
}

void DownloadsReportView::showRelativeTexts()
{
    const std::optional<DownloadReport> &report = m_controller.report();
    if (!report)
        return;
    m_subtitle->setText(downloadsSummaryText(*report, m_actions.now()));
    m_items->sectionModel()->setNow(m_actions.now());
}

void DownloadsReportView::showSection()
{
    const int index = int(m_section);
    if (m_sidebar->currentRow() != index)
        m_sidebar->setCurrentRow(index);
    m_picker->setCurrentIndex(index);
    const std::optional<DownloadReport> &report = m_controller.report();
    if (!report)
        return;
    const QDateTime now = m_actions.now();
    const int age = days(m_controller.threshold());
    for (DownloadsReportSection section : allDownloadsReportSections) {
        m_sidebar->item(int(section))->setData(countRole, qlonglong(sectionItems(*report, age, section, now).size()));
    }
    const DownloadReportItems items = sectionItems(*report, age, m_section, now);
    m_items->sectionModel()->setItems(items, now);
    m_items->sectionModel()->setSelection(m_controller.selectedItemIDs());
    m_sectionEmptySymbol->setPixmap(symbolIcon(sectionSymbol(m_section), AppTheme::textTertiary(), 28).pixmap(28, 28));
    m_sectionEmptyText->setText(emptySectionText(m_section));
    m_sectionContent->setCurrentWidget(items.isEmpty() ? m_sectionEmpty : static_cast<QWidget *>(m_items));
    const qsizetype issues = report->issues.size();
    m_unreadable->setVisible(issues > 0);
    m_unreadable->setText(issues > 0 ? unreadableFilesText(issues) : QString());
}

void DownloadsReportView::showSelection()
{
    const qsizetype selected = m_controller.selectedItemIDs().size();
    m_items->sectionModel()->setSelection(m_controller.selectedItemIDs());
    m_count->setText(selectionCountText(selected));
    m_clear->setEnabled(selected > 0 && !m_controller.isMovingToTrash());
    m_move->setEnabled(selected > 0 && !m_controller.isStale() && !m_controller.isMovingToTrash());
}

void DownloadsReportView::showFlags()
{
    m_refresh->setEnabled(!m_controller.isLoading() && !m_controller.isMovingToTrash());
    m_stale->setVisible(m_controller.isStale());
    m_items->sectionModel()->setSelectionDisabled(m_controller.isStale() || m_controller.isMovingToTrash());
    showSelection();
}

void DownloadsReportView::confirmMove()
{
    Confirmation confirmation;
    confirmation.objectName = u"downloads-move-confirmation"_s;
    confirmation.title = u"Move Selected Downloads to Trash?"_s;
    confirmation.text = u"Move Selected Downloads to Trash?"_s;
    confirmation.informativeText = moveConfirmationMessage(m_controller.selectedItemIDs().size());
    confirmation.buttons = {{u"Cancel"_s, QMessageBox::RejectRole, u"downloads-move-cancel"_s},
                            {u"Move to Trash"_s, QMessageBox::DestructiveRole, u"downloads-move-confirm"_s}};
    confirmation.defaultButton = 0;
    confirmation.escapeButton = 0;
    ConfirmationBox *box = openConfirmation(this, confirmation);
    m_confirmation = box;
    connect(box, &ConfirmationBox::chosen, this, [this](int chosen) {
        // Not bound to the sheet: the move completes after a close.
        if (chosen == 1)
            m_actions.moveSelectedToTrash();
    });
}

} // namespace tarnel
