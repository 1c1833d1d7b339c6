#pragma once

#include "base/enumtable.h"
#include "updatefeed/feed.h"
#include "updatefeed/feedfetcher.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

namespace tarnel::updatefeed {

// How one check ended. A check that others joined ends once, for all of them.
struct CheckOutcome {
    enum class Kind { updateFound, noUpdateFound, failed };
    Kind kind = Kind::noUpdateFound;
    std::optional<FeedItem> item; // the update, when one was found
    std::optional<FetchError> error;
    bool userInitiated = false; // someone asked for this check, or joined it
    bool scheduled = false;     // the timer started it and nobody joined it
    QDateTime startedAt;
};

} // namespace tarnel::updatefeed

template <>
struct tarnel::EnumTable<tarnel::updatefeed::CheckOutcome::Kind> {
    using Kind = tarnel::updatefeed::CheckOutcome::Kind;
    static constexpr const char *noun = "check outcome";
    static constexpr EnumRow<Kind> rows[] = {
        {Kind::updateFound, "updateFound"},
        {Kind::noUpdateFound, "noUpdateFound"},
        {Kind::failed, "failed"},
    };
};
static_assert(tarnel::enumTableIsComplete<tarnel::updatefeed::CheckOutcome::Kind>(3));

namespace tarnel::updatefeed {

struct UserUpdateState {
    bool userInitiated = false;
    bool operator==(const UserUpdateState &) const = default;
};

// The program that uses the updater answers where the feed is and which
// channels it follows.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    virtual QString feedUrlString() const = 0;
    virtual QSet<QString> allowedChannels() const = 0;
};

// Lets the program show updates found by scheduled checks itself ("gentle
// reminders") and tells it what the user driver shows.
class UserDriverDelegate {
public:
    virtual ~UserDriverDelegate() = default;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    virtual bool shouldHandleShowingScheduledUpdate(const FeedItem &item, bool immediateFocus) = 0;
    virtual void willHandleShowingUpdate(bool handleShowingUpdate, const FeedItem &item,
                                         const UserUpdateState &state) = 0;
    virtual void didReceiveUserAttention(const FeedItem &item) = 0;
};

// What people see of checks. A background check that finds nothing or fails
// shows nothing, so only an update found reaches the driver without a user.
class UserDriver {
public:
    virtual ~UserDriver() = default;
    virtual void showUpdateFound(const FeedItem &item, const UserUpdateState &state) = 0;
    virtual void showUpdateNotFound() = 0;
    virtual void showUpdaterError(const QString &message) = 0;
};

// The updater a controller owns. Automatic downloads and the system profile
// are kept as settings only: this updater downloads, installs, runs and
// sends nothing beyond the request for the feed.
class Updater : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Updater)
public:
    using QObject::QObject;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;
    virtual void setUpdateCheckInterval(double seconds) = 0;
    virtual void setSendsSystemProfile(bool on) = 0;
    virtual void checkForUpdatesInBackground() = 0;

Q_SIGNALS:
    void checkFinished(const tarnel::updatefeed::CheckOutcome &outcome);
};

// Owns an updater and runs the checks a user asks for.
class UpdaterController {
public:
    virtual ~UpdaterController() = default;
    virtual Updater *updater() = 0;
    virtual void checkForUpdates() = 0;
};

} // namespace tarnel::updatefeed
