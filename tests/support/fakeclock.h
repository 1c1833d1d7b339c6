#pragma once

#include "base/datetext.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace tarnel::testing {

// A clock that stands still until a test moves it. Copies of clock() share
// the same time, so moving the fake moves every component that holds one.
class FakeClock {
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC))
        : m_now(std::make_shared<QDateTime>(start))
    {
    }

    Clock clock() const
    {
        return [now = m_now] { return *now; };
    }
    QDateTime now() const { return *m_now; }
    void set(const QDateTime &date) { *m_now = date; }
    void advance(qint64 seconds) { *m_now = m_now->addSecs(seconds); }

private:
    std::shared_ptr<QDateTime> m_now;
};

} // namespace tarnel::testing
