#pragma once

#include "base/datetext.h"
#include "platform/serialworker.h"
#include "updatefeed/feed.h"
#include "updatefeed/updater.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarnel::updatefeed {

// A one-shot timer; tests replace it to fire scheduled checks at will.
class CheckTimer {
public:
    virtual ~CheckTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fired) = 0;
    virtual void stop() = 0;
};
std::unique_ptr<CheckTimer> makeSystemCheckTimer();

struct UpdaterOptions {
    QString runningBuildVersion;
    QString runningSystemVersion;
    FetchOptions fetch;
    Clock clock = systemClock();
    std::function<std::unique_ptr<CheckTimer>()> makeTimer = makeSystemCheckTimer;
};

// Checks a feed over https and reports what it found. One check runs at a
// time; a check asked for while one runs joins it. While automatic checks
// are on, a single-shot timer is re-armed after every check and wakes at
// least hourly, so a machine that slept catches up by the wall clock.
class FeedUpdater final : public Updater {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeedUpdater)
public:
    static constexpr double kMinimumCheckInterval = 3600;
    static constexpr double kMaximumCheckInterval = 365.0 * 86400;
    static constexpr std::chrono::milliseconds kLongestTimerDelay = std::chrono::hours(1);

    FeedUpdater(UpdaterDelegate *delegate, UserDriver *driver, UpdaterOptions options, QObject *parent = nullptr);
    ~FeedUpdater() override;

    // Scheduling begins here; checks asked for before it still run.
    void start();

    void setAutomaticallyChecksForUpdates(bool on) override;
    void setAutomaticallyDownloadsUpdates(bool on) override;
    void setUpdateCheckInterval(double seconds) override;
    void setSendsSystemProfile(bool on) override;
    void checkForUpdatesInBackground() override;
    void checkForUpdates();

    bool automaticallyChecksForUpdates() const { return m_automaticallyChecks; }
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloads; }
    double updateCheckInterval() const { return m_interval; }
    bool sendsSystemProfile() const { return m_sendsSystemProfile; }
    bool isChecking() const { return m_running.has_value(); }
    std::optional<QDateTime> lastCheckDate() const { return m_lastCheckDate; }

private:
    struct RunningCheck {
        bool userInitiated = false;
        bool scheduled = false;
        QDateTime startedAt;
    };
    void beginCheck(bool userInitiated, bool scheduled);
    // The feed is read on m_reader's thread, never on the GUI thread.
    void readFeed(const FetchResult &fetched);
    void finishCheck(const FetchResult &fetched, const Result<QList<FeedItem>> &items);
    void reschedule();
    void timerFired();
    QDateTime nextDueDate() const;

    UpdaterDelegate *m_delegate;
    UserDriver *m_driver;
    UpdaterOptions m_options;
    FeedFetcher m_fetcher;
    std::unique_ptr<CheckTimer> m_timer;
    std::unique_ptr<platform::SerialWorker> m_reader;
    bool m_started = false;
    bool m_automaticallyChecks = false;
    bool m_automaticallyDownloads = false;
    double m_interval = 86400;
    bool m_sendsSystemProfile = false;
    QDateTime m_startDate;
    std::optional<QDateTime> m_lastCheckDate;
    std::optional<RunningCheck> m_running;
};

} // namespace tarnel::updatefeed
