#include "screens/common/commontexts.h"

#include "base/formatting.h"

namespace tarnel {

std::optional<QString> lastScanText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date)
        return std::nullopt;
    return QStringLiteral("Last scanned ") + namedRelativeDateText(*date, now);
}

QString copyPathTitle()
{
    return QStringLiteral("Copy Path");
}

QString scanNeededTitle()
{
    return QStringLiteral("Scan needed");
}

} // namespace tarnel
