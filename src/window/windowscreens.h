#pragma once

// The screens of the application window, one case per screen that exists.

#include "screens/overview/overviewview.h"
#include "shell/screenfactory.h"

#include <memory>

class QSettings;

namespace tarnel {

ScreenFactory makeWindowScreens();

// The Overview's presenter over the store's parts. `choices` keeps its
// visualisation; the application's own settings when none is given.
std::unique_ptr<OverviewPresenter> makeOverviewPresenter(AppStore &store, QSettings *choices = nullptr);

// What the Overview opens from other features: the group screen of the
// review road and the Downloads report of the history.
OverviewCompanions overviewCompanions(AppStore &store);

// The Review screen and the results screen over the store's parts, each
// with its presenter owned by it.
class CleaningResultView;
class ReviewView;
ReviewView *makeReviewView(AppStore &store, QWidget *parent = nullptr);
CleaningResultView *makeCleaningResultView(AppStore &store, QWidget *parent = nullptr);

class GroupDetailView;

// The screen of one opened group over the store's parts, with its presenters.
GroupDetailView *makeGroupDetailView(AppStore &store, const OpenedGroup &group, QWidget *parent = nullptr);

class HistoryView;
class OnboardingView;
class SettingsView;

// The History screen over the store's parts, with its presenter; with
// `loadsOnAppear` its first showing loads the first page.
HistoryView *makeHistoryView(AppStore &store, bool loadsOnAppear, QWidget *parent);

// The Settings screen over the store's parts, with its presenter.
SettingsView *makeSettingsView(AppStore &store, QWidget *parent);

// The first-run flow over the store's parts, with its presenter.
OnboardingView *makeOnboardingView(AppStore &store, QWidget *parent);

} // namespace tarnel
