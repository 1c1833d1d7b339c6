#include "widgets/toggleswitch.h"

#include "kits/ui/fonts.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "widgets/apptheme.h"
#include "widgets/switchgeometry.h"

#include <QPainter>
#include <QPainterPath>

namespace tarnel {

ToggleSwitch::ToggleSwitch(const QString &title, QWidget *parent) : QAbstractButton(parent), m_title(title)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setFont(orv::ORVFonts::caption());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int titleWidth = m_title.isEmpty() ? 0 : metrics.horizontalAdvance(m_title) + int(switchTitleGap);
    return QSize(titleWidth + int(switchTrackSize.width()),
                 std::max(metrics.height(), int(switchTrackSize.height()) + 2));
}

QSize ToggleSwitch::minimumSizeHint() const
{
    return QSize(int(switchTrackSize.width()), sizeHint().height());
}

bool ToggleSwitch::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

//  ┌──────────────────────────────────────────┐
//  │ Title (caption, primary text)   (════●)  │  track 32 × 18 at the trailing
//  └──────────────────────────────────────────┘  edge; accent when on
void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);

    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!m_title.isEmpty()) {
        painter.setFont(font());
        painter.setPen(AppTheme::textPrimary());
        const QRectF titleRect = switchTitleRect(bounds);
        const QString shown = fontMetrics().elidedText(m_title, Qt::ElideRight, int(titleRect.width()));
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    const QRectF track = switchTrackRect(bounds);
    const qreal radius = track.height() / 2;
    painter.setPen(isChecked() ? Qt::NoPen : QPen(AppTheme::controlEdge(), orv::ORVLineWidth::border));
    painter.setBrush(isChecked() ? AppTheme::controlAccent() : AppTheme::cardFill());
    painter.drawRoundedRect(track, radius, radius);

    const qreal ring = orv::ORVLineWidth::focusRing;
    if (orv::ORVStyle::showsFocusRing(*this)) {
        // The ring is the accent, as the track of a switch that is on: a
        // band of the window's colour inside the track's edge (up to the
        // knob) keeps the two apart, so the ring shows on either state.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppTheme::windowFill(), switchKnobInset));
        const qreal inset = switchKnobInset / 2;
        painter.drawRoundedRect(track.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? AppTheme::textOnAccent() : AppTheme::textSecondary());
    painter.drawEllipse(switchKnobRect(track, isChecked()));

    // Around the track, not inside the switch's edge: the ring follows the
    // track's pill.
    if (orv::ORVStyle::showsFocusRing(*this))
        orv::ORVStyle::drawFocusRing(painter, track.adjusted(-ring, -ring, ring, ring), radius + ring / 2);
}

} // namespace tarnel
