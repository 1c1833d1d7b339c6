#include "screens/history/downloadsreportview.h"

#include "screens/history/downloaditemrow.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/busyindicator.h"
#include "widgets/confirmationbox.h"
#include "widgets/segmentedcontrol.h"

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

DownloadsReportView::DownloadsReportView(DownloadsReportPresenter &presenter, QWidget *parent)
    : QDialog(parent)
    , m_presenter(presenter)
{
    setObjectName(u"downloads-report"_s);
    setWindowTitle(downloadsReportTitles().title);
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

    connect(&presenter, &DownloadsReportPresenter::changed, this, &DownloadsReportView::apply);
    // Closing the sheet, by any means, is what marks it hidden.
    connect(this, &QDialog::finished, &presenter, &DownloadsReportPresenter::closed);
    // The relative texts ("scanned 5 minutes ago", "Downloaded 3 days ago")
    // as of the store's clock, without rebuilding the rows.

    apply(presenter.screen(), ChangeCoalescer::everything);
}

DownloadsReportView::~DownloadsReportView() = default;

void DownloadsReportView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::windowFill());
}

QWidget *DownloadsReportView::header()
{
    const DownloadsReportTitles texts = downloadsReportTitles();
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(AppLayout::sheetMargin, AppLayout::sheetMargin, AppLayout::sheetMargin,
                            AppLayout::sheetMargin);
    row->setSpacing(AppLayout::blockSpacing);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(AppLayout::textSpacing);
    titles->addWidget(textLabel(texts.title, AppTheme::headlineFont(), AppTheme::textPrimary()));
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
    m_threshold->setToolTip(texts.thresholdToolTip);
    m_threshold->setAccessibleName(u"Age"_s);
    for (DownloadAgeThreshold threshold :
         {DownloadAgeThreshold::thirty, DownloadAgeThreshold::sixty, DownloadAgeThreshold::ninety})
        m_threshold->addItem(thresholdTitle(threshold));
    m_threshold->setCurrentIndex(int(m_presenter.screen().threshold));
    connect(m_threshold, &QComboBox::activated, this,
            [this](int index) { m_presenter.setThreshold(DownloadAgeThreshold(index)); });
    row->addWidget(m_threshold);

    m_refresh = symbolButton(u"arrow.clockwise"_s, AppTheme::textSecondary(), 14, u"downloads-refresh"_s, texts.refresh,
                             texts.refresh);
    connect(m_refresh, &QPushButton::clicked, &m_presenter, &DownloadsReportPresenter::refresh);
    row->addWidget(m_refresh);
    QPushButton *close = symbolButton(u"xmark.circle.fill"_s, AppTheme::textTertiary(), 16, u"downloads-close"_s,
                                      u"Close"_s, texts.closeAccessibleName);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget *DownloadsReportView::stateViews()
{
    const DownloadsReportTitles texts = downloadsReportTitles();
    m_states = new QStackedWidget;

    auto *progress = new BusyIndicator;
    m_loading = centredState(u"downloads-loading"_s,
                             {progress, textLabel(texts.loading, AppTheme::bodyFont(), AppTheme::textSecondary())});
    m_states->addWidget(m_loading);

    m_errorMessage = centredText({}, AppTheme::bodyFont(), AppTheme::textSecondary(), 440,
                                 u"downloads-error-message"_s);
    QPushButton *retry = mainActionButton(texts.tryAgain, u"downloads-try-again"_s);
    connect(retry, &QPushButton::clicked, &m_presenter, &DownloadsReportPresenter::refresh);
    m_error = centredState(u"downloads-error"_s,
                           {symbolLabel(u"folder.badge.questionmark"_s, AppTheme::costly(), 34),
                            textLabel(texts.errorTitle, AppTheme::headlineFont(), AppTheme::textPrimary()),
                            m_errorMessage, retry});
    m_states->addWidget(m_error);

    m_empty = centredState(
        u"downloads-empty"_s,
        {symbolLabel(u"arrow.down.circle"_s, AppTheme::textTertiary(), 34),
         textLabel(texts.emptyTitle, AppTheme::headlineFont(), AppTheme::textPrimary()),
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
    m_picker->setAccessibleName(downloadsReportTitles().sectionPicker);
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
            [this](const QUuid &id) { m_presenter.toggleSelection(id); });
    connect(m_items, &DownloadItemList::revealRequested, this,
            [this](int row) { m_presenter.reveal(m_items->sectionModel()->item(row)); });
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
    connect(m_clear, &QPushButton::clicked, &m_presenter, &DownloadsReportPresenter::clearSelection);
    row->addWidget(m_clear);
    m_move = mainActionButton(downloadsReportTitles().moveToTrash, u"downloads-move"_s, ButtonLook::compact,
                              u"trash"_s);
    connect(m_move, &QPushButton::clicked, this, &DownloadsReportView::confirmMove);
    row->addWidget(m_move);
    return m_bar;
}

void DownloadsReportView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_presenter.opened();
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
    m_presenter.setSection(section);
}

void DownloadsReportView::apply(const DownloadsReportScreen &screen, ChangeCoalescer::Parts parts)
{
    if (parts & DownloadsReportPresenter::statePart)
        showState(screen);
    if (parts & DownloadsReportPresenter::sectionPart)
        showSection(screen);
    if (parts & DownloadsReportPresenter::clockPart) {
        m_subtitle->setText(screen.subtitle);
        m_items->sectionModel()->setNow(screen.now);
    }
    if (parts & DownloadsReportPresenter::flagsPart)
        showFlags(screen);
    if (parts & (DownloadsReportPresenter::flagsPart | DownloadsReportPresenter::selectionPart))
        showSelection(screen);
}

void DownloadsReportView::showState(const DownloadsReportScreen &screen)
{
    switch (screen.state) {
    case DownloadsScreenState::loading:
        m_states->setCurrentWidget(m_loading);
        break;
    case DownloadsScreenState::error:
        m_errorMessage->setText(screen.errorMessage);
        m_states->setCurrentWidget(m_error);
        break;
    case DownloadsScreenState::empty:
        m_states->setCurrentWidget(m_empty);
        break;
    case DownloadsScreenState::report:
        m_states->setCurrentWidget(m_body);
        break;
    }
    m_subtitle->setText(screen.subtitle);
    m_barDivider->setVisible(screen.showsSelectionBar);
    m_bar->setVisible(screen.showsSelectionBar);
}

void DownloadsReportView::showSection(const DownloadsReportScreen &screen)
{
    if (m_threshold->currentIndex() != int(screen.threshold))
        m_threshold->setCurrentIndex(int(screen.threshold));
    const int index = int(screen.section);
    if (m_sidebar->currentRow() != index)
        m_sidebar->setCurrentRow(index);
    m_picker->setCurrentIndex(index);
    if (screen.sectionCounts.isEmpty())
        return;
    for (DownloadsReportSection section : allDownloadsReportSections)
        m_sidebar->item(int(section))->setData(countRole, qlonglong(screen.sectionCounts.at(int(section))));
    m_items->sectionModel()->setItems(screen.items, screen.now);
    m_items->sectionModel()->setSelection(screen.selection);
    m_sectionEmptySymbol->setPixmap(
        symbolIcon(sectionSymbol(screen.section), AppTheme::textTertiary(), 28).pixmap(28, 28));
    m_sectionEmptyText->setText(emptySectionText(screen.section));
    m_sectionContent->setCurrentWidget(screen.items.isEmpty() ? m_sectionEmpty : static_cast<QWidget *>(m_items));
    m_unreadable->setVisible(!screen.unreadableText.isEmpty());
    m_unreadable->setText(screen.unreadableText);
}

void DownloadsReportView::showSelection(const DownloadsReportScreen &screen)
{
    m_items->sectionModel()->setSelection(screen.selection);
    m_count->setText(screen.selectionCount);
    m_clear->setEnabled(screen.clearEnabled);
    m_move->setEnabled(screen.moveEnabled);
}

void DownloadsReportView::showFlags(const DownloadsReportScreen &screen)
{
    m_refresh->setEnabled(screen.refreshEnabled);
    m_stale->setVisible(screen.showsStale);
    m_items->sectionModel()->setSelectionDisabled(screen.selectionDisabled);
}

void DownloadsReportView::confirmMove()
{
    Confirmation confirmation;
    confirmation.objectName = u"downloads-move-confirmation"_s;
    confirmation.title = moveConfirmationTitle();
    confirmation.text = moveConfirmationTitle();
    confirmation.informativeText = moveConfirmationMessage(m_presenter.screen().selection.size());
    confirmation.buttons = {
        {u"Cancel"_s, QMessageBox::RejectRole, u"downloads-move-cancel"_s},
        {downloadsReportTitles().moveToTrash, QMessageBox::DestructiveRole, u"downloads-move-confirm"_s}};
    confirmation.defaultButton = 0;
    confirmation.escapeButton = 0;
    ConfirmationBox *box = openConfirmation(this, confirmation);
    m_confirmation = box;
    connect(box, &ConfirmationBox::chosen, this, [this](int chosen) {
        // Not bound to the sheet: the move completes after a close.
        if (chosen == 1)
            m_presenter.moveSelectedToTrash();
    });
}

DownloadsReportView *makeDownloadsReportView(const AppParts &parts, QWidget *parent)
{
    auto *presenter = makeDownloadsReportPresenter(parts).release();
    auto *view = new DownloadsReportView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

} // namespace tarnel
