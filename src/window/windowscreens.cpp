#include "window/windowscreens.h"

#include "app/appstore.h"
#include "model/screenfocus.h"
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

GroupDetailView *makeGroupDetailView(AppStore &store, const OpenedGroup &group, QWidget *parent)
{
    auto *detail = new ItemDetailPresenter(store.navigation(), store.selection(), store.scanSession(), store.cleanRun(),
                                           store.ignoreRules(), store.ignoreActions());
    auto *presenter = new GroupDetailPresenter(group, store.navigation(), store.selection(), store.scanSession(),
                                               store.cleanRun(), store.resultViews(), store.scanActions(),
                                               store.exportActions(), *detail);
    detail->setParent(presenter);
    auto *view = new GroupDetailView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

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
        return makeGroupDetailView(store, group);
    };
    companions.downloadsSheet = [&store](QWidget *parent) -> QDialog * {
        return makeDownloadsReportView(store.downloadsActions(), parent);
    };
    return companions;
}

std::unique_ptr<OverviewPresenter> makeOverviewPresenter(AppStore &store, QSettings *choices)
{
    return std::make_unique<OverviewPresenter>(store.scanSession(), store.navigation(), store.downloadsActions(),
                                               store.settings(), store.resultViews(), store.scanActions(), choices);
}

ReviewView *makeReviewView(AppStore &store, QWidget *parent)
{
    auto *presenter = new ReviewPresenter(store.scanSession(), store.navigation(), store.selection(), store.cleanRun(),
                                          store.scanActions(), store.exportActions());
    auto *view = new ReviewView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

HistoryView *makeHistoryView(AppStore &store, bool loadsOnAppear, QWidget *parent)
{
    auto *presenter = new HistoryPresenter(store.history(), store.scanSession(), store.navigation(),
                                           store.exportActions(), store.scanActions(), loadsOnAppear);
    auto *view = new HistoryView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

CleaningResultView *makeCleaningResultView(AppStore &store, QWidget *parent)
{
    auto *presenter = new CleaningResultPresenter(store.cleanRun(), store.exportActions());
    auto *view = new CleaningResultView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

SettingsView *makeSettingsView(AppStore &store, QWidget *parent)
{
    auto *presenter = new SettingsPresenter(store.settings(), store.ignoreRules(), store.scanSession(),
                                            store.scanActions(), store.ignoreActions());
    auto *view = new SettingsView(*presenter, parent);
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
    // Every screen has its case: nullptr would leave the column empty.
    factory.detailScreen = [](DetailScreen screen, [[maybe_unused]] AppStore &store,
                              [[maybe_unused]] QWidget *parent) -> QWidget * {
        switch (screen) {
        case DetailScreen::cleaningResult:
            return makeCleaningResultView(store, parent);
        case DetailScreen::review:
            return makeReviewView(store, parent);
        case DetailScreen::overview: {
            auto *overview = new OverviewView(makeOverviewPresenter(store), parent);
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
        auto *presenter = new CleanAlertsPresenter(store.cleanRun(), store.exportActions());
        presenter->setParent(new CleanConfirmationAlerts(*presenter, window));
    };
    return factory;
}

} // namespace tarnel
