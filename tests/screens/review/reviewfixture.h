#pragma once

// The presenters of the Review screen, the results screen and the clean
// alerts over a test's application state, made by the functions the window
// makes them with.

#include "app/appstore.h"
#include "screens/review/cleanalertspresenter.h"
#include "screens/review/cleaningresultpresenter.h"
#include "screens/review/reviewpresenter.h"
#include "screens/support/screenharness.h"

#include <memory>

namespace tarnel::testing {

inline std::unique_ptr<ReviewPresenter> reviewPresenterOver(AppStore &store)
{
    return makeReviewPresenter(store.parts());
}

inline std::unique_ptr<CleaningResultPresenter> cleaningResultPresenterOver(AppStore &store)
{
    return makeCleaningResultPresenter(store.parts());
}

inline std::unique_ptr<CleanAlertsPresenter> cleanAlertsPresenterOver(AppStore &store)
{
    return makeCleanAlertsPresenter(store.parts());
}

// An unavailable simulator device in the harness's folders: its clean asks
// the simulator tool, so it brings its own confirmation.
inline ArtefactItem simulatorDevice(ScreenHarness &harness)
{
    ArtefactItem device = harness.folderItem(QStringLiteral("devices/ABCD"), SafetyLevel::safe, 4000);
    device.artefactType = ArtefactType::coreSimulatorUnavailableDevice;
    device.ecosystem = EcosystemCategory::simulator;
    device.project.reset();
    device.displayName = QStringLiteral("iPhone 8 (unavailable)");
    return device;
}

} // namespace tarnel::testing
