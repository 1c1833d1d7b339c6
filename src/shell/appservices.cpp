/*
 * Joins the updater, the product's identity and the Help menu into one set of process-wide values
 * on the GUI thread. Constants are parsed into an identity, a feed address and a configuration;
 * the configuration feeds the manager, which the adapter then owns. State flows one way, from
 * manager to adapter, through synchronize(), while checks go the other way. Function-local statics
 * hold the shared values, so the first caller builds whatever its value depends on. Dependencies
 * have to be replaced before the first call that reaches updateAdapter().
 */
#include "shell/appservices.h"

#include "kits/appkit/menus.h"
#include "kits/appkit/windows.h"
#include "kits/ui/presenter.h"
#include "platform/bundleinfo.h"
#include "platform/systemfacts.h"
#include "shell/branding.h"
#include "shell/shelltexts.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace tarnel {

namespace {

// The maker's hosts and addresses. Links are https only; a change that
// breaks one stops the program at its first use.
constexpr auto websiteBase = "https://orv.example";
constexpr auto feedAddress = "https://downloads.orv.example/tarnel/appcast.xml";
constexpr auto supportEmail = "support@orv.example";
// TarnelProduct::desktopEntryId holds the same text as a separate constant, so changing one leaves
// the other as it was.
constexpr auto bundleIdentifier = "example.orv.tarnel";

// Callers dereference their optionals straight after a failed check would have ended here, so this
// must not return.
[[noreturn]] void stopOnProgrammingError(const char *what)
{
    // Built from constants: a failure here is a fault in this file.
    std::fprintf(stderr, "Tarnel: %s\n", what);
    std::abort();
}

// The base has no trailing slash, so `path` must begin with one. Strict mode makes a malformed
// address invalid instead of letting QUrl repair it, which is what the callers' isValid() checks
// rely on.
QUrl webLink(const char *path)
{
    return QUrl(QString::fromLatin1(websiteBase) + QString::fromLatin1(path), QUrl::StrictMode);
}

// For pages the product can do without: an address that does not parse becomes an absent link,
// where the product and support pages stop the program.
std::optional<QUrl> optionalWebLink(const char *path)
{
    const QUrl url = webLink(path);
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}

// Default-constructed on first use unless setUpdateManagerDependencies() has assigned to it.
// updateAdapter() reads it once, while building the manager.
orv::ORVFlarionManagerDependencies &managerDependencies()
{
    static orv::ORVFlarionManagerDependencies dependencies;
    return dependencies;
}

// Set as the first step of building the manager, so setUpdateManagerDependencies() can tell that
// its chance has passed.
bool &managerBuilt()
{
    static bool built = false;
    return built;
}

} // namespace

TarnelUpdateAdapter::TarnelUpdateAdapter(std::unique_ptr<orv::ORVFlarionManager> manager, QObject *parent)
    : orv::AnyORVUpdateManager(orv::ORVAppUpdateState::idle(), true, std::nullopt, parent)
    , m_manager(manager.release())
{
    Q_ASSERT(m_manager);
    // The unique_ptr has already given the manager up, so this parent link is what deletes it
    // along with the adapter.
    m_manager->setParent(this);
    // Changes the manager makes by itself, such as a check that ends later, reach the adapter
    // through this. Signals raised inside synchronize() are skipped, because that call copies
    // everything at its end.
    const auto follow = [this] {
        if (!m_synchronizing)
            synchronize();
    };
    connect(m_manager, &orv::ORVFlarionManager::stateChanged, this, follow);
    connect(m_manager, &orv::ORVFlarionManager::canCheckForUpdatesChanged, this, follow);
    connect(m_manager, &orv::ORVFlarionManager::lastCheckDateChanged, this, follow);
    // Replaces the placeholder values given to the base constructor (idle, able to check, no date)
    // with the manager's real ones.
    synchronize();
}

TarnelUpdateAdapter::~TarnelUpdateAdapter()
{
    // The manager, a child of the adapter, is a GUI-thread object: it may
    // only be torn down there.
    Q_ASSERT(QThread::currentThread() == thread());
}

void TarnelUpdateAdapter::checkForUpdates()
{
    synchronize([](orv::ORVFlarionManager &manager) { manager.checkForUpdates(); });
}

void TarnelUpdateAdapter::checkForUpdatesInBackground()
{
    synchronize([](orv::ORVFlarionManager &manager) { manager.checkForUpdatesInBackground(); });
}

// With an empty `operation` this only copies. If a check moves the manager to checking before it
// returns, the signal finds the flag set and is ignored, and the copy below publishes checking
// once; the result arriving later finds the flag clear and triggers a copy of its own.
void TarnelUpdateAdapter::synchronize(const std::function<void(orv::ORVFlarionManager &)> &operation)
{
    // The manager's own changes during the operation are copied once, after
    // it, rather than once per change.
    m_synchronizing = true;
    if (operation)
        operation(*m_manager);
    // Cleared before the copy, so a change of the manager from here on is followed again.
    m_synchronizing = false;
    updateState(AppServices::appUpdateState(m_manager->state()));
    updateCanCheckForUpdates(m_manager->canCheckForUpdates());
    updateLastCheckDate(m_manager->lastCheckDate());
}

void AppServices::bootstrap()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a nested call made during start-up returns at once instead of
    // starting the manager twice.
    done = true;
    TarnelUpdateAdapter &adapter = updateAdapter();
    adapter.synchronize();
    updateManager().start();
    // Called on the manager directly and not through the adapter, so what this check changes
    // reaches the adapter by the signals connected in its constructor. It comes after start(), and
    // that order must stay.
    updateManager().checkForUpdatesInBackground();
}

// Built and checked on the first call; later calls return a copy of the same value. A refused link
// set or identity ends the program here, before any window can show it.
orv::ORVAppIdentity AppServices::appIdentity()
{
    static const orv::ORVAppIdentity identity = [] {
        const QUrl website = webLink("/products/tarnel");
        const QUrl support = webLink("/support");
        if (!website.isValid() || !support.isValid())
            stopOnProgrammingError("the product or support page address does not parse");
        auto links = orv::ORVAppLinks::make(website, support, optionalWebLink("/products/tarnel/docs"),
                                            optionalWebLink("/privacy"), optionalWebLink("/terms"),
                                            optionalWebLink("/changelog/tarnel"), QString::fromLatin1(supportEmail));
        if (!links)
            stopOnProgrammingError("the product links are refused");
        auto identity = orv::ORVAppIdentity::make(QString(TarnelProduct::slug), QString(TarnelProduct::displayName),
                                                  QString::fromLatin1(bundleIdentifier), *links,
                                                  orv::ORVAppBranding::defaultBranding());
        if (!identity)
            stopOnProgrammingError("the product identity is refused");
        return *identity;
    }();
    return identity;
}

QUrl AppServices::feedURL()
{
    static const QUrl url = [] {
        const QUrl parsed(QString::fromLatin1(feedAddress), QUrl::StrictMode);
        if (!parsed.isValid())
            stopOnProgrammingError("the update feed address does not parse");
        return parsed;
    }();
    return url;
}

// The initialiser is positional, so its values must keep the order in which ORVFlarionConfig
// declares them. The feed address comes from feedURL(), which has already checked it.
orv::ORVFlarionConfig AppServices::updateConfig()
{
    static const orv::ORVFlarionConfig config = [] {
        auto product = orv::ORVFlarionProductIdentity::make(QString(TarnelProduct::slug),
                                                            QString(TarnelProduct::displayName));
        if (!product)
            stopOnProgrammingError("the update product identity is refused");
        return orv::ORVFlarionConfig{*product, feedURL(), true, false, 86400, false, false, nullptr};
    }();
    return config;
}

orv::ORVFlarionManager &AppServices::updateManager()
{
    // The adapter owns the manager; building one builds both.
    return updateAdapter().manager();
}

// The first call needs a living application object, since without that parent nothing would delete
// the adapter. The static pointer keeps its value after the application object has deleted the
// adapter, so neither this nor anything built on it, such as updateManager() or makeDiagnostics(),
// may be called after that.
TarnelUpdateAdapter &AppServices::updateAdapter()
{
    static TarnelUpdateAdapter *adapter = [] {
        managerBuilt() = true;
        auto manager = std::make_unique<orv::ORVFlarionManager>(updateConfig(), platform::applicationBundleInfo(),
                                                                managerDependencies());
        // Parented to the application object, which deletes it, and with it
        // the manager, on the GUI thread before the rest of Qt goes.
        return new TarnelUpdateAdapter(std::move(manager), QCoreApplication::instance());
    }();
    return *adapter;
}

// The assertion guards the order in debug builds only; callers must keep it themselves in release
// builds.
void AppServices::setUpdateManagerDependencies(orv::ORVFlarionManagerDependencies dependencies)
{
    Q_ASSERT(!managerBuilt());
    managerDependencies() = std::move(dependencies);
}

orv::ORVAppDiagnostics AppServices::makeDiagnostics()
{
    return makeDiagnostics(platform::applicationBundleInfo());
}

orv::ORVAppDiagnostics AppServices::makeDiagnostics(const platform::BundleInfo &bundle)
{
    // The feed address the updater really asks, the configuration's; one
    // written into the bundle description is contacted by nothing.
    const QUrl feed = updateManager().config().appcastURL;
    // The status is read from the adapter's copy of the state, the same one its other observers
    // see. If nothing has used the updater yet, asking for diagnostics builds it, without the
    // start and launch check that bootstrap() adds.
    return orv::ORVAppDiagnostics::make(appIdentity(), updateSummary(updateAdapter()), feed, bundle,
                                        platform::currentSystemFacts());
}

QString AppServices::updateSummary(const orv::AnyORVUpdateManager &manager)
{
    return shelltext::updateSummary(manager.state());
}

// Translates the update kit's states one to one into the app kit's, carrying the version, progress
// or message along. There is no default label, so a compiler that warns about unhandled
// enumerators can point out a newly added state.
orv::ORVAppUpdateState AppServices::appUpdateState(const orv::ORVFlarionState &state)
{
    using Case = orv::ORVFlarionState::Case;
    switch (state.stateCase()) {
    case Case::updateAvailable:
        return orv::ORVAppUpdateState::updateAvailable(state.version());
    case Case::downloading:
        return orv::ORVAppUpdateState::downloading(state.progress());
    case Case::readyToInstall:
        return orv::ORVAppUpdateState::readyToInstall(state.version());
    case Case::failed: {
        // A failed state may carry no error object; the description is then empty, and
        // failureMessage() chooses the wording.
        return orv::ORVAppUpdateState::failed(
            failureMessage(state.error() ? state.error()->errorDescription() : QString()));
    }
    case Case::idle:
        return orv::ORVAppUpdateState::idle();
    case Case::checking:
        return orv::ORVAppUpdateState::checking();
    case Case::noUpdateAvailable:
        return orv::ORVAppUpdateState::noUpdateAvailable();
    case Case::installing:
        return orv::ORVAppUpdateState::installing();
    }
    // Reached only by a value outside the named cases.
    return orv::ORVAppUpdateState::idle();
}

QString AppServices::failureMessage(const QString &description)
{
    return shelltext::updateFailure(description);
}

// Goes through the adapter, so its state is already up to date when this returns.
void AppServices::checkForUpdates()
{
    updateAdapter().checkForUpdates();
}

// The access letters S, A and C must stay distinct within this menu. Each connection uses its own
// action as context and so ends with it.
void installHelpMenu(QMenuBar *menuBar)
{
    QMenu *help = orv::helpMenuOf(menuBar);
    const QString name = QString(TarnelProduct::displayName);

    auto *support = help->addAction(orv::menuItemTitle(shelltext::supportMenuTitle(name), u'S'));
    support->setObjectName(QStringLiteral("supportAction"));
    // Diagnostics are made inside the handler, at each click, so the window gets the update status
    // of that moment and not the one from when the menu was built.
    QObject::connect(support, &QAction::triggered, support, [] {
        orv::openSupport(orv::ORVSatelliteWindowPresenter::shared(), AppServices::appIdentity(),
                         AppServices::makeDiagnostics());
    });

    auto *about = help->addAction(orv::menuItemTitle(shelltext::aboutMenuTitle(name), u'A'));
    about->setObjectName(QStringLiteral("aboutAction"));
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, about, [] {
        orv::openAbout(orv::ORVSatelliteWindowPresenter::shared(), AppServices::appIdentity(),
                       AppServices::makeDiagnostics());
    });

    // Always enabled, also while a check runs: the manager decides what a
    // second request does.
    auto *check = help->addAction(orv::menuItemTitle(shelltext::checkForUpdatesTitle(), u'C'));
    check->setObjectName(QStringLiteral("checkForUpdatesAction"));
    check->setMenuRole(QAction::ApplicationSpecificRole);
    QObject::connect(check, &QAction::triggered, check, [] { AppServices::checkForUpdates(); });
}

} // namespace tarnel
