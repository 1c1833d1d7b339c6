/*
 * Builds the menus and their actions once from the command table, then leaves titles and
 * enablement to a CommandsScreen. A triggered action goes to the current presenter, whose changed
 * signal comes back through apply, which rewrites every action. Without a presenter the screen for
 * std::nullopt is applied, and triggers do nothing.
 */
#include "shell/tarnelcommands.h"

#include "kits/appkit/menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace tarnel {

TarnelCommands::TarnelCommands(QMenuBar *menuBar, QObject *parent) : QObject(parent)
{
    QMenu *current = nullptr;
    QString currentName;
    for (const MenuCommandRow &row : menuCommandRows()) {
        const QString menuName = QString::fromLatin1(row.menu);
        // Only the row before is compared, so one menu's rows must stand together in the table:
        // menus A, A, B, A would make three titles and a second A.
        if (!current || currentName != menuName) {
            current = menuBar->addMenu(orv::menuBarTitle(QString::fromUtf8(row.menu)));
            current->setObjectName(QString(menuName).remove(QLatin1Char(' ')) + QStringLiteral("Menu"));
            currentName = menuName;
            m_menus << current;
        }
        auto *action = current->addAction(QString());
        action->setObjectName(QString::fromLatin1(row.objectName));
        action->setShortcut(QKeySequence(row.key));
        action->setShortcutContext(Qt::WindowShortcut);
        const MenuCommand command = row.command;
        connect(action, &QAction::triggered, this, [this, command] { trigger(command); });
        m_actions[command] = action;
    }
    // The actions were added with empty text; this gives them their titles before any presenter is
    // set.
    apply(commandsScreen(std::nullopt));
}

TarnelCommands::~TarnelCommands() = default;

QAction *TarnelCommands::action(MenuCommand command) const
{
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

void TarnelCommands::setPresenter(std::unique_ptr<CommandsPresenter> presenter)
{
    // The presenter given before goes, and its connection with it.
    m_presenter = std::move(presenter);
    if (!m_presenter) {
        apply(commandsScreen(std::nullopt));
        return;
    }
    // The signal tells only of later changes, so the presenter's present screen is applied right
    // after connecting.
    connect(m_presenter.get(), &CommandsPresenter::changed, this, &TarnelCommands::apply);
    apply(m_presenter->screen());
}

void TarnelCommands::apply(const CommandsScreen &screen)
{
    ++m_refreshes;
    for (const auto &[command, action] : m_actions) {
        const MenuItemState &item = screen.item(command);
        action->setText(orv::menuItemTitle(item.title, QLatin1Char(menuCommandRow(command).accessKey)));
        action->setEnabled(item.enabled);
    }
}

void TarnelCommands::trigger(MenuCommand command)
{
    if (m_presenter)
        m_presenter->trigger(command);
}

} // namespace tarnel
