#pragma once

#include "kits/updates/flarionstate.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace orv {

class ORVFlarionManager;

// The kit's "Check for Updates…" command, enabled while the manager can check.
class ORVFlarionMenu final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVFlarionMenu)
public:
    explicit ORVFlarionMenu(ORVFlarionManager *manager, QObject *parent = nullptr);

    QAction *checkForUpdatesAction() const { return m_action; }
    // Puts the command right after the menu's About item, or last without one.
    void install(QMenu *applicationMenu);

private:
    QPointer<ORVFlarionManager> m_manager;
    QAction *m_action;
};

// "Mar 1, 2026, 9:30 AM" in the given locale: the date in its medium style
// (the long style without the weekday and with short month names), then the
// short time.
QString flarionLastCheckText(const QDateTime &date, const QLocale &locale = QLocale());

// A form with the manager's product, version, last check and status, and a
// "Check for Updates…" button.
class ORVFlarionSettingsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVFlarionSettingsView)
public:
    explicit ORVFlarionSettingsView(ORVFlarionManager *manager, QWidget *parent = nullptr);

    static QString statusText(const ORVFlarionState &state);

private:
    void refresh();

    QPointer<ORVFlarionManager> m_manager;
    QLabel *m_product;
    QLabel *m_version;
    QLabel *m_build;
    QLabel *m_lastChecked;
    QLabel *m_status;
    QLabel *m_automaticChecks;
    QLabel *m_automaticDownloads;
    QPushButton *m_checkButton;
};

// A small capsule with the manager's state in a word or two.
//
//   ┌─(8)─ Checking… ─(8)─┐   3 above and below the caption text,
//   └─────────────────────┘   secondary colour at 12 % behind it
class ORVFlarionUpdateBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVFlarionUpdateBadge)
public:
    explicit ORVFlarionUpdateBadge(ORVFlarionManager *manager, QWidget *parent = nullptr);

    static QString label(const ORVFlarionState &state);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<ORVFlarionManager> m_manager;
    QString m_text;
};

} // namespace orv
