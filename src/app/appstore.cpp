#include "app/appstore.h"

#include "app/storeproperty.h"
#include "base/formatting.h"
#include "base/paths.h"
#include "base/uuidtext.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "downloads/downloadsreportcontroller.h"
#include "model/sampledata.h"
#include "platform/files.h"
#include "platform/futures.h"
#include "session/scanhistorystore.h"
#include "session/scansnapshotstore.h"

#include <algorithm>
#include <iterator>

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

// Drops the items but keeps the list's memory for the next filling, unless a
// caller still shares the list (emptying it would then allocate afresh).
void emptyKeepingMemory(QList<ArtefactItem> &items)
{
    if (items.isDetached())
        items.clear();
    else
        items = {};
}

} // namespace

AppStore::AppStore(const ScanResult &initialResult, SettingsStore *settings, IgnoreRuleStore *ignoreRules,
                   CleanRecordStore *cleanRecordStore, FileExportHandler exportHandler, Services services,
                   QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_ignoreRules(ignoreRules)
    , m_cleanRecordStore(cleanRecordStore)
    , m_exportHandler(std::move(exportHandler))
    , m_fs(services.fileSystem ? *services.fileSystem : platform::posixFileSystem())
    , m_trashOperation(services.trashOperation ? services.trashOperation : TrashCleaner::defaultTrashOperation())
    , m_workspace(services.workspace ? std::move(services.workspace) : std::make_shared<NoWorkspace>())
    , m_clock(services.clock ? std::move(services.clock) : systemClock())
{
    m_settings->setParent(this);
    m_ignoreRules->setParent(this);
    m_cleanRecordStore->setParent(this);
    m_history = new CleanHistory(*m_cleanRecordStore, m_fs, this);
    m_navigation = new Navigation(this);
    // First of its receivers: a screen told of a new filter reads the new
    // filtering.
    connect(m_navigation, &Navigation::overviewSafetyFilterChanged, this, &AppStore::dropOverviewItems);

    m_downloads = services.downloads ? services.downloads : makeDownloadsController(m_trashOperation);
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
        configuration = configurationFor(resolvedRootPaths());
    m_scanSession = new ScanSessionController(initialResult, std::move(snapshotStore), std::move(historyStore),
                                              startsEmpty, configuration, this);
    m_selection = new Selection(
        *m_scanSession, [this](const OpenedGroup &group) { return groupItems(group); }, this);

    // How a clean moves its items: the system Trash a batch at a time, or
    // the given Trash operation one item at a time when only that is given.
    CleanRun::Services cleaning{&m_fs,
                                services.trashBatchOperation ? std::move(services.trashBatchOperation)
                                : services.trashOperation    ? platform::oneMoveAtATime(services.trashOperation)
                                                             : platform::TrashBatchOperation(),
                                std::move(services.deleteDevice), m_clock};
    m_cleanRun = new CleanRun(
        *m_scanSession, *m_settings, *m_cleanRecordStore, *m_history,
        [this](const CleanScope &scope) { return m_selection->itemsForScope(scope); }, std::move(cleaning), this);
    m_downloadsActions = new DownloadsActions(*m_downloads, *m_settings, m_workspace, *m_cleanRecordStore, *m_history,
                                              *m_cleanRun, m_clock, this);
    connect(m_downloadsActions, &DownloadsActions::settingsNeeded, this,
            [this] { m_navigation->setSelectedSection(AppSection::settings); });
    connect(m_cleanRun, &CleanRun::authorizationRefused, m_selection, &Selection::clearSelection);
    connect(m_cleanRun, &CleanRun::itemsCleaned, m_selection, &Selection::deselect);

    // Direct: the selection is empty before invalidate() or cancelScan() returns.
    connect(m_scanSession, &ScanSessionController::invalidated, this, &AppStore::sessionDidInvalidate,
            Qt::DirectConnection);
    connect(m_settings, &SettingsStore::scanConfigurationAssigned, this, &AppStore::configurationDidChange);
    connect(m_ignoreRules, &IgnoreRuleStore::rulesAssigned, this, &AppStore::configurationDidChange);
    connect(&m_views, &ResultViews::projectCardsFinished, this, &AppStore::projectCardsChanged);
    connect(m_scanSession, &ScanSessionController::resultChanged, this, [this] {
        // A running scan's results come faster than the cards of a large
        // result are built: the views make those off the GUI thread.
        if (m_scanSession->resultMeasuresFurther())
            m_views.resultMeasuredFurther();
        else
            m_views.resultChanged(m_scanSession->isScanning() ? ResultViews::CardMaking::onWorker
                                                              : ResultViews::CardMaking::onDemand);
        dropOverviewItems();
    });
}

AppStore::~AppStore()
{
    // The clean goes first: a hung simulator tool must not keep quitting
    // waiting, and nothing it still runs may outlive what it reads.
    delete m_cleanRun;
    m_cleanRun = nullptr;
}

QDateTime AppStore::now() const
{
    return m_clock();
}

void AppStore::setExportErrorMessage(const std::optional<QString> &value)
{
    assignProperty(*this, m_exportErrorMessage, value, &AppStore::exportErrorMessageChanged);
}
void AppStore::setExportSuccess(const std::optional<ExportSuccess> &value)
{
    assignProperty(*this, m_exportSuccess, value, &AppStore::exportSuccessChanged);
}

DownloadsReportController *AppStore::makeDownloadsController(const platform::TrashOperation &trashOperation)
{
    // The cleaner re-checks each file with the same reader the scanner used.
    auto scanner = std::make_unique<DownloadsScanner>(m_clock, DownloadsScanner::Readers{}, m_fs);
    auto cleaner = std::make_unique<DownloadsTrashCleaner>(DownloadsScanner::metadataReader(m_fs), trashOperation,
                                                           m_fs);
    return new DownloadsReportController(std::move(scanner), std::move(cleaner), &defaultDownloadsRoot, this);
}

// Hooks -----------------------------------------------------------------

void AppStore::sessionDidInvalidate()
{
    m_cleanRun->withdrawAuthorization();
    m_selection->clearSelection();
    m_cleanRun->setPendingClean(std::nullopt);
}

void AppStore::configurationDidChange()
{
    m_scanSession->configurationDidChange(configurationFor(resolvedRootPaths()));
}

ScanConfigurationSnapshot AppStore::configurationFor(const QStringList &roots) const
{
    return ScanConfigurationSnapshot::capture(*m_settings, *m_ignoreRules, roots);
}

QStringList AppStore::resolvedRootPaths() const
{
    QStringList roots;
    for (const ScanRoot &root : m_settings->scanRoots()) {
        if (root.url)
            roots.append(*root.url);
    }
    return roots;
}

void AppStore::resultWillBeReplaced()
{
    m_cleanRun->resultWillBeReplaced();
}

// Start-up and scans ------------------------------------------------------

QFuture<void> AppStore::start()
{
    QFuture<void> restored = m_scanSession->restoreSavedScan(configurationFor(resolvedRootPaths()));
    return restored.then(this, [this] { m_selection->clearSelection(); });
}

std::optional<QString> AppStore::rootIssue(const ScanRoot &root, QList<ScanIssue> &issues) const
{
    if (!root.url) {
        issues.append(ScanIssue{
            newUuid(), QStringLiteral("Access needs to be re-granted"), ScanIssue::Kind::bookmarkAccess,
            QStringLiteral("The saved folder permission could not be restored. Add the folder again in Settings.")});
        return std::nullopt;
    }
    if (!platform::Files(m_fs).probeFolder(*root.url)) {
        issues.append(ScanIssue{newUuid(), *root.url, ScanIssue::Kind::bookmarkAccess,
                                QStringLiteral("This folder is not currently readable.")});
        return std::nullopt;
    }
    return *root.url;
}

QFuture<void> AppStore::startScan()
{
    QList<ScanIssue> issues;
    QStringList roots;
    for (const ScanRoot &root : m_settings->scanRoots()) {
        if (const std::optional<QString> path = rootIssue(root, issues))
            roots.append(*path);
    }
    m_scanSession->setIssues(issues);
    if (roots.isEmpty()) {
        m_scanSession->setHasScanned(!issues.isEmpty());
        return QtFuture::makeReadyFuture();
    }
    const platform::BookmarkService &bookmarks = platform::platformBookmarkService();
    QStringList granted;
    for (const QString &root : roots) {
        if (bookmarks.startAccess(root))
            granted.append(root);
    }
    return scan(roots, issues).then(this, [granted] {
        const platform::BookmarkService &service = platform::platformBookmarkService();
        for (const QString &root : granted)
            service.stopAccess(root);
    });
}

QFuture<void> AppStore::scanAgain()
{
    if (m_scanSession->isScanning())
        return QtFuture::makeReadyFuture();
    if (!m_settings->scanRoots().isEmpty())
        return startScan();
    if (!m_scanSession->roots().isEmpty())
        return scan(m_scanSession->roots(), {});
    return QtFuture::makeReadyFuture();
}

QFuture<void> AppStore::scan(const QStringList &roots, const QList<ScanIssue> &issues)
{
    resultWillBeReplaced();
    if (m_isDemo) {
        m_scanSession->resetSession(ScanResult::empty());
        assignProperty(*this, m_isDemo, false, &AppStore::isDemoChanged);
    }
    m_selection->clearSelection();
    m_navigation->setOpenedGroup(std::nullopt);
    m_navigation->setDetailItemID(std::nullopt);
    // The scan ends after its result is on screen and saved. The selection is
    // emptied again then, unless the user has chosen something in the
    // meantime: that choice was made on the new result and stays.
    const quint64 clearedAt = m_selection->changeCount();
    return m_scanSession->startScan(configurationFor(roots), issues).then(this, [this, clearedAt] {
        if (m_selection->changeCount() == clearedAt)
            m_selection->clearSelection();
    });
}

std::optional<QString> AppStore::lastScanText() const
{
    const std::optional<QDateTime> &date = m_scanSession->lastScanDate();
    if (!date)
        return std::nullopt;
    return QStringLiteral("Last scanned ") + namedRelativeDateText(*date, now());
}

std::optional<ScanGrowthComparison> AppStore::growthComparison() const
{
    const ScanGrowthState &state = m_scanSession->growthState();
    if (state.kind != ScanGrowthState::Kind::compared)
        return std::nullopt;
    return state.comparison;
}

bool AppStore::completeOnboarding()
{
    assignProperty(*this, m_isDemo, false, &AppStore::isDemoChanged);
    m_settings->setHasCompletedOnboarding(true);
    if (!m_settings->persistenceErrorMessage())
        return true;
    m_settings->setHasCompletedOnboarding(false);
    return false;
}

void AppStore::exploreSampleData()
{
    if (!completeOnboarding())
        return;
    resultWillBeReplaced();
    m_scanSession->resetSession(demoScanResult());
    m_selection->clearSelection();
    assignProperty(*this, m_isDemo, true, &AppStore::isDemoChanged);
    m_navigation->setSelectedSection(AppSection::overview);
    m_navigation->setOpenedGroup(std::nullopt);
    m_navigation->setDetailItemID(std::nullopt);
}

void AppStore::leaveDemo()
{
    assignProperty(*this, m_isDemo, false, &AppStore::isDemoChanged);
    resultWillBeReplaced();
    m_scanSession->resetSession(ScanResult::empty());
    m_selection->clearSelection();
    m_navigation->setOpenedGroup(std::nullopt);
    m_navigation->setDetailItemID(std::nullopt);
    m_navigation->setSelectedSection(AppSection::overview);
}

// Navigation -------------------------------------------------------------

ScanResult AppStore::overviewItems() const
{
    const ScanResult &result = m_scanSession->result();
    if (m_navigation->overviewSafetyFilter() == OverviewSafetyFilter::all)
        return result;
    if (!m_overviewItemsAreCurrent) {
        // Refilled in place: on a large result, fresh memory for the copies
        // costs far more (in page faults) than copying the items does.
        QList<ArtefactItem> kept = std::move(m_overviewItems.artefacts);
        emptyKeepingMemory(kept);
        const auto admitted = [this](const ArtefactItem &item) {
            return admits(m_navigation->overviewSafetyFilter(), item.safetyLevel);
        };
        kept.reserve(std::count_if(result.artefacts.cbegin(), result.artefacts.cend(), admitted));
        std::copy_if(result.artefacts.cbegin(), result.artefacts.cend(), std::back_inserter(kept), admitted);
        m_overviewItems = ScanResult::build(std::move(kept), result.projects, result.totalProjectCount,
                                            result.measuredBytes);
        m_overviewItemsAreCurrent = true;
    }
    return m_overviewItems;
}

StorageCards AppStore::projectStorage()
{
    return m_views.shownProjectStorage(m_scanSession->result().artefacts);
}

bool AppStore::projectCardsAreBehind() const
{
    return m_views.shownProjectStorageIsBehind();
}

StorageCards AppStore::overviewStorage(GroupingMode mode)
{
    if (m_navigation->overviewSafetyFilter() == OverviewSafetyFilter::all && mode == GroupingMode::project)
        return projectStorage();
    return m_views.filteredStorage(overviewItems().artefacts, mode);
}

void AppStore::dropOverviewItems()
{
    m_views.filteredItemsChanged();
    m_overviewItemsAreCurrent = false;
    emptyKeepingMemory(m_overviewItems.artefacts);
    m_overviewItems.projects = {};
}

std::optional<ProjectContext> AppStore::groupProjects(const OpenedGroup &group) const
{
    if (group.mode != GroupingMode::project)
        return std::nullopt;
    const std::optional<QString> root = group.rootPath ? std::optional<QString>(standardizedPath(*group.rootPath))
                                                       : std::nullopt;
    std::optional<ProjectContext> first;
    for (const SharedProject &shared : m_scanSession->result().projects) {
        const ProjectContext &project = *shared;
        const QString key = standardizedPath(project.repositoryPath.value_or(project.projectPath));
        const bool candidate = root ? key == *root : lastPathComponent(key) == group.name;
        if (!candidate)
            continue;
        if (standardizedPath(project.projectPath) == key)
            return project;
        if (!first)
            first = project;
    }
    return first;
}

std::optional<GroupCard> AppStore::openedGroupCard(const OpenedGroup &group) const
{
    return m_views.groupCard(m_scanSession->result().artefacts, group);
}

QList<ArtefactItem> AppStore::groupItems(const OpenedGroup &group) const
{
    return m_views.groupItems(m_scanSession->result().artefacts, group);
}

std::optional<ArtefactItem> AppStore::detailItem() const
{
    if (!m_navigation->detailItemID())
        return std::nullopt;
    if (const ArtefactItem *item = m_selection->find(*m_navigation->detailItemID()))
        return *item;
    return std::nullopt;
}

bool AppStore::canIgnoreProject(const ArtefactItem &item)
{
    return item.project.has_value();
}

} // namespace tarnel
