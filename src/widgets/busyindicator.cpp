/*
 * Paints a faint ring with an accent arc turning on it. Showing the widget restarts the clock and
 * starts the frame timer, and hiding it stops the timer. Each timeout only requests a repaint; the
 * angle comes from elapsed time, so a late frame doesn't slow the turn.
 */
#include "widgets/busyindicator.h"

#include "kits/ui/tokens.h"
#include "widgets/apptheme.h"

#include <QPainter>

#include <algorithm>

namespace tarnel {

namespace {

constexpr int frameIntervalMs = 33;

} // namespace

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_frames.setInterval(frameIntervalMs);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QSize BusyIndicator::sizeHint() const
{
    return QSize(diameter, diameter);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_clock.start();
    m_frames.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_frames.stop();
    QWidget::hideEvent(event);
}

//   ╭──╮   a faint ring, 2 wide, inside the 16 × 16 square; the accent arc
//  │    ▐  (100°) on it turns clockwise, one turn per 0.9 s
//   ╰──╯
void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the square shrinks by one line width: 16 less 2 gives 14,
    // keeping the stroke inside.
    const qreal side = std::min(width(), height()) - orv::ORVLineWidth::busyRing;
    const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);

    painter.setPen(QPen(AppTheme::busyTrack(), orv::ORVLineWidth::busyRing));
    painter.drawEllipse(ring);

    QPen arc(AppTheme::controlAccent(), orv::ORVLineWidth::busyRing);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    const qreal start = busyArcStartDegrees(m_clock.isValid() ? m_clock.elapsed() : 0);
    // Angles are in sixteenths of a degree, negative spans clockwise: at 225 ms the start is 0 and
    // the span -1600.
    painter.drawArc(ring, int(start * 16), int(-arcSpanDegrees * 16));
}

} // namespace tarnel
