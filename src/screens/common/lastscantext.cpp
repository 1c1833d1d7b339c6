/*
 * Puts a fixed prefix before the relative date, and gives nothing when there is no date.
 */
#include "screens/common/lastscantext.h"

#include "base/formatting.h"

namespace tarnel {

std::optional<QString> lastScanText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date)
        return std::nullopt;
    return QStringLiteral("Last scanned ") + namedRelativeDateText(*date, now);
}

} // namespace tarnel
