/*
 * Finds the argument that follows a flag and reads it as a whole number above zero, returning
 * nothing when that fails.
 */
#include "arguments.h"

namespace tarnel::bench {

QString valueAfter(const QStringList &arguments, QLatin1StringView flag)
{
    const qsizetype at = arguments.indexOf(flag);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

std::optional<qint64> positiveNumberAfter(const QStringList &arguments, QLatin1StringView flag)
{
    bool ok = false;
    // A missing value arrives as a null string, which toLongLong rejects, so `ok` covers it too.
    const qint64 value = valueAfter(arguments, flag).toLongLong(&ok);
    return ok && value > 0 ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> positiveNumberAfter(const QStringList &arguments, QLatin1StringView flag, qint64 whenAbsent)
{
    return arguments.contains(flag) ? positiveNumberAfter(arguments, flag) : std::optional<qint64>(whenAbsent);
}

} // namespace tarnel::bench
