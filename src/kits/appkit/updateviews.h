#pragma once

#include "kits/appkit/identity.h"
#include "kits/appkit/updatemanager.h"
#include "kits/ui/badge.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <optional>

class QLabel;

namespace orv {

class ORVButton;

// What the status view shows for a state: badge text and tone, and the
// detail line.
struct ORVUpdateStatusPresentation {
    QString badgeText;
    ORVBadgeVariant variant = ORVBadgeVariant::neutral;
    QString detail;
    bool operator==(const ORVUpdateStatusPresentation &) const = default;
};

ORVUpdateStatusPresentation updateStatusPresentation(const ORVAppUpdateState &state);

// The download progress as a whole percentage, truncated toward zero; absent
// when the progress is not finite or its percentage does not fit 64 bits,
// where converting it would be undefined.
std::optional<qint64> downloadPercentage(double progress);

// "Last checked: Mar 1, 2026, 9:30 AM": the medium date and the short time,
// in the user's locale and time zone unless others are given.
QString lastCheckedText(const QDateTime &date, const QLocale &locale = QLocale(),
                        const QTimeZone &zone = QTimeZone::systemTimeZone());

// A badge and a detail line for a state, and the last check date under them.
// Named parts: "ORVUpdateStatusView.badge", ".detail", ".lastChecked".
class ORVUpdateStatusView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVUpdateStatusView)
public:
    ORVUpdateStatusView(const ORVAppUpdateState &state, const std::optional<QDateTime> &lastCheckedAt,
                        QWidget *parent = nullptr);
    void setValues(const ORVAppUpdateState &state, const std::optional<QDateTime> &lastCheckedAt);

private:
    ORVBadge *m_badge;
    QLabel *m_detail;
    QLabel *m_lastChecked;
};

// The updates pane: the product's name, the manager's status and a button
// that asks the manager to check. It follows every value the manager
// publishes. Named parts: "ORVUpdatesView.name", ".check", ".busy".
class ORVUpdatesView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVUpdatesView)
public:
    ORVUpdatesView(const ORVAppIdentity &identity, AnyORVUpdateManager *updates, QWidget *parent = nullptr);

private:
    void refresh();

    QPointer<AnyORVUpdateManager> m_updates;
    // The manager announces a value before it stores it, so the pane keeps
    // the announced values rather than reading the manager back.
    ORVAppUpdateState m_state;
    bool m_canCheck = false;
    std::optional<QDateTime> m_lastCheck;
    ORVUpdateStatusView *m_status;
    ORVButton *m_check;
    QWidget *m_busy;
};

} // namespace orv
