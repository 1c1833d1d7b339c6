#pragma once

#include "kits/updates/flarionconfig.h"
#include "kits/updates/flarionmanager.h"
#include "updatefeed/updater.h"

#include "model/modelfixtures.h" // readable QString failures
#include "support/fakebundleinfo.h"
#include "support/fakeclock.h"

#include <QStringList>

#include <memory>

namespace tarnel::testing {

// An update layer that records what the kit asks of it and finishes checks
// only when a test says so.
struct RecordingUpdater final : updatefeed::Updater {
    explicit RecordingUpdater(QStringList &log) : log(log) {}
    // Tests compare these texts exactly; a flag appears as 1 or 0, as in "automatic checks 1".
    void setAutomaticallyChecksForUpdates(bool on) override { log << QStringLiteral("automatic checks %1").arg(on); }
    void setAutomaticallyDownloadsUpdates(bool on) override { log << QStringLiteral("automatic downloads %1").arg(on); }
    void setUpdateCheckInterval(double seconds) override { log << QStringLiteral("interval %1").arg(seconds); }
    void setSendsSystemProfile(bool on) override { log << QStringLiteral("system profile %1").arg(on); }
    void checkForUpdatesInBackground() override { log << QStringLiteral("background check"); }
    // Tests read the manager's state right after this call, so its receivers have to run directly,
    // not from a queue.
    void finish(const updatefeed::CheckOutcome &outcome) { Q_EMIT checkFinished(outcome); }
    QStringList &log;
};

struct RecordingController final : updatefeed::UpdaterController {
    explicit RecordingController(QStringList &log) : log(log), recordingUpdater(log) {}
    updatefeed::Updater *updater() override { return &recordingUpdater; }
    void checkForUpdates() override { log << QStringLiteral("user check"); }
    QStringList &log;
    RecordingUpdater recordingUpdater;
};

// Builds managers over recording controllers and keeps what they were given.
struct RecordingControllerFactory {
    QStringList log;
    int created = 0;
    // Not owned: it points at the controller made last and dangles once that one is destroyed.
    RecordingController *controller = nullptr;
    updatefeed::UpdaterDelegate *updaterDelegate = nullptr;
    updatefeed::UserDriverDelegate *userDriverDelegate = nullptr;

    orv::FlarionControllerFactory factory()
    {
        // Captures this, so the factory object must stay in place while the function is in use.
        return [this](updatefeed::UpdaterDelegate *updater, updatefeed::UserDriverDelegate *driver) {
            ++created;
            updaterDelegate = updater;
            userDriverDelegate = driver;
            auto made = std::make_unique<RecordingController>(log);
            controller = made.get();
            return made;
        };
    }
};

inline orv::ORVFlarionConfig tarnelUpdateConfig(const QUrl &feed = QUrl("https://dl.example.com/tarnel/appcast.xml"))
{
    // The identity is dereferenced unchecked because both literals pass its rules. The feed is
    // stored as given, not built from the slug.
    return orv::ORVFlarionConfig{
        *orv::ORVFlarionProductIdentity::make("tarnel", "Tarnel"), feed, true, false, 86400, false, false, nullptr};
}

// How a check ended, as the update layer reports it.
inline updatefeed::CheckOutcome finishedCheck(
    updatefeed::CheckOutcome::Kind kind, std::optional<updatefeed::FeedItem> item = std::nullopt,
    std::optional<QString> failure = std::nullopt,
    updatefeed::FetchError::Kind failureKind = updatefeed::FetchError::Kind::failed)
{
    updatefeed::CheckOutcome outcome;
    outcome.kind = kind;
    outcome.item = std::move(item);
    // Without a failure text no error is set and failureKind has no effect.
    if (failure)
        outcome.error = updatefeed::FetchError{failureKind, *failure};
    return outcome;
}

// Sets or clears an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, std::optional<QByteArray> value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the old value a second time, possibly over a later change.
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace tarnel::testing
