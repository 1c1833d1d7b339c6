/*
 * Maps the window's state to one detail screen, and each screen to an object name.
 */
#include "shell/detailscreen.h"

namespace tarnel {

DetailScreen detailScreenFor(bool hasCleanResult, AppSection section)
{
    // Comes before the section: a pending clean result with history selected gives cleaningResult,
    // not history.
    if (hasCleanResult)
        return DetailScreen::cleaningResult;
    switch (section) {
    case AppSection::overview:
        return DetailScreen::overview;
    case AppSection::review:
        return DetailScreen::review;
    case AppSection::history:
        return DetailScreen::history;
    case AppSection::settings:
        return DetailScreen::settings;
    }
    // Reached only by a value outside the enumerators above.
    return DetailScreen::overview;
}

QString objectNameFor(DetailScreen screen)
{
    switch (screen) {
    case DetailScreen::cleaningResult:
        return QStringLiteral("CleaningResultView");
    case DetailScreen::overview:
        return QStringLiteral("OverviewView");
    case DetailScreen::review:
        return QStringLiteral("ReviewView");
    case DetailScreen::history:
        return QStringLiteral("HistoryView");
    case DetailScreen::settings:
        return QStringLiteral("SettingsView");
    }
    // Likewise, only a value that is no enumerator gets the empty name.
    return {};
}

} // namespace tarnel
