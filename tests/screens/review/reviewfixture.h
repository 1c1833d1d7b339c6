#pragma once

// The presenters of the Review screen and the results screen over a test's
// application state, made from its parts as the window makes them.

#include "app/appstore.h"
#include "screens/review/cleaningresultpresenter.h"
#include "screens/review/reviewpresenter.h"

#include <memory>

namespace tarnel::testing {

inline std::unique_ptr<ReviewPresenter> reviewPresenterOver(AppStore &store)
{
    return std::make_unique<ReviewPresenter>(store.scanSession(), store.navigation(), store.selection(),
                                             store.cleanRun(), store.scanActions(), store.exportActions());
}

inline std::unique_ptr<CleaningResultPresenter> cleaningResultPresenterOver(AppStore &store)
{
    return std::make_unique<CleaningResultPresenter>(store.cleanRun(), store.exportActions());
}

} // namespace tarnel::testing
