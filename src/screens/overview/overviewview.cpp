#include "screens/overview/overviewview.h"

#include "app/appstore.h"
#include "base/saturating.h"
#include "config/settingsstore.h"
#include "downloads/downloadreport.h"
#include "downloads/downloadsreportcontroller.h"
#include "screens/common/filterchip.h"
#include "screens/common/flowrowlayout.h"
#include "screens/common/minutetimer.h"
#include "screens/common/scanneededbanner.h"
#include "screens/common/segmentedcontrol.h"
#include "screens/common/widthfitcontainer.h"
#include "screens/overview/groupcardlist.h"
#include "screens/overview/growthviews.h"
#include "screens/overview/overviewstates.h"
#include "screens/overview/overviewtexts.h"
#include "screens/overview/repositorydoughnutview.h"
#include "screens/overview/repositorytreemapview.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/fittedtext.h"
#include "widgets/paddedbutton.h"
#include "widgets/paintedbutton.h"
#include "widgets/viewpieces.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarnel {

namespace {

// icon │6│ message (wraps), in one font and colour.
QWidget *symbolLine(const QString &symbol, const QColor &color, const QFont &font, const QString &objectName,
                    QLabel **text)
{
    auto *line = new QWidget;
    line->setObjectName(objectName);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppLayout::noteSymbolSpacing);
    row->addWidget(symbolLabel(symbol, color, 13), 0, Qt::AlignTop);
    *text = textLabel({}, font, color, objectName + QStringLiteral("-text"), true);
    row->addWidget(*text, 1);
    return line;
}

// A child never shown nor hidden reads as hidden until its parent shows it,
// and a layout that takes it in shows it on the next turn: only an explicit
// hide keeps it hidden, so the first call always sets the state.
template <typename T>
void setVisibleIfChanged(T *widget, bool visible)
{
    if (widget->isHidden() == visible || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        widget->setVisible(visible);
}

} // namespace

OverviewView::OverviewView(AppStore &store, QSettings *settings, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_ownedSettings(settings ? nullptr : std::make_unique<QSettings>())
    , m_settings(settings ? settings : m_ownedSettings.get())
    , m_pages(new QStackedWidget(this))
    , m_overviewPage(new QWidget)
    , m_contentStack(new QStackedWidget)
{
    setObjectName(QStringLiteral("overview"));
    const QVariant stored = m_settings->value(QLatin1String(projectVisualizationKey));
    m_visualization = visualizationModeFromStored(stored.isValid() ? std::optional(stored.toString()) : std::nullopt);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);
    m_pages->addWidget(m_overviewPage);
    auto *overviewLayout = new QVBoxLayout(m_overviewPage);
    overviewLayout->setContentsMargins(0, 0, 0, 0);
    overviewLayout->addWidget(m_contentStack);

    // Downloads row: a flexible space, then the button at the trailing edge.
    m_downloadsRow = new QWidget;
    m_downloadsRow->setObjectName(QStringLiteral("downloadsRow"));
    auto *downloadsLayout = new QHBoxLayout(m_downloadsRow);
    downloadsLayout->setContentsMargins(0, 0, 0, 0);
    downloadsLayout->addStretch(1);
    m_downloadsButton = borderedButton(QStringLiteral("Downloads"), QStringLiteral("downloads-report-button"),
                                       ButtonLook::small);
    m_downloadsButton->setToolTip(downloadsButtonToolTip());
    setButtonSymbol(m_downloadsButton, QStringLiteral("arrow.down.circle"), AppTheme::textPrimary());
    connect(m_downloadsButton, &QPushButton::clicked, this, [this] { m_store.downloadsActions().showReport(); });
    downloadsLayout->addWidget(m_downloadsButton);

    // State panel: the Downloads row, then the starting or scanning panel.
    m_statePanel = new QWidget;
    m_statePanel->setObjectName(QStringLiteral("overviewStatePanel"));
    m_statePanelLayout = new QVBoxLayout(m_statePanel);
    m_statePanelLayout->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin,
                                           AppLayout::screenMargin);
    m_statePanelLayout->setSpacing(AppLayout::sectionSpacing);
    m_initialState = new OverviewInitialState(store);
    m_scanningState = new ScanningState(store);
    m_statePanelLayout->addWidget(m_initialState);
    m_statePanelLayout->addWidget(m_scanningState);
    m_statePanelLayout->addStretch(1);
    m_contentStack->addWidget(m_statePanel);

    // Overview proper: the top section and the storage scroll together, so
    // that a short window still shows every banner and the header whole.
    m_scrollPage = new QWidget;
    m_scrollPage->setObjectName(QStringLiteral("overviewContent"));
    auto *scrollLayout = new QVBoxLayout(m_scrollPage);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    scrollLayout->setSpacing(0);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("overview-card-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *scrollContent = new QWidget;
    scrollContent->setAutoFillBackground(false);
    auto *scrollColumn = new QVBoxLayout(scrollContent);
    scrollColumn->setContentsMargins(0, 0, 0, 0);
    scrollColumn->setSpacing(0);
    scrollColumn->addWidget(buildTopSection());
    auto *scrollContentLayout = new QHBoxLayout;
    scrollColumn->addLayout(scrollContentLayout, 1);
    scrollContentLayout->setContentsMargins(AppLayout::screenMargin, AppLayout::sectionSpacing, AppLayout::screenMargin,
                                            AppLayout::screenMargin);
    m_storage = new QWidget;
    m_storage->setObjectName(QStringLiteral("overviewStorage"));
    m_storage->setMaximumWidth(1220);
    m_storageLayout = new QVBoxLayout(m_storage);
    m_storageLayout->setContentsMargins(0, 0, 0, 0);
    m_storageLayout->setSpacing(AppLayout::sectionSpacing);
    scrollContentLayout->addWidget(m_storage, 1, Qt::AlignTop);
    scrollContentLayout->addStretch(0);
    m_scroll->setWidget(scrollContent);
    // setWidget turns the content's background on; the gradient shows through.
    scrollContent->setAutoFillBackground(false);
    scrollLayout->addWidget(m_scroll, 1);

    m_treemap = new RepositoryTreemapView;
    connect(m_treemap, &RepositoryTreemapView::reviewRequested, this,
            [this](const QList<GroupCard> &cards, std::optional<SafetyLevel> level) {
                m_store.navigation().focusReviewOnSmallerRepos(cards, level);
            });
    m_doughnut = new RepositoryDoughnutView;
    connect(m_doughnut, &RepositoryDoughnutView::safetyReviewRequested, this,
            [this](SafetyLevel level) { m_store.navigation().focusReviewOnEverything(level); });
    connect(m_doughnut, &RepositoryDoughnutView::repositoryReviewRequested, this,
            [this](const GroupCard &card) { m_store.navigation().focusReview(card, std::nullopt); });
    m_projectsList = new GroupCardList(QStringLiteral("overviewProjectsList"));
    m_systemList = new GroupCardList(QStringLiteral("overviewSystemList"));
    m_groupList = new GroupCardList(QStringLiteral("overviewGroupList"));
    for (GroupCardList *list : {m_projectsList, m_systemList, m_groupList}) {
        // The grouping in force at the tap decides which group opens.
        connect(list, &GroupCardList::opened, this, [this](const GroupCard &card) {
            m_store.navigation().openGroup(card, m_store.navigation().groupingMode());
        });
    }
    for (QWidget *part :
         std::initializer_list<QWidget *>{m_treemap, m_doughnut, m_projectsList, m_systemList, m_groupList}) {
        part->hide();
        m_storageLayout->addWidget(part);
    }
    m_storageLayout->addStretch(1);
    m_contentStack->addWidget(m_scrollPage);

    // A change of anything the screen shows marks it dirty; one rebuild
    // follows per turn. It shows the session whole, the Overview's part of
    // the navigation, the Downloads, the project cards (made on a worker
    // during a scan), the scan roots (the starting panel) and whether the
    // sample data is on.
    const auto dirty = [this] { markDirty(); };
    connect(&store.scanSession(), &ScanSessionController::changed, this, dirty);
    connect(&store.navigation(), &Navigation::overviewChanged, this, dirty);
    connect(&store.downloadsActions(), &DownloadsActions::changed, this, dirty);
    connect(&store, &AppStore::projectCardsChanged, this, dirty);
    connect(&store.settings(), &SettingsStore::scanRootsChanged, this, dirty);
    connect(&store, &AppStore::isDemoChanged, this, dirty);

    refreshEveryMinute(this, [this] { refreshRelativeTexts(); });
    m_rebuildTimer.setSingleShot(true);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &OverviewView::rebuildIfDirty);
    m_dirty = true;
    rebuild();
}

OverviewView::~OverviewView()
{
    if (m_downloadsSheet)
        delete m_downloadsSheet.data();
}

void OverviewView::paintEvent(QPaintEvent *)
{
    if (showsGroup())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

bool OverviewView::showsGroup() const
{
    return m_pages->currentWidget() != m_overviewPage;
}

void OverviewView::setCompanions(OverviewCompanions companions)
{
    m_companions = std::move(companions);
    // A group opened before the companions came is built now.
    m_groupKey.reset();
    markDirty();
}

void OverviewView::setProjectVisualization(OverviewVisualizationMode mode)
{
    if (m_visualization == mode)
        return;
    m_visualization = mode;
    m_settings->setValue(QLatin1String(projectVisualizationKey), rawValue(mode));
    markDirty();
}

void OverviewView::markDirty()
{
    m_dirty = true;
    if (m_rebuildTimer.isActive())
        return;
    // Once per turn of the event loop; while a scan runs, no more often than
    // every 100 ms, however fast results arrive.
    int delay = 0;
    if (m_store.scanSession().isScanning() && m_sinceRebuild.isValid())
        delay = int(std::max<qint64>(0, scanningRebuildIntervalMs - m_sinceRebuild.elapsed()));
    m_rebuildTimer.start(delay);
}

void OverviewView::rebuildIfDirty()
{
    if (m_dirty)
        rebuild();
}

void OverviewView::rebuildNow()
{
    rebuild();
}

void OverviewView::rebuild()
{
    m_dirty = false;
    m_rebuildTimer.stop();
    ++m_rebuilds;
    rebuildContent();
    // Counted from the end: a rebuild that takes longer than the interval
    // still leaves the interval free for everything else on this thread.
    m_sinceRebuild.start();
}

void OverviewView::rebuildContent()
{
    // The treemap lets go of the cards it shows before the store is asked
    // for those of a newer result: the store then changes its cards in place
    // instead of copying every one. The storage section sets them again.
    m_treemap->releaseCards();
    syncDownloadsSheet();
    if (m_store.navigation().openedGroup() && m_companions.groupPage) {
        rebuildGroup();
        return;
    }
    if (m_pages->currentWidget() != m_overviewPage) {
        m_pages->setCurrentWidget(m_overviewPage);
        if (m_groupPage)
            m_groupPage->deleteLater();
        m_groupKey.reset();
        update();
    }
    const ScanSessionController &session = m_store.scanSession();
    m_content = overviewContent(session.isScanning(), m_store.isDemo(), !session.result().artefacts.isEmpty());
    const bool downloadsEnabled = m_store.settings().downloadsReportEnabled();
    setVisibleIfChanged(m_downloadsRow, downloadsEnabled);
    if (downloadsEnabled) {
        std::optional<qsizetype> count;
        qint64 bytes = 0;
        if (const DownloadsReportController &downloads = m_store.downloadsActions().controller(); downloads.report()) {
            count = downloads.report()->items.size();
            for (const DownloadReportItem &item : downloads.report()->items)
                bytes = saturatingAdd(bytes, item.sizeBytes);
        }
        const QString title = downloadsButtonTitle(count, bytes);
        m_downloadsButton->setText(buttonText(title));
        m_downloadsButton->setAccessibleName(title);
    }
    if (m_content == OverviewContent::overview)
        rebuildOverview();
    else
        rebuildStatePanel();
}

void OverviewView::rebuildGroup()
{
    const OpenedGroup group = *m_store.navigation().openedGroup();
    const QString key = rawValue(group.mode) + QLatin1Char(':') + group.name + QLatin1Char(':')
                        + group.rootPath.value_or(QString());
    if (m_groupPage && m_groupKey == key) {
        m_pages->setCurrentWidget(m_groupPage);
        return;
    }
    if (m_groupPage)
        m_groupPage->deleteLater();
    QWidget *page = m_companions.groupPage(group);
    m_groupPage = page;
    m_groupKey = key;
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    update();
}

void OverviewView::placeDownloadsRow(QVBoxLayout *into)
{
    if (into->indexOf(m_downloadsRow) == 0)
        return;
    if (QLayout *from = m_downloadsRow->parentWidget() ? m_downloadsRow->parentWidget()->layout() : nullptr)
        from->removeWidget(m_downloadsRow);
    into->insertWidget(0, m_downloadsRow);
}

void OverviewView::rebuildStatePanel()
{
    placeDownloadsRow(m_statePanelLayout);
    const bool scanning = m_content == OverviewContent::scanningPanel;
    setVisibleIfChanged(m_scanningState, scanning);
    setVisibleIfChanged(m_initialState, !scanning);
    if (scanning)
        m_scanningState->refresh();
    else
        m_initialState->refresh();
    m_contentStack->setCurrentWidget(m_statePanel);
}

QWidget *OverviewView::buildTopSection()
{
    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("overviewTopSection"));
    m_topLayout = new QVBoxLayout(top);
    m_topLayout->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin, 0);
    m_topLayout->setSpacing(AppLayout::sectionSpacing);

    m_demoBanner = new DemoBanner(m_store);
    m_topLayout->addWidget(m_demoBanner);

    const ScanNeededBanner banner = makeScanNeededBanner(QStringLiteral("scan-needed-banner"), {});
    m_scanNeededLastScan = banner.lastScan;
    m_scanNeededMessage = banner.message;
    m_scanNeededButton = banner.scanAgain;
    connect(m_scanNeededButton, &QPushButton::clicked, this, [this] { m_store.scanAgain(); });
    m_scanNeededBanner = banner.panel;
    m_topLayout->addWidget(banner.panel);

    m_lastScanLabel = symbolLine(QStringLiteral("checkmark.circle"), AppTheme::textSecondary(), AppTheme::captionFont(),
                                 QStringLiteral("last-scan-status"), &m_lastScanText);
    m_topLayout->addWidget(m_lastScanLabel);
    m_snapshotError = symbolLine(QStringLiteral("exclamationmark.triangle"), AppTheme::costly(),
                                 AppTheme::captionFont(), QStringLiteral("snapshotErrorLabel"), &m_snapshotErrorText);
    m_topLayout->addWidget(m_snapshotError);
    m_growthError = symbolLine(QStringLiteral("chart.line.downtrend.xyaxis"), AppTheme::costly(),
                               AppTheme::captionFont(), QStringLiteral("growthHistoryErrorLabel"), &m_growthErrorText);
    m_topLayout->addWidget(m_growthError);

    m_issuesView = new ScanIssuesView;
    m_topLayout->addWidget(m_issuesView);
    m_topLayout->addWidget(buildHeader());
    m_topLayout->addWidget(buildPickers());

    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("overviewSafetyChips"));
    auto *chips = new FlowRowLayout(AppLayout::chipSpacing, m_chips);
    for (const OverviewSafetyFilter filter : allCases<OverviewSafetyFilter>()) {
        // The chip titles are the filter's own names, not looked up.
        auto *chip = new FilterChip(title(filter), m_store.navigation().overviewSafetyFilter() == filter);
        connect(chip, &FilterChip::clicked, this,
                [this, filter] { m_store.navigation().setOverviewSafetyFilter(filter); });
        chip->setObjectName(QStringLiteral("safetyChip-") + rawValue(filter));
        chips->addWidget(chip);
        m_safetyChips.append(chip);
    }
    m_topLayout->addWidget(m_chips);
    for (QWidget *widget : {m_demoBanner, m_scanNeededBanner, m_lastScanLabel, m_snapshotError, m_growthError,
                            static_cast<QWidget *>(m_issuesView)})
        widget->hide();
    return top;
}

QWidget *OverviewView::buildHeader()
{
    auto *textColumn = new QWidget;
    textColumn->setObjectName(QStringLiteral("overviewHeaderText"));
    auto *texts = new QVBoxLayout(textColumn);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(AppLayout::titleSpacing);
    texts->addWidget(textLabel(QStringLiteral("Overview"), AppTheme::largeTitleFont(), AppTheme::textPrimary(),
                               QStringLiteral("overviewTitle")));
    m_headline = textLabel({}, AppTheme::headlineFont(), AppTheme::textPrimary(), QStringLiteral("overviewHeadline"));
    m_breakdown = textLabel({}, AppTheme::bodyFont(), AppTheme::textSecondary(), QStringLiteral("overviewBreakdown"));
    m_growthLine = new QWidget;
    m_growthLine->setObjectName(QStringLiteral("overviewGrowthLine"));
    m_growthLineLayout = new QVBoxLayout(m_growthLine);
    m_growthLineLayout->setContentsMargins(0, 0, 0, 0);
    m_progressLine = textLabel({}, AppTheme::labelFont(), AppTheme::textTertiary(), QStringLiteral("overviewProgress"));
    texts->addWidget(m_headline);
    texts->addWidget(m_breakdown);
    texts->addWidget(m_growthLine);
    texts->addWidget(m_progressLine);
    m_growthLine->hide();
    m_progressLine->hide();

    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("overviewHeaderActions"));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(AppLayout::rowSpacing);
    m_reviewButton = new PaddedButton(QStringLiteral("Review Clean Plan"), 16);
    m_reviewButton->setObjectName(QStringLiteral("reviewCleanPlanButton"));
    makeProminent(m_reviewButton);
    connect(m_reviewButton, &QPushButton::clicked, this, &OverviewView::reviewCleanPlan);
    m_scanButton = borderedButton(QStringLiteral("Scan Again"), QStringLiteral("overviewScanButton"),
                                  ButtonLook::regular);
    setButtonSymbol(m_scanButton, QStringLiteral("arrow.clockwise"), AppTheme::textPrimary());
    m_scanButton->setMinimumHeight(m_reviewButton->sizeHint().height());
    connect(m_scanButton, &QPushButton::clicked, this, &OverviewView::toggleScan);
    buttonRow->addWidget(m_reviewButton);
    buttonRow->addWidget(m_scanButton);

    auto *header = new WidthFitContainer;
    header->setObjectName(QStringLiteral("overviewHeader"));
    auto wide = std::make_unique<QHBoxLayout>();
    wide->setSpacing(AppLayout::wideHeaderSpacing);
    // The texts take the width the buttons leave: a wrapping line (the
    // baseline hint) is laid out at the width it is given, not at a guess.
    wide->addWidget(textColumn, 1, Qt::AlignBottom);
    wide->addWidget(buttons, 0, Qt::AlignBottom);
    header->addArrangement(std::move(wide));
    auto narrow = std::make_unique<QVBoxLayout>();
    narrow->setSpacing(AppLayout::blockSpacing);
    // Full width: a column aligned left would be given its size hint's
    // width while the box measured its wrapped lines at the full width,
    // leaving a wrapped line shorter than it needs.
    narrow->addWidget(textColumn);
    narrow->addWidget(buttons, 0, Qt::AlignLeft);
    header->addArrangement(std::move(narrow));
    return header;
}

QWidget *OverviewView::buildPickers()
{
    auto *pickers = new QWidget;
    auto *column = new QVBoxLayout(pickers);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppLayout::sectionSpacing);

    auto *groupRow = new QWidget;
    groupRow->setObjectName(QStringLiteral("overviewGroupingRow"));
    auto *groupLayout = new QHBoxLayout(groupRow);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(AppLayout::rowSpacing);
    groupLayout->addWidget(textLabel(QStringLiteral("Group by"), AppTheme::captionFont(), AppTheme::textSecondary()));
    m_groupingPicker = new SegmentedControl;
    m_groupingPicker->setObjectName(QStringLiteral("overviewGroupingPicker"));
    m_groupingPicker->setAccessibleName(QStringLiteral("Group by"));
    for (const GroupingMode mode : allCases<GroupingMode>())
        m_groupingPicker->addSegment(title(mode), QStringLiteral("groupBy-") + rawValue(mode));
    m_groupingPicker->setMaximumWidth(360);
    m_groupingPicker->setCurrentIndex(int(m_store.navigation().groupingMode()));
    connect(m_groupingPicker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { m_store.navigation().setGroupingMode(allCases<GroupingMode>().at(index)); });
    groupLayout->addWidget(m_groupingPicker);
    groupLayout->addStretch(1);
    column->addWidget(groupRow);

    m_visualizationRow = new QWidget;
    m_visualizationRow->setObjectName(QStringLiteral("overview-visualization-picker"));
    auto *viewLayout = new QHBoxLayout(m_visualizationRow);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(AppLayout::rowSpacing);
    viewLayout->addWidget(textLabel(QStringLiteral("View"), AppTheme::captionFont(), AppTheme::textSecondary()));
    m_visualizationPicker = new SegmentedControl;
    m_visualizationPicker->setObjectName(QStringLiteral("overviewVisualizationPicker"));
    m_visualizationPicker->setAccessibleName(QStringLiteral("View"));
    m_visualizationPicker->setToolTip(visualizationPickerToolTip());
    for (const OverviewVisualizationMode mode : allCases<OverviewVisualizationMode>())
        m_visualizationPicker->addSegment(title(mode), QStringLiteral("view-") + rawValue(mode));
    m_visualizationPicker->setMaximumWidth(360);
    m_visualizationPicker->setCurrentIndex(int(m_visualization));
    connect(m_visualizationPicker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setProjectVisualization(allCases<OverviewVisualizationMode>().at(index)); });
    viewLayout->addWidget(m_visualizationPicker);
    viewLayout->addStretch(1);
    column->addWidget(m_visualizationRow);
    return pickers;
}

void OverviewView::rebuildOverview()
{
    placeDownloadsRow(m_topLayout);
    m_contentStack->setCurrentWidget(m_scrollPage);
    setVisibleIfChanged(m_demoBanner, m_store.isDemo());
    rebuildStatusArea();
    const QList<ScanIssue> &issues = m_store.scanSession().issues();
    setVisibleIfChanged(m_issuesView, !issues.isEmpty());
    if (!issues.isEmpty())
        m_issuesView->setIssues(issues);

    // The store builds the cards once per result: the header counts the
    // project cards and, without a filter, the storage section shows them.
    // While a scan runs these are the latest the store has finished.
    rebuildHeader(m_store.projectStorage().groupCards.size());

    m_groupingPicker->setCurrentIndex(int(m_store.navigation().groupingMode()));
    m_visualizationPicker->setCurrentIndex(int(m_visualization));
    setVisibleIfChanged(m_visualizationRow, m_store.navigation().groupingMode() == GroupingMode::project);
    for (qsizetype i = 0; i < m_safetyChips.size(); ++i)
        m_safetyChips.at(i)->setOn(allCases<OverviewSafetyFilter>().at(i)
                                   == m_store.navigation().overviewSafetyFilter());
    rebuildStorage();
}

void OverviewView::refreshRelativeTexts()
{
    // Only the texts that tell the time since the last scan; the rest of the
    // screen has not changed.
    if (showsGroup() || m_dirty)
        return;
    if (m_content == OverviewContent::overview)
        rebuildStatusArea();
    else if (m_content == OverviewContent::initialPanel)
        m_initialState->refresh();
}

void OverviewView::rebuildStatusArea()
{
    const ScanSessionController &session = m_store.scanSession();
    const OverviewStatusArea area = overviewStatusArea(m_store.isDemo(), session.freshnessMessage(),
                                                       m_store.lastScanText(), session.snapshotErrorMessage(),
                                                       session.growthHistoryErrorMessage());
    using Lead = OverviewStatusArea::Lead;
    setVisibleIfChanged(m_scanNeededBanner, area.lead == Lead::scanNeededBanner);
    setVisibleIfChanged(m_lastScanLabel, area.lead == Lead::lastScanLabel);
    if (area.lead == Lead::scanNeededBanner) {
        m_scanNeededLastScan->setText(area.lastScanText.value_or(QString()));
        setVisibleIfChanged(m_scanNeededLastScan, area.lastScanText.has_value());
        m_scanNeededMessage->setText(area.freshnessMessage.value_or(QString()));
        m_scanNeededButton->setEnabled(!session.isScanning());
    } else if (area.lead == Lead::lastScanLabel) {
        m_lastScanText->setText(*area.lastScanText);
    }
    setVisibleIfChanged(m_snapshotError, area.snapshotError.has_value());
    m_snapshotErrorText->setText(area.snapshotError.value_or(QString()));
    setVisibleIfChanged(m_growthError, area.growthHistoryError.has_value());
    m_growthErrorText->setText(area.growthHistoryError.value_or(QString()));
}

void OverviewView::rebuildHeader(qsizetype projectCount)
{
    const ScanSessionController &session = m_store.scanSession();
    const ScanResult &result = session.result();
    m_headline->setText(overviewHeadline(result.totalReclaimableBytes, projectCount));
    m_breakdown->setText(overviewBreakdown(result.safeBytes, result.reviewBytes));

    const ScanGrowthState &growth = session.growthState();
    if (m_shownGrowth != growth) {
        m_shownGrowth = growth;
        while (QLayoutItem *item = m_growthLineLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (growth.kind == ScanGrowthState::Kind::compared && growth.comparison) {
            auto *line = new QWidget;
            line->setObjectName(QStringLiteral("scan-growth-headline"));
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(AppLayout::inlineSpacing);
            row->addWidget(new ScanGrowthBadge(growth.comparison->totalChange, true));
            row->addWidget(textLabel(growthSinceText(growth.comparison->baselineDate), AppTheme::labelFont(),
                                     AppTheme::textTertiary(), QStringLiteral("growthSince")));
            row->addStretch(1);
            m_growthLineLayout->addWidget(line);
        } else if (growth.kind == ScanGrowthState::Kind::awaitingBaseline) {
            QLabel *text = nullptr;
            m_growthLineLayout->addWidget(symbolLine(QStringLiteral("chart.line.uptrend.xyaxis"),
                                                     AppTheme::textTertiary(), AppTheme::labelFont(),
                                                     QStringLiteral("scan-growth-baseline-hint"), &text));
            text->setText(baselineHintText());
        }
        setVisibleIfChanged(m_growthLine, growth.kind != ScanGrowthState::Kind::unavailable);
    }

    const std::optional<QString> progress = overviewProgressLine(session.progress());
    setVisibleIfChanged(m_progressLine, progress.has_value());
    if (progress)
        m_progressLine->setText(*progress);

    const bool scanning = session.isScanning();
    m_reviewButton->setEnabled(!scanning);
    const QString scanTitle = scanning ? QStringLiteral("Cancel Scan") : QStringLiteral("Scan Again");
    if (m_scanButton->accessibleName() != scanTitle) {
        m_scanButton->setText(buttonText(scanTitle));
        m_scanButton->setAccessibleName(scanTitle);
        setButtonSymbol(m_scanButton, scanning ? QStringLiteral("xmark") : QStringLiteral("arrow.clockwise"),
                        AppTheme::textPrimary());
    }
}

void OverviewView::rebuildStorage()
{
    const GroupingMode mode = m_store.navigation().groupingMode();
    const StorageCards split = m_store.overviewStorage(mode);
    const std::optional<ScanGrowthComparison> comparison = m_store.growthComparison();
    const StorageSectionParts parts = storageSectionParts(mode, m_visualization, comparison.has_value(), split);

    if (m_shownComparison != comparison || bool(m_growthSummary) != parts.growthSummary) {
        delete m_growthSummary;
        m_shownComparison = comparison;
        if (parts.growthSummary) {
            auto *summary = new ScanGrowthSummaryView(*comparison);
            m_storageLayout->insertWidget(0, summary);
            m_growthSummary = summary;
        }
    }

    using ProjectStorage = StorageSectionParts::ProjectStorage;
    setVisibleIfChanged(m_treemap, parts.projectStorage == ProjectStorage::treemap);
    if (parts.projectStorage == ProjectStorage::treemap)
        m_treemap->setContent(split.groupCards, comparison);
    setVisibleIfChanged(m_doughnut, parts.projectStorage == ProjectStorage::doughnut);
    if (parts.projectStorage == ProjectStorage::doughnut)
        m_doughnut->setContent(split.groupCards, comparison);

    const auto rows = [&comparison](const QList<GroupCard> &list, bool isProject) {
        QList<GroupCardListModel::Row> result;
        result.reserve(list.size());
        for (const GroupCard &card : list)
            result.append({card, isProject ? growthChangeFor(card, comparison) : std::nullopt});
        return result;
    };
    setVisibleIfChanged(m_projectsList, parts.projectStorage == ProjectStorage::list);
    if (parts.projectStorage == ProjectStorage::list)
        m_projectsList->setContent(QStringLiteral("Projects"), projectsListSubtitle(split.groupCards.size()),
                                   rows(split.groupCards, true), true);
    setVisibleIfChanged(m_systemList, parts.systemList);
    if (parts.systemList)
        m_systemList->setContent(QStringLiteral("System storage"), std::nullopt, rows(split.systemCards, false), false);
    setVisibleIfChanged(m_groupList, parts.groupList);
    if (parts.groupList)
        m_groupList->setContent(title(mode), groupListSubtitle(split.groupCards.size()), rows(split.groupCards, false),
                                false);
}

void OverviewView::syncDownloadsSheet()
{
    const bool shows = m_store.downloadsActions().showsReport();
    if (shows && !m_downloadsSheet && m_companions.downloadsSheet) {
        // The sheet sets the store's flag false itself when it finishes.
        QDialog *sheet = m_companions.downloadsSheet(this);
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            if (m_downloadsSheet == sheet)
                m_downloadsSheet = nullptr;
            sheet->deleteLater();
            m_store.downloadsActions().setShowsReport(false);
        });
        m_downloadsSheet = sheet;
        sheet->open();
    } else if (!shows && m_downloadsSheet) {
        QDialog *sheet = m_downloadsSheet;
        m_downloadsSheet = nullptr;
        sheet->disconnect(this);
        sheet->close();
        sheet->deleteLater();
    }
}

void OverviewView::toggleScan()
{
    // The state at the moment of the tap decides.
    if (m_store.scanSession().isScanning())
        m_store.scanSession().cancelScan();
    else
        m_store.scanAgain();
}

void OverviewView::reviewCleanPlan()
{
    m_store.navigation().focusReviewOnEverything();
}

} // namespace tarnel
