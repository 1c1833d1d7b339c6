/*
 * Ties one updater to the user driver it reports to and passes start and check requests on to it.
 */
#include "updatefeed/standardcontroller.h"

namespace tarnel::updatefeed {

// m_userDriver must stay declared before m_updater, whose initialiser takes the raw driver
// pointer. Without startingUpdater, automatic checks wait for startUpdater.
StandardUpdaterController::StandardUpdaterController(bool startingUpdater, UpdaterDelegate *updaterDelegate,
                                                     std::unique_ptr<UserDriver> userDriver, UpdaterOptions options)
    : m_userDriver(std::move(userDriver))
    , m_updater(std::make_unique<FeedUpdater>(updaterDelegate, m_userDriver.get(), std::move(options)))
{
    if (startingUpdater)
        startUpdater();
}

// The updater goes first: it refers to the driver.
StandardUpdaterController::~StandardUpdaterController()
{
    m_updater.reset();
}

void StandardUpdaterController::checkForUpdates()
{
    m_updater->checkForUpdates();
}

void StandardUpdaterController::startUpdater()
{
    m_updater->start();
}

} // namespace tarnel::updatefeed
