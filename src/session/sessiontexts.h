#pragma once

#include "session/scangrowth.h"

#include <QString>

#include <optional>

namespace tarnel {

// What the user is told after a recording into the scan history kept within
// its size limit of `limitBytes` only by leaving records out, or none when it
// needed nothing of the kind: "The scan history reached its limit of
// 128 MiB, so its 2 oldest scans were removed."
std::optional<QString> historyUpkeepNotice(const ScanHistoryMatch &recorded, qint64 limitBytes);

} // namespace tarnel
