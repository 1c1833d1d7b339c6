#pragma once

// The screens of the application window, one case per screen that exists.

#include "screens/overview/overviewview.h"
#include "shell/screenfactory.h"

namespace tarnel {

ScreenFactory makeWindowScreens();

// What the Overview opens from other features: the group screen of the
// review road and the Downloads report of the history.
OverviewCompanions overviewCompanions(AppStore &store);

class DownloadsActions;
class DownloadsReportView;
class HistoryView;
class OnboardingView;
class SettingsView;

// The Downloads report sheet over the Downloads actions, with its presenter.
DownloadsReportView *makeDownloadsReportView(DownloadsActions &actions, QWidget *parent);

// The History screen over the store's parts, with its presenter; with
// `loadsOnAppear` its first showing loads the first page.
HistoryView *makeHistoryView(AppStore &store, bool loadsOnAppear, QWidget *parent);

// The Settings screen over the store's parts, with its presenter.
SettingsView *makeSettingsView(AppStore &store, QWidget *parent);

// The first-run flow over the store's parts, with its presenter.
OnboardingView *makeOnboardingView(AppStore &store, QWidget *parent);

} // namespace tarnel
