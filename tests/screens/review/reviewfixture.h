#pragma once

// The presenters of the Review screen and the results screen over a test's
// application state, wired to the state's scan and export actions as the
// window wires them.

#include "app/appstore.h"
#include "screens/review/cleaningresultpresenter.h"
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

inline std::unique_ptr<CleaningResultPresenter> cleaningResultPresenterOver(AppStore &store)
{
    auto presenter = std::make_unique<CleaningResultPresenter>(store.cleanRun());
    QObject::connect(presenter.get(), &CleaningResultPresenter::revealRequested, &store, &AppStore::revealLastClean);
    QObject::connect(presenter.get(), &CleaningResultPresenter::saveReportRequested, &store,
                     &AppStore::exportCleanReport);
    return presenter;
}

} // namespace tarnel::testing
