#pragma once

// Where a painter draws its texts, caught by a paint device of its own: a
// test learns where a label is painted from the painting itself, not from
// the geometry the code under test hit-tests with.

#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

namespace tarnel::testing {

struct PaintedText {
    QString text; // as drawn, shortened where it was shortened
    QRectF rect;  // in the device's coordinates, from ascent to descent
};

// The texts `paint` draws on a device `size` large, in the order drawn.
QList<PaintedText> paintedTexts(QSize size, const std::function<void(QPainter &)> &paint);

// The texts `widget` draws when rendered, in its coordinates.
QList<PaintedText> paintedTexts(QWidget *widget);

} // namespace tarnel::testing
