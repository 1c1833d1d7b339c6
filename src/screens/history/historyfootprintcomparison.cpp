/*
 * Draws what a clean did to the footprint of one record as two bars, before and after, with a
 * legend and a footnote on a glass panel. The panel works out the amounts from the record once,
 * and the bars, the legend and the footnote are all built from those amounts. A bar holds segments
 * measured in fractions of its own width, so it can be painted at whatever width the layout gives
 * it without knowing a byte count. Bars and legend ask the same function for their colours, which
 * keeps them matched.
 */
#include "screens/history/historyfootprintcomparison.h"

#include "base/formatting.h"
#include "kits/ui/tokens.h"
#include "screens/history/historytexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

// The bytes feed only the amount and the accessible text, while the painted lengths come from the
// segments, so both arguments must be taken from the same amounts. The object name is also the
// stem for the parts: "history-before" yields "history-before-bar" and "history-before-value".
QWidget *barRow(const QString &title, qint64 bytes, QList<FootprintSegment> segments, const QString &objectName)
{
    using namespace layouting;
    auto *bar = new FootprintBar(std::move(segments));
    bar->setObjectName(objectName + u"-bar"_s);
    bar->setAccessibleName(footprintBarAccessibleText(title, bytes));
    // The title and the amount keep the column's spacing between them when
    // the row is too narrow to part them further.
    return Column{Spacing{AppLayout::titleSpacing},
                  Row{Spacing{AppLayout::titleSpacing},
                      aligned(textLabel(title, AppTheme::captionFont(), AppTheme::textSecondary()), Qt::AlignBottom),
                      Stretch{1},
                      aligned(textLabel(formatBytes(bytes), AppTheme::subheadlineFont(), AppTheme::textPrimary(),
                                        objectName + u"-value"_s),
                              Qt::AlignBottom)},
                  bar}
        .emerge(objectName);
}

QWidget *legendEntry(FootprintKind kind)
{
    const QColor color = FootprintBar::colorOf(kind);
    QWidget *entry = layouting::Row{layouting::Spacing{AppLayout::legendSwatchSpacing},
                                    symbolLabel(u"square.fill"_s, color, 10),
                                    textLabel(title(kind), AppTheme::labelFont(), color)}
                         .emerge(u"history-legend-"_s + rawValue(kind));
    entry->setAccessibleName(title(kind));
    return entry;
}

} // namespace

FootprintBar::FootprintBar(QList<FootprintSegment> segments, QWidget *parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor FootprintBar::colorOf(FootprintKind kind)
{
    // There is no default label, so a compiler that checks switches can report a kind added
    // without a colour. The return below serves values outside the enumeration.
    switch (kind) {
    case FootprintKind::trash:
        return AppTheme::safe();
    case FootprintKind::command:
        return AppTheme::review();
    case FootprintKind::left:
        return AppTheme::protectedColor();
    }
    return AppTheme::safe();
}

QRectF FootprintBar::segmentRect(const FootprintSegment &segment, const QRectF &bar)
{
    // The fractions scale with the bar: at 200 wide, an offset of 0.6 and a width of 0.25 give a
    // segment from 120 to 170. A negative width is held at zero.
    return {bar.left() + bar.width() * segment.offsetFraction, bar.top(),
            std::max(0.0, bar.width() * segment.widthFraction), bar.height()};
}

void FootprintBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect());
    const qreal radius = bar.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bar, radius, radius);
    // The segments are plain rectangles; the clip is what rounds the outer ends. It has to be
    // lifted before the outline is drawn, or it would cut into the stroke's smooth edge.
    painter.setClipPath(capsule);
    painter.fillRect(bar, AppTheme::cardFill());
    for (const FootprintSegment &segment : m_segments)
        painter.fillRect(segmentRect(segment, bar), colorOf(segment.kind));
    painter.setClipping(false);
    // A pen paints half its width on either side of the path. Moving the outline in by that half
    // keeps the whole stroke inside the widget, and the radius shrinks by the same amount to
    // follow the capsule.
    const qreal half = orv::ORVLineWidth::border / 2;
    painter.setPen(QPen(AppTheme::chartOutline(), orv::ORVLineWidth::border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bar.adjusted(half, half, -half, -half), radius - half, radius - half);
}

HistoryFootprintComparison::HistoryFootprintComparison(const CleanHistoryEntry &entry, QWidget *parent)
    : GlassPanel(AppLayout::panelRadius, AppTheme::panelFill(), parent)
    , m_amounts(footprintAmounts(entry.record))
{
    using namespace layouting;
    setObjectName(u"history-before-after"_s);
    QList<QWidget *> entries;
    // The legend shows the kinds footprintLegend returns for these amounts, in that order.
    for (FootprintKind kind : footprintLegend(m_amounts))
        entries.append(legendEntry(kind));
    QWidget *legend = Flow{Spacing{AppLayout::legendSpacing}, entries}.emerge(u"history-legend"_s);

    Column{
        margins(AppLayout::panelPadding),
        Spacing{AppLayout::panelPadding},
        Column{Spacing{AppLayout::textSpacing},
               textLabel(footprintComparisonTitle(), AppTheme::subheadlineFont(), AppTheme::textPrimary()),
               textLabel(footprintComparisonSubtitle(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true)},
        barRow(footprintBeforeTitle(), m_amounts.total, beforeSegments(m_amounts), u"history-before"_s),
        barRow(footprintAfterTitle(), m_amounts.left, afterSegments(m_amounts), u"history-after"_s),
        legend,
        Row{Spacing{AppLayout::noteSymbolSpacing},
            aligned(symbolLabel(u"info.circle"_s, AppTheme::textTertiary(), 12), Qt::AlignTop),
            stretched(textLabel(footprintFootnote(m_amounts), AppTheme::labelFont(), AppTheme::textSecondary(),
                                u"history-footnote"_s, true))}}
        .attachTo(this);
}

} // namespace tarnel
