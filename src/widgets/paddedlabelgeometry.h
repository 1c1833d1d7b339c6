#pragma once

#include <QSize>

namespace tarnel {

// The padded button label's content size: the title's size, padded by the
// given amount on the leading and trailing sides, then by 8 points above and
// below. The button's own chrome goes around this.
inline constexpr int paddedButtonLabelVerticalPadding = 8;

constexpr QSize paddedButtonLabelSize(QSize titleSize, int horizontalPadding)
{
    return QSize(titleSize.width() + 2 * horizontalPadding, titleSize.height() + 2 * paddedButtonLabelVerticalPadding);
}

} // namespace tarnel
