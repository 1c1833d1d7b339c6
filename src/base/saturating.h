#pragma once

#include <QtGlobal>

#include <limits>

namespace tarnel {

// Byte counts read from files or reported by tools may be absurd; a sum of them
// must never wrap around into a negative total.
constexpr qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// For taking a count back out of a total built with saturatingAdd.
constexpr qint64 saturatingSubtract(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return difference;
}

} // namespace tarnel
