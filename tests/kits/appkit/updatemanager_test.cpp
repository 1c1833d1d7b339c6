/*
 * Checks the notification contract of the update manager base class and the equality rules of its
 * state value. A small subclass makes the update calls reachable, and a log connected to the
 * signals writes down both the announced value and the value stored at that moment. Comparing the
 * log as one list fixes the order: will-change first, then the new value, and storage only after
 * both.
 */
#include "kits/appkit/updatemanager.h"

#include <QStringList>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The application side: feeds the base through its update calls.
class FedManager final : public AnyORVUpdateManager {
public:
    // Starts idle, with checks allowed and no last check date; the expected logs below depend on
    // these three values.
    FedManager() : AnyORVUpdateManager(ORVAppUpdateState::idle(), true, std::nullopt) {}
    using AnyORVUpdateManager::updateCanCheckForUpdates;
    using AnyORVUpdateManager::updateLastCheckDate;
    using AnyORVUpdateManager::updateState;
};

// Records every notification and what a reader of the property saw then.
struct Log {
    // One list for all signals, so that the order between different signals can be compared too.
    QStringList events;
    // Connects the log to the manager. The lambdas capture this log and the manager by reference,
    // so the log must not be used by a signal after it is gone; the tests emit only while both are
    // alive.
    void watch(FedManager &m)
    {
        QObject::connect(&m, &AnyORVUpdateManager::objectWillChange, &m, [this, &m] {
            events << QStringLiteral("will(%1,%2,%3)")
                          .arg(int(m.state().kind()))
                          .arg(m.canCheckForUpdates())
                          .arg(m.lastCheckDate() ? m.lastCheckDate()->toString(Qt::ISODate) : QStringLiteral("-"));
        });
        // Writes the value carried by the signal next to the one the getter still returns, which
        // shows whether storing happens before or after the signal.
        QObject::connect(&m, &AnyORVUpdateManager::stateChanged, &m, [this, &m](const ORVAppUpdateState &s) {
            events << QStringLiteral("state %1 (stored %2)").arg(int(s.kind())).arg(int(m.state().kind()));
        });
        QObject::connect(&m, &AnyORVUpdateManager::canCheckForUpdatesChanged, &m, [this, &m](bool can) {
            events << QStringLiteral("can %1 (stored %2)").arg(can).arg(m.canCheckForUpdates());
        });
        QObject::connect(&m, &AnyORVUpdateManager::lastCheckDateChanged, &m, [this](const std::optional<QDateTime> &d) {
            events << QStringLiteral("date %1").arg(d ? d->toString(Qt::ISODate) : QStringLiteral("-"));
        });
    }
};

} // namespace

TEST(UpdateManager, EveryUpdateNotifiesWillChangeThenTheValueThenStoresIt)
{
    FedManager manager;
    EXPECT_EQ(manager.state(), ORVAppUpdateState::idle());
    EXPECT_TRUE(manager.canCheckForUpdates());
    EXPECT_EQ(manager.lastCheckDate(), std::nullopt);

    Log log;
    log.watch(manager);
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
    manager.updateState(ORVAppUpdateState::checking());
    manager.updateCanCheckForUpdates(false);
    manager.updateLastCheckDate(when);
    // Going from idle (4) to checking (5), the log reads will(4,1,-) and then "state 5 (stored
    // 4)": both signals come while the getter still gives 4. The next entry, will(5,1,-), proves
    // that 5 was stored in between.
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("will(4,1,-)"), QStringLiteral("state 5 (stored 4)"),
                                       QStringLiteral("will(5,1,-)"), QStringLiteral("can 0 (stored 1)"),
                                       QStringLiteral("will(5,0,-)"), QStringLiteral("date 2026-12-14T09:30:00Z")}));
    EXPECT_EQ(manager.state(), ORVAppUpdateState::checking());
    EXPECT_FALSE(manager.canCheckForUpdates());
    EXPECT_EQ(manager.lastCheckDate(), when);
}

TEST(UpdateManager, EqualValuesNotifyAllTheSame)
{
    FedManager manager;
    Log log;
    log.watch(manager);
    manager.updateState(ORVAppUpdateState::idle());
    manager.updateCanCheckForUpdates(true);
    manager.updateLastCheckDate(std::nullopt);
    // There is no filter for equal values: setting idle over idle still gives both signals.
    // Listeners may therefore not take a signal as proof of a change.
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("will(4,1,-)"), QStringLiteral("state 4 (stored 4)"),
                                       QStringLiteral("will(4,1,-)"), QStringLiteral("can 1 (stored 1)"),
                                       QStringLiteral("will(4,1,-)"), QStringLiteral("date -")}));
}

TEST(UpdateManager, BaseChecksChangeNothingAndNotifyNobody)
{
    FedManager manager;
    Log log;
    log.watch(manager);
    // The calls go through the base type, and FedManager does not override them, so the base
    // implementations run.
    AnyORVUpdateManager &base = manager;
    base.checkForUpdates();
    base.checkForUpdatesInBackground();
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(manager.state(), ORVAppUpdateState::idle());
}

TEST(UpdateManager, StatesCompareByCaseAndPayload)
{
    using S = ORVAppUpdateState;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Progress that is unknown differs from a progress of 0.
    EXPECT_NE(S::downloading(), S::downloading(0.0));
    EXPECT_EQ(S::downloading(0.5), S::downloading(0.5));
    // NaN is unequal to itself, so two such states never compare equal, even with the same
    // payload.
    EXPECT_NE(S::downloading(nan), S::downloading(nan));
    // A version that is present but empty is not the same as no version.
    EXPECT_NE(S::updateAvailable(QString()), S::updateAvailable());
    EXPECT_EQ(S::updateAvailable(QStringLiteral("2.1")), S::updateAvailable(QStringLiteral("2.1")));
    // The same payload under two different cases is still unequal.
    EXPECT_NE(S::updateAvailable(QStringLiteral("2.1")), S::readyToInstall(QStringLiteral("2.1")));
    EXPECT_NE(S::failed(QStringLiteral("a")), S::failed(QStringLiteral("b")));
    EXPECT_NE(S::idle(), S::checking());
    EXPECT_EQ(S(), S::idle());
}
