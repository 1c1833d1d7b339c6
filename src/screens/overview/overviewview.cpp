/*
 * Builds the Overview screen's widgets once and then shows in them what the presenter delivers.
 * Two stacks are nested: the outer one holds the overview page and, while a group is open, the
 * group's page; the inner one holds the state panel and the scrolling result. A delivery enters
 * through apply, which either refreshes a few texts or sets the sheet, the page and the panel from
 * the new state. A click on the Downloads button goes to the presenter, and the sheet opens when a
 * delivery asks for it.
 */
#include "screens/overview/overviewview.h"

#include "screens/overview/overviewstates.h"
#include "screens/overview/overviewstoragesection.h"
#include "screens/overview/overviewtexts.h"
#include "screens/overview/overviewtopsection.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace tarnel {

OverviewView::OverviewView(std::unique_ptr<OverviewPresenter> presenter, FolderAsker askFolder, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter.release())
    , m_overviewPage(new QWidget)
{
    using namespace layouting;
    setObjectName(QStringLiteral("overview"));
    // The unique_ptr gave the presenter up in the initialiser list, so from here on its parent is
    // what deletes it.
    m_presenter->setParent(this);
    m_downloadsRow = buildDownloadsRow();
    m_initialState = new OverviewInitialState(*m_presenter, std::move(askFolder));
    m_scanningState = new ScanningState(*m_presenter);
    // The panel shows one state at a time, the starting one until a scan
    // runs: both at once would ask the screen for the height of the two
    // even while the panel stands hidden behind the results.
    m_scanningState->hide();
    // State panel: the Downloads row, then the starting or scanning panel.
    // The row is laid out here before anything else of the screen, which
    // gives it its place in the Tab chain, first, as it stands on screen;
    // moving it to the top section and back within the screen keeps that.
    m_statePanel = Column{margins(AppLayout::screenMargin),
                          Spacing{AppLayout::sectionSpacing},
                          m_downloadsRow,
                          m_initialState,
                          m_scanningState,
                          Stretch{1}}
                       .bindTo(m_statePanelLayout)
                       .emerge(QStringLiteral("overviewStatePanel"));
    // buildScrollPage sets m_topSection and m_storage, so it must run before the connections below
    // name m_storage as a receiver.
    m_contentStack = Stack{{m_statePanel, buildScrollPage()}}.emerge();
    Column{m_contentStack}.attachTo(m_overviewPage);
    m_pages = Stack{{m_overviewPage}}.emerge();
    Column{m_pages}.attachTo(this);

    connect(m_presenter, &OverviewPresenter::storageWillChange, m_storage, &OverviewStorageSection::releaseCards);
    connect(m_presenter, &OverviewPresenter::changed, this, &OverviewView::apply);
    // The refresh comes last because apply uses both stacks and the sections, and hears the
    // presenter only once it is connected.
    m_presenter->refresh();
}

// The sheet is deleted in the destructor's body, while the view's members still exist; the base
// class would delete a child only after they are gone. The QPointer is null if the sheet went
// earlier.
OverviewView::~OverviewView()
{
    if (m_downloadsSheet)
        delete m_downloadsSheet.data();
}

QWidget *OverviewView::buildDownloadsRow()
{
    // This title only stands in until applyDownloads sets the one the presenter delivers.
    m_downloadsButton = borderedButton(downloadsButtonTitle(std::nullopt, 0), QStringLiteral("downloads-report-button"),
                                       ButtonLook::small);
    m_downloadsButton->setToolTip(downloadsButtonToolTip());
    setButtonSymbol(m_downloadsButton, QStringLiteral("arrow.down.circle"), AppTheme::textPrimary());
    connect(m_downloadsButton, &QPushButton::clicked, m_presenter, &OverviewPresenter::showDownloadsReport);
    // A flexible space, then the button at the trailing edge.
    return layouting::Row{layouting::Stretch{1}, m_downloadsButton}.emerge(QStringLiteral("downloadsRow"));
}

QWidget *OverviewView::buildScrollPage()
{
    using namespace layouting;
    m_topSection = new OverviewTopSection(*m_presenter);
    m_storage = new OverviewStorageSection(*m_presenter);
    // The top section and the storage scroll together, so that a short
    // window still shows every banner and the header whole.
    QWidget *content = Column{m_topSection, stretched(Row{margins(AppLayout::screenMargin, AppLayout::sectionSpacing,
                                                                  AppLayout::screenMargin, AppLayout::screenMargin),
                                                          Cell{m_storage, 1, Qt::AlignTop}, Stretch{0}})}
                           .emerge();
    m_scrollPage =
        Column{stretched(scrollPage(content, QStringLiteral("overview-card-scroll"), VerticalBar::always))}.emerge(
            QStringLiteral("overviewContent"));
    return m_scrollPage;
}

// Nothing is painted behind a group page, so a change of page needs an update(): showGroup asks
// for it after adding a page, showOverviewPage after going back.
void OverviewView::paintEvent(QPaintEvent *)
{
    if (showsGroup())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

// Read from the stack, not from m_groupPage: a page still waiting for its deletion no longer
// counts once the overview page is current.
bool OverviewView::showsGroup() const
{
    return m_pages->currentWidget() != m_overviewPage;
}

void OverviewView::setCompanions(OverviewCompanions companions)
{
    m_companions = std::move(companions);
    // A group opened before the companions came is built now.
    m_groupKey.reset();
    // showGroup calls groupPage unchecked, and an empty std::function throws, so the presenter
    // must know here whether it may deliver an opened group.
    m_presenter->setOpensGroupsInPlace(bool(m_companions.groupPage));
    m_presenter->refreshLater();
}

OverviewVisualizationMode OverviewView::projectVisualization() const
{
    return m_presenter->projectVisualization();
}

void OverviewView::setProjectVisualization(OverviewVisualizationMode mode)
{
    m_presenter->setProjectVisualization(mode);
}

void OverviewView::deliverPending()
{
    m_presenter->deliverPending();
}

void OverviewView::deliverNow()
{
    m_presenter->refresh();
}

void OverviewView::apply(const OverviewScreen &screen, ChangeCoalescer::Parts parts)
{
    // Without the state part only the texts that follow the clock are due, and the delivery is not
    // counted.
    if (!(parts & OverviewPresenter::state)) {
        applyRelativeTexts(screen);
        return;
    }
    ++m_stateDeliveries;
    // The sheet is synced ahead of the group check, so it opens and closes over a group page as
    // well.
    syncDownloadsSheet(screen.downloads.showsSheet);
    // This path returns before m_content is set, so content() keeps telling what the overview last
    // showed while a group is open.
    if (screen.openedGroup) {
        showGroup(*screen.openedGroup);
        return;
    }
    showOverviewPage();
    m_content = screen.content;
    applyDownloads(screen.downloads);
    if (m_content == OverviewContent::overview)
        applyOverview(screen);
    else
        applyStatePanel(screen);
}

// Drops the delivery if its content differs from what is on screen, since its texts would then
// belong to a hidden panel; a state delivery brings the two together. The scanning panel gets
// nothing here.
void OverviewView::applyRelativeTexts(const OverviewScreen &screen)
{
    // The rest of the screen has not changed.
    if (showsGroup() || screen.openedGroup || screen.content != m_content)
        return;
    if (m_content == OverviewContent::overview) {
        m_topSection->applyStatusArea(screen.statusArea, screen.scanNeededButtonEnabled);
        m_topSection->applyGrowthSince(screen.header.growthSince);
        m_storage->applyComparedWith(screen.storage.comparedWith);
    } else if (m_content == OverviewContent::initialPanel)
        m_initialState->apply(screen.initialState);
}

// A group is known by its mode, name and root path joined with colons, a missing path counting as
// an empty one. While the key stays the same the page is kept and shown as it is, and the new
// group value is not passed to it.
void OverviewView::showGroup(const OpenedGroup &group)
{
    const QString key = rawValue(group.mode) + QLatin1Char(':') + group.name + QLatin1Char(':')
                        + group.rootPath.value_or(QString());
    if (m_groupPage && m_groupKey == key) {
        m_pages->setCurrentWidget(m_groupPage);
        return;
    }
    // The old page stays in the stack until the event loop deletes it, which does no harm as the
    // new page becomes current below.
    if (m_groupPage)
        m_groupPage->deleteLater();
    QWidget *page = m_companions.groupPage(group);
    m_groupPage = page;
    m_groupKey = key;
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    update();
}

void OverviewView::showOverviewPage()
{
    if (m_pages->currentWidget() == m_overviewPage)
        return;
    m_pages->setCurrentWidget(m_overviewPage);
    if (m_groupPage)
        m_groupPage->deleteLater();
    // m_groupPage stays set until the deferred deletion runs. Without this reset, opening the same
    // group again before then would match the key and show a page about to vanish.
    m_groupKey.reset();
    update();
}

void OverviewView::applyDownloads(const OverviewDownloads &downloads)
{
    setVisibleIfChanged(m_downloadsRow, downloads.buttonShown);
    if (!downloads.buttonShown)
        return;
    setButtonTitle(m_downloadsButton, downloads.buttonTitle);
}

// The row's place is the first in either column, so index 0 means it is already there and repeated
// deliveries leave the layouts alone. Inserting it also gives it the new column's widget as
// parent.
void OverviewView::placeDownloadsRow(QVBoxLayout *into)
{
    if (into->indexOf(m_downloadsRow) == 0)
        return;
    if (QLayout *from = m_downloadsRow->parentWidget() ? m_downloadsRow->parentWidget()->layout() : nullptr)
        from->removeWidget(m_downloadsRow);
    into->insertWidget(0, m_downloadsRow);
}

// Relies on apply having set m_content. Only the panel that shows is filled; the hidden one is
// filled when its turn comes.
void OverviewView::applyStatePanel(const OverviewScreen &screen)
{
    placeDownloadsRow(m_statePanelLayout);
    const bool scanning = m_content == OverviewContent::scanningPanel;
    setVisibleIfChanged(m_scanningState, scanning);
    setVisibleIfChanged(m_initialState, !scanning);
    if (scanning)
        m_scanningState->apply(screen.scanningState);
    else
        m_initialState->apply(screen.initialState);
    m_contentStack->setCurrentWidget(m_statePanel);
}

void OverviewView::applyOverview(const OverviewScreen &screen)
{
    placeDownloadsRow(m_topSection->column());
    m_contentStack->setCurrentWidget(m_scrollPage);
    m_topSection->apply(screen);
    m_storage->apply(screen.storage);
}

void OverviewView::syncDownloadsSheet(bool shows)
{
    // With no function to build the sheet yet, the request is not lost: a later state delivery
    // that still asks for the sheet opens it.
    if (shows && !m_downloadsSheet && m_companions.downloadsSheet) {
        // The presenter clears the report's flag when the sheet finishes.
        QDialog *sheet = m_companions.downloadsSheet(this);
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            // The comparison keeps a sheet that finishes late from clearing the pointer to a newer
            // one.
            if (m_downloadsSheet == sheet)
                m_downloadsSheet = nullptr;
            sheet->deleteLater();
            m_presenter->downloadsSheetClosed();
        });
        m_downloadsSheet = sheet;
        sheet->open();
    } else if (!shows && m_downloadsSheet) {
        QDialog *sheet = m_downloadsSheet;
        m_downloadsSheet = nullptr;
        // A close the presenter asked for must not be reported back to it, so the finished handler
        // is cut off before close() can set it going. The deletion that handler would have done
        // follows here.
        sheet->disconnect(this);
        sheet->close();
        sheet->deleteLater();
    }
}

} // namespace tarnel
