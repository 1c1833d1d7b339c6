#include "app/appstore.h"

#include "platform/futures.h"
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

// A workspace that shows nothing, for a store built without a desktop.
class NoWorkspace final : public platform::Workspace {
public:
    void selectItems(const QStringList &) override {}
    void openFolder(const QString &) override {}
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

// The project key that Select Safe narrows by: the repository, else the project folder.
std::optional<QString> projectKey(const ArtefactItem &item)
{
    if (!item.project)
        return std::nullopt;
    return standardizedPath(item.project->repositoryPath.value_or(item.project->projectPath));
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

    // How a clean moves its items: the system Trash a batch at a time, or
    // the given Trash operation one item at a time when only that is given.
    CleanRun::Services cleaning{&m_fs,
                                services.trashBatchOperation ? std::move(services.trashBatchOperation)
                                : services.trashOperation    ? platform::oneMoveAtATime(services.trashOperation)
                                                             : platform::TrashBatchOperation(),
                                std::move(services.deleteDevice), m_clock};
    m_cleanRun = new CleanRun(
        *m_scanSession, *m_settings, *m_cleanRecordStore, *m_history,
        [this](const CleanScope &scope) { return itemsForScope(scope); }, std::move(cleaning), this);
    m_downloadsActions = new DownloadsActions(*m_downloads, *m_settings, m_workspace, *m_cleanRecordStore, *m_history,
                                              *m_cleanRun, m_clock, this);
    connect(m_downloadsActions, &DownloadsActions::settingsNeeded, this,
            [this] { m_navigation->setSelectedSection(AppSection::settings); });
    connect(m_cleanRun, &CleanRun::authorizationRefused, this, &AppStore::emptySelection);
    connect(m_cleanRun, &CleanRun::itemsCleaned, this, [this](const QList<QUuid> &ids) {
        selectionDidChange(m_selection.remove(m_scanSession->result().artefacts, ids));
    });

    // Direct: the selection is empty before invalidate() or cancelScan() returns.
    connect(m_scanSession, &ScanSessionController::invalidated, this, &AppStore::sessionDidInvalidate,
            Qt::DirectConnection);
    connect(m_settings, &SettingsStore::scanConfigurationAssigned, this, &AppStore::configurationDidChange);
    connect(m_ignoreRules, &IgnoreRuleStore::rulesAssigned, this, &AppStore::configurationDidChange);

    connect(m_scanSession, &ScanSessionController::resultChanged, this, [this] {
        m_selection.resultChanged();
        if (m_scanSession->resultMeasuresFurther())
            m_views.resultMeasuredFurther();
        else
            m_views.resultChanged();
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

void AppStore::selectionDidChange(const QList<QUuid> &changed)
{
    if (changed.isEmpty())
        return;
    ++m_selectionChanges;
    Q_EMIT selectionChangedFor(changed);
    Q_EMIT selectedItemIDsChanged(m_selection.ids());
}

void AppStore::emptySelection()
{
    selectionDidChange(m_selection.clear());
}

QDateTime AppStore::now() const
{
    return m_clock();
}

void AppStore::setExportErrorMessage(const std::optional<QString> &value)
{
    assign(m_exportErrorMessage, value, &AppStore::exportErrorMessageChanged);
}
void AppStore::setExportSuccess(const std::optional<ExportSuccess> &value)
{
    assign(m_exportSuccess, value, &AppStore::exportSuccessChanged);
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
    emptySelection();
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
    return restored.then(this, [this] { emptySelection(); });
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
        assign(m_isDemo, false, &AppStore::isDemoChanged);
    }
    emptySelection();
    m_navigation->setOpenedGroup(std::nullopt);
    m_navigation->setDetailItemID(std::nullopt);
    // The scan ends after its result is on screen and saved. The selection is
    // emptied again then, unless the user has chosen something in the
    // meantime: that choice was made on the new result and stays.
    const quint64 clearedAt = m_selectionChanges;
    return m_scanSession->startScan(configurationFor(roots), issues).then(this, [this, clearedAt] {
        if (m_selectionChanges == clearedAt)
            emptySelection();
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
    assign(m_isDemo, false, &AppStore::isDemoChanged);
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
    emptySelection();
    assign(m_isDemo, true, &AppStore::isDemoChanged);
    m_navigation->setSelectedSection(AppSection::overview);
    m_navigation->setOpenedGroup(std::nullopt);
    m_navigation->setDetailItemID(std::nullopt);
}

void AppStore::leaveDemo()
{
    assign(m_isDemo, false, &AppStore::isDemoChanged);
    resultWillBeReplaced();
    m_scanSession->resetSession(ScanResult::empty());
    emptySelection();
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

StorageCards AppStore::projectStorage() const
{
    return m_views.projectStorage(m_scanSession->result().artefacts);
}

StorageCards AppStore::overviewStorage(GroupingMode mode) const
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
    for (const ProjectContext &project : m_scanSession->result().projects) {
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
    if (const ArtefactItem *item = m_selection.find(m_scanSession->result().artefacts, *m_navigation->detailItemID()))
        return *item;
    return std::nullopt;
}

// Selection --------------------------------------------------------------

bool AppStore::canSelect(const ArtefactItem &item)
{
    return isSelectableArtefact(item);
}

bool AppStore::isSelectSafeCandidate(const ArtefactItem &item)
{
    return tarnel::isSelectSafeCandidate(item);
}

bool AppStore::canIgnoreProject(const ArtefactItem &item)
{
    return item.project.has_value();
}

void AppStore::toggleSelection(const ArtefactItem &item)
{
    if (!m_scanSession->hasWriteAuthorization() || !canSelect(item))
        return;
    selectionDidChange(m_selection.toggle(m_scanSession->result().artefacts, item.id));
}

QList<ArtefactItem> AppStore::selectedItems() const
{
    if (!m_scanSession->hasWriteAuthorization() || m_selection.ids().isEmpty())
        return {};
    // A copy of the result's list shares its items until one is removed, so
    // a selection of everything costs no copies at all.
    QList<ArtefactItem> items = m_scanSession->result().artefacts;
    items.removeIf(
        [this](const ArtefactItem &item) { return !m_selection.ids().contains(item.id) || !canSelect(item); });
    return items;
}

CleanPlanSummary AppStore::selectionSummary() const
{
    if (!m_scanSession->hasWriteAuthorization())
        return {};
    return m_selection.summary(m_scanSession->result().artefacts);
}

bool AppStore::selectSafeWouldAdd() const
{
    return m_scanSession->hasWriteAuthorization() && m_selection.selectSafeWouldAdd(m_scanSession->result().artefacts);
}

QList<ArtefactItem> AppStore::safeDefaultItems() const
{
    QList<ArtefactItem> items;
    if (!m_scanSession->hasWriteAuthorization())
        return items;
    for (const ArtefactItem &item : m_scanSession->result().artefacts) {
        if (isSelectSafeCandidate(item))
            items.append(item);
    }
    return items;
}

void AppStore::selectSafe(const std::optional<QSet<QString>> &roots, std::optional<SafetyLevel> level)
{
    QList<QUuid> kept;
    if (m_scanSession->hasWriteAuthorization()) {
        for (const ArtefactItem &item : m_scanSession->result().artefacts) {
            if (!isSelectSafeCandidate(item))
                continue;
            if (roots) {
                if (!roots->isEmpty()) {
                    const std::optional<QString> key = projectKey(item);
                    if (!key || !roots->contains(*key))
                        continue;
                }
                if (level && item.safetyLevel != *level)
                    continue;
            }
            kept.append(item.id);
        }
    }
    selectionDidChange(m_selection.insert(m_scanSession->result().artefacts, kept));
}

void AppStore::selectSafe(const std::optional<ReviewFocus> &focus)
{
    if (!focus)
        selectSafe(std::nullopt, std::nullopt);
    else
        selectSafe(focus->repositoryRoots, focus->safetyLevel);
}

QList<ArtefactItem> AppStore::selectableGroupItems(const OpenedGroup &group) const
{
    QList<ArtefactItem> items;
    if (!m_scanSession->hasWriteAuthorization())
        return items;
    for (const ArtefactItem &item : groupItems(group)) {
        if (canSelect(item))
            items.append(item);
    }
    return items;
}

void AppStore::selectSafeInGroup(const OpenedGroup &group)
{
    if (!m_scanSession->hasWriteAuthorization())
        return;
    const QList<ArtefactItem> &artefacts = m_scanSession->result().artefacts;
    // The group's members are kept for the screen that shows them: a pass
    // over the group, not over the whole result.
    QList<QUuid> ids;
    for (const ArtefactItem &item : m_views.groupItems(artefacts, group)) {
        if (isSelectSafeCandidate(item))
            ids.append(item.id);
    }
    selectionDidChange(m_selection.insert(artefacts, ids));
}

void AppStore::deselectGroup(const OpenedGroup &group)
{
    const QList<ArtefactItem> &artefacts = m_scanSession->result().artefacts;
    // A pass over the group's kept members, not over the whole selection.
    QList<QUuid> ids;
    for (const ArtefactItem &item : m_views.groupItems(artefacts, group)) {
        if (m_selection.ids().contains(item.id))
            ids.append(item.id);
    }
    selectionDidChange(m_selection.remove(artefacts, ids));
}

void AppStore::clearSelection()
{
    emptySelection();
}

QList<ArtefactItem> AppStore::itemsForScope(const CleanScope &scope) const
{
    QList<ArtefactItem> items;
    if (!m_scanSession->hasWriteAuthorization())
        return items;
    switch (scope.kind) {
    case CleanScope::Kind::groupSelection:
        for (const ArtefactItem &item : m_scanSession->result().artefacts) {
            if (m_selection.ids().contains(item.id) && canSelect(item) && scope.group.contains(item))
                items.append(item);
        }
        break;
    case CleanScope::Kind::singleItem:
        for (const ArtefactItem &item : m_scanSession->result().artefacts) {
            if (item.id == scope.itemID) {
                if (canSelect(item))
                    items.append(item);
                break;
            }
        }
        break;
    case CleanScope::Kind::allSelected:
        items = selectedItems();
        break;
    }
    return items;
}

} // namespace tarnel
