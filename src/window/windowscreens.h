#pragma once

// The screens of the application window, one case per screen that exists.

#include "screens/overview/overviewview.h"
#include "shell/screenfactory.h"

namespace tarnel {

ScreenFactory makeWindowScreens();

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

} // namespace tarnel
