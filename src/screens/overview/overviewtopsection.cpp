#include "screens/overview/overviewtopsection.h"

#include "screens/common/scanneededbanner.h"
#include "screens/common/widthfitcontainer.h"
#include "screens/overview/growthviews.h"
#include "screens/overview/overviewstates.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/filterchip.h"
#include "widgets/fittedtext.h"
#include "widgets/flowrowlayout.h"
#include "widgets/segmentedcontrol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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

} // namespace

OverviewTopSection::OverviewTopSection(OverviewPresenter &presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_column(new QVBoxLayout(this))
    , m_demoBanner(new DemoBanner(presenter))
{
    setObjectName(QStringLiteral("overviewTopSection"));
    m_column->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin, 0);
    m_column->setSpacing(AppLayout::sectionSpacing);
    m_column->addWidget(m_demoBanner);
    buildStatusArea();
    m_issuesView = new ScanIssuesView;
    m_column->addWidget(m_issuesView);
    m_column->addWidget(buildHeader());
    m_column->addWidget(buildPickers());
    m_column->addWidget(buildChips());
    for (QWidget *widget : {m_demoBanner, m_scanNeededBanner, m_lastScanLabel, m_snapshotError, m_growthError,
                            static_cast<QWidget *>(m_issuesView)})
        widget->hide();
}

void OverviewTopSection::buildStatusArea()
{
    const ScanNeededBanner banner = makeScanNeededBanner(QStringLiteral("scan-needed-banner"), {});
    m_scanNeededLastScan = banner.lastScan;
    m_scanNeededMessage = banner.message;
    m_scanNeededButton = banner.scanAgain;
    connect(m_scanNeededButton, &QPushButton::clicked, this, [this] { m_presenter.scanAgain(); });
    m_scanNeededBanner = banner.panel;
    m_column->addWidget(banner.panel);

    m_lastScanLabel = symbolLine(QStringLiteral("checkmark.circle"), AppTheme::textSecondary(), AppTheme::captionFont(),
                                 QStringLiteral("last-scan-status"), &m_lastScanText);
    m_column->addWidget(m_lastScanLabel);
    m_snapshotError = symbolLine(QStringLiteral("exclamationmark.triangle"), AppTheme::costly(),
                                 AppTheme::captionFont(), QStringLiteral("snapshotErrorLabel"), &m_snapshotErrorText);
    m_column->addWidget(m_snapshotError);
    m_growthError = symbolLine(QStringLiteral("chart.line.downtrend.xyaxis"), AppTheme::costly(),
                               AppTheme::captionFont(), QStringLiteral("growthHistoryErrorLabel"), &m_growthErrorText);
    m_column->addWidget(m_growthError);
}

QWidget *OverviewTopSection::buildHeader()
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
    m_reviewButton = mainActionButton(reviewCleanPlanTitle(), QStringLiteral("reviewCleanPlanButton"),
                                      ButtonLook::padded);
    connect(m_reviewButton, &QPushButton::clicked, this, [this] { m_presenter.reviewCleanPlan(); });
    m_scanButton = borderedButton(scanButtonTitle(false), QStringLiteral("overviewScanButton"), ButtonLook::regular);
    setButtonSymbol(m_scanButton, QStringLiteral("arrow.clockwise"), AppTheme::textPrimary());
    // As tall as the main action beside it, whose padding is its minimum.
    m_scanButton->setMinimumHeight(m_reviewButton->minimumHeight());
    connect(m_scanButton, &QPushButton::clicked, this, [this] { m_presenter.scanAgainOrCancel(); });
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

QWidget *OverviewTopSection::buildPickers()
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
    groupLayout->addWidget(textLabel(groupingPickerTitle(), AppTheme::captionFont(), AppTheme::textSecondary()));
    m_groupingPicker = new SegmentedControl;
    m_groupingPicker->setObjectName(QStringLiteral("overviewGroupingPicker"));
    m_groupingPicker->setAccessibleName(groupingPickerTitle());
    for (const GroupingMode mode : allCases<GroupingMode>())
        m_groupingPicker->addSegment(title(mode), QStringLiteral("groupBy-") + rawValue(mode));
    m_groupingPicker->setMaximumWidth(360);
    connect(m_groupingPicker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { m_presenter.setGroupingMode(allCases<GroupingMode>().at(index)); });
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
    connect(m_visualizationPicker, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        m_presenter.setProjectVisualization(allCases<OverviewVisualizationMode>().at(index));
    });
    viewLayout->addWidget(m_visualizationPicker);
    viewLayout->addStretch(1);
    column->addWidget(m_visualizationRow);
    return pickers;
}

QWidget *OverviewTopSection::buildChips()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("overviewSafetyChips"));
    auto *chips = new FlowRowLayout(AppLayout::chipSpacing, holder);
    for (const OverviewSafetyFilter filter : allCases<OverviewSafetyFilter>()) {
        // The chip titles are the filter's own names, not looked up.
        auto *chip = new FilterChip(title(filter), filter == OverviewSafetyFilter::all);
        connect(chip, &FilterChip::clicked, this, [this, filter] { m_presenter.setSafetyFilter(filter); });
        chip->setObjectName(QStringLiteral("safetyChip-") + rawValue(filter));
        chips->addWidget(chip);
        m_safetyChips.append(chip);
    }
    return holder;
}

void OverviewTopSection::apply(const OverviewScreen &screen)
{
    setVisibleIfChanged(m_demoBanner, screen.showsSampleDataBanner);
    applyStatusArea(screen.statusArea, screen.scanNeededButtonEnabled);
    setVisibleIfChanged(m_issuesView, !screen.issues.isEmpty());
    if (!screen.issues.isEmpty())
        m_issuesView->setIssues(screen.issues);
    applyHeader(screen.header);
    applyPickers(screen.storage);
}

void OverviewTopSection::applyStatusArea(const OverviewStatusArea &area, bool scanNeededButtonEnabled)
{
    using Lead = OverviewStatusArea::Lead;
    setVisibleIfChanged(m_scanNeededBanner, area.lead == Lead::scanNeededBanner);
    setVisibleIfChanged(m_lastScanLabel, area.lead == Lead::lastScanLabel);
    if (area.lead == Lead::scanNeededBanner) {
        m_scanNeededLastScan->setText(area.lastScanText.value_or(QString()));
        setVisibleIfChanged(m_scanNeededLastScan, area.lastScanText.has_value());
        m_scanNeededMessage->setText(area.freshnessMessage.value_or(QString()));
        m_scanNeededButton->setEnabled(scanNeededButtonEnabled);
    } else if (area.lead == Lead::lastScanLabel) {
        m_lastScanText->setText(*area.lastScanText);
    }
    setVisibleIfChanged(m_snapshotError, area.snapshotError.has_value());
    m_snapshotErrorText->setText(area.snapshotError.value_or(QString()));
    setVisibleIfChanged(m_growthError, area.growthHistoryError.has_value());
    m_growthErrorText->setText(area.growthHistoryError.value_or(QString()));
}

void OverviewTopSection::applyHeader(const OverviewHeader &header)
{
    m_headline->setText(header.headline);
    m_breakdown->setText(header.breakdown);
    applyGrowthLine(header.growth, header.growthSince);

    setVisibleIfChanged(m_progressLine, header.progress.has_value());
    if (header.progress)
        m_progressLine->setText(*header.progress);

    m_reviewButton->setEnabled(!header.isScanning);
    if (m_scanButton->accessibleName() != header.scanButtonTitle) {
        m_scanButton->setText(buttonText(header.scanButtonTitle));
        m_scanButton->setAccessibleName(header.scanButtonTitle);
        setButtonSymbol(m_scanButton, header.isScanning ? QStringLiteral("xmark") : QStringLiteral("arrow.clockwise"),
                        AppTheme::textPrimary());
    }
}

void OverviewTopSection::applyGrowthSince(const QString &since)
{
    if (m_growthSince)
        m_growthSince->setText(since);
}

void OverviewTopSection::applyGrowthLine(const ScanGrowthState &growth, const QString &since)
{
    if (m_shownGrowth == growth) {
        applyGrowthSince(since);
        return;
    }
    m_shownGrowth = growth;
    m_growthSince = nullptr;
    clearLayout(m_growthLineLayout);
    if (growth.kind == ScanGrowthState::Kind::compared && growth.comparison) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("scan-growth-headline"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(AppLayout::inlineSpacing);
        row->addWidget(new ScanGrowthBadge(growth.comparison->totalChange, true));
        m_growthSince = textLabel(since, AppTheme::labelFont(), AppTheme::textTertiary(),
                                  QStringLiteral("growthSince"));
        row->addWidget(m_growthSince);
        row->addStretch(1);
        m_growthLineLayout->addWidget(line);
    } else if (growth.kind == ScanGrowthState::Kind::awaitingBaseline) {
        QLabel *text = nullptr;
        m_growthLineLayout->addWidget(symbolLine(QStringLiteral("chart.line.uptrend.xyaxis"), AppTheme::textTertiary(),
                                                 AppTheme::labelFont(), QStringLiteral("scan-growth-baseline-hint"),
                                                 &text));
        text->setText(baselineHintText());
    }
    setVisibleIfChanged(m_growthLine, growth.kind != ScanGrowthState::Kind::unavailable);
}

void OverviewTopSection::applyPickers(const OverviewStorage &storage)
{
    m_groupingPicker->setCurrentIndex(int(storage.mode));
    m_visualizationPicker->setCurrentIndex(int(storage.visualization));
    setVisibleIfChanged(m_visualizationRow, storage.mode == GroupingMode::project);
    for (qsizetype i = 0; i < m_safetyChips.size(); ++i)
        m_safetyChips.at(i)->setOn(allCases<OverviewSafetyFilter>().at(i) == storage.filter);
}

} // namespace tarnel
