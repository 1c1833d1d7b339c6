#include "window/windowscreens.h"

#include "app/appstore.h"
#include "model/screenfocus.h"
#include "screens/history/downloadsreportview.h"
#include "screens/history/historyview.h"
#include "screens/overview/overviewview.h"
#include "screens/review/cleanconfirmationalerts.h"
#include "screens/review/cleaningresultview.h"
#include "screens/review/groupdetailview.h"
#include "screens/review/reviewview.h"
#include "screens/settings/onboardingview.h"
#include "screens/settings/settingsview.h"

#include <QWidget>

namespace tarnel {

OverviewCompanions overviewCompanions(AppStore &store)
{
    OverviewCompanions companions;
    companions.groupPage = [&store](const OpenedGroup &group) -> QWidget * {
        return new GroupDetailView(store, group);
    };
    companions.downloadsSheet = [&store](QWidget *parent) -> QDialog * {
        return new DownloadsReportView(store.downloadsActions(), parent);
    };
    return companions;
}

ScreenFactory makeWindowScreens()
{
    ScreenFactory factory;
    // Every screen has its case: nullptr would leave the column empty.
    factory.detailScreen = [](DetailScreen screen, [[maybe_unused]] AppStore &store,
                              [[maybe_unused]] QWidget *parent) -> QWidget * {
        switch (screen) {
        case DetailScreen::cleaningResult:
            return new CleaningResultView(store, parent);
        case DetailScreen::review:
            return new ReviewView(store, parent);
        case DetailScreen::overview: {
            auto *overview = new OverviewView(store, nullptr, parent);
            overview->setCompanions(overviewCompanions(store));
            return overview;
        }
        case DetailScreen::history:
            return new HistoryView(store, true, parent);
        case DetailScreen::settings:
            return new SettingsView(store, parent);
        }
        return nullptr;
    };
    factory.onboarding = [](AppStore &store, QWidget *parent) -> QWidget * {
        return new OnboardingView(store, parent);
    };
    factory.windowCompanions = []([[maybe_unused]] AppStore &store, [[maybe_unused]] QWidget *window) {
        new CleanConfirmationAlerts(store, window);
    };
    return factory;
}

} // namespace tarnel
