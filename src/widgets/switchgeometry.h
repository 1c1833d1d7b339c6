#pragma once

// Where the switch draws its title, track and knob, shared by painting and
// the size hint.

#include <QRectF>
#include <QSizeF>

namespace tarnel {

inline constexpr QSizeF switchTrackSize{32, 18};
inline constexpr qreal switchKnobInset = 2;
inline constexpr qreal switchTitleGap = 8;

// The track sits at the trailing edge, centred vertically.
constexpr QRectF switchTrackRect(const QRectF &bounds)
{
    return QRectF(bounds.right() - switchTrackSize.width(),
                  bounds.top() + (bounds.height() - switchTrackSize.height()) / 2, switchTrackSize.width(),
                  switchTrackSize.height());
}

// The knob is a circle inside the track: leading when off, trailing when on.
constexpr QRectF switchKnobRect(const QRectF &track, bool on)
{
    const qreal diameter = track.height() - 2 * switchKnobInset;
    const qreal x = on ? track.right() - switchKnobInset - diameter : track.left() + switchKnobInset;
    return QRectF(x, track.top() + switchKnobInset, diameter, diameter);
}

// The title takes what the track leaves on the leading side.
constexpr QRectF switchTitleRect(const QRectF &bounds)
{
    const qreal width = bounds.width() - switchTrackSize.width() - switchTitleGap;
    return QRectF(bounds.left(), bounds.top(), width > 0 ? width : 0, bounds.height());
}

} // namespace tarnel
