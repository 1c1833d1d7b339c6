#pragma once

// The application's own menus, "Navigate", "Scan" and "Clean Plan", showing
// what their presenter says of the window's parts and acting through it. The
// presenter delivers once per turn of the event loop however many parts
// changed, so a shortcut works without its menu ever being opened, and a
// shortcut that comes before the turn's delivery acts on the state as it is.

#include "shell/commandspresenter.h"

#include <QList>
#include <QObject>

#include <map>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;

namespace tarnel {

class TarnelCommands final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TarnelCommands)
public:
    // Adds the three menus to the bar, in their order.
    explicit TarnelCommands(QMenuBar *menuBar, QObject *parent = nullptr);
    ~TarnelCommands() override;

    // What the menus show and act through, owned from here on; none disables
    // every item.
    void setPresenter(std::unique_ptr<CommandsPresenter> presenter);
    CommandsPresenter *presenter() const { return m_presenter.get(); }

    QAction *action(MenuCommand command) const;
    QList<QMenu *> menus() const { return m_menus; }
    // How often titles and enablement were applied.
    int refreshCount() const { return m_refreshes; }

private:
    void apply(const CommandsScreen &screen);
    void trigger(MenuCommand command);

    std::unique_ptr<CommandsPresenter> m_presenter;
    std::map<MenuCommand, QAction *> m_actions;
    QList<QMenu *> m_menus;
    int m_refreshes = 0;
};

} // namespace tarnel
