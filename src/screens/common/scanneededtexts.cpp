/*
 * Words the banner's last-scan line as a fixed prefix plus a date relative to the caller's `now`.
 */
#include "screens/common/scanneededtexts.h"

#include "base/formatting.h"

namespace tarnel {

QString lastScannedText(const QDateTime &lastScan, const QDateTime &now)
{
    return QStringLiteral("Last scanned ") + namedRelativeDateText(lastScan, now);
}

} // namespace tarnel
