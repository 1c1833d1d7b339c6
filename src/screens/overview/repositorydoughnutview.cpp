/*
 * Shows storage by safety level as a ring, with a legend and a list of repositories beside or
 * below it. setContent of the outer view turns the cards into slices, hands them to the chart and
 * rebuilds the legend and list rows; placementFor then measures those rows and arrange puts the
 * pieces in place by hand. Painting and hit testing in the chart both start from the same slices
 * and plot rectangle, so a click finds the sector that is drawn there. Clicks on a sector or a row
 * leave the view as signals.
 */
#include "screens/overview/repositorydoughnutview.h"
#include "screens/overview/charttexts.h"

#include "base/formatting.h"
#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "screens/common/widthfit.h"
#include "screens/overview/doughnutgeometry.h"
#include "screens/overview/growthviews.h"
#include "screens/overview/overviewtexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/emptystate.h"
#include "widgets/fittedtext.h"
#include "widgets/layoutbuilder.h"
#include "widgets/paintedbutton.h"
#include "widgets/viewpieces.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnel {

namespace {

constexpr int chartPanelPadding = 24;
// The corners of the focus ring around a row of the legend.
constexpr qreal legendRowRingRadius = 6;
// Used twice in the wide arrangement, on both sides of the legend, and once in the narrow one.
constexpr int chartColumnGap = 32;
constexpr QSize wideChart(290, 270);
constexpr QSize narrowChart(250, 230);
constexpr int legendMinimum = 190;
// The list keeps to these two bounds in the wide arrangement only; in the narrow one it takes the
// panel's inner width.
constexpr int listMinimum = 340;
constexpr int listMaximum = 360;
constexpr qreal sectorGap = 1.5;

// The angle runs clockwise from 12 o'clock in radians, with y growing downwards: 0 gives the point
// straight above the centre, pi/2 the one to its right.
QPointF polar(const QPointF &centre, double radius, double angle)
{
    return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

// Degrees as QPainterPath counts them: counter-clockwise from 3 o'clock.
double pathDegrees(double clockwiseFromTwelve)
{
    // 12 o'clock (0) becomes 90, 3 o'clock (pi/2) becomes 0 and 6 o'clock (pi) becomes -90.
    return 90.0 - clockwiseFromTwelve * 180.0 / std::numbers::pi;
}

// One ring sector with a gap of 1.5 points to each neighbour, the gap as
// wide at the inner edge as at the outer one.
QPainterPath sectorPath(const DoughnutRing &ring, const DoughnutSector &sector, bool alone)
{
    QPainterPath path;
    const QRectF outer(ring.centre - QPointF(ring.outerRadius, ring.outerRadius),
                       QSizeF(2 * ring.outerRadius, 2 * ring.outerRadius));
    const QRectF inner(ring.centre - QPointF(ring.innerRadius, ring.innerRadius),
                       QSizeF(2 * ring.innerRadius, 2 * ring.innerRadius));
    // A sector without neighbours is the whole ring and gets no gap, which would show as a cut.
    // The odd-even rule leaves the inner circle open.
    if (alone) {
        path.addEllipse(outer);
        path.addEllipse(inner);
        path.setFillRule(Qt::OddEvenFill);
        return path;
    }
    // Each side gives up half the gap, turned into an angle at its own radius: 0.75 points are
    // 0.0075 radians at radius 100 but 0.0125 at radius 60. A radius of zero would divide by zero,
    // so it gets no gap.
    const double outerGap = ring.outerRadius > 0 ? sectorGap / 2 / ring.outerRadius : 0;
    const double innerGap = ring.innerRadius > 0 ? sectorGap / 2 / ring.innerRadius : 0;
    const double start = sector.startAngle;
    const double end = sector.startAngle + sector.spanAngle;
    // Neither edge may pass the sector's middle. At radius 100 a sector from 0 to 0.01 would start
    // at 0.0075 and end at 0.0025; both become 0.005, so a sliver closes up to nothing instead of
    // turning inside out.
    const double outerStart = std::min(start + outerGap, (start + end) / 2);
    const double outerEnd = std::max(end - outerGap, (start + end) / 2);
    const double innerStart = std::min(start + innerGap, (start + end) / 2);
    const double innerEnd = std::max(end - innerGap, (start + end) / 2);
    path.moveTo(polar(ring.centre, ring.outerRadius, outerStart));
    // The outline runs clockwise along the outer edge, which is a negative sweep for QPainterPath,
    // crosses to the inner edge and comes back counter-clockwise. Equal signs would make the
    // outline cross itself.
    path.arcTo(outer, pathDegrees(outerStart), -(outerEnd - outerStart) * 180.0 / std::numbers::pi);
    path.lineTo(polar(ring.centre, ring.innerRadius, innerEnd));
    path.arcTo(inner, pathDegrees(innerEnd), (innerEnd - innerStart) * 180.0 / std::numbers::pi);
    path.closeSubpath();
    return path;
}

class RepositoriesBlock final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::cardFill());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// Widgets whose text wraps need the width to tell their height; the others answer with their size
// hint. Measuring and arranging both go through here, so they agree.
int heightOf(const QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

} // namespace

RepositoryDoughnutChart::RepositoryDoughnutChart(QWidget *parent)
    : QWidget(parent)
    , m_centre(new QWidget(this))
    , m_total(textLabel({}, AppTheme::titleFont(), AppTheme::textPrimary(), QStringLiteral("doughnutTotal")))
{
    using namespace layouting;
    setObjectName(QStringLiteral("doughnutChart"));
    setCursor(Qt::PointingHandCursor);
    // The centre ignores clicks: they reach the ring beneath.
    m_centre->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A growth badge, when there is one, goes in under the total.
    Column{Spacing{AppLayout::detailSpacing}, Stretch{1}, aligned(m_total, Qt::AlignHCenter),
           aligned(textLabel(QStringLiteral("detected"), AppTheme::labelFont(), AppTheme::textTertiary()),
                   Qt::AlignHCenter),
           Stretch{1}}
        .bindTo(m_centreColumn)
        .attachTo(m_centre);
}

void RepositoryDoughnutChart::setContent(const QList<RepositoryTreemapSlice> &slices,
                                         const std::optional<ScanGrowthChange> &totalChange)
{
    m_slices = slices;
    m_total->setText(formatBytes(doughnutTotal(slices)));
    // Deleting the old holder also takes it out of the column at once, so the count used below is
    // right again. On the first call the pointer is null and nothing happens.
    delete m_badge;
    m_badge = nullptr;
    if (totalChange) {
        QWidget *holder = layouting::Column{layouting::margins(0, AppLayout::leadSpace, 0, 0),
                                            layouting::aligned(new ScanGrowthBadge(*totalChange, false),
                                                               Qt::AlignHCenter)}
                              .emerge();
        // The last item is the closing stretch. Going in just before it puts the badge under the
        // caption and keeps the whole stack centred between the two stretches.
        m_centreColumn->insertWidget(m_centreColumn->count() - 1, holder, 0, Qt::AlignHCenter);
        m_badge = holder;
    }
    update();
}

// Gives the point midway between the two edges: with radii 60 and 100 it lies 80 from the centre.
// When there is no ring the result is the origin, which callers cannot tell from a real point.
QPointF RepositoryDoughnutChart::pointOnRing(double angle) const
{
    const std::optional<DoughnutRing> ring = doughnutRing(plotRect());
    if (!ring)
        return {};
    return polar(ring->centre, (ring->innerRadius + ring->outerRadius) / 2, angle);
}

void RepositoryDoughnutChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The centre stack fills the hole's inscribed square.
    if (const std::optional<DoughnutRing> ring = doughnutRing(plotRect())) {
        // An inner radius of 50 gives a square with sides of 72, centred on the ring. When there
        // is no ring the centre keeps its last geometry.
        const double side = 2 * ring->innerRadius * 0.72;
        m_centre->setGeometry(QRectF(ring->centre - QPointF(side / 2, side / 2), QSizeF(side, side)).toRect());
    }
}

void RepositoryDoughnutChart::paintEvent(QPaintEvent *)
{
    const std::optional<DoughnutRing> ring = doughnutRing(plotRect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!ring)
        return;
    const QList<DoughnutSector> sectors = doughnutSectors(m_slices);
    // With no outline, the gaps cut by sectorPath stay unpainted and show what lies behind the
    // chart.
    painter.setPen(Qt::NoPen);
    for (const DoughnutSector &sector : sectors) {
        painter.setBrush(AppTheme::color(sector.level));
        painter.drawPath(sectorPath(*ring, sector, sectors.size() == 1));
    }
}

void RepositoryDoughnutChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release over the hole or outside the ring yields no level, and nothing is emitted.
    if (const std::optional<SafetyLevel> level = doughnutHit(event->position(), plotRect(), m_slices))
        Q_EMIT safetyReviewRequested(*level);
}

DoughnutLegendRow::DoughnutLegendRow(const RepositoryTreemapSlice &slice, const QString &share, QWidget *parent)
    : PaintedButton(legendRowRingRadius, parent)
    , m_slice(slice)
    , m_share(share)
{
    setObjectName(QStringLiteral("doughnutLegend-") + rawValue(slice.level));
    setToolTip(doughnutLegendHelp(slice.level));
    setAccessibleName(doughnutLegendAccessibleName(slice.level, slice.bytes, share));
}

// Adds up what paintContent draws: the dot (8), a gap (8), the wider of the two texts, a gap (16)
// and the share, then 4 for the inset of 2 on either side. Texts of 70 and a share of 30 make 136.
// A change to the drawing must be made here too.
QSize DoughnutLegendRow::sizeHint() const
{
    const qreal texts = std::max(textAdvance(AppTheme::captionFont(), chartLabel(m_slice.level)),
                                 textAdvance(AppTheme::subheadlineFont(), formatBytes(m_slice.bytes)));
    const qreal width = 8 + 8 + texts + 16 + textAdvance(AppTheme::labelFont(), m_share);
    const qreal height = textLineHeight(AppTheme::captionFont()) + 1 + textLineHeight(AppTheme::subheadlineFont());
    return QSize(int(width) + 4, int(height) + 4);
}

// ● Rebuildable        37%
//   1.2 GB
void DoughnutLegendRow::paintContent(QPainter &painter)
{
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor colour = AppTheme::color(m_slice.level);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(r.left(), r.center().y() - 4, 8, 8));
    const qreal captionHeight = textLineHeight(AppTheme::captionFont());
    // Both lines of text start past the dot's 8 points and the gap of 8 after it.
    const qreal left = r.left() + 16;
    painter.setFont(AppTheme::captionFont());
    painter.setPen(isHovered() ? AppTheme::textPrimary() : AppTheme::textSecondary());
    painter.drawText(QRectF(left, r.top(), r.width(), captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     chartLabel(m_slice.level));
    painter.setFont(AppTheme::subheadlineFont());
    painter.setPen(AppTheme::textPrimary());
    painter.drawText(QRectF(left, r.top() + captionHeight + 1, r.width(), textLineHeight(AppTheme::subheadlineFont())),
                     Qt::AlignLeft | Qt::AlignVCenter, formatBytes(m_slice.bytes));
    painter.setFont(AppTheme::labelFont());
    painter.setPen(AppTheme::textTertiary());
    // The share is centred over the full height of the row, not set on either line of text.
    painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter, m_share);
}

DoughnutRepositoryRow::DoughnutRepositoryRow(const GroupCard &card, const std::optional<ScanGrowthChange> &change,
                                             QWidget *parent)
    : PaintedButton(legendRowRingRadius, parent)
    , m_card(card)
    , m_change(change)
{
    setObjectName(QStringLiteral("doughnutRepositoryRow"));
    // Qt shows a tooltip that looks like HTML as rich text, so the text built from the card is
    // passed through plainTextToolTip first.
    setToolTip(orv::plainTextToolTip(doughnutRepositoryHelp(card)));
    setAccessibleName(doughnutRepositoryAccessibleName(card));
}

// The width is only nominal, as the title is shortened to whatever room the row gets. The height
// follows the tallest of 18, the caption line and the badge: a line of 14 with a badge of 20 gives
// 24 with the insets.
QSize DoughnutRepositoryRow::sizeHint() const
{
    qreal height = std::max(18.0, textLineHeight(AppTheme::captionFont()));
    if (m_change)
        height = std::max(height, qreal(ScanGrowthBadge(*m_change, false).sizeHint().height()));
    return QSize(200, int(height) + 4);
}

// [sym] title ………………… [badge] 1.2 GB
void DoughnutRepositoryRow::paintContent(QPainter &painter)
{
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    platform::paintSymbol(painter, QRectF(r.left() + 2, r.center().y() - 7, 14, 14), repositorySymbol(m_card),
                          AppTheme::accent());
    const QString bytes = formatBytes(detectedBytes(m_card));
    const qreal bytesWidth = textAdvance(AppTheme::labelFont(), bytes);
    painter.setFont(AppTheme::labelFont());
    painter.setPen(AppTheme::textPrimary());
    painter.drawText(QRectF(r.right() - bytesWidth, r.top(), bytesWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                     bytes);
    qreal right = r.right() - bytesWidth - 8;
    if (m_change) {
        // A badge made only for this painting has no layout to size it, so it takes its size hint
        // before its width is used.
        ScanGrowthBadge badge(*m_change, false);
        badge.resize(badge.sizeHint());
        right -= badge.width();
        painter.save();
        painter.translate(right, r.center().y() - badge.height() / 2.0);
        // DrawChildren alone leaves out the window background, which would otherwise cover the row
        // behind the badge.
        badge.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        // The title below is placed in the row's own coordinates, so the shift made for the badge
        // must be undone first.
        painter.restore();
        right -= 8;
    }
    const qreal left = r.left() + 18 + 8;
    // The two twelves cancel out, which leaves right - left. In a row 300 wide with a size text of
    // 40 and a badge of 50, right ends at 192 and left is 28, so the title gets 164. A row too
    // narrow for it gives 0, not a negative width.
    const qreal width = std::max(0.0, right - 12 - left + 12);
    painter.setFont(AppTheme::captionFont());
    painter.setPen(isHovered() ? AppTheme::textPrimary() : AppTheme::textSecondary());
    painter.drawText(
        QRectF(left, r.top(), width, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(AppTheme::captionFont()).elidedText(oneLineText(m_card.title), Qt::ElideRight, width));
}

// The chart, the empty state, the legend and the list are children of the panel and have no common
// layout; arrange sets their geometry in the panel's coordinates.
RepositoryDoughnutView::RepositoryDoughnutView(QWidget *parent)
    : QWidget(parent)
    , m_count(textLabel({}, AppTheme::labelFont(), AppTheme::textTertiary(), QStringLiteral("doughnutRepositoryCount")))
    , m_header(new QWidget(this))
    , m_panel(new GlassPanel(AppLayout::chartPanelRadius, AppTheme::panelFill(), this))
    , m_chart(new RepositoryDoughnutChart(m_panel))
    , m_empty(new EmptyState(
          EmptyStateScale::panel,
          {.symbol = QStringLiteral("chart.pie"), .title = doughnutEmptyTitle(), .message = doughnutEmptyMessage()},
          QStringLiteral("doughnutEmpty"), m_panel))
    , m_legend(new QWidget(m_panel))
    , m_repositories(new RepositoriesBlock(m_panel))
{
    using namespace layouting;
    setObjectName(QStringLiteral("repository-doughnut"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth and would give the view the
    // height of its size hint at whatever width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    Row{Spacing{AppLayout::rowSpacing},
        stretched(Column{Spacing{AppLayout::textSpacing},
                         textLabel(doughnutTitle(), AppTheme::headlineFont(), AppTheme::textPrimary()),
                         textLabel(doughnutSubtitle(), AppTheme::captionFont(), AppTheme::textSecondary())}),
        aligned(m_count, Qt::AlignTop | Qt::AlignRight)}
        .attachTo(m_header);
    // The legend's and the repositories' rows are filled by setContent.
    Column{Spacing{AppLayout::rowSpacing}}.bindTo(m_legendColumn).attachTo(m_legend);
    // The title is the first item of this column, and setContent relies on that when it clears the
    // rows.
    Column{margins(AppLayout::panelPadding), Spacing{AppLayout::rowSpacing},
           textLabel(largestRepositoriesTitle(), AppTheme::subheadlineFont(), AppTheme::textPrimary())}
        .bindTo(m_repositoryColumn)
        .attachTo(m_repositories);
    connect(m_chart, &RepositoryDoughnutChart::safetyReviewRequested, this,
            &RepositoryDoughnutView::safetyReviewRequested);
}

void RepositoryDoughnutView::setContent(const QList<GroupCard> &cards,
                                        const std::optional<ScanGrowthComparison> &comparison)
{
    const QList<RepositoryTreemapSlice> slices = doughnutSlices(cards);
    m_count->setText(doughnutRepositoryCountText(cards.size()));
    // A total of zero swaps the ring for the empty state, which arrange puts in the same
    // rectangle. The legend and the list are rebuilt either way.
    const bool hasStorage = doughnutTotal(slices) > 0;
    m_chart->setContent(slices, comparison ? std::optional(comparison->totalChange) : std::nullopt);
    m_chart->setVisible(hasStorage);
    m_empty->setVisible(!hasStorage);

    // takeAt hands over the layout item only. The row itself is still a child of the legend and
    // has to be deleted as well, or it would stay on screen.
    while (QLayoutItem *item = m_legendColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const RepositoryTreemapSlice &slice : slices) {
        auto *row = new DoughnutLegendRow(slice, doughnutShareText(slice.bytes, slices));
        const SafetyLevel level = slice.level;
        connect(row, &QAbstractButton::clicked, this, [this, level] { Q_EMIT safetyReviewRequested(level); });
        m_legendColumn->addWidget(row);
        // Shown at once (not on the layout's queued show) so the sizes
        // measured below count it.
        row->show();
    }

    // Item 0 is the title, so the clearing starts at 1 and stops when the title alone is left.
    while (m_repositoryColumn->count() > 1) {
        QLayoutItem *item = m_repositoryColumn->takeAt(1);
        delete item->widget();
        delete item;
    }
    for (const GroupCard &card : listedRepositories(cards)) {
        auto *row = new DoughnutRepositoryRow(card, growthChangeFor(card, comparison));
        // The card is captured by value, because the loop's reference is gone by the time the row
        // is clicked.
        connect(row, &QAbstractButton::clicked, this, [this, card] { Q_EMIT repositoryReviewRequested(card); });
        m_repositoryColumn->addWidget(row);
        row->show();
    }
    // The columns must forget their cached sizes before arrange measures the new rows.
    m_legendColumn->invalidate();
    m_repositoryColumn->invalidate();
    updateGeometry();
    // A new content may leave the view's size as it was, and then no resize event would come to
    // place the rows.
    arrange();
}

// Works out the rectangles in the panel's coordinates and the panel's height, without moving
// anything, so heightForWidth can ask about widths the view does not have.
RepositoryDoughnutView::Placement RepositoryDoughnutView::placementFor(int width) const
{
    Placement p;
    const int legendWidth = std::max(legendMinimum, m_legend->sizeHint().width());
    // With a legend of 190 the wide ideal is 48 + 290 + 32 + 190 + 32 + 340 = 932.
    const int wideIdeal = 2 * chartPanelPadding + wideChart.width() + chartColumnGap + legendWidth + chartColumnGap
                          + listMinimum;
    p.wide = wideArrangementFits(wideIdeal, width);
    const int inner = std::max(0, width - 2 * chartPanelPadding);
    if (p.wide) {
        // At a width of 1000 with a legend of 190, 408 would be left for the list, and the clamp
        // holds it to 360. The list is set from the right edge, so the spare 48 widens the gap
        // beside the legend.
        const int listWidth = std::clamp(inner - wideChart.width() - 2 * chartColumnGap - legendWidth, listMinimum,
                                         listMaximum);
        const int listHeight = heightOf(m_repositories, listWidth);
        const int legendHeight = heightOf(m_legend, legendWidth);
        // The tallest of the three sets the height and the others are centred on it: with a list
        // of 300 the chart of 270 starts at 24 + 15 = 39, and the panel is 348 high.
        const int content = std::max({wideChart.height(), listHeight, legendHeight});
        const int top = chartPanelPadding;
        p.chart = QRect(QPoint(chartPanelPadding, top + (content - wideChart.height()) / 2), wideChart);
        // QRect::right() is the last column inside the rectangle, hence the + 1: a chart at 24
        // with a width of 290 ends at 313, and the legend starts at 346.
        p.legend = QRect(p.chart.right() + 1 + chartColumnGap, top + (content - legendHeight) / 2, legendWidth,
                         legendHeight);
        p.repositories = QRect(width - chartPanelPadding - listWidth, top + (content - listHeight) / 2, listWidth,
                               listHeight);
        p.height = content + 2 * chartPanelPadding;
    } else {
        // The legend stays beside the chart and the list goes below both. With a legend of 150 the
        // row is 230 high, the list starts at 278, and a list of 200 makes the panel 502 high.
        const int legendHeight = heightOf(m_legend, legendWidth);
        const int row = std::max(narrowChart.height(), legendHeight);
        p.chart = QRect(QPoint(chartPanelPadding, chartPanelPadding + (row - narrowChart.height()) / 2), narrowChart);
        p.legend = QRect(p.chart.right() + 1 + chartColumnGap, chartPanelPadding + (row - legendHeight) / 2,
                         legendWidth, legendHeight);
        const int listHeight = heightOf(m_repositories, inner);
        p.repositories = QRect(chartPanelPadding, chartPanelPadding + row + 24, inner, listHeight);
        p.height = chartPanelPadding + row + 24 + listHeight + chartPanelPadding;
    }
    return p;
}

// The same sum as in arrange: the header, a gap of 12 and the panel. If the two differed, the
// panel would be cut off or leave a strip empty.
int RepositoryDoughnutView::heightForWidth(int width) const
{
    return heightOf(m_header, width) + 12 + placementFor(width).height;
}

QSize RepositoryDoughnutView::sizeHint() const
{
    const int width = 1000;
    return QSize(width, heightForWidth(width));
}

QSize RepositoryDoughnutView::minimumSizeHint() const
{
    // The width comes to 48 + 250 + 32 + 190 = 520, the narrow chart with the smallest legend
    // beside it.
    return QSize(2 * chartPanelPadding + narrowChart.width() + chartColumnGap + legendMinimum, heightForWidth(600));
}

void RepositoryDoughnutView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// The one place that moves the children, run after new content and after a resize. The header is
// measured first because its height, which may depend on the width, decides where the panel
// starts.
void RepositoryDoughnutView::arrange()
{
    const int headerHeight = heightOf(m_header, width());
    m_header->setGeometry(0, 0, width(), headerHeight);
    const Placement p = placementFor(width());
    m_wide = p.wide;
    m_panel->setGeometry(0, headerHeight + 12, width(), p.height);
    m_chart->setGeometry(p.chart);
    m_empty->setGeometry(p.chart);
    m_legend->setGeometry(p.legend);
    m_repositories->setGeometry(p.repositories);
}

} // namespace tarnel
