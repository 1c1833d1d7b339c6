#pragma once

// Helpers shared by the kit's tests: painting a widget onto a known
// background, reading pixels back and comparing colours with a tolerance.

#include "kits/ui/brandpack.h"
#include "kits/ui/tokens.h"
#include "support/colordistance.h"

#include <QColor>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace orv::testing {

// `over` at its own opacity on an opaque `under`.
inline QColor composite(const QColor &over, const QColor &under)
{
    const float a = over.alphaF();
    auto channel = [a](float top, float bottom) { return top * a + bottom * (1 - a); };
    return QColor::fromRgbF(channel(over.redF(), under.redF()), channel(over.greenF(), under.greenF()),
                            channel(over.blueF(), under.blueF()));
}

using ::tarnel::testing::colorDistance;

// The widget painted, children included, onto an opaque background.
inline QImage renderOn(QWidget *widget, const QColor &background = ORVColors::background)
{
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        widget->ensurePolished();
    // A widget nobody sized yet takes its size hint, not the 640 × 480 every
    // top-level starts with.
    if (!widget->testAttribute(Qt::WA_Resized))
        widget->resize(widget->sizeHint());
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QColor pixel(const QImage &image, QPointF point)
{
    return image.pixelColor(point.toPoint());
}

inline void sendEnter(QWidget *widget)
{
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    QEnterEvent event(inside, widget->mapToGlobal(inside), widget->mapToGlobal(inside));
    QCoreApplication::sendEvent(widget, &event);
}

inline void sendLeave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// The application's brand (its name and both accents), as the galleries and
// the tests of brand-coloured components show the kits.
inline void registerTarnelBrand(const std::optional<QString> &originText = std::nullopt,
                                const std::optional<QString> &tagline = std::nullopt)
{
    ORVBrandPack::registerPack(QStringLiteral("tarnel"), QStringLiteral("Tarnel"), 0x5E7A9C, 0xD6A642, std::nullopt,
                               originText, tagline);
}

// Every kit test starts from the placeholder brand pack, without animations.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVMotion::setAnimationsEnabled(false);
        ORVBrandPack::registerPack(ORVBrandPack::placeholder());
    }
    void TearDown() override
    {
        ORVMotion::setAnimationsEnabled(false);
        ORVBrandPack::registerPack(ORVBrandPack::placeholder());
    }
};

} // namespace orv::testing

#define EXPECT_COLOR_NEAR(actual, expected, tolerance)                                                                 \
    do {                                                                                                               \
        const QColor actualColor_(actual);                                                                             \
        const QColor expectedColor_(expected);                                                                         \
        EXPECT_LE(::orv::testing::colorDistance(actualColor_, expectedColor_), (tolerance))                            \
            << "actual " << qPrintable(actualColor_.name(QColor::HexArgb)) << " expected "                             \
            << qPrintable(expectedColor_.name(QColor::HexArgb));                                                       \
    } while (false)
