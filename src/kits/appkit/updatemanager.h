#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace orv {

// What an update manager is doing. Equality compares the case and its
// payload; a progress that is not a number equals nothing, itself included.
class ORVAppUpdateState {
public:
    enum class Case {
        updateAvailable,
        downloading,
        readyToInstall,
        failed,
        idle,
        checking,
        noUpdateAvailable,
        installing
    };

    ORVAppUpdateState() = default; // idle

    static ORVAppUpdateState updateAvailable(std::optional<QString> version = std::nullopt);
    static ORVAppUpdateState downloading(std::optional<double> progress = std::nullopt);
    static ORVAppUpdateState readyToInstall(std::optional<QString> version = std::nullopt);
    static ORVAppUpdateState failed(QString message);
    static ORVAppUpdateState idle() { return {}; }
    static ORVAppUpdateState checking() { return ORVAppUpdateState(Case::checking); }
    static ORVAppUpdateState noUpdateAvailable() { return ORVAppUpdateState(Case::noUpdateAvailable); }
    static ORVAppUpdateState installing() { return ORVAppUpdateState(Case::installing); }

    Case kind() const { return m_case; }
    // updateAvailable and readyToInstall
    const std::optional<QString> &version() const { return m_version; }
    // downloading: the fraction done, from 0 to 1, when known
    std::optional<double> progress() const { return m_progress; }
    // failed
    const QString &message() const { return m_message; }

    bool operator==(const ORVAppUpdateState &) const = default;

private:
    explicit ORVAppUpdateState(Case c) : m_case(c) {}
    Case m_case = Case::idle;
    std::optional<QString> m_version;
    std::optional<double> m_progress;
    QString m_message;
};

// The base of every update manager the kit's views and menus show. An
// application subclasses it over its own update machinery: it overrides the
// two checks and feeds the three values through the update calls.
//
// Every update call notifies, equal values included: first
// objectWillChange(), then the value's own changed signal with the new
// value, and only then is the value stored. A slot that reads the property
// while either signal is delivered still sees the old value; the changed
// signal's argument is the new one.
class AnyORVUpdateManager : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnyORVUpdateManager)
public:
    AnyORVUpdateManager(ORVAppUpdateState state, bool canCheckForUpdates, std::optional<QDateTime> lastCheckDate,
                        QObject *parent = nullptr);
    ~AnyORVUpdateManager() override;

    const ORVAppUpdateState &state() const { return m_state; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    const std::optional<QDateTime> &lastCheckDate() const { return m_lastCheckDate; }

    // A check the user asked for, and one the system starts on its own. The
    // base does nothing.
    virtual void checkForUpdates();
    virtual void checkForUpdatesInBackground();

Q_SIGNALS:
    void objectWillChange();
    void stateChanged(const orv::ORVAppUpdateState &state);
    void canCheckForUpdatesChanged(bool canCheck);
    void lastCheckDateChanged(const std::optional<QDateTime> &date);

protected:
    void updateState(const ORVAppUpdateState &state);
    void updateCanCheckForUpdates(bool canCheck);
    void updateLastCheckDate(const std::optional<QDateTime> &date);

private:
    ORVAppUpdateState m_state;
    bool m_canCheckForUpdates;
    std::optional<QDateTime> m_lastCheckDate;
};

} // namespace orv

Q_DECLARE_METATYPE(orv::ORVAppUpdateState)
