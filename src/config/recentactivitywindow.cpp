/*
 * Maps each recent-activity window to its stored text, its title and its length in seconds through
 * one table, and finds a window again from its stored text.
 */
#include "config/recentactivitywindow.h"

#include <array>

namespace tarnel {

namespace {

struct WindowRow {
    RecentActivityWindow window;
    const char *raw;
    const char *title;
    qint64 seconds;
};

// The seconds are the titles worked out, such as 48 × 3600 = 172800. The off row must stay last,
// because rowOf falls back to the last row.
constexpr std::array<WindowRow, 4> windowTable{{
    {RecentActivityWindow::h24, "h24", "24 hours", 86400},
    {RecentActivityWindow::h48, "h48", "48 hours", 172800},
    {RecentActivityWindow::d7, "d7", "7 days", 604800},
    {RecentActivityWindow::off, "off", "Off", 0},
}};

const WindowRow &rowOf(RecentActivityWindow window)
{
    for (const WindowRow &row : windowTable) {
        if (row.window == window)
            return row;
    }
    return windowTable.back();
}

} // namespace

QList<RecentActivityWindow> allRecentActivityWindows()
{
    QList<RecentActivityWindow> windows;
    for (const WindowRow &row : windowTable)
        windows.append(row.window);
    return windows;
}

QString rawValue(RecentActivityWindow window)
{
    return QString::fromLatin1(rowOf(window).raw);
}

QString title(RecentActivityWindow window)
{
    return QString::fromLatin1(rowOf(window).title);
}

std::optional<RecentActivityWindow> recentActivityWindowFromRawValue(const QString &raw)
{
    for (const WindowRow &row : windowTable) {
        // The comparison is exact, so "H24" gives no window.
        if (raw == QLatin1String(row.raw))
            return row.window;
    }
    return std::nullopt;
}

qint64 recentActivitySeconds(RecentActivityWindow window, bool protectRecentlyActive)
{
    // h48 gives 172800 with the protection on and 0 with it off, the same 0 as the off window.
    return protectRecentlyActive ? rowOf(window).seconds : 0;
}

} // namespace tarnel
