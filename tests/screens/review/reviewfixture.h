#pragma once

// The Review screen's presenter over a test's application state, wired to
// the state's scan and export actions as the window wires it.

#include "app/appstore.h"
#include "screens/review/reviewpresenter.h"

#include <memory>

namespace tarnel::testing {

inline std::unique_ptr<ReviewPresenter> reviewPresenterOver(AppStore &store)
{
    auto presenter = std::make_unique<ReviewPresenter>(store.scanSession(), store.navigation(), store.selection(),
                                                       store.cleanRun(), [&store] { return store.now(); });
    QObject::connect(presenter.get(), &ReviewPresenter::scanAgainRequested, &store, [&store] { store.scanAgain(); });
    QObject::connect(presenter.get(), &ReviewPresenter::exportPlanRequested, &store, &AppStore::exportCleanPlan);
    return presenter;
}

} // namespace tarnel::testing
