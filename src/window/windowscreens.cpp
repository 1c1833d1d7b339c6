/*
 * Builds the widgets the application window asks for and hands them out as callbacks in a
 * ScreenFactory. A callback is given the store when it runs, makes a presenter from the store's
 * parts and builds the view over it. Where a presenter is released from its smart pointer here, it
 * becomes a Qt child of the object that shows it, so deleting that object frees both.
 */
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

GroupDetailView *makeGroupDetailView(AppStore &store, const OpenedGroup &group, QWidget *parent)
{
    const AppParts parts = store.parts();
    // Released because its owner, the group presenter, does not exist yet: it is built over this
    // one on the next line and takes it as a child after that.
    auto *detail = makeItemDetailPresenter(parts).release();
    auto *presenter = makeGroupDetailPresenter(parts, group, *detail).release();
    detail->setParent(presenter);
    auto *view = new GroupDetailView(*presenter, parts.folderAsker, parent);
    // The view needs the presenter in its constructor, so ownership is settled afterwards.
    // Deleting the view then deletes the group presenter, and with it the item presenter.
    presenter->setParent(view);
    return view;
}

OverviewCompanions overviewCompanions(AppStore &store)
{
    OverviewCompanions companions;
    // Both callbacks hold the store by reference and ask it for its parts when they run, so the
    // store has to outlive whatever keeps these companions.
    companions.groupPage = [&store](const OpenedGroup &group) -> QWidget * {
        // No parent is passed, so the page belongs to the caller until it is put into a widget.
        return makeGroupDetailView(store, group);
    };
    companions.downloadsSheet = [&store](QWidget *parent) -> QDialog * {
        return makeDownloadsReportView(store.parts(), parent);
    };
    return companions;
}

ReviewView *makeReviewView(AppStore &store, QWidget *parent)
{
    auto *presenter = makeReviewPresenter(store.parts()).release();
    auto *view = new ReviewView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

CleaningResultView *makeCleaningResultView(AppStore &store, QWidget *parent)
{
    auto *presenter = makeCleaningResultPresenter(store.parts()).release();
    auto *view = new CleaningResultView(*presenter, parent);
    presenter->setParent(view);
    return view;
}

ScreenFactory makeWindowScreens()
{
    ScreenFactory factory;
    // Every screen has its case: nullptr would leave the column empty.
    factory.detailScreen = [](DetailScreen screen, AppStore &store, QWidget *parent) -> QWidget * {
        switch (screen) {
        case DetailScreen::cleaningResult:
            return makeCleaningResultView(store, parent);
        case DetailScreen::review:
            return makeReviewView(store, parent);
        case DetailScreen::overview: {
            auto *overview = new OverviewView(makeOverviewPresenter(store.parts()), store.folderAsker(), parent);
            overview->setCompanions(overviewCompanions(store));
            return overview;
        }
        case DetailScreen::history:
            return makeHistoryView(store.parts(), true, parent);
        case DetailScreen::settings:
            return makeSettingsView(store.parts(), parent);
        }
        // With no default label above, a compiler that checks switches over enums can point out a
        // screen without a case.
        return nullptr;
    };
    factory.onboarding = [](AppStore &store, QWidget *parent) -> QWidget * {
        return makeOnboardingView(store.parts(), parent);
    };
    factory.windowCompanions = [](AppStore &store, QWidget *window) {
        auto *presenter = makeCleanAlertsPresenter(store.parts()).release();
        // The presenter goes when the alerts object goes; the callback returns nothing, so the
        // caller has nothing to own.
        presenter->setParent(new CleanConfirmationAlerts(*presenter, window));
    };
    return factory;
}

} // namespace tarnel
