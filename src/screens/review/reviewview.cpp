#include "screens/review/reviewview.h"

#include "screens/review/cleanplandrawer.h"
#include "screens/review/planlist.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/viewpieces.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

// Lays a row out top to bottom while its widget is narrower than `width`.
class NarrowStacker final : public QObject {
public:
    NarrowStacker(QBoxLayout *layout, int width, QObject *parent) : QObject(parent), m_layout(layout), m_width(width) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const int width = static_cast<QResizeEvent *>(event)->size().width();
            const auto direction = width < m_width ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
            if (m_layout->direction() != direction)
                m_layout->setDirection(direction);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QBoxLayout *m_layout;
    int m_width;
};

} // namespace

namespace {

// A page in a vertical scroll area of its own: a window shorter than the
// page's minimum scrolls it instead of squeezing its parts over each other.
QScrollArea *scrollingPage(QWidget *page)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(page->objectName() + u"-scroll"_s);
    // Not a Tab stop: the keyboard goes to the page's controls.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(page);
    // setWidget turns the page's background on; the gradient shows through.
    page->setAutoFillBackground(false);
    return scroll;
}

QWidget *filler(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return widget;
}

} // namespace

ReviewView::ReviewView(ReviewPresenter &presenter, QWidget *parent) : QWidget(parent), m_presenter(presenter)
{
    setObjectName(u"review-screen"_s);
    m_pages = new QStackedLayout(this);
    // The width decides the layout, so the wide layout's own minimum must
    // not keep the screen from narrowing into the stacked one.
    m_pages->setSizeConstraint(QLayout::SetNoConstraint);
    m_emptyPage = buildEmptyPage();
    m_scanNeededPage = buildScanNeededPage();
    m_planPage = buildPlanPage();
    for (QWidget *page : {m_emptyPage, m_scanNeededPage, m_planPage})
        m_pages->addWidget(scrollingPage(page));
    applyLayout(true);

    connect(&presenter, &ReviewPresenter::changed, this, &ReviewView::apply);
    // The rows follow at once, and only the rows that changed.
    connect(&presenter, &ReviewPresenter::rowsSelectionChanged, m_model, &PlanListModel::selectionChanged);
    // "Last scanned 3 minutes ago" follows the clock while the page shows.
    refreshNow();
}

void ReviewView::refreshNow()
{
    m_presenter.refreshNow();
}

QWidget *ReviewView::buildEmptyPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"review-empty"_s);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin,
                               AppLayout::screenMargin);
    layout->setSpacing(AppLayout::emptyStateSpacing);
    layout->addWidget(filler(page), 1);
    m_emptySymbol = symbolLabel(u"checklist"_s, AppTheme::textTertiary(), 34, {}, page);
    layout->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_emptyTitle = textLabel(QString(), AppTheme::headlineFont(), AppTheme::textPrimary());
    m_emptyTitle->setObjectName(u"review-empty-title"_s);
    layout->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyMessage = textLabel(QString(), AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true);
    m_emptyMessage->setObjectName(u"review-empty-message"_s);
    addCentredWrapped(layout, m_emptyMessage, 480);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppLayout::rowSpacing);
    buttons->addStretch(1);
    QPushButton *overview = mainActionButton(review::reviewLabels().goToOverview, u"review-go-overview"_s,
                                             ButtonLook::padded, std::nullopt, page);
    QPushButton *settings = borderedButton(review::reviewLabels().scanSettings, u"review-scan-settings"_s,
                                           ButtonLook::padded, std::nullopt, page);
    buttons->addWidget(overview);
    buttons->addWidget(settings);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(filler(page), 1);
    connect(overview, &QPushButton::clicked, &m_presenter, &ReviewPresenter::showOverview);
    connect(settings, &QPushButton::clicked, &m_presenter, &ReviewPresenter::showScanSettings);
    return page;
}

QWidget *ReviewView::buildScanNeededPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"review-scan-needed"_s);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin,
                               AppLayout::screenMargin);
    layout->setSpacing(AppLayout::emptyStateSpacing);
    layout->addWidget(filler(page), 1);
    layout->addWidget(symbolLabel(u"arrow.clockwise.circle"_s, AppTheme::costly(), 38, {}, page), 0, Qt::AlignHCenter);
    layout->addWidget(
        textLabel(review::reviewLabels().scanNeededTitle, AppTheme::headlineFont(), AppTheme::textPrimary()), 0,
        Qt::AlignHCenter);
    m_scanNeededMessage = textLabel(QString(), AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true);
    m_scanNeededMessage->setObjectName(u"review-scan-needed-message"_s);
    addCentredWrapped(layout, m_scanNeededMessage, 440);
    m_lastScan = textLabel(QString(), AppTheme::labelFont(), AppTheme::textTertiary());
    m_lastScan->setObjectName(u"review-last-scan"_s);
    layout->addWidget(m_lastScan, 0, Qt::AlignHCenter);
    QPushButton *scanAgain = mainActionButton(review::reviewLabels().scanAgain, u"review-scan-again"_s,
                                              ButtonLook::padded, std::nullopt, page);
    m_scanAgain = scanAgain;
    layout->addWidget(scanAgain, 0, Qt::AlignHCenter);
    layout->addWidget(filler(page), 1);
    connect(scanAgain, &QPushButton::clicked, &m_presenter, &ReviewPresenter::scanAgain);
    return page;
}

QWidget *ReviewView::buildHeader()
{
    const review::ReviewLabels labels = review::reviewLabels();
    m_header = new QWidget;
    // Only the list gives up height when the screen is short.
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_headerLayout = new QVBoxLayout(m_header);
    m_headerLayout->setSpacing(AppLayout::sectionSpacing);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(AppLayout::titleSpacing);
    titles->addWidget(textLabel(labels.title, AppTheme::largeTitleFont(), AppTheme::textPrimary()));
    titles->addWidget(textLabel(labels.subtitle, AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true));
    m_headerLayout->addLayout(titles);

    auto *focusContent = new QWidget;
    auto *focusRow = new QHBoxLayout(focusContent);
    focusRow->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                                 AppLayout::panelPadding);
    focusRow->setSpacing(AppLayout::rowSpacing);
    focusRow->addWidget(symbolLabel(u"rectangle.3.group"_s, AppTheme::accent(), 20));
    auto *focusTexts = new QVBoxLayout;
    focusTexts->setSpacing(AppLayout::textSpacing);
    focusTexts->addWidget(textLabel(labels.focusCaption, AppTheme::labelFont(), AppTheme::textTertiary()));
    m_focusTitle = textLabel(QString(), AppTheme::subheadlineFont(), AppTheme::textPrimary(), {}, true);
    m_focusTitle->setObjectName(u"review-focus-title"_s);
    focusTexts->addWidget(m_focusTitle);
    focusTexts->addWidget(textLabel(labels.focusNote, AppTheme::labelFont(), AppTheme::textSecondary(), {}, true));
    focusRow->addLayout(focusTexts, 1);
    QPushButton *clearFilter = borderedButton(labels.clearFilter, u"review-clear-filter"_s, ButtonLook::padded);
    clearFilter->setFont(AppTheme::captionFont());
    focusRow->addWidget(clearFilter);
    m_focusBanner = glassPanel(focusContent, AppLayout::panelRadius, AppTheme::panelFill());
    m_focusBanner->setObjectName(u"review-focus"_s);
    m_headerLayout->addWidget(m_focusBanner);

    auto *barContent = new QWidget;
    auto *bar = new QBoxLayout(QBoxLayout::LeftToRight, barContent);
    bar->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                            AppLayout::panelPadding);
    bar->setSpacing(AppLayout::rowSpacing);
    // In a narrow column the buttons would squeeze the headline into a
    // column of single words; there they go below it.
    barContent->installEventFilter(new NarrowStacker(bar, 560, barContent));
    auto *barTexts = new QVBoxLayout;
    barTexts->setSpacing(AppLayout::textSpacing);
    m_headline = textLabel(QString(), AppTheme::subheadlineFont(), AppTheme::textPrimary());
    m_headline->setObjectName(u"review-selection-headline"_s);
    m_headline->setAccessibleName(labels.selectionAccessibleName);
    m_headline->setWordWrap(true);
    barTexts->addWidget(m_headline);
    barTexts->addWidget(textLabel(labels.selectSafeNote, AppTheme::captionFont(), AppTheme::textSecondary(), {}, true));
    bar->addLayout(barTexts, 1);
    auto *barButtons = new QHBoxLayout;
    barButtons->setSpacing(AppLayout::rowSpacing);
    barButtons->addStretch(1);
    bar->addLayout(barButtons);
    m_clearSelection = borderedButton(labels.clearSelection, u"review-clear-selection"_s, ButtonLook::padded,
                                      u"xmark.circle"_s);
    m_clearSelection->setAccessibleDescription(labels.clearSelectionHint);
    m_clearSelection->setToolTip(m_clearSelection->accessibleDescription());
    barButtons->addWidget(m_clearSelection);
    m_selectSafe = borderedButton(review::selectButtonTitle(false), u"review-select-safe"_s, ButtonLook::padded,
                                  u"checkmark.circle"_s);
    m_selectSafe->setAccessibleDescription(labels.selectSafeHint);
    m_selectSafe->setToolTip(m_selectSafe->accessibleDescription());
    barButtons->addWidget(m_selectSafe);
    m_headerLayout->addWidget(glassPanel(barContent, AppLayout::panelRadius, AppTheme::panelFill()));

    connect(clearFilter, &QPushButton::clicked, &m_presenter, &ReviewPresenter::clearFocus);
    connect(m_clearSelection, &QPushButton::clicked, &m_presenter, &ReviewPresenter::clearSelection);
    connect(m_selectSafe, &QPushButton::clicked, &m_presenter, &ReviewPresenter::selectSafe);
    return m_header;
}

QWidget *ReviewView::buildFocusEmptyPanel()
{
    const review::ReviewLabels labels = review::reviewLabels();
    auto *holder = new QWidget;
    m_focusEmptyLayout = new QVBoxLayout(holder);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin,
                               AppLayout::screenMargin);
    layout->setSpacing(AppLayout::rowSpacing);
    layout->addWidget(symbolLabel(u"line.3.horizontal.decrease.circle"_s, AppTheme::textTertiary(), 30), 0,
                      Qt::AlignHCenter);
    layout->addWidget(textLabel(labels.noMatchTitle, AppTheme::headlineFont(), AppTheme::textPrimary()), 0,
                      Qt::AlignHCenter);
    addCentredWrapped(
        layout, textLabel(labels.noMatchMessage, AppTheme::captionFont(), AppTheme::textSecondary(), {}, true), 480);
    QPushButton *showAll = mainActionButton(labels.showAll, u"review-show-all"_s, ButtonLook::padded);
    layout->addWidget(showAll, 0, Qt::AlignHCenter);
    GlassPanel *panel = glassPanel(content, AppLayout::panelRadius, AppTheme::panelFill());
    panel->setObjectName(u"review-focus-empty"_s);
    m_focusEmptyLayout->addWidget(panel);
    m_focusEmptyLayout->addStretch(1);
    connect(showAll, &QPushButton::clicked, &m_presenter, &ReviewPresenter::clearFocus);
    m_focusEmpty = holder;
    return holder;
}

QWidget *ReviewView::buildPlanPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"review-plan"_s);
    m_planLayout = new QBoxLayout(QBoxLayout::LeftToRight, page);
    m_planLayout->setContentsMargins(0, 0, 0, 0);

    auto *left = new QWidget(page);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(buildHeader());
    m_model = new PlanListModel(this);
    m_list = new PlanListView(m_model);
    connect(m_list, &PlanListView::toggled, &m_presenter, &ReviewPresenter::toggle);
    // However short the window, the list keeps room for a few rows; the page
    // scrolls instead.
    m_list->setMinimumHeight(review::listMinimumHeight);
    m_listStack = new QStackedWidget;
    m_listStack->addWidget(m_list);
    m_listStack->addWidget(buildFocusEmptyPanel());
    leftLayout->addWidget(m_listStack, 1);

    m_divider = divider();
    m_divider->setParent(page);

    m_drawerHolder = new QWidget(page);
    m_drawerHolder->setObjectName(u"review-drawer-holder"_s);
    QPalette holderPalette = m_drawerHolder->palette();
    holderPalette.setColor(QPalette::Window, AppTheme::panelFill());
    m_drawerHolder->setPalette(holderPalette);
    m_drawerLayout = new QVBoxLayout(m_drawerHolder);
    m_drawer = new CleanPlanDrawer(m_drawerHolder);
    connect(m_drawer, &CleanPlanDrawer::primaryActionRequested, &m_presenter, &ReviewPresenter::moveSelectedToTrash);
    connect(m_drawer, &CleanPlanDrawer::exportPlanRequested, &m_presenter, &ReviewPresenter::exportPlan);
    m_drawerLayout->addWidget(m_drawer);

    m_planLayout->addWidget(left, 1);
    m_planLayout->addWidget(m_divider);
    m_planLayout->addWidget(m_drawerHolder);
    return page;
}

void ReviewView::showPage(QWidget *page)
{
    for (QWidget *holder = page; holder; holder = holder->parentWidget()) {
        if (m_pages->indexOf(holder) >= 0) {
            m_pages->setCurrentWidget(holder);
            return;
        }
    }
}

void ReviewView::applyLayout(bool wide)
{
    m_wide = wide;
    const int padding = wide ? AppLayout::screenMargin : AppLayout::narrowScreenMargin;
    m_planLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_planLayout->setSpacing(wide ? AppLayout::sectionSpacing : 0);
    m_planLayout->setAlignment(m_drawerHolder, wide ? Qt::AlignTop : Qt::Alignment());
    m_divider->setVisible(!wide);
    m_drawerHolder->setAutoFillBackground(!wide);
    m_drawerLayout->setContentsMargins(
        wide ? 0 : AppLayout::narrowScreenMargin, wide ? AppLayout::screenMargin : AppLayout::narrowScreenMargin,
        wide ? AppLayout::screenMargin : AppLayout::narrowScreenMargin, wide ? 0 : AppLayout::narrowScreenMargin);
    m_drawerHolder->setSizePolicy(QSizePolicy::Preferred, wide ? QSizePolicy::Preferred : QSizePolicy::Minimum);
    m_headerLayout->setContentsMargins(padding, padding, padding, 0);
    m_focusEmptyLayout->setContentsMargins(padding, AppLayout::sectionSpacing, padding, padding);
    m_list->rowDelegate()->setEdgePadding(padding);
    CleanPlanDrawerState state = m_drawer->state();
    state.fixedWidth = wide ? std::optional<int>(review::wideDrawerWidth) : std::nullopt;
    m_drawer->setState(state);
    m_list->doItemsLayout();
}

void ReviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = review::isWideLayout(width());
    if (wide != m_wide)
        applyLayout(wide);
}

void ReviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

void ReviewView::apply(const ReviewScreen &screen, ChangeCoalescer::Parts parts)
{
    ++m_refreshes;
    m_state = screen.state;
    switch (screen.state) {
    case review::ScreenState::empty:
        setSymbol(m_emptySymbol, screen.empty.symbol,
                  screen.empty.scanned ? AppTheme::safe() : AppTheme::textTertiary(), 34);
        m_emptyTitle->setText(screen.empty.title);
        m_emptyMessage->setText(screen.empty.message);
        showPage(m_emptyPage);
        return;
    case review::ScreenState::scanNeeded:
        m_scanNeededMessage->setText(screen.scanNeeded.message);
        m_scanAgain->setVisible(screen.scanNeeded.offersScanAgain);
        m_lastScan->setText(screen.lastScan.value_or(QString()));
        m_lastScan->setVisible(screen.lastScan.has_value());
        showPage(m_scanNeededPage);
        return;
    case review::ScreenState::plan:
        break;
    }

    if (parts & ReviewPresenter::listPart) {
        ++m_listResets;
        m_model->setEntries(screen.artefacts, screen.entries, screen.authorized, m_presenter.selectedIDs());
        m_listStack->setCurrentWidget(screen.focusHidesEverything ? m_focusEmpty : static_cast<QWidget *>(m_list));
        m_focusBanner->setVisible(screen.focusTitle.has_value());
        if (screen.focusTitle)
            m_focusTitle->setText(*screen.focusTitle);
    }

    m_headline->setText(screen.headline.text);
    m_headline->setAccessibleDescription(screen.headline.accessibilityValue);
    setTextColor(m_headline, screen.headline.highlighted ? AppTheme::accent() : AppTheme::textPrimary());
    m_clearSelection->setVisible(screen.showsClearSelection);
    m_clearSelection->setEnabled(screen.clearSelectionEnabled);
    if (m_selectSafe->accessibleName() != screen.selectSafeTitle)
        setButtonTitle(m_selectSafe, screen.selectSafeTitle);
    m_selectSafe->setEnabled(screen.selectSafeEnabled);

    CleanPlanDrawerState state = screen.drawer;
    state.fixedWidth = m_wide ? std::optional<int>(review::wideDrawerWidth) : std::nullopt;
    m_drawer->setState(state);
    showPage(m_planPage);
}

} // namespace tarnel
