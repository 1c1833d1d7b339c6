#pragma once

#include "app/appclock.h"
#include "app/appparts.h"
#include "app/cleanhistory.h"
#include "app/cleanrecordstore.h"
#include "app/cleanrun.h"
#include "app/downloadsactions.h"
#include "app/exportactions.h"
#include "app/folderasker.h"
#include "app/ignoreactions.h"
#include "app/navigation.h"
#include "app/resultviews.h"
#include "app/scanactions.h"
#include "app/selection.h"
#include "app/simulatorcleaner.h"
#include "base/datetext.h"
#include "model/scanresult.h"
#include "platform/trash/trash.h"
#include "platform/workspace.h"
#include "session/scansessioncontroller.h"

#include <QObject>

#include <memory>

namespace tarnel {

class SettingsStore;
class IgnoreRuleStore;
class ScanSnapshotStore;
class ScanHistoryStore;
class DownloadsReportController;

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
    FolderAsker folderAsker;                        // default: answers as a cancelled panel
};

// Makes the parts of the application state every screen reads, hands each
// the parts it needs, and wires what one signals to another. It holds no
// state and takes no action of its own: a screen reaches a part through the
// accessor of its name. Lives on the GUI thread.
class AppStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppStore)

public:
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
    ResultViews &resultViews() const { return *m_resultViews; }
    IgnoreActions &ignoreActions() const { return *m_ignoreActions; }
    ExportActions &exportActions() const { return *m_exportActions; }
    ScanActions &scanActions() const { return *m_scanActions; }
    AppClock &clock() const { return *m_clock; }
    const FolderAsker &folderAsker() const { return m_folderAsker; }
    // All of the above at once, for what makes a screen's presenter.
    AppParts parts() const;

private:
    DownloadsReportController *makeDownloadsController(const platform::TrashOperation &trashOperation);

    SettingsStore *m_settings = nullptr;
    IgnoreRuleStore *m_ignoreRules = nullptr;
    DownloadsReportController *m_downloads = nullptr;
    CleanRecordStore *m_cleanRecordStore = nullptr;
    CleanHistory *m_history = nullptr;
    CleanRun *m_cleanRun = nullptr;
    DownloadsActions *m_downloadsActions = nullptr;
    Navigation *m_navigation = nullptr;
    Selection *m_selection = nullptr;
    ScanSessionController *m_scanSession = nullptr;
    ResultViews *m_resultViews = nullptr;
    IgnoreActions *m_ignoreActions = nullptr;
    ExportActions *m_exportActions = nullptr;
    ScanActions *m_scanActions = nullptr;
    AppClock *m_clock = nullptr;
    FolderAsker m_folderAsker;
    const platform::FileSystem &m_fs;
};

} // namespace tarnel
