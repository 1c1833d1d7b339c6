#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tarnel {

// How recent a project's last change must be for its artefacts to be kept out
// of the safe recommendations. Stored in settings.json by its raw value.
enum class RecentActivityWindow { h24, h48, d7, off };

QList<RecentActivityWindow> allRecentActivityWindows();
QString rawValue(RecentActivityWindow window);
// "24 hours", "48 hours", "7 days", "Off".
QString title(RecentActivityWindow window);
// Exact, case-sensitive; any other text is no window.
std::optional<RecentActivityWindow> recentActivityWindowFromRawValue(const QString &raw);

// The window a scan uses, in seconds: 0 when the protection is off.
qint64 recentActivitySeconds(RecentActivityWindow window, bool protectRecentlyActive);

} // namespace tarnel
