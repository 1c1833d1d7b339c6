#include "shell/tarnelcommands.h"

#include "app/appstore.h"
#include "config/settingsstore.h"
#include "kits/appkit/menus.h"
#include "session/scansessioncontroller.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace tarnel {

CommandState commandStateOf(const AppStore &store)
{
    CommandState state;
    state.hasCompletedOnboarding = store.settings().hasCompletedOnboarding();
    state.hasSavedRoots = !store.settings().scanRoots().isEmpty();
    const ScanSessionController &session = store.scanSession();
    state.hasSessionRoots = !session.roots().isEmpty();
    state.hasScanned = session.hasScanned();
    state.isScanning = session.isScanning();
    state.hasWriteAuthorization = session.hasWriteAuthorization();
    state.isCleaning = store.cleanRun().isCleaning();
    state.selectedSection = store.navigation().selectedSection();
    state.hasSelection = !store.selection().selectedItemIDs().isEmpty();
    // A kept count, but counting it again after a new result costs a pass
    // over the items: asked only where Select Safe can be enabled at all.
    if (state.hasCompletedOnboarding && state.selectedSection == AppSection::review && state.hasWriteAuthorization
        && !state.isCleaning)
        state.selectSafeWouldAdd = store.selection().selectSafeWouldAdd();
    return state;
}

TarnelCommands::TarnelCommands(QMenuBar *menuBar, QObject *parent) : QObject(parent)
{
    m_resultRefresh.setSingleShot(true);
    m_resultRefresh.setInterval(16);
    connect(&m_resultRefresh, &QTimer::timeout, this, &TarnelCommands::refresh);
    QMenu *current = nullptr;
    QString currentName;
    for (const MenuCommandRow &row : menuCommandRows()) {
        const QString menuName = QString::fromLatin1(row.menu);
        if (!current || currentName != menuName) {
            current = menuBar->addMenu(orv::menuBarTitle(QString::fromUtf8(row.menu)));
            current->setObjectName(QString(menuName).remove(QLatin1Char(' ')) + QStringLiteral("Menu"));
            currentName = menuName;
            m_menus << current;
        }
        auto *action = current->addAction(QString::fromLatin1(row.title));
        action->setObjectName(QString::fromLatin1(row.objectName));
        action->setShortcut(QKeySequence(row.key));
        action->setShortcutContext(Qt::WindowShortcut);
        const MenuCommand command = row.command;
        connect(action, &QAction::triggered, this, [this, command] { trigger(command); });
        m_actions[command] = action;
    }
    refresh();
}

TarnelCommands::~TarnelCommands() = default;

QAction *TarnelCommands::action(MenuCommand command) const
{
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

void TarnelCommands::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections.clear();
    m_store = store;
    if (store) {
        // Every property the menus read, through its change signal.
        const auto update = [this] { scheduleRefresh(); };
        SettingsStore &settings = store->settings();
        ScanSessionController &session = store->scanSession();
        m_storeConnections << connect(&settings, &SettingsStore::hasCompletedOnboardingChanged, this, update)
                           << connect(&settings, &SettingsStore::scanRootsChanged, this, update)
                           << connect(&session, &ScanSessionController::hasScannedChanged, this, update)
                           << connect(&session, &ScanSessionController::isScanningChanged, this, update)
                           << connect(&session, &ScanSessionController::rootsChanged, this, update)
                           << connect(&session, &ScanSessionController::authorizationChanged, this, update)
                           << connect(&session, &ScanSessionController::resultChanged, this,
                                      [this] {
                                          if (!m_resultRefresh.isActive())
                                              m_resultRefresh.start();
                                      })
                           << connect(&store->navigation(), &Navigation::selectedSectionChanged, this, update)
                           << connect(&store->selection(), &Selection::selectedItemIDsChanged, this, update)
                           << connect(&store->cleanRun(), &CleanRun::isCleaningChanged, this, update)
                           << connect(store, &QObject::destroyed, this, update);
    }
    refresh();
}

void TarnelCommands::scheduleRefresh()
{
    if (m_turnRefreshed) {
        m_refreshScheduled = true;
        return;
    }
    refresh();
    m_turnRefreshed = true;
    QMetaObject::invokeMethod(this, &TarnelCommands::nextTurn, Qt::QueuedConnection);
}

void TarnelCommands::nextTurn()
{
    if (!m_refreshScheduled) {
        m_turnRefreshed = false;
        return;
    }
    // What changed during the last turn counts as this turn's refresh.
    refresh();
    QMetaObject::invokeMethod(this, &TarnelCommands::nextTurn, Qt::QueuedConnection);
}

void TarnelCommands::refresh()
{
    m_refreshScheduled = false;
    m_resultRefresh.stop();
    ++m_refreshes;
    const std::optional<CommandState> state = m_store ? std::optional<CommandState>(commandStateOf(*m_store))
                                                      : std::nullopt;
    for (const auto &[command, action] : m_actions) {
        const MenuItemState item = menuItemState(command, state);
        action->setText(item.title);
        action->setEnabled(item.enabled);
    }
}

void TarnelCommands::trigger(MenuCommand command)
{
    AppStore *store = m_store;
    if (!store)
        return;
    // A shortcut can arrive before the refresh of a change in the same turn
    // of the event loop: the item must be enabled by the state as it is now.
    if (m_refreshScheduled || m_resultRefresh.isActive()) {
        refresh();
        if (QAction *item = action(command); item && !item->isEnabled())
            return;
    }
    if (const std::optional<AppSection> section = sectionOf(command)) {
        // The store signals only when the section really changes.
        store->navigation().setSelectedSection(*section);
        return;
    }
    switch (command) {
    case MenuCommand::scan:
        // Runs on; the menu keeps no handle to it.
        store->scanActions().scanAgain();
        break;
    case MenuCommand::cancelScan:
        store->scanSession().cancelScan();
        break;
    case MenuCommand::selectSafe:
        store->selection().selectSafe();
        break;
    case MenuCommand::clearSelection:
        store->selection().clearSelection();
        break;
    default:
        break;
    }
}

} // namespace tarnel
