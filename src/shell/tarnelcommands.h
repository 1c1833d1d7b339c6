#pragma once

// The application's own menus, "Navigate", "Scan" and "Clean Plan", acting on
// the store of the window. Titles and enablement are recomputed when a store
// property they read changes, at most once per turn of the event loop however
// many changed, so a shortcut works without its menu ever being opened, and a
// disabled item's shortcut does nothing.

#include "shell/commandavailability.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>

class QAction;
class QMenu;
class QMenuBar;

namespace tarnel {

class AppStore;

// What the menus read of a store, at this moment.
CommandState commandStateOf(const AppStore &store);

class TarnelCommands final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TarnelCommands)
public:
    // Adds the three menus to the bar, in their order.
    explicit TarnelCommands(QMenuBar *menuBar, QObject *parent = nullptr);
    ~TarnelCommands() override;

    // The store the commands act on; none disables every item.
    void setStore(AppStore *store);
    AppStore *store() const { return m_store; }

    QAction *action(MenuCommand command) const;
    QList<QMenu *> menus() const { return m_menus; }
    // How often titles and enablement were recomputed.
    int refreshCount() const { return m_refreshes; }

private:
    // The first store change of a turn of the event loop refreshes at once;
    // later ones are gathered into one refresh on the next turn.
    void scheduleRefresh();
    void nextTurn();
    void refresh();
    void trigger(MenuCommand command);

    // A scan delivers one result per measured item: those refreshes are
    // gathered into at most one per frame.
    QTimer m_resultRefresh;
    QPointer<AppStore> m_store;
    QList<QMetaObject::Connection> m_storeConnections;
    std::map<MenuCommand, QAction *> m_actions;
    QList<QMenu *> m_menus;
    int m_refreshes = 0;
    bool m_refreshScheduled = false;
    bool m_turnRefreshed = false;
};

} // namespace tarnel
