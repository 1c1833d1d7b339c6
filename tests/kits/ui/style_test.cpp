// The focus ring the application's style draws around push buttons, combo
// boxes and the controls that ask for a focus frame: where it lies, how
// round its corners are and in which colour, pixel by pixel.

#include "kits/ui/style.h"
#include "pixels.h"

#include <QPainter>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orv;
using namespace orv::testing;

namespace {

using Draw = std::function<void(const ORVStyle &, QStyle::State, QPainter &)>;

constexpr QRect controlRect(0, 0, 96, 32);

QPalette paletteWithButtonFill(const QColor &fill)
{
    QPalette palette;
    palette.setColor(QPalette::Button, fill);
    palette.setColor(QPalette::ButtonText, QColor(250, 250, 250));
    palette.setColor(QPalette::Window, ORVColors::background);
    return palette;
}

Draw pushButton(const QColor &fill, bool flat = false)
{
    return [fill, flat](const ORVStyle &style, QStyle::State state, QPainter &painter) {
        QStyleOptionButton option;
        option.rect = controlRect;
        option.palette = paletteWithButtonFill(fill);
        option.state = state | QStyle::State_Raised;
        option.text = QStringLiteral("Move");
        if (flat)
            option.features |= QStyleOptionButton::Flat;
        style.drawControl(QStyle::CE_PushButton, &option, &painter);
    };
}

Draw comboBox()
{
    return [](const ORVStyle &style, QStyle::State state, QPainter &painter) {
        QStyleOptionComboBox option;
        option.rect = controlRect;
        option.palette = paletteWithButtonFill(ORVColors::panel2);
        option.state = state;
        option.subControls = QStyle::SC_All;
        option.currentText = QStringLiteral("node_modules");
        style.drawComplexControl(QStyle::CC_ComboBox, &option, &painter);
    };
}

Draw focusFrame()
{
    return [](const ORVStyle &style, QStyle::State state, QPainter &painter) {
        QStyleOptionFocusRect option;
        option.rect = controlRect;
        option.state = state;
        style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
    };
}

QImage drawn(const Draw &draw, QStyle::State state)
{
    ORVStyle style;
    QImage image(controlRect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ORVColors::background);
    QPainter painter(&image);
    draw(style, state, painter);
    painter.end();
    return image;
}

// The ring as designed: a line two pixels wide whose middle runs `inset` and
// one pixel inside the control's rectangle, its corners rounded by `radius`,
// over what the control shows without the focus.
QImage withRing(QImage image, qreal inset, qreal radius, const QColor &color)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    const qreal middle = inset + 1;
    painter.drawRoundedRect(QRectF(controlRect).adjusted(middle, middle, -middle, -middle), radius, radius);
    return image;
}

// The largest difference of one pixel between two images of one size, and
// where it is.
struct Difference {
    int distance = 0;
    QPoint where;
};

Difference largestDifference(const QImage &a, const QImage &b)
{
    Difference largest;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int distance = colorDistance(a.pixelColor(x, y), b.pixelColor(x, y));
            if (distance > largest.distance)
                largest = {distance, QPoint(x, y)};
        }
    }
    return largest;
}

} // namespace

using FocusRing = KitTest;

// Each control's ring against the ring it should be. A ring a pixel rounder
// or sharper differs by far more than rasterising the same curve twice, at
// the corners.
TEST_F(FocusRing, LiesInsideTheControlWithItsCornersRoundedAsDesigned)
{
    registerTarnelBrand();
    const QColor accent = ORVColors::accent();
    const QColor title(250, 250, 250);
    struct Row {
        const char *control;
        Draw draw;
        qreal inset;
        qreal radius;
        QColor color;
    };
    const Row rows[] = {
        // A button's and a combo box's ring follows their rounder corner.
        {"push button", pushButton(ORVColors::panel2), 0, ORVRadius::sm + 1, accent},
        {"flat push button on the accent", pushButton(accent, true), 0, ORVRadius::sm + 1, accent},
        {"combo box", comboBox(), 0, ORVRadius::sm + 1, accent},
        // On a fill of the accent the ring is in the title's colour, inside
        // the fill's edge, its corners as much tighter as it moved inwards.
        {"push button filled with the accent", pushButton(accent), ORVLineWidth::focusRing,
         ORVRadius::sm + 1 - ORVLineWidth::focusRing, title},
        {"focus frame", focusFrame(), 0, ORVRadius::sm, accent},
    };
    constexpr int rasterTolerance = 6;
    const QStyle::State keyboardFocus = QStyle::State_Enabled | QStyle::State_HasFocus
                                        | QStyle::State_KeyboardFocusChange;
    for (const Row &row : rows) {
        const QImage without = drawn(row.draw, QStyle::State_Enabled);
        const QImage with = drawn(row.draw, keyboardFocus);
        const Difference difference = largestDifference(with, withRing(without, row.inset, row.radius, row.color));
        EXPECT_LE(difference.distance, rasterTolerance)
            << row.control << ": at " << difference.where.x() << "," << difference.where.y();
        // And it is plain to see against the control without it.
        EXPECT_GT(largestDifference(with, without).distance, 64) << row.control;
    }
}

// Focus that came from a click shows no ring on any of them.
TEST_F(FocusRing, FocusFromAClickShowsNone)
{
    registerTarnelBrand();
    const Draw draws[] = {pushButton(ORVColors::panel2), pushButton(ORVColors::accent()), comboBox(), focusFrame()};
    for (const Draw &draw : draws) {
        EXPECT_EQ(largestDifference(drawn(draw, QStyle::State_Enabled | QStyle::State_HasFocus),
                                    drawn(draw, QStyle::State_Enabled))
                      .distance,
                  0);
    }
}
