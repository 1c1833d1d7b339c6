#include "shell/quitcommand.h"

#include "kits/appkit/menus.h"
#include "shell/shelltexts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace tarnel {

QList<QKeySequence> quitShortcuts()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Quit);
    // Platforms that use Windows' key bindings (the offscreen one among them)
    // name no Quit key.
    if (keys.isEmpty())
        keys << QKeySequence(Qt::CTRL | Qt::Key_Q);
    return keys;
}

QAction *installQuitCommand(QMenuBar *menuBar)
{
#ifdef Q_OS_MACOS
    // Moved into the application menu by its role, as About is from Help.
    QMenu *menu = orv::helpMenuOf(menuBar);
#else
    auto *menu = new QMenu(orv::menuBarTitle(shelltext::fileMenuTitle()), menuBar);
    menu->setObjectName(QStringLiteral("FileMenu"));
    const QList<QAction *> existing = menuBar->actions();
    menuBar->insertMenu(existing.isEmpty() ? nullptr : existing.first(), menu);
#endif
    auto *quit = menu->addAction(orv::menuItemTitle(shelltext::quitActionTitle(), u'Q'));
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcuts(quitShortcuts());
    // Also from the About and Support windows.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, quit, &quitApplication);
    return quit;
}

void quitApplication()
{
    QApplication::closeAllWindows();
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool someWindowRefused = std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *window) {
        return window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip;
    });
    if (someWindowRefused)
        return;
    // Closing the last window ends the loop only while the application quits
    // on its last window closed; Quit ends it either way.
    QCoreApplication::quit();
}

} // namespace tarnel
