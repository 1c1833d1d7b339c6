#pragma once

#include "base/enumtable.h"

namespace tarnel {

// How recent a project's last change must be for its artefacts to be kept out
// of the safe recommendations. Stored in settings.json by its raw value.
enum class RecentActivityWindow { h24, h48, d7, off };

struct RecentActivityWindowRow {
    RecentActivityWindow value;
    const char *raw;
    const char *title;
    qint64 seconds;
};

template <>
struct EnumTable<RecentActivityWindow> {
    static constexpr const char *noun = "recent-activity window";
    static constexpr RecentActivityWindowRow rows[] = {
        {RecentActivityWindow::h24, "h24", "24 hours", 86400},
        {RecentActivityWindow::h48, "h48", "48 hours", 172800},
        {RecentActivityWindow::d7, "d7", "7 days", 604800},
        {RecentActivityWindow::off, "off", "Off", 0},
    };
};
static_assert(enumTableIsComplete<RecentActivityWindow>(4));

// The window a scan uses, in seconds: 0 when the protection is off.
inline qint64 recentActivitySeconds(RecentActivityWindow window, bool protectRecentlyActive)
{
    return protectRecentlyActive ? enumRow(window).seconds : 0;
}

} // namespace tarnel
