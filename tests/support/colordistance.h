#pragma once

#include <QColor>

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

} // namespace tarnel::testing
