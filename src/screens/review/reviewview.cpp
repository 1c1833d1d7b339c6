/*
 * Builds the three pages of the Review screen and fills the one that each delivery of the
 * presenter names. Buttons and rows call the presenter's intents directly, and their effect
 * returns through `apply`, so the view decides nothing about the selection or the plan itself.
 * What the view does own is geometry: `applyLayout` switches between drawer beside list and drawer
 * below it, and `fitListToPage` decides whether the list or the whole page scrolls. Both use
 * widgets that the build methods store in members, so the pages must be built before either runs.
 */
#include "screens/review/reviewview.h"

#include "kits/ui/focuswatch.h"
#include "kits/ui/scrollpage.h"
#include "screens/review/cleanplandrawer.h"
#include "screens/review/planlist.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/emptystate.h"
#include "widgets/fittedtext.h"
#include "widgets/layoutbuilder.h"
#include "widgets/viewpieces.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnel {

using namespace layouting;

namespace {

// Lays a row out top to bottom while its widget is narrower than `width`.
class NarrowStacker final : public QObject {
public:
    // The layout is only borrowed. The parent should be the widget that holds it, so that the
    // filter goes when the widget does.
    NarrowStacker(QBoxLayout *layout, int width, QObject *parent) : QObject(parent), m_layout(layout), m_width(width) {}

protected:
    // The limit itself counts as wide: with 560, a width of 560 keeps the row and 559 stacks it.
    // The direction is set only when it differs, which spares a new layout pass at each resize,
    // and the event is passed on so that the widget still handles it.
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

ReviewView::ReviewView(ReviewPresenter &presenter, QWidget *parent) : QWidget(parent), m_presenter(presenter)
{
    setObjectName(u"review-screen"_s);
    // Built first, since the event filters, the connections and `applyLayout` below all use
    // members set in these calls.
    m_emptyPage = buildEmptyPage();
    m_scanNeededPage = buildScanNeededPage();
    m_planPage = buildPlanPage();
    // A window shorter than a page's minimum scrolls the page instead of
    // squeezing its parts over each other.
    QList<QWidget *> scrolled;
    for (QWidget *page : QList<QWidget *>{m_emptyPage, m_scanNeededPage})
        scrolled.append(scrollPage(page, page->objectName() + u"-scroll"_s));
    // Kept in a member, unlike the other two scroll areas, because `fitListToPage` measures its
    // viewport.
    m_planScroll = scrollPage(m_planPage, m_planPage->objectName() + u"-scroll"_s);
    scrolled.append(m_planScroll);
    m_pages = Stack{scrolled}.attachTo(this);
    // One scroll per page: the list scrolls where the page holds it at its
    // smallest, else the page does (fitListToPage).
    m_planScroll->viewport()->installEventFilter(this);
    // The page's layout requests tell when the header, the banner or the drawer may have changed
    // height, which a resize of the viewport would not.
    m_planPage->installEventFilter(this);
    connect(m_list, &PlanListView::entriesHeightChanged, this, &ReviewView::fitListToPage);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &ReviewView::showCurrentRow);
    // The width decides the layout, so the wide layout's own minimum must
    // not keep the screen from narrowing into the stacked one.
    m_pages->setSizeConstraint(QLayout::SetNoConstraint);
    // Gives `m_wide` and the margins a definite start before the real width is known.
    // `resizeEvent` acts only on a difference from `m_wide`, so it corrects this if the screen
    // turns out narrow.
    applyLayout(true);

    // Connected before the `refreshNow` at the end, whose delivery would otherwise reach nobody
    // and leave the pages blank.
    connect(&presenter, &ReviewPresenter::changed, this, &ReviewView::apply);
    // The rows whose selection changed follow in the same delivery as the
    // rest, and only they.
    connect(&presenter, &ReviewPresenter::rowsSelectionChanged, m_model, &PlanListModel::selectionChanged);
    // "Last scanned 3 minutes ago" follows the clock while the page shows.
    refreshNow();
}

void ReviewView::refreshNow()
{
    m_presenter.refreshNow();
}

EmptyState *ReviewView::buildEmptyPage()
{
    QPushButton *overview = mainActionButton(review::reviewLabels().goToOverview, u"review-go-overview"_s,
                                             ButtonLook::padded);
    QPushButton *settings = borderedButton(review::reviewLabels().scanSettings, u"review-scan-settings"_s,
                                           ButtonLook::padded);
    // The title and message stay empty here; `apply` sets them along with the symbol, depending on
    // whether a scan has been made.
    auto *page = new EmptyState(EmptyStateScale::page,
                                {.symbol = u"checklist"_s,
                                 .title = QString(),
                                 .message = QString(),
                                 .actions = Row{Spacing{AppLayout::rowSpacing}, overview, settings}.emerge()},
                                u"review-empty"_s, this);
    connect(overview, &QPushButton::clicked, &m_presenter, &ReviewPresenter::showOverview);
    connect(settings, &QPushButton::clicked, &m_presenter, &ReviewPresenter::showScanSettings);
    return page;
}

EmptyState *ReviewView::buildScanNeededPage()
{
    // Starts empty; `apply` hides it when there is no last scan to tell of.
    m_lastScan = textLabel(QString(), AppTheme::labelFont(), AppTheme::textTertiary());
    m_lastScan->setObjectName(u"review-last-scan"_s);
    m_scanAgain = mainActionButton(review::reviewLabels().scanAgain, u"review-scan-again"_s, ButtonLook::padded);
    auto *page = new EmptyState(EmptyStateScale::screen,
                                {.symbol = u"arrow.clockwise.circle"_s,
                                 .symbolColor = AppTheme::costly(),
                                 .title = review::reviewLabels().scanNeededTitle,
                                 .message = QString(),
                                 .below = {m_lastScan},
                                 .actions = m_scanAgain},
                                u"review-scan-needed"_s, this);
    connect(m_scanAgain, &QPushButton::clicked, &m_presenter, &ReviewPresenter::scanAgain);
    return page;
}

QWidget *ReviewView::buildHeader()
{
    const review::ReviewLabels labels = review::reviewLabels();
    // Kept in a member because its text changes with the focus, while the caption and note around
    // it are fixed.
    m_focusTitle = textLabel(QString(), AppTheme::subheadlineFont(), AppTheme::textPrimary(), {}, true);
    m_focusTitle->setObjectName(u"review-focus-title"_s);
    QPushButton *clearFilter = borderedButton(labels.clearFilter, u"review-clear-filter"_s, ButtonLook::padded);
    clearFilter->setFont(AppTheme::captionFont());
    m_focusBanner = glass(
        Row{margins(AppLayout::panelPadding), Spacing{AppLayout::rowSpacing},
            symbolLabel(u"rectangle.3.group"_s, AppTheme::accent(), 20),
            stretched(Column{Spacing{AppLayout::textSpacing},
                             textLabel(labels.focusCaption, AppTheme::labelFont(), AppTheme::textTertiary()),
                             m_focusTitle,
                             textLabel(labels.focusNote, AppTheme::labelFont(), AppTheme::textSecondary(), {}, true)}),
            clearFilter},
        AppLayout::panelRadius, AppTheme::panelFill(), u"review-focus"_s);

    m_header = new QWidget;
    // Only the list gives up height when the screen is short.
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // `bindTo` keeps the column's layout in `m_headerLayout`, whose margins `applyLayout` sets
    // later. None are given here, as they differ between the wide and the stacked layout.
    Column{Spacing{AppLayout::sectionSpacing},
           Column{Spacing{AppLayout::titleSpacing},
                  textLabel(labels.title, AppTheme::largeTitleFont(), AppTheme::textPrimary()),
                  textLabel(labels.subtitle, AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true)},
           m_focusBanner, glassPanel(buildSelectionBar(), AppLayout::panelRadius, AppTheme::panelFill())}
        .bindTo(m_headerLayout)
        .attachTo(m_header);

    connect(clearFilter, &QPushButton::clicked, &m_presenter, &ReviewPresenter::clearFocus);
    return m_header;
}

QWidget *ReviewView::buildSelectionBar()
{
    const review::ReviewLabels labels = review::reviewLabels();
    m_headline = textLabel(QString(), AppTheme::subheadlineFont(), AppTheme::textPrimary());
    m_headline->setObjectName(u"review-selection-headline"_s);
    m_headline->setAccessibleName(labels.selectionAccessibleName);
    m_headline->setWordWrap(true);
    m_clearSelection = borderedButton(labels.clearSelection, u"review-clear-selection"_s, ButtonLook::padded,
                                      u"xmark.circle"_s);
    m_clearSelection->setAccessibleDescription(labels.clearSelectionHint);
    m_clearSelection->setToolTip(m_clearSelection->accessibleDescription());
    // Starts with the title for no focus; `apply` swaps it when a focus comes or goes.
    m_selectSafe = borderedButton(review::selectButtonTitle(false), u"review-select-safe"_s, ButtonLook::padded,
                                  u"checkmark.circle"_s);
    m_selectSafe->setAccessibleDescription(labels.selectSafeHint);
    m_selectSafe->setToolTip(m_selectSafe->accessibleDescription());

    auto *bar = new QWidget;
    const Column texts{Spacing{AppLayout::textSpacing}, m_headline,
                       textLabel(labels.selectSafeNote, AppTheme::captionFont(), AppTheme::textSecondary(), {}, true)};
    // The leading stretch pushes both buttons to the right end, also when the bar is stacked and
    // this row has the full width.
    const Row buttons{Spacing{AppLayout::rowSpacing}, Stretch{}, m_clearSelection, m_selectSafe};
    QBoxLayout *layout =
        Row{margins(AppLayout::panelPadding), Spacing{AppLayout::rowSpacing}, stretched(texts), buttons}.attachTo(bar);
    // In a narrow column the buttons would squeeze the headline into a
    // column of single words; there they go below it.
    bar->installEventFilter(new NarrowStacker(layout, 560, bar));

    connect(m_clearSelection, &QPushButton::clicked, &m_presenter, &ReviewPresenter::clearSelection);
    connect(m_selectSafe, &QPushButton::clicked, &m_presenter, &ReviewPresenter::selectSafe);
    return bar;
}

QWidget *ReviewView::buildFocusEmptyPanel()
{
    const review::ReviewLabels labels = review::reviewLabels();
    QPushButton *showAll = mainActionButton(labels.showAll, u"review-show-all"_s, ButtonLook::padded);
    // The same intent as the banner's Clear Filter button, so both ways out of a focus behave
    // alike.
    connect(showAll, &QPushButton::clicked, &m_presenter, &ReviewPresenter::clearFocus);
    auto *state = new EmptyState(EmptyStateScale::panel,
                                 {.symbol = u"line.3.horizontal.decrease.circle"_s,
                                  .title = labels.noMatchTitle,
                                  .message = labels.noMatchMessage,
                                  .actions = showAll},
                                 u"review-no-match"_s);
    GlassPanel *panel = glassPanel(state, AppLayout::panelRadius, AppTheme::panelFill());
    panel->setObjectName(u"review-focus-empty"_s);
    // The margins follow the layout (applyLayout).
    m_focusEmpty = Column{panel, Stretch{}}.bindTo(m_focusEmptyLayout).emerge();
    return m_focusEmpty;
}

// The page is a row of three: the header over the list, a divider, and the holder with the drawer.
// `applyLayout` turns that row into a column for narrow screens, so the order here is also the
// order from top to bottom.
QWidget *ReviewView::buildPlanPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"review-plan"_s);
    QWidget *header = buildHeader();
    m_model = new PlanListModel(this);
    m_list = new PlanListView(m_model);
    // A toggle goes to the presenter and not to the model. The row changes only when the
    // selection's own signal comes back, so it cannot show a choice the selection did not take.
    connect(m_list, &PlanListView::toggled, &m_presenter, &ReviewPresenter::toggle);
    // However short the window, the list keeps room for a few rows.
    m_list->setMinimumHeight(review::listMinimumHeight);
    // The list and the "no matching artefacts" panel share one place, and `apply` picks between
    // them. The header stays above both, so the focus can still be cleared there.
    m_listStack = Stack{{m_list, buildFocusEmptyPanel()}}.emerge();
    QWidget *left = Column{header, stretched(m_listStack)}.emerge();

    m_divider = divider();
    m_drawerHolder = new QWidget;
    m_drawerHolder->setObjectName(u"review-drawer-holder"_s);
    // The colour shows only while the holder fills its background, which `applyLayout` turns on
    // for the stacked layout alone.
    QPalette holderPalette = m_drawerHolder->palette();
    holderPalette.setColor(QPalette::Window, AppTheme::panelFill());
    m_drawerHolder->setPalette(holderPalette);
    m_drawer = new CleanPlanDrawer(m_drawerHolder);
    connect(m_drawer, &CleanPlanDrawer::primaryActionRequested, &m_presenter, &ReviewPresenter::moveSelectedToTrash);
    connect(m_drawer, &CleanPlanDrawer::exportPlanRequested, &m_presenter, &ReviewPresenter::exportPlan);
    // The margins follow the layout (applyLayout).
    Column{m_drawer}.bindTo(m_drawerLayout).attachTo(m_drawerHolder);

    // The direction and spacing follow the layout (applyLayout).
    m_planLayout = Row{stretched(left), m_divider, m_drawerHolder}.attachTo(page);
    return page;
}

void ReviewView::showPage(QWidget *page)
{
    // The pages stand in the stack inside scroll areas, so the page itself is not found there. The
    // walk goes up through its parents until it meets the widget the stack holds; if there is
    // none, the page on show stays.
    for (QWidget *holder = page; holder; holder = holder->parentWidget()) {
        if (m_pages->indexOf(holder) >= 0) {
            m_pages->setCurrentWidget(holder);
            return;
        }
    }
}

// Everything that differs between the two layouts is set here, and each setting is given a value
// for both, so that switching back and forth leaves nothing behind.
void ReviewView::applyLayout(bool wide)
{
    m_wide = wide;
    const int padding = wide ? AppLayout::screenMargin : AppLayout::narrowScreenMargin;
    m_planLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_planLayout->setSpacing(wide ? AppLayout::sectionSpacing : 0);
    // Beside the list the drawer keeps its own height at the top; without an alignment, in the
    // stacked layout, it fills the width.
    m_planLayout->setAlignment(m_drawerHolder, wide ? Qt::AlignTop : Qt::Alignment());
    m_divider->setVisible(!wide);
    m_drawerHolder->setAutoFillBackground(!wide);
    // In the order left, top, right, bottom. In the wide layout the left is 0 because the row's
    // spacing already parts the drawer from the list; stacked, all four are the narrow margin.
    m_drawerLayout->setContentsMargins(
        wide ? 0 : AppLayout::narrowScreenMargin, wide ? AppLayout::screenMargin : AppLayout::narrowScreenMargin,
        wide ? AppLayout::screenMargin : AppLayout::narrowScreenMargin, wide ? 0 : AppLayout::narrowScreenMargin);
    m_drawerHolder->setSizePolicy(QSizePolicy::Preferred, wide ? QSizePolicy::Preferred : QSizePolicy::Minimum);
    m_headerLayout->setContentsMargins(padding, padding, padding, 0);
    m_focusEmptyLayout->setContentsMargins(padding, AppLayout::sectionSpacing, padding, padding);
    m_list->rowDelegate()->setEdgePadding(padding);
    // The state is copied and only its width replaced, so a layout change between two deliveries
    // keeps the plan the drawer shows.
    CleanPlanDrawerState state = m_drawer->state();
    state.fixedWidth = wide ? std::optional<int>(review::wideDrawerWidth) : std::nullopt;
    m_drawer->setState(state);
    // The edge padding belongs to the row delegate, so the rows are laid out again to take it up.
    m_list->doItemsLayout();
}

bool ReviewView::eventFilter(QObject *watched, QEvent *event)
{
    // Both cases only prompt a new measurement. The event is not swallowed, so the page and the
    // viewport still handle it.
    if ((watched == m_planPage && event->type() == QEvent::LayoutRequest)
        || (watched == m_planScroll->viewport() && event->type() == QEvent::Resize))
        fitListToPage();
    return QWidget::eventFilter(watched, event);
}

void ReviewView::fitListToPage()
{
    // The page's height with the list at its smallest, from the heights its
    // other parts have at this width.
    const int list = std::max(review::listMinimumHeight, m_focusEmpty->minimumSizeHint().height());
    const int header = m_header->height();
    const int drawer = m_drawerHolder->height();
    // With a header of 200, a list of 150, a divider of 1 and a drawer of 500, the wide page needs
    // max(350, 500) = 500 and the stacked one 200 + 150 + 1 + 500 = 851. In a viewport of 700 only
    // the stacked page scrolls. The list counts with its smallest height and not its present one,
    // so the height set below does not sway the next answer.
    const int page = m_wide ? std::max(header + list, drawer) : header + list + m_divider->height() + drawer;
    const bool pageScrolls = page > m_planScroll->viewport()->height();
    m_pageScrolls = pageScrolls;
    if (pageScrolls) {
        // The list becomes as tall as all its entries, so it has nothing left to scroll and the
        // page moves it as a whole. The clamp keeps a short list at its minimum and a very long
        // one within Qt's largest widget size.
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setFixedHeight(std::clamp(m_list->entriesHeight(), review::listMinimumHeight, QWIDGETSIZE_MAX));
    } else {
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // `setFixedHeight` sets both the minimum and the maximum, so both have to be put back
        // before the layout can size the list again.
        m_list->setMinimumHeight(review::listMinimumHeight);
        m_list->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void ReviewView::showCurrentRow()
{
    // Moved at the press, the row would slide from under the pointer and the
    // release toggle another; Qt leaves a clicked row half hidden.
    orv::afterButtonUp(this, [this] {
        // Read when the button is up and not when the signal came, so the latest current row
        // counts; after a model reset there may be none. `visualRect` is in the viewport's
        // coordinates, so it is moved by the viewport's position to become a rectangle within the
        // list.
        const QModelIndex current = m_list->currentIndex();
        if (!current.isValid())
            return;
        // Where the page scrolls, the list cannot bring its current row into
        // view: the page does.
        if (m_pageScrolls)
            orv::bringIntoView(m_list, m_list->visualRect(current).translated(m_list->viewport()->pos()));
        else
            m_list->scrollTo(current);
    });
}

void ReviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = review::isWideLayout(width());
    // The layout is rebuilt only when the width crosses the limit, not at each step of a resize.
    if (wide != m_wide)
        applyLayout(wide);
}

void ReviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The gradient is made from the whole rectangle, so it stretches with the screen.
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

// Fills only the page that the state names. The first two cases return early, so the plan's
// widgets keep their old content until a delivery shows the plan again.
void ReviewView::apply(const ReviewScreen &screen, ChangeCoalescer::Parts parts)
{
    ++m_refreshes;
    m_state = screen.state;
    switch (screen.state) {
    case review::ScreenState::empty:
        m_emptyPage->setSymbol(screen.empty.symbol, screen.empty.scanned ? AppTheme::safe() : QColor());
        m_emptyPage->setTitle(screen.empty.title);
        m_emptyPage->setMessage(screen.empty.message);
        showPage(m_emptyPage);
        return;
    case review::ScreenState::scanNeeded:
        m_scanNeededPage->setMessage(screen.scanNeeded.message);
        // Hidden and not merely disabled while a scan runs, since the message then explains what
        // is going on.
        m_scanAgain->setVisible(screen.scanNeeded.offersScanAgain);
        m_lastScan->setText(screen.lastScan.value_or(QString()));
        m_lastScan->setVisible(screen.lastScan.has_value());
        showPage(m_scanNeededPage);
        return;
    case review::ScreenState::plan:
        break;
    }

    // Without this bit the model keeps its entries; rows whose selection changed have already been
    // updated through `rowsSelectionChanged`, which is emitted before this signal.
    if (parts & ReviewPresenter::listPart) {
        ++m_listResets;
        // The selection is fetched from the presenter because the screen value does not carry it,
        // and a reset needs the whole of it.
        m_model->setEntries(screen.artefacts, screen.entries, screen.authorized, m_presenter.selectedIDs());
        m_listStack->setCurrentWidget(screen.focusHidesEverything ? m_focusEmpty : static_cast<QWidget *>(m_list));
        m_focusBanner->setVisible(screen.focusTitle.has_value());
        if (screen.focusTitle)
            m_focusTitle->setText(oneLineText(*screen.focusTitle));
    }

    m_headline->setText(screen.headline.text);
    m_headline->setAccessibleDescription(screen.headline.accessibilityValue);
    setTextColor(m_headline, screen.headline.highlighted ? AppTheme::accent() : AppTheme::textPrimary());
    m_clearSelection->setVisible(screen.showsClearSelection);
    m_clearSelection->setEnabled(screen.clearSelectionEnabled);
    // The accessible name serves as the record of the title now shown, so the title is set again
    // only when it changes. This depends on the name following the title.
    if (m_selectSafe->accessibleName() != screen.selectSafeTitle)
        setButtonTitle(m_selectSafe, screen.selectSafeTitle);
    m_selectSafe->setEnabled(screen.selectSafeEnabled);

    CleanPlanDrawerState state = screen.drawer;
    // The width is the view's concern and is put in at each delivery; without this line a new
    // drawer state would undo what `applyLayout` set.
    state.fixedWidth = m_wide ? std::optional<int>(review::wideDrawerWidth) : std::nullopt;
    m_drawer->setState(state);
    // Shown last, when the list, headline and drawer are already filled, so the page does not
    // appear with old content.
    showPage(m_planPage);
}

} // namespace tarnel
