#pragma once

// The words of the "Scan needed" banner the Overview and the group screen
// share.

#include <QDateTime>
#include <QString>

namespace tarnel {

// "Last scanned 3 minutes ago", relative to `now`.
QString lastScannedText(const QDateTime &lastScan, const QDateTime &now);

} // namespace tarnel
