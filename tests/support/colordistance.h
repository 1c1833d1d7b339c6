#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace tarnel::testing {

// The largest difference of the red, green and blue channels (0–255): how far
// a painted pixel is from the colour expected, for comparisons with a
// tolerance that antialiasing and blending need.
inline int colorDistance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The pixel of a grab at a point given in the widget's own (device
// independent) coordinates: a grab at a scale factor of 2 holds two pixels
// per point each way.
inline QColor pixelAt(const QImage &image, int x, int y)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(x * ratio), int(y * ratio));
}

// How many pixels of two images of one size are further apart than
// `tolerance` (every pixel, when the sizes differ): whether two renderings of
// the same thing agree, though text and curves may be rasterised a shade
// differently.
inline qsizetype differingPixels(const QImage &a, const QImage &b, int tolerance = 32)
{
    if (a.size() != b.size())
        return qsizetype(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    qsizetype differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (colorDistance(a.pixelColor(x, y), b.pixelColor(x, y)) > tolerance)
                ++differing;
        }
    }
    return differing;
}

} // namespace tarnel::testing
