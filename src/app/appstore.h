#pragma once

#include "app/appsection.h"
#include "app/cleanhistory.h"
#include "app/cleanrecord.h"
#include "app/cleanrecordstore.h"
#include "app/cleanrun.h"
#include "app/downloadsactions.h"
#include "app/navigation.h"
#include "app/resultviews.h"
#include "app/selection.h"
#include "app/simulatorcleaner.h"
#include "app/trashcleaner.h"
#include "base/datetext.h"
#include "config/scanroot.h"
#include "model/cleanresult.h"
#include "model/scanresult.h"
#include "model/screenfocus.h"
#include "platform/cancellation.h"
#include "platform/serialworker.h"
#include "platform/trash.h"
#include "platform/workspace.h"
#include "session/scansessioncontroller.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tarnel {

class SettingsStore;
class IgnoreRuleStore;
class ScanSnapshotStore;
class ScanHistoryStore;
class DownloadsReportController;
struct DownloadReportItem;

// Writes export bytes where the user chooses. Absent: the user cancelled.
using FileExportHandler =
    std::function<Result<std::optional<QString>>(const QByteArray &bytes, const QString &suggestedName)>;

// What AppStore builds on; tests replace any of them.
struct AppStoreServices {
    std::shared_ptr<ScanSnapshotStore> snapshotStore; // default: beside the settings file
    std::shared_ptr<ScanHistoryStore> historyStore;   // default: beside the settings file
    DownloadsReportController *downloads = nullptr;   // default: built here; owned either way
    const platform::FileSystem *fileSystem = nullptr; // default: the real one
    platform::TrashOperation trashOperation;          // default: the system Trash
    // How a clean moves its items. Default: the system Trash a batch at a
    // time, or `trashOperation` one item at a time when only that is given.
    platform::TrashBatchOperation trashBatchOperation;
    DeviceDeletion deleteDevice;                    // default: the simulator tool
    std::shared_ptr<platform::Workspace> workspace; // default: does nothing
    Clock clock;                                    // default: the system clock
};

// The single state object behind every screen. It owns the parts a screen
// holds (the navigation, the selection, the clean run, the clean history, the
// Downloads actions), wires what they signal to one another, and keeps the
// sample data, ignore rules, exports and reveal itself. Lives on the GUI
// thread; every property signals only on a real change, except where noted.
class AppStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppStore)

public:
    // The clean run's values, by the names the screens know them by.
    using CleanScope = tarnel::CleanScope;
    using CleanConfirmationKind = tarnel::CleanConfirmationKind;
    using PendingClean = tarnel::PendingClean;
    using CleanNotice = tarnel::CleanNotice;

    struct ExportSuccess {
        QString title;
        QString path;
        bool operator==(const ExportSuccess &) const = default;
    };

    using Services = AppStoreServices;

    // Takes ownership of the three stores (they become children).
    AppStore(const ScanResult &initialResult, SettingsStore *settings, IgnoreRuleStore *ignoreRules,
             CleanRecordStore *cleanRecordStore, FileExportHandler exportHandler, Services services = Services(),
             QObject *parent = nullptr);
    // Cancels a simulator tool that hangs and waits for the cleaners.
    ~AppStore() override;

    SettingsStore &settings() const { return *m_settings; }
    IgnoreRuleStore &ignoreRules() const { return *m_ignoreRules; }
    CleanRecordStore &cleanRecordStore() const { return *m_cleanRecordStore; }
    ScanSessionController &scanSession() const { return *m_scanSession; }
    DownloadsReportController *downloads() const { return m_downloads; }
    CleanHistory &history() const { return *m_history; }
    CleanRun &cleanRun() const { return *m_cleanRun; }
    DownloadsActions &downloadsActions() const { return *m_downloadsActions; }
    Navigation &navigation() const { return *m_navigation; }
    Selection &selection() const { return *m_selection; }

    bool isDemo() const { return m_isDemo; }
    const std::optional<QString> &exportErrorMessage() const { return m_exportErrorMessage; }
    const std::optional<ExportSuccess> &exportSuccess() const { return m_exportSuccess; }

    void setExportErrorMessage(const std::optional<QString> &value);
    void setExportSuccess(const std::optional<ExportSuccess> &value);

    // Start-up, scans and sample data.
    QFuture<void> start();
    QFuture<void> startScan();
    // "Scan Again": nothing while a scan runs, which a new one would cancel
    // and start over (cancelling is its own action).
    QFuture<void> scanAgain();
    QFuture<void> scan(const QStringList &roots, const QList<ScanIssue> &issues);
    std::optional<QString> lastScanText() const;
    // The store's clock: what relative texts on the screens are written
    // against.
    QDateTime now() const;
    std::optional<ScanGrowthComparison> growthComparison() const;
    bool completeOnboarding();
    void exploreSampleData();
    void leaveDemo();

    // Navigation and the views derived from the current result.
    ScanResult overviewItems() const;
    // Kept until the result (or, for the overview's, the filter) changes.
    // The project cards of the whole result, the System card apart. While a
    // scan runs they are made off the GUI thread: these are then the latest
    // finished ones, and projectCardsChanged tells when newer ones are ready.
    StorageCards projectStorage();
    // Whether the project cards above are behind the result on screen.
    bool projectCardsAreBehind() const;
    // The cards of the overview's filtered items in `mode`, split alike.
    StorageCards overviewStorage(GroupingMode mode);
    std::optional<ProjectContext> groupProjects(const OpenedGroup &group) const;
    std::optional<GroupCard> openedGroupCard(const OpenedGroup &group) const;
    QList<ArtefactItem> groupItems(const OpenedGroup &group) const;
    std::optional<ArtefactItem> detailItem() const;

    // Whether "ignore this project" applies: the artefact has a project.
    static bool canIgnoreProject(const ArtefactItem &item);

    // Ignore rules from the detail panel, re-applied to the result on screen.
    void ignoreFolder(const ArtefactItem &item);
    void ignoreProject(const ArtefactItem &item);
    void applyIgnoreRules();

    // Exports and reveal.
    void exportCleanReport();
    void exportHistoryReport(const CleanOperationRecord &record);
    void exportCleanPlan();
    void revealLastClean();
    QStringList revealableTrashURLs(const CleanOperationRecord &record) const;
    // What revealableTrashURLs checks against; thread-safe, so a screen can
    // run the check off the GUI thread.
    const platform::FileSystem &fileSystem() const { return m_fs; }
    void revealTrashedItems(const CleanOperationRecord &record);
    void revealExportedFile();
    // Shows an artefact selected in the file manager. Only a local path is
    // handed over: a Docker object's address is not one, so it shows nothing.
    void revealArtefact(const ArtefactItem &item);

    // Scans again for a record of the clean history: the Downloads report
    // for a Downloads move, the scan roots otherwise.
    QFuture<void> scanAgainForRecord(const std::optional<CleanHistoryEntry> &entry);

Q_SIGNALS:
    void isDemoChanged(bool value);
    void exportErrorMessageChanged(const std::optional<QString> &value);
    void exportSuccessChanged(const std::optional<tarnel::AppStore::ExportSuccess> &value);
    // Project cards made off the GUI thread are ready (see projectStorage).
    void projectCardsChanged();

private:
    void sessionDidInvalidate();
    void configurationDidChange();
    ScanConfigurationSnapshot configurationFor(const QStringList &roots) const;
    QStringList resolvedRootPaths() const;
    std::optional<QString> rootIssue(const ScanRoot &root, QList<ScanIssue> &issues) const;
    void resultWillBeReplaced();
    void dropOverviewItems();
    DownloadsReportController *makeDownloadsController(const platform::TrashOperation &trashOperation);
    void exportBytes(const Result<QByteArray> &bytes, const QString &suggestedName, const QString &title);
    // Shows the paths in the file manager; the notice banner says so when
    // nothing could be shown.
    void reveal(const QStringList &paths);

    SettingsStore *m_settings = nullptr;
    IgnoreRuleStore *m_ignoreRules = nullptr;
    DownloadsReportController *m_downloads = nullptr;
    CleanRecordStore *m_cleanRecordStore = nullptr;
    CleanHistory *m_history = nullptr;
    CleanRun *m_cleanRun = nullptr;
    DownloadsActions *m_downloadsActions = nullptr;
    Navigation *m_navigation = nullptr;
    Selection *m_selection = nullptr;
    FileExportHandler m_exportHandler;
    ScanSessionController *m_scanSession = nullptr;
    const platform::FileSystem &m_fs;
    platform::TrashOperation m_trashOperation;
    std::shared_ptr<platform::Workspace> m_workspace;
    Clock m_clock;

    bool m_isDemo = false;
    ResultViews m_views;
    std::optional<QString> m_exportErrorMessage;
    std::optional<ExportSuccess> m_exportSuccess;
    // The overview's filtered result, kept until the result or the filter
    // changes (the overview asks for it on every redraw).
    mutable ScanResult m_overviewItems;
    mutable bool m_overviewItemsAreCurrent = false;
};

} // namespace tarnel
