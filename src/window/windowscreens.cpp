#include "window/windowscreens.h"

#include "app/appstore.h"
#include "model/screenfocus.h"
#include "screens/common/ignorerulecomposer.h"
#include "screens/history/downloadsreportpresenter.h"
#include "screens/history/downloadsreportview.h"
#include "screens/history/historypresenter.h"
#include "screens/history/historyview.h"
#include "screens/overview/overviewview.h"
#include "screens/review/cleanconfirmationalerts.h"
#include "screens/review/cleaningresultview.h"
#include "screens/review/groupdetailview.h"
#include "screens/review/reviewview.h"
#include "screens/settings/onboardingpresenter.h"
#include "screens/settings/onboardingview.h"
#include "screens/settings/settingspresenter.h"
#include "screens/settings/settingsview.h"

#include <QWidget>

namespace tarnel {

DownloadsReportView *makeDownloadsReportView(DownloadsActions &actions, QWidget *parent)
{
    auto *presenter = new DownloadsReportPresenter(actions);
    auto *view = new DownloadsReportView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

OverviewCompanions overviewCompanions(AppStore &store)
{
    OverviewCompanions companions;
    companions.groupPage = [&store](const OpenedGroup &group) -> QWidget * {
        return new GroupDetailView(store, group);
    };
    companions.downloadsSheet = [&store](QWidget *parent) -> QDialog * {
        return makeDownloadsReportView(store.downloadsActions(), parent);
    };
    return companions;
}

HistoryView *makeHistoryView(AppStore &store, bool loadsOnAppear, QWidget *parent)
{
    auto *presenter = new HistoryPresenter(store.history(), store.scanSession(), store.navigation(),
                                           store.exportActions(), store.scanActions(), loadsOnAppear);
    auto *view = new HistoryView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

SettingsView *makeSettingsView(AppStore &store, QWidget *parent)
{
    auto *presenter = new SettingsPresenter(store.settings(), store.ignoreRules(), store.scanSession(),
                                            store.scanActions(), store.ignoreActions());
    // The composer reaches the shown result to check a new rule against it.
    const auto openComposer = [&store](QWidget *sheet) {
        auto *composer = new IgnoreRuleComposer(store, std::nullopt, sheet);
        composer->open();
        return composer;
    };
    auto *view = new SettingsView(*presenter, openComposer, parent);
    presenter->setParent(view);
    return view;
}

OnboardingView *makeOnboardingView(AppStore &store, QWidget *parent)
{
    auto *presenter = new OnboardingPresenter(store.settings(), store.scanActions());
    auto *view = new OnboardingView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

ScreenFactory makeWindowScreens()
{
    ScreenFactory factory;
    // A screen not listed here returns nullptr and shows its placeholder.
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
            return makeHistoryView(store, true, parent);
        case DetailScreen::settings:
            return makeSettingsView(store, parent);
        }
        return nullptr;
    };
    factory.onboarding = [](AppStore &store, QWidget *parent) -> QWidget * {
        return makeOnboardingView(store, parent);
    };
    factory.windowCompanions = []([[maybe_unused]] AppStore &store, [[maybe_unused]] QWidget *window) {
        new CleanConfirmationAlerts(store, window);
    };
    return factory;
}

} // namespace tarnel
