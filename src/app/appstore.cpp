#include "app/appstore.h"

#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "downloads/downloadsreportcontroller.h"
#include "platform/files/files.h"
#include "session/scanhistorystore.h"
#include "session/scansnapshotstore.h"

namespace tarnel {

namespace {

// A workspace that shows nothing, for a store built without a desktop; it
// has nothing to tell the user about that.
class NoWorkspace final : public platform::Workspace {
public:
    bool selectItems(const QStringList &) override { return true; }
    bool openFolder(const QString &) override { return true; }
    std::optional<QString> trashFolder() const override { return std::nullopt; }
};

QString folderOf(const QString &filePath)
{
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : filePath.left(slash);
}

} // namespace

AppStore::AppStore(const ScanResult &initialResult, SettingsStore *settings, IgnoreRuleStore *ignoreRules,
                   CleanRecordStore *cleanRecordStore, FileExportHandler exportHandler, Services services,
                   QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_ignoreRules(ignoreRules)
    , m_cleanRecordStore(cleanRecordStore)
    , m_clock(new AppClock(std::move(services.clock), this))
    , m_folderAsker(services.folderAsker
                        ? std::move(services.folderAsker)
                        : [](QWidget *, const FolderQuestion &) -> std::optional<QString> { return {}; })
    , m_fs(services.fileSystem ? *services.fileSystem : platform::posixFileSystem())
{
    m_settings->setParent(this);
    m_ignoreRules->setParent(this);
    m_cleanRecordStore->setParent(this);
    m_history = new CleanHistory(*m_cleanRecordStore, m_fs, this);
    m_navigation = new Navigation(this);

    const platform::TrashOperation trashOperation = services.trashOperation ? services.trashOperation
                                                                            : TrashCleaner::defaultTrashOperation();
    m_downloads = services.downloads ? services.downloads : makeDownloadsController(trashOperation);
    m_downloads->setParent(this);

    const QString settingsFolder = folderOf(m_settings->fileUrl());
    std::shared_ptr<ScanSnapshotStore> snapshotStore = services.snapshotStore;
    if (!snapshotStore)
        snapshotStore = std::make_shared<ScanSnapshotStore>(settingsFolder + QStringLiteral("/scan-snapshot.json"));
    std::shared_ptr<ScanHistoryStore> historyStore = services.historyStore;
    if (!historyStore)
        historyStore = std::make_shared<ScanHistoryStore>(settingsFolder + QStringLiteral("/scan-history.json"));

    const bool startsEmpty = initialResult.artefacts.isEmpty();
    std::optional<ScanConfigurationSnapshot> configuration;
    if (!startsEmpty)
        configuration = savedRootsConfiguration(*m_settings, *m_ignoreRules);
    m_scanSession = new ScanSessionController(initialResult, std::move(snapshotStore), std::move(historyStore),
                                              startsEmpty, configuration, this);
    // A scan is dated by the clock the screens tell the time since it by.
    m_scanSession->setClock(m_clock->clock());
    // Before any screen connects: a screen told of a new result or filter
    // reads the new views.
    m_resultViews = new ResultViews(*m_scanSession, *m_navigation, this);
    m_selection = new Selection(*m_scanSession, *m_resultViews, this);

    // How a clean moves its items: the system Trash a batch at a time, or
    // the given Trash operation one item at a time when only that is given.
    CleanRun::Services cleaning{&m_fs,
                                services.trashBatchOperation ? std::move(services.trashBatchOperation)
                                : services.trashOperation    ? platform::oneMoveAtATime(services.trashOperation)
                                                             : platform::TrashBatchOperation(),
                                std::move(services.deleteDevice), m_clock->clock()};
    m_cleanRun = new CleanRun(*m_scanSession, *m_settings, *m_cleanRecordStore, *m_history, *m_selection,
                              std::move(cleaning), this);
    const std::shared_ptr<platform::Workspace> workspace = services.workspace ? std::move(services.workspace)
                                                                              : std::make_shared<NoWorkspace>();
    m_downloadsActions = new DownloadsActions(*m_downloads, *m_settings, workspace, *m_cleanRecordStore, *m_history,
                                              *m_cleanRun, m_clock->clock(), this);
    m_ignoreActions = new IgnoreActions(*m_ignoreRules, *m_scanSession, *m_navigation, *m_resultViews, m_fs,
                                        m_clock->clock(), this);
    m_exportActions = new ExportActions(*m_cleanRun, *m_selection, *m_scanSession, std::move(exportHandler), workspace,
                                        m_fs, m_clock->clock(), this);
    m_scanActions = new ScanActions(*m_scanSession, *m_settings, *m_ignoreRules, *m_ignoreActions, *m_selection,
                                    *m_navigation, *m_cleanRun, *m_downloadsActions, m_fs, this);

    connect(m_downloadsActions, &DownloadsActions::settingsNeeded, m_navigation,
            [this] { m_navigation->setSelectedSection(AppSection::settings); });
    connect(m_cleanRun, &CleanRun::authorizationRefused, m_selection, &Selection::clearSelection);
    // Direct: the selection is empty before invalidate() or cancelScan() returns.
    connect(
        m_scanSession, &ScanSessionController::invalidated, this,
        [this] {
            m_cleanRun->withdrawAuthorization();
            m_selection->clearSelection();
            m_cleanRun->setPendingClean(std::nullopt);
        },
        Qt::DirectConnection);
}

AppStore::~AppStore()
{
    // The clean goes first: a hung simulator tool must not keep quitting
    // waiting, and nothing it still runs may outlive what it reads.
    delete m_cleanRun;
    m_cleanRun = nullptr;
}

AppParts AppStore::parts() const
{
    return {*m_settings,         *m_ignoreRules, *m_scanSession, *m_history,     *m_cleanRun,
            *m_downloadsActions, *m_navigation,  *m_selection,   *m_resultViews, *m_ignoreActions,
            *m_exportActions,    *m_scanActions, *m_clock,       m_folderAsker};
}

DownloadsReportController *AppStore::makeDownloadsController(const platform::TrashOperation &trashOperation)
{
    // The cleaner re-checks each file with the same reader the scanner used.
    auto scanner = std::make_unique<DownloadsScanner>(m_clock->clock(), DownloadsScanner::Readers{}, m_fs);
    auto cleaner = std::make_unique<DownloadsTrashCleaner>(DownloadsScanner::metadataReader(m_fs), trashOperation,
                                                           m_fs);
    return new DownloadsReportController(std::move(scanner), std::move(cleaner), &defaultDownloadsRoot, this);
}

} // namespace tarnel
