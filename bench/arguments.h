#pragma once

#include <QStringList>

#include <optional>

namespace tarnel::bench {

// The argument after `flag`; a null string when the flag is absent or last.
QString valueAfter(const QStringList &arguments, QLatin1StringView flag);

// The whole number above zero after `flag`. Nothing when the flag is absent,
// is last, or is followed by anything else, so a command reports one usage
// error for all three.
std::optional<qint64> positiveNumberAfter(const QStringList &arguments, QLatin1StringView flag);

// As above for an optional flag: `whenAbsent` when the flag is not given,
// nothing when it is given without a number above zero.
std::optional<qint64> positiveNumberAfter(const QStringList &arguments, QLatin1StringView flag, qint64 whenAbsent);

} // namespace tarnel::bench
