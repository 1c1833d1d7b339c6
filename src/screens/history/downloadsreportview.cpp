/*
 * Builds the Downloads report sheet and keeps it in step with its presenter. The constructor makes
 * the widgets once; after that, the presenter's changed signal reaches apply, which updates the
 * widgets named by the changed parts from the screen it is given. User actions go the other way,
 * as calls to the presenter, and their effect comes back through apply. Sections and ages travel
 * as row numbers, so sidebar rows, picker segments and menu entries must stand in the order of
 * their enums. The width of the state pages decides between the sidebar and the picker.
 */
#include "screens/history/downloadsreportview.h"

#include "kits/ui/screenplacement.h"
#include "screens/history/downloaditemrow.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/confirmationbox.h"
#include "widgets/emptystate.h"
#include "widgets/layoutbuilder.h"
#include "widgets/segmentedcontrol.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

// The item data role for a section's number of files: showSection writes it and SectionRowDelegate
// reads it.
constexpr int countRole = Qt::UserRole + 1;

// A section row: the symbol and title, the number of files at the right.
class SectionRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class paints the row first, since its selection background would otherwise cover
    // the number.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The view uses one painter for its rows; without save and restore this font and pen would
        // carry over to whatever is painted next.
        painter->save();
        painter->setFont(AppTheme::captionFont());
        painter->setPen((option.state & QStyle::State_Selected) ? AppTheme::textPrimary() : AppTheme::textTertiary());
        // The right edge is drawn in by 10 pixels to keep the number off the border. A row without
        // a count yet reads as 0, because an empty QVariant converts to 0.
        painter->drawText(option.rect.adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(index.data(countRole).toLongLong()));
        painter->restore();
    }
    // Raises the height to at least 30; the 0 leaves the width to the base class.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, 30));
    }
};

// The sheet's scrolling page. A scroll area makes a page whose lines wrap
// as high as the page would like to be at its width, and the list of files
// would like more room than a low screen has: the page asks only for what
// its parts need at the width, the list takes what is left and scrolls
// itself, and the page scrolls only where even that does not fit.
class DownloadsSheetPage final : public QWidget {
public:
    using QWidget::QWidget;
    // Reports the layout's minimum height for the width rather than its preferred one. Before a
    // layout is attached there is nothing to measure, so the base class answers.
    int heightForWidth(int width) const override
    {
        return layout() ? layout()->minimumHeightForWidth(width) : QWidget::heightForWidth(width);
    }
};

} // namespace

DownloadsReportView::DownloadsReportView(DownloadsReportPresenter &presenter, QWidget *parent)
    : QDialog(parent)
    , m_presenter(presenter)
{
    setObjectName(u"downloads-report"_s);
    setWindowTitle(downloadsReportTitles().title);
    // Blocks the window the sheet belongs to, while the application's other windows stay usable.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumSheetSize);
    resize(idealSheetSize);

    // Where the screen's area is smaller than what the sheet holds, its
    // page scrolls, sideways too; the selection bar stays below it, in view.
    auto *content = new DownloadsSheetPage;
    content->setObjectName(u"downloads-sheet-page"_s);
    // header() and stateViews() also fill members such as m_subtitle, m_threshold and m_states, so
    // they have to run before the event filter is installed and before the first apply.
    layouting::Column{header(), divider(), layouting::stretched(stateViews(), 1)}.attachTo(content);
    QScrollArea *page = layouting::scrollPage(content, u"downloads-sheet-scroll"_s);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Kept as a member because showState hides it together with the bar; a divider left alone
    // would draw a line at the bottom of the sheet.
    m_barDivider = divider();
    layouting::Column{page, m_barDivider, selectionBar()}.attachTo(this);
    // The page gives the states their width only once it is shown, and
    // takes some of it for a scroll bar without the sheet changing size: the
    // layout follows the states' own width.
    m_states->installEventFilter(this);

    // Connected before the first apply, so a change that applying the screen sets off is not
    // missed. That apply passes every part, because the widgets start without content and later
    // deliveries name only what changed.
    connect(&presenter, &DownloadsReportPresenter::changed, this, &DownloadsReportView::apply);
    // Closing the sheet, by any means, is what marks it hidden.
    connect(this, &QDialog::finished, &presenter, &DownloadsReportPresenter::closed);
    // The relative texts ("scanned 5 minutes ago", "Downloaded 3 days ago")
    // as of the store's clock, without rebuilding the rows.

    apply(presenter.screen(), ChangeCoalescer::everything);
    orv::placeWithinScreen(*this);
}

DownloadsReportView::~DownloadsReportView() = default;

void DownloadsReportView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::windowFill());
}

QWidget *DownloadsReportView::header()
{
    using namespace layouting;
    const DownloadsReportTitles texts = downloadsReportTitles();
    // Wraps: the tagline that names Linux's package types is wider than the
    // narrowest sheet leaves beside the controls.
    m_subtitle = textLabel({}, AppTheme::captionFont(), AppTheme::textSecondary(), u"downloads-summary"_s, true);
    m_threshold = new QComboBox;
    m_threshold->setObjectName(u"downloads-threshold"_s);
    m_threshold->setFixedWidth(AppLayout::downloadsThresholdMenuWidth);
    m_threshold->setToolTip(texts.thresholdToolTip);
    m_threshold->setAccessibleName(ageThresholdTitle());
    // The menu's index is cast to and from DownloadAgeThreshold, so the entries must follow the
    // enum's values, counted from 0. A new age has to be added here at the place of its value.
    for (DownloadAgeThreshold threshold :
         {DownloadAgeThreshold::thirty, DownloadAgeThreshold::sixty, DownloadAgeThreshold::ninety})
        m_threshold->addItem(thresholdTitle(threshold));
    m_threshold->setCurrentIndex(int(m_presenter.screen().threshold));
    m_refresh = symbolButton(u"arrow.clockwise"_s, AppTheme::textSecondary(), 14, u"downloads-refresh"_s, texts.refresh,
                             texts.refresh);
    QPushButton *close = symbolButton(u"xmark.circle.fill"_s, AppTheme::textTertiary(), 16, u"downloads-close"_s,
                                      closeSheetToolTip(), texts.closeAccessibleName);

    QWidget *header = Row{margins(AppLayout::sheetMargin), Spacing{AppLayout::blockSpacing},
                          // The titles take the room the controls leave, so the subtitle
                          // wraps only when the sheet is too narrow for it.
                          stretched(Column{Spacing{AppLayout::textSpacing},
                                           textLabel(texts.title, AppTheme::headlineFont(), AppTheme::textPrimary()),
                                           m_subtitle}),
                          textLabel(ageThresholdTitle(), AppTheme::captionFont(), AppTheme::textSecondary()),
                          m_threshold, m_refresh, close}
                          .emerge();

    // activated is sent for a choice by the user, not for setCurrentIndex. showSection can
    // therefore set the menu without calling the presenter again.
    connect(m_threshold, &QComboBox::activated, this,
            [this](int index) { m_presenter.setThreshold(DownloadAgeThreshold(index)); });
    connect(m_refresh, &QPushButton::clicked, &m_presenter, &DownloadsReportPresenter::refresh);
    // reject ends the dialog through finished, the signal that tells the presenter the sheet was
    // closed.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return header;
}

// Makes the four pages, one for each DownloadsScreenState, and stacks them; showState picks the
// one to show.
QWidget *DownloadsReportView::stateViews()
{
    const DownloadsReportTitles texts = downloadsReportTitles();
    const EmptyStateScale scale = EmptyStateScale::page;

    m_loading = new EmptyState(scale, {.busy = true, .message = texts.loading}, u"downloads-loading"_s);

    QPushButton *retry = mainActionButton(texts.tryAgain, u"downloads-try-again"_s);
    // Trying again is the same call as the refresh button's, so both follow the presenter's one
    // path for reading Downloads.
    connect(retry, &QPushButton::clicked, &m_presenter, &DownloadsReportPresenter::refresh);
    // The message starts empty and is filled in by showState when there is an error to show.
    m_error = new EmptyState(scale,
                             {.symbol = u"folder.badge.questionmark"_s,
                              .symbolColor = AppTheme::costly(),
                              .title = texts.errorTitle,
                              .message = QString(),
                              .actions = retry},
                             u"downloads-error"_s);

    m_empty = new EmptyState(
        scale, {.symbol = u"arrow.down.circle"_s, .title = texts.emptyTitle, .message = downloadsEmptyMessage()},
        u"downloads-empty"_s);

    m_body = reportBody();
    // Only the state showing counts for the room the sheet needs: the
    // report's list gives way where the empty and error pages would not.
    m_states = new QWidget;
    m_stateLayout = layouting::Stack{{m_loading, m_error, m_empty, m_body}}.attachTo(m_states,
                                                                                     layouting::StackRoom::showingPage);
    return m_states;
}

// Holds both ways to choose a section, the sidebar beside the files and the picker above them.
// Both exist all the time and are kept on the same section by showSection; arrange shows one of
// them.
QWidget *DownloadsReportView::reportBody()
{
    using namespace layouting;
    m_sidebar = sectionSidebar();
    m_sidebarDivider = divider(Qt::Vertical);
    m_picker = sectionPicker();
    m_stale = staleNotice();
    m_sectionContent = sectionContent();
    // Stands outside the section's stack, so the note on unreadable files stays in view even when
    // the chosen section is empty.
    m_unreadable = textLabel({}, AppTheme::labelFont(), AppTheme::costly(), u"downloads-unreadable"_s, true);
    m_unreadable->setContentsMargins(margins(AppLayout::noticePadding).margins);
    QWidget *pane = Column{Row{margins(AppLayout::panelPadding), m_picker}.emerge(u"downloads-picker-row"_s), m_stale,
                           stretched(m_sectionContent, 1), m_unreadable}
                        .emerge();
    pane->setMinimumWidth(AppLayout::downloadsFilesMinimumWidth);
    // The sidebar and the files side by side, parted by a hairline: the
    // sidebar's width is fixed, so there is nothing to drag and no grip.
    QWidget *body = Row{m_sidebar, m_sidebarDivider, stretched(pane, 1)}.emerge(u"downloads-report-body"_s);

    // The signal also comes when showSection moves the row itself, and then passes on the section
    // the screen already has. The row is -1 when the list has no current row; cast to the enum,
    // that would be no section at all.
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setSection(DownloadsReportSection(row));
    });
    connect(m_picker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setSection(DownloadsReportSection(index)); });
    // m_items is made by sectionContent, so these connections have to come after that call.
    connect(m_items, &DownloadItemList::toggleRequested, this,
            [this](const QUuid &id) { m_presenter.toggleSelection(id); });
    // The list gives a row number, which means something only in the model as it stands now. The
    // item is looked up at once, before a new set of items can move the rows.
    connect(m_items, &DownloadItemList::revealRequested, this,
            [this](int row) { m_presenter.reveal(m_items->sectionModel()->item(row)); });
    return body;
}

QListWidget *DownloadsReportView::sectionSidebar()
{
    auto *sidebar = new QListWidget;
    sidebar->setObjectName(u"downloads-sections"_s);
    // A view does not take ownership of its delegate, so the sidebar is made its parent and
    // deletes it.
    sidebar->setItemDelegate(new SectionRowDelegate(sidebar));
    sidebar->setFrameShape(QFrame::NoFrame);
    sidebar->setFixedWidth(AppLayout::downloadsSectionListWidth);
    sidebar->setIconSize(QSize(14, 14));
    // The row number is the section's value: reportBody casts a row to a section, and showSection
    // finds a row by int(section). Sorting or leaving out rows here would break both.
    for (DownloadsReportSection section : allDownloadsReportSections) {
        auto *item = new QListWidgetItem(symbolIcon(sectionSymbol(section), AppTheme::textSecondary(), 14),
                                         sectionTitle(section));
        item->setData(Qt::AccessibleTextRole, sectionTitle(section));
        sidebar->addItem(item);
    }
    return sidebar;
}

SegmentedControl *DownloadsReportView::sectionPicker()
{
    auto *picker = new SegmentedControl;
    picker->setObjectName(u"downloads-section-picker"_s);
    picker->setAccessibleName(downloadsReportTitles().sectionPicker);
    // Segments follow the same order as the sidebar's rows, so one index serves both.
    for (DownloadsReportSection section : allDownloadsReportSections)
        picker->addSegment(sectionTitle(section), u"downloads-segment-"_s + rawValue(section));
    return picker;
}

QWidget *DownloadsReportView::staleNotice()
{
    using namespace layouting;
    QWidget *stale =
        Row{margins(AppLayout::noticePadding), Spacing{AppLayout::noteSymbolSpacing},
            symbolLabel(u"arrow.clockwise.circle"_s, AppTheme::costly(), 12),
            stretched(textLabel(downloadsStaleMessage(), AppTheme::captionFont(), AppTheme::costly(), {}, true), 1)}
            .emerge(u"downloads-stale"_s);
    fillBackground(stale, AppTheme::panelFill());
    return stale;
}

QStackedWidget *DownloadsReportView::sectionContent()
{
    using namespace layouting;
    // Title and symbol depend on the chosen section and are set by showSection.
    m_sectionEmpty = new EmptyState(EmptyStateScale::placeholder,
                                    {.title = QString(), .titleColor = AppTheme::textSecondary()},
                                    u"downloads-section-empty"_s);
    m_items = new DownloadItemList(new DownloadSectionModel);
    m_items->setObjectName(u"downloads-items"_s);
    return Stack{{m_sectionEmpty, m_items}}.emerge();
}

QWidget *DownloadsReportView::selectionBar()
{
    using namespace layouting;
    m_count = textLabel({}, AppTheme::captionFont(), AppTheme::textSecondary(), u"downloads-selection-count"_s);
    m_clear = borderedButton(clearSelectionTitle(), u"downloads-clear"_s);
    m_move = mainActionButton(downloadsReportTitles().moveToTrash, u"downloads-move"_s, ButtonLook::compact,
                              u"trash"_s);
    m_bar = Row{margins(AppLayout::panelPadding), Spacing{AppLayout::rowSpacing}, m_count, Stretch{1}, m_clear, m_move}
                .emerge(u"downloads-selection-bar"_s);
    connect(m_clear, &QPushButton::clicked, &m_presenter, &DownloadsReportPresenter::clearSelection);
    // The move button leads to the confirmation and not to the presenter, while Clear acts at once
    // because it touches no files.
    connect(m_move, &QPushButton::clicked, this, &DownloadsReportView::confirmMove);
    return m_bar;
}

// Runs each time the sheet is shown, not just once. The view passes this on as it is and leaves it
// to the presenter whether anything is read.
void DownloadsReportView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_presenter.opened();
}

// By the time the filter sees the resize event, m_states already has its new width, so arrange can
// read it directly. The event is passed on and still reaches m_states.
bool DownloadsReportView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_states && event->type() == QEvent::Resize)
        arrange();
    return QDialog::eventFilter(watched, event);
}

// Switches at downloadsWideMinimumWidth, measured on the state pages and not on the sheet: at 760
// the sidebar shows, at 759 the picker.
void DownloadsReportView::arrange()
{
    m_usesSidebar = downloadsUsesSidebar(m_states->width());
    m_sidebar->setVisible(m_usesSidebar);
    m_sidebarDivider->setVisible(m_usesSidebar);
    // Hides the picker's whole row, since hiding the picker alone would leave the row's padding as
    // a gap above the files.
    m_picker->parentWidget()->setVisible(!m_usesSidebar);
}

// The common way in for sidebar and picker. It changes no widget itself; both are brought into
// step when the presenter delivers the change.
void DownloadsReportView::setSection(DownloadsReportSection section)
{
    m_presenter.setSection(section);
}

// Parts are bits and may come together: 5 is statePart with flagsPart and runs showState,
// showFlags and showSelection. A part left out means its widgets are not touched, so a field of
// the screen must be shown under the part that is sent when it changes.
void DownloadsReportView::apply(const DownloadsReportScreen &screen, ChangeCoalescer::Parts parts)
{
    if (parts & DownloadsReportPresenter::statePart)
        showState(screen);
    if (parts & DownloadsReportPresenter::sectionPart)
        showSection(screen);
    // A passing minute touches the texts that depend on the time, and leaves items, selection and
    // page alone.
    if (parts & DownloadsReportPresenter::clockPart) {
        m_subtitle->setText(screen.subtitle);
        m_items->sectionModel()->setNow(screen.now);
    }
    if (parts & DownloadsReportPresenter::flagsPart)
        showFlags(screen);
    // Flags lead here as well, because showSelection also sets whether Clear and Move can be
    // pressed, and that can change while the selection stays the same.
    if (parts & (DownloadsReportPresenter::flagsPart | DownloadsReportPresenter::selectionPart))
        showSelection(screen);
}

void DownloadsReportView::showState(const DownloadsReportScreen &screen)
{
    // The report's page is the starting value, so the report case below has nothing left to do.
    QWidget *shown = m_body;
    switch (screen.state) {
    case DownloadsScreenState::loading:
        shown = m_loading;
        break;
    case DownloadsScreenState::error:
        m_error->setMessage(screen.errorMessage);
        shown = m_error;
        break;
    case DownloadsScreenState::empty:
        shown = m_empty;
        break;
    case DownloadsScreenState::report:
        break;
    }
    m_stateLayout->setCurrentWidget(shown);
    // Set in every state, since the subtitle is the tagline as long as there is no report.
    m_subtitle->setText(screen.subtitle);
    m_barDivider->setVisible(screen.showsSelectionBar);
    m_bar->setVisible(screen.showsSelectionBar);
}

// Sets the controls first, then the files. The controls are set even without a report, so the
// chosen section and age are already right when one arrives.
void DownloadsReportView::showSection(const DownloadsReportScreen &screen)
{
    if (m_threshold->currentIndex() != int(screen.threshold))
        m_threshold->setCurrentIndex(int(screen.threshold));
    const int index = int(screen.section);
    // The comparison keeps an unchanged row from being set again; a real change makes the list
    // send currentRowChanged, which goes on to the presenter.
    if (m_sidebar->currentRow() != index)
        m_sidebar->setCurrentRow(index);
    m_picker->setCurrentIndex(index);
    // No counts means no report. Going on would read past the end of the empty list in the loop
    // below, which needs one count for each section.
    if (screen.sectionCounts.isEmpty())
        return;
    for (DownloadsReportSection section : allDownloadsReportSections)
        m_sidebar->item(int(section))->setData(countRole, qlonglong(screen.sectionCounts.at(int(section))));
    m_items->sectionModel()->setItems(screen.items, screen.now);
    // A change of section alone does not run showSelection, so the new items get their selection
    // here.
    m_items->sectionModel()->setSelection(screen.selection);
    m_sectionEmpty->setSymbol(sectionSymbol(screen.section));
    m_sectionEmpty->setTitle(emptySectionText(screen.section));
    // The two widgets have different types; casting one to QWidget gives the conditional
    // expression a common type.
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

// selectionDisabled goes to the model of the list, while Clear and Move have flags of their own,
// set by showSelection.
void DownloadsReportView::showFlags(const DownloadsReportScreen &screen)
{
    m_refresh->setEnabled(screen.refreshEnabled);
    m_stale->setVisible(screen.showsStale);
    m_items->sectionModel()->setSelectionDisabled(screen.selectionDisabled);
}

// The number in the question is the size of the selection when the button is pressed. The
// selection itself is not handed over: moveSelectedToTrash takes no arguments and works from what
// the presenter holds. Any answer but confirmedAnswer leaves the files alone.
void DownloadsReportView::confirmMove()
{
    ConfirmationBox *box = openDestructiveConfirmation(this, u"downloads-move"_s,
                                                       moveConfirmationTexts(m_presenter.screen().selection.size()));
    m_confirmation = box;
    connect(box, &ConfirmationBox::chosen, this, [this](int chosen) {
        // Not bound to the sheet: the move completes after a close.
        if (chosen == confirmedAnswer)
            m_presenter.moveSelectedToTrash();
    });
}

// The view keeps a reference to the presenter, so the presenter has to exist first and outlive it.
// Making it the view's child gives both: QObject deletes children in its own destructor, after the
// view's destructor has run. From release() to setParent() nothing owns the presenter, so keep
// those steps together.
DownloadsReportView *makeDownloadsReportView(const AppParts &parts, QWidget *parent)
{
    auto *presenter = makeDownloadsReportPresenter(parts).release();
    auto *view = new DownloadsReportView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

} // namespace tarnel
