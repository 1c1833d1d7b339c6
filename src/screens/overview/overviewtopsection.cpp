/*
 * Builds the column of rows once in the constructor and afterwards only changes texts, visibility
 * and enabled states, apart from the growth line, whose content is rebuilt when its state changes.
 * Clicks and picker changes go straight to the presenter; the handlers here touch no widget. What
 * the presenter decides comes back as an OverviewScreen through apply(), which hands its parts to
 * the status area, header and picker methods. applyStatusArea() and applyGrowthSince() can also be
 * called on their own to refresh time texts without a full delivery. Pickers and chips are tied to
 * their enums by position, so the order of allCases() is shared between building, handling a click
 * and applying.
 */
#include "screens/overview/overviewtopsection.h"

#include "screens/common/scanneededbanner.h"
#include "screens/common/widthfitcontainer.h"
#include "screens/overview/growthviews.h"
#include "screens/overview/overviewstates.h"
#include "screens/overview/overviewtexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/filterchip.h"
#include "widgets/fittedtext.h"
#include "widgets/layoutbuilder.h"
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
    using namespace layouting;
    *text = textLabel({}, font, color, objectName + QStringLiteral("-text"), true);
    // The icon is aligned to the top so that it stays beside the first line when the message
    // wraps. The label starts empty and is handed back through the out parameter, which lets a
    // caller change the wording later without rebuilding the row.
    return Row{Spacing{AppLayout::noteSymbolSpacing}, aligned(symbolLabel(symbol, color, 13), Qt::AlignTop),
               stretched(*text)}
        .emerge(objectName);
}

} // namespace

OverviewTopSection::OverviewTopSection(OverviewPresenter &presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_demoBanner(new DemoBanner(presenter))
{
    using namespace layouting;
    setObjectName(QStringLiteral("overviewTopSection"));
    // Has to run before the Column below: the column takes the banner and label pointers by value,
    // and they are null until buildStatusArea() has set them. The same holds for m_issuesView.
    buildStatusArea();
    m_issuesView = new ScanIssuesView;
    // The overview places its Downloads row at the top of this column.
    Column{margins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin, 0),
           Spacing{AppLayout::sectionSpacing},
           m_demoBanner,
           m_scanNeededBanner,
           m_lastScanLabel,
           m_snapshotError,
           m_growthError,
           m_issuesView,
           buildHeader(),
           buildPickers(),
           buildChips()}
        .bindTo(m_column)
        .attachTo(this);
    // These rows depend on what a delivery holds, so they stay hidden until the first apply()
    // shows the ones that are needed. The cast is there because a braced list in a range-for must
    // have a single element type, and the other pointers are plain QWidget pointers.
    for (QWidget *widget : {m_demoBanner, m_scanNeededBanner, m_lastScanLabel, m_snapshotError, m_growthError,
                            static_cast<QWidget *>(m_issuesView)})
        widget->hide();
}

void OverviewTopSection::buildStatusArea()
{
    // The banner comes as a panel plus pointers to its changeable parts. Keeping those pointers
    // lets applyStatusArea() fill the texts and enable the button in place.
    const ScanNeededBanner banner = makeScanNeededBanner(QStringLiteral("scan-needed-banner"), {});
    m_scanNeededLastScan = banner.lastScan;
    m_scanNeededMessage = banner.message;
    m_scanNeededButton = banner.scanAgain;
    connect(m_scanNeededButton, &QPushButton::clicked, this, [this] { m_presenter.scanAgain(); });
    m_scanNeededBanner = banner.panel;

    m_lastScanLabel = symbolLine(QStringLiteral("checkmark.circle"), AppTheme::textSecondary(), AppTheme::captionFont(),
                                 QStringLiteral("last-scan-status"), &m_lastScanText);
    m_snapshotError = symbolLine(QStringLiteral("exclamationmark.triangle"), AppTheme::costly(),
                                 AppTheme::captionFont(), QStringLiteral("snapshotErrorLabel"), &m_snapshotErrorText);
    m_growthError = symbolLine(QStringLiteral("chart.line.downtrend.xyaxis"), AppTheme::costly(),
                               AppTheme::captionFont(), QStringLiteral("growthHistoryErrorLabel"), &m_growthErrorText);
}

QWidget *OverviewTopSection::buildHeader()
{
    using namespace layouting;
    m_headline = textLabel({}, AppTheme::headlineFont(), AppTheme::textPrimary(), QStringLiteral("overviewHeadline"));
    m_breakdown = textLabel({}, AppTheme::bodyFont(), AppTheme::textSecondary(), QStringLiteral("overviewBreakdown"));
    // An empty container whose layout is kept: applyGrowthLine() fills it with a badge row or a
    // hint and empties it again, while its place between the breakdown and the progress line stays
    // fixed.
    m_growthLine = Column{}.bindTo(m_growthLineLayout).emerge(QStringLiteral("overviewGrowthLine"));
    m_progressLine = textLabel({}, AppTheme::labelFont(), AppTheme::textTertiary(), QStringLiteral("overviewProgress"));
    QWidget *textColumn = Column{Spacing{AppLayout::titleSpacing},
                                 textLabel(overviewTitle(), AppTheme::largeTitleFont(), AppTheme::textPrimary(),
                                           QStringLiteral("overviewTitle")),
                                 m_headline,
                                 m_breakdown,
                                 m_growthLine,
                                 m_progressLine}
                              .emerge(QStringLiteral("overviewHeaderText"));
    m_growthLine->hide();
    m_progressLine->hide();

    m_reviewButton = mainActionButton(reviewCleanPlanTitle(), QStringLiteral("reviewCleanPlanButton"),
                                      ButtonLook::padded);
    // Title and symbol must agree here, both for the idle state. applyHeader() touches them only
    // when the title differs, so a first delivery without a running scan may leave exactly this
    // pair on screen.
    m_scanButton = borderedButton(scanButtonTitle(false), QStringLiteral("overviewScanButton"), ButtonLook::regular);
    setButtonSymbol(m_scanButton, QStringLiteral("arrow.clockwise"), AppTheme::textPrimary());
    // As tall as the main action beside it, whose padding is its minimum.
    m_scanButton->setMinimumHeight(m_reviewButton->minimumHeight());
    // Grouped in one widget so that both header arrangements below can place the two buttons as a
    // unit.
    QWidget *buttons = Row{Spacing{AppLayout::rowSpacing}, m_reviewButton, m_scanButton}.emerge(
        QStringLiteral("overviewHeaderActions"));

    // Both arrangements hold the same textColumn and buttons widgets, first side by side and then
    // stacked. A line added to textColumn therefore appears in either one without further work.
    auto *header = new WidthFitContainer;
    header->setObjectName(QStringLiteral("overviewHeader"));
    // The texts take the width the buttons leave: a wrapping line (the
    // baseline hint) is laid out at the width it is given, not at a guess.
    header->addArrangement(std::unique_ptr<QLayout>(Row{
        Spacing{AppLayout::wideHeaderSpacing}, Cell{textColumn, 1, Qt::AlignBottom}, aligned(buttons, Qt::AlignBottom)}
                                                        .build()));
    // Full width: a column aligned left would be given its size hint's
    // width while the box measured its wrapped lines at the full width,
    // leaving a wrapped line shorter than it needs.
    header->addArrangement(std::unique_ptr<QLayout>(
        Column{Spacing{AppLayout::blockSpacing}, textColumn, aligned(buttons, Qt::AlignLeft)}.build()));

    connect(m_reviewButton, &QPushButton::clicked, this, [this] { m_presenter.reviewCleanPlan(); });
    // One button serves two actions. The click carries no state of its own; the presenter decides
    // whether it starts or cancels a scan, so the title shown here is not consulted.
    connect(m_scanButton, &QPushButton::clicked, this, [this] { m_presenter.scanAgainOrCancel(); });
    return header;
}

QWidget *OverviewTopSection::buildPickers()
{
    using namespace layouting;
    m_groupingPicker = new SegmentedControl;
    m_groupingPicker->setObjectName(QStringLiteral("overviewGroupingPicker"));
    m_groupingPicker->setAccessibleName(groupingPickerTitle());
    // Segments are added in allCases() order because the index is the only link back to the mode:
    // the handler below looks it up with at(index), and applyPickers() selects with int(mode).
    // Each enumerator's value must therefore equal its position.
    for (const GroupingMode mode : allCases<GroupingMode>())
        m_groupingPicker->addSegment(title(mode), QStringLiteral("groupBy-") + rawValue(mode));
    m_groupingPicker->setMaximumWidth(AppLayout::headerPickerMaxWidth);

    m_visualizationPicker = new SegmentedControl;
    m_visualizationPicker->setObjectName(QStringLiteral("overviewVisualizationPicker"));
    m_visualizationPicker->setAccessibleName(visualizationPickerTitle());
    m_visualizationPicker->setToolTip(visualizationPickerToolTip());
    // The same rule of position applies: treemap is 0, list 1 and doughnut 2, so choosing the
    // second segment gives index 1 and reports list.
    for (const OverviewVisualizationMode mode : allCases<OverviewVisualizationMode>())
        m_visualizationPicker->addSegment(title(mode), QStringLiteral("view-") + rawValue(mode));
    m_visualizationPicker->setMaximumWidth(AppLayout::headerPickerMaxWidth);
    // Kept as a member, caption and picker together, so that applyPickers() can hide the whole row
    // and leave no caption standing alone.
    m_visualizationRow = Row{
        Spacing{AppLayout::rowSpacing},
        textLabel(visualizationPickerTitle(), AppTheme::captionFont(), AppTheme::textSecondary()),
        m_visualizationPicker,
        Stretch{1}}.emerge(QStringLiteral("overview-visualization-picker"));

    // Connected only after the segments are in place, so no index change during filling can reach
    // the presenter as if the user had chosen a mode.
    connect(m_groupingPicker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { m_presenter.setGroupingMode(allCases<GroupingMode>().at(index)); });
    connect(m_visualizationPicker, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        m_presenter.setProjectVisualization(allCases<OverviewVisualizationMode>().at(index));
    });
    return Column{Spacing{AppLayout::sectionSpacing},
                  Row{Spacing{AppLayout::rowSpacing},
                      textLabel(groupingPickerTitle(), AppTheme::captionFont(), AppTheme::textSecondary()),
                      m_groupingPicker, Stretch{1}}
                      .emerge(QStringLiteral("overviewGroupingRow")),
                  m_visualizationRow}
        .emerge();
}

QWidget *OverviewTopSection::buildChips()
{
    // Two lists of the same chips: Flow takes plain widgets, while m_safetyChips keeps the chip
    // type that setOn() needs. The member list must stay in allCases() order, since applyPickers()
    // matches chips to filters by index.
    QList<QWidget *> chips;
    for (const OverviewSafetyFilter filter : allCases<OverviewSafetyFilter>()) {
        // The chip titles are the filter's own names, not looked up.
        auto *chip = new FilterChip(title(filter), filter == OverviewSafetyFilter::all);
        connect(chip, &FilterChip::clicked, this, [this, filter] { m_presenter.setSafetyFilter(filter); });
        chip->setObjectName(QStringLiteral("safetyChip-") + rawValue(filter));
        chips.append(chip);
        m_safetyChips.append(chip);
    }
    return layouting::Flow{layouting::Spacing{AppLayout::chipSpacing}, chips}.emerge(
        QStringLiteral("overviewSafetyChips"));
}

void OverviewTopSection::apply(const OverviewScreen &screen)
{
    setVisibleIfChanged(m_demoBanner, screen.showsSampleDataBanner);
    applyStatusArea(screen.statusArea, screen.scanNeededButtonEnabled);
    // With no issues the view is only hidden and keeps its old lines; they are replaced in the
    // same call that shows it again, before control returns to the event loop to paint.
    setVisibleIfChanged(m_issuesView, !screen.issues.isEmpty());
    if (!screen.issues.isEmpty())
        m_issuesView->setIssues(screen.issues);
    applyHeader(screen.header);
    applyPickers(screen.storage);
}

void OverviewTopSection::applyStatusArea(const OverviewStatusArea &area, bool scanNeededButtonEnabled)
{
    using Lead = OverviewStatusArea::Lead;
    // The lead is a single value, so the banner and the last scan label are never both shown; with
    // none, both are hidden.
    setVisibleIfChanged(m_scanNeededBanner, area.lead == Lead::scanNeededBanner);
    setVisibleIfChanged(m_lastScanLabel, area.lead == Lead::lastScanLabel);
    if (area.lead == Lead::scanNeededBanner) {
        m_scanNeededLastScan->setText(area.lastScanText.value_or(QString()));
        setVisibleIfChanged(m_scanNeededLastScan, area.lastScanText.has_value());
        m_scanNeededMessage->setText(area.freshnessMessage.value_or(QString()));
        m_scanNeededButton->setEnabled(scanNeededButtonEnabled);
    } else if (area.lead == Lead::lastScanLabel) {
        // A lastScanLabel lead has to come with lastScanText, as the label consists of nothing
        // else. In the banner the text is optional, and its line is hidden when absent.
        m_lastScanText->setText(*area.lastScanText);
    }
    // The two errors do not depend on the lead: either can appear beside the banner, beside the
    // label or alone.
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

    // Only the review button is disabled during a scan. The scan button stays usable because it is
    // then the way to cancel.
    m_reviewButton->setEnabled(!header.isScanning);
    // The accessible name serves as the record of the title last shown, so repeated deliveries
    // during a scan do not set title and icon again. The icon changes only together with the
    // title, which works because the running and idle titles differ.
    if (m_scanButton->accessibleName() != header.scanButtonTitle) {
        setButtonTitle(m_scanButton, header.scanButtonTitle);
        setButtonSymbol(m_scanButton, header.isScanning ? QStringLiteral("xmark") : QStringLiteral("arrow.clockwise"),
                        AppTheme::textPrimary());
    }
}

void OverviewTopSection::applyGrowthSince(const QString &since)
{
    // Null unless a comparison is on screen, so a time refresh in any other growth state does
    // nothing.
    if (m_growthSince)
        m_growthSince->setText(since);
}

void OverviewTopSection::applyGrowthLine(const ScanGrowthState &growth, const QString &since)
{
    // An empty m_shownGrowth equals no state, so the first delivery always builds the line. Later
    // ones with an equal state keep the widgets and renew only the since text, which can change
    // while the comparison does not.
    if (m_shownGrowth == growth) {
        applyGrowthSince(since);
        return;
    }
    m_shownGrowth = growth;
    // The pointer refers to a label inside the layout about to be cleared, so it is dropped first;
    // otherwise a later applyGrowthSince() would write to a label that has left the line.
    m_growthSince = nullptr;
    clearLayout(m_growthLineLayout);
    if (growth.kind == ScanGrowthState::Kind::compared && growth.comparison) {
        m_growthSince = textLabel(since, AppTheme::labelFont(), AppTheme::textTertiary(),
                                  QStringLiteral("growthSince"));
        m_growthLineLayout->addWidget(layouting::Row{
            layouting::Spacing{AppLayout::inlineSpacing}, new ScanGrowthBadge(growth.comparison->totalChange, true),
            m_growthSince,
            layouting::Stretch{1}}.emerge(QStringLiteral("scan-growth-headline")));
    } else if (growth.kind == ScanGrowthState::Kind::awaitingBaseline) {
        // A local pointer is enough here: the hint is a fixed sentence, set once and not refreshed
        // later.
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
    // The view choice concerns project storage only, so the row disappears under any other
    // grouping, while the picker itself still follows the stored choice.
    setVisibleIfChanged(m_visualizationRow, storage.mode == GroupingMode::project);
    // Every chip is set on each delivery, which also switches off the one that was on before.
    for (qsizetype i = 0; i < m_safetyChips.size(); ++i)
        m_safetyChips.at(i)->setOn(allCases<OverviewSafetyFilter>().at(i) == storage.filter);
}

} // namespace tarnel
