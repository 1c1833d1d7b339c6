#pragma once

#include "updatefeed/feedupdater.h"

#include <memory>

namespace tarnel::updatefeed {

// The controller a program creates once: it owns the updater and the user
// driver, and starts the updater at once when asked to.
class StandardUpdaterController final : public UpdaterController {
public:
    StandardUpdaterController(bool startingUpdater, UpdaterDelegate *updaterDelegate,
                              std::unique_ptr<UserDriver> userDriver, UpdaterOptions options);
    ~StandardUpdaterController() override;
    StandardUpdaterController(const StandardUpdaterController &) = delete;
    StandardUpdaterController &operator=(const StandardUpdaterController &) = delete;

    Updater *updater() override { return m_updater.get(); }
    FeedUpdater *feedUpdater() { return m_updater.get(); }
    void checkForUpdates() override;
    void startUpdater();

private:
    std::unique_ptr<UserDriver> m_userDriver;
    std::unique_ptr<FeedUpdater> m_updater;
};

} // namespace tarnel::updatefeed
