/*
 * Runs update checks and decides when the next automatic one is due. A check goes from beginCheck
 * through the fetcher and readFeed, which parses on a worker thread, to finishCheck, which picks
 * an item, emits the outcome and then tells the driver. m_running marks the check in progress from
 * beginCheck to finishCheck; while it is set, new requests join it and the timer stays off.
 * Results come back on this object's thread, so the state needs no lock.
 */
#include "updatefeed/feedupdater.h"

#include "updatefeed/eligibility.h"

#include <QFuture>
#include <QTimer>

#include <cmath>

namespace tarnel::updatefeed {

namespace {

class SystemCheckTimer final : public CheckTimer {
public:
    SystemCheckTimer() { m_timer.setSingleShot(true); }
    void start(std::chrono::milliseconds delay, std::function<void()> fired) override
    {
        // The timer is started again and again; without this, old callbacks would stay connected
        // and one timeout would run them all.
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fired));
        m_timer.start(delay);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<CheckTimer> makeSystemCheckTimer()
{
    return std::make_unique<SystemCheckTimer>();
}

// The delegate and driver are not owned, and either may be null. m_options must stay declared
// before m_fetcher and m_timer, which are built from it.
FeedUpdater::FeedUpdater(UpdaterDelegate *delegate, UserDriver *driver, UpdaterOptions options, QObject *parent)
    : Updater(parent)
    , m_delegate(delegate)
    , m_driver(driver)
    , m_options(std::move(options))
    , m_fetcher(m_options.fetch)
    , m_timer(m_options.makeTimer())
    , m_reader(std::make_unique<platform::SerialWorker>(QStringLiteral("Update feed reader")))
{
}

FeedUpdater::~FeedUpdater() = default;

void FeedUpdater::start()
{
    if (m_started)
        return;
    m_started = true;
    // The first automatic check is due one interval after this, unless a check has already run. A
    // second start() must not move the date.
    m_startDate = m_options.clock();
    reschedule();
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    m_automaticallyChecks = on;
    reschedule();
}

void FeedUpdater::setAutomaticallyDownloadsUpdates(bool on)
{
    // Kept so the setting reads back; nothing is ever downloaded.
    m_automaticallyDownloads = on;
}

void FeedUpdater::setUpdateCheckInterval(double seconds)
{
    // A feed server must not be asked more than hourly, whatever a caller
    // passes (zero, a negative number, NaN).
    if (std::isnan(seconds) || seconds < kMinimumCheckInterval)
        seconds = kMinimumCheckInterval;
    // Infinity ends up here as 365 days, and 60 seconds has already become 3600. NaN needs its own
    // test above because it compares false with everything and would pass through std::min.
    m_interval = std::min(seconds, kMaximumCheckInterval);
    reschedule();
}

void FeedUpdater::setSendsSystemProfile(bool on)
{
    // Kept so the setting reads back; no profile is ever sent.
    m_sendsSystemProfile = on;
}

void FeedUpdater::checkForUpdatesInBackground()
{
    beginCheck(false, false);
}

void FeedUpdater::checkForUpdates()
{
    beginCheck(true, false);
}

void FeedUpdater::beginCheck(bool userInitiated, bool scheduled)
{
    // Joining can only raise a check to user-initiated, never lower it. If a user joins a
    // scheduled check, its outcome has userInitiated true and scheduled false but keeps the
    // original startedAt.
    if (m_running) {
        m_running->userInitiated = m_running->userInitiated || userInitiated;
        m_running->scheduled = false;
        return;
    }
    const QDateTime now = m_options.clock();
    m_running = RunningCheck{userInitiated, scheduled, now};
    // Set when the check begins, so a failed one also waits a full interval before the next
    // automatic try.
    m_lastCheckDate = now;
    m_timer->stop();
    // A missing delegate gives an empty address, which the fetcher refuses like a malformed one,
    // so the check still ends through finishCheck.
    const QUrl url(m_delegate ? m_delegate->feedUrlString() : QString(), QUrl::StrictMode);
    m_fetcher.fetch(url, [this](const FetchResult &fetched) { readFeed(fetched); });
}

void FeedUpdater::readFeed(const FetchResult &fetched)
{
    if (!fetched) {
        // The empty list only fills the parameter; finishCheck looks at the fetch error first.
        finishCheck(fetched, QList<FeedItem>());
        return;
    }
    // A hostile feed is refused quickly by the reader's bounds, but reading
    // even a large honest one is no work for the GUI thread.
    m_reader->run([document = *fetched] { return parseFeed(document); })
        .then(this, [this, fetched](const Result<QList<FeedItem>> &items) { finishCheck(fetched, items); });
}

void FeedUpdater::finishCheck(const FetchResult &fetched, const Result<QList<FeedItem>> &items)
{
    // Copied and cleared before anything else: reschedule will not arm the timer while m_running
    // is set, and a slot on checkFinished that asks for a new check must not join this finished
    // one.
    const RunningCheck check = *m_running;
    m_running.reset();

    CheckOutcome outcome;
    outcome.userInitiated = check.userInitiated;
    outcome.scheduled = check.scheduled;
    outcome.startedAt = check.startedAt;
    if (!fetched) {
        outcome.kind = CheckOutcome::Kind::failed;
        outcome.error = fetched.error();
    } else if (!items) {
        outcome.kind = CheckOutcome::Kind::failed;
        outcome.error = FetchError{FetchError::Kind::failed, items.error()};
    } else {
        const RunningInstallation running{m_options.runningBuildVersion, m_options.runningSystemVersion,
                                          m_delegate ? m_delegate->allowedChannels() : QSet<QString>()};
        outcome.item = newestEligibleItem(*items, running);
        outcome.kind = outcome.item ? CheckOutcome::Kind::updateFound : CheckOutcome::Kind::noUpdateFound;
    }
    reschedule();

    Q_EMIT checkFinished(outcome);
    if (!m_driver)
        return;
    const UserUpdateState state{outcome.userInitiated};
    switch (outcome.kind) {
    case CheckOutcome::Kind::updateFound:
        m_driver->showUpdateFound(*outcome.item, state);
        break;
    case CheckOutcome::Kind::noUpdateFound:
        if (outcome.userInitiated)
            m_driver->showUpdateNotFound();
        break;
    case CheckOutcome::Kind::failed:
        if (outcome.userInitiated)
            m_driver->showUpdaterError(outcome.error->message);
        break;
    }
}

QDateTime FeedUpdater::nextDueDate() const
{
    const QDateTime from = m_lastCheckDate.value_or(m_startDate);
    return from.addMSecs(qint64(m_interval * 1000));
}

void FeedUpdater::reschedule()
{
    if (!m_started || !m_automaticallyChecks || m_running) {
        m_timer->stop();
        return;
    }
    const qint64 untilDue = m_options.clock().msecsTo(nextDueDate());
    // An overdue check gives a negative wait, raised to 0 so it fires at once. One due in a day,
    // 86,400,000 ms, is cut to 3,600,000, and timerFired arms the timer again.
    const auto delay = std::clamp(std::chrono::milliseconds(untilDue), std::chrono::milliseconds(0),
                                  std::chrono::milliseconds(kLongestTimerDelay));
    m_timer->start(delay, [this] { timerFired(); });
}

void FeedUpdater::timerFired()
{
    if (m_running || !m_automaticallyChecks)
        return;
    // Waking early is normal, because of the hourly cap and because Qt's coarse timers may fire
    // slightly ahead of time.
    if (m_options.clock() >= nextDueDate())
        beginCheck(false, true);
    else
        reschedule();
}

} // namespace tarnel::updatefeed
