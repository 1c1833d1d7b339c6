/*
 * Paints a capsule button and keeps its on state in step in three places: m_isOn, which the
 * painting reads, and the checked flag and accessible description, which assistive technology
 * reads. The constructor and later changes both go through setOn, which updates all three and
 * schedules a repaint. Measuring and drawing use the same widget font, so the reserved room suits
 * the title.
 */
#include "widgets/filterchip.h"

#include "kits/ui/capsulegeometry.h"
#include "kits/ui/painting.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "widgets/apptheme.h"
#include "widgets/controltexts.h"

#include <QPainter>

#include <cmath>

namespace tarnel {

namespace {

constexpr qreal onBorderOpacity = 0.5;

orv::ORVCapsuleMetrics chipMetrics()
{
    return {FilterChip::horizontalPadding, FilterChip::verticalPadding, 0};
}

} // namespace

FilterChip::FilterChip(const QString &title, bool isOn, QWidget *parent) : QAbstractButton(parent), m_title(title)
{
    setFont(AppTheme::labelFont());
    // Reached with Tab; a click gives no focus, so no ring follows the mouse.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Checkable only so that assistive technology reads the chip's state.
    setCheckable(true);
    setAccessibleName(title);
    // Starts from the opposite state so that setOn does not return early: a chip created off would
    // otherwise have no accessible description.
    m_isOn = !isOn;
    setOn(isOn);
}

void FilterChip::setOn(bool isOn)
{
    if (m_isOn == isOn)
        return;
    m_isOn = isOn;
    setChecked(isOn);
    setAccessibleDescription(chipStateDescription(isOn));
    update();
}

QSize FilterChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up to whole pixels, so that a fractional advance such as 40.2 gets 41 and the title
    // is not cut.
    const QSizeF text(std::ceil(metrics.horizontalAdvance(m_title)), std::ceil(metrics.height()));
    const QSizeF size = orv::layOutCapsule(QSizeF(), text, chipMetrics()).size;
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// ╭──────────────────────╮  fill: accent 16 % on, white 4 % off
// │ 12 │  title  │ 12    │  6 above and below
// ╰──────────────────────╯  1 px inside: accent 50 % on, white 7 % off
void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    const QColor accent = AppTheme::accent();
    painter.fillPath(orv::capsulePath(capsule), m_isOn ? AppTheme::highlightFill() : AppTheme::insetFill());
    const bool focusShown = orv::ORVStyle::showsFocusRing(*this);
    // Keyboard focus wins over the on state: the border takes the full accent and the ring's
    // width, while the fill still tells on from off.
    const QColor border = focusShown ? accent
                          : m_isOn   ? orv::withOpacity(accent, onBorderOpacity)
                                     : AppTheme::hairline();
    const qreal borderWidth = focusShown ? orv::ORVLineWidth::focusRing : orv::ORVLineWidth::border;
    orv::strokeInside(painter, capsule, capsule.height() / 2, border, orv::centredStrokeShowing(borderWidth));
    painter.setPen(m_isOn ? AppTheme::textPrimary() : AppTheme::textSecondary());
    painter.setFont(font());
    painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, m_title);
}

} // namespace tarnel
