/*
 * Builds a full set of stores, controllers and action objects over temporary folders, so that a
 * test can drive any one of them directly. The test controls the inputs through members: the
 * result of the next scan and the current time are read when a part asks for them. A scan is shown
 * by storing a result, starting the session and waiting for it, after which the selection, clean
 * and export parts have something to work on. Effects are then read back from the recording
 * members or from the Trash folder. Members are built from top to bottom out of earlier ones, so
 * their order is part of the design.
 */
#pragma once

// The parts of the application state built one by one, each handed only what
// its constructor asks for, and nothing wired between them: what a part does
// here it does by itself, not through a connection its owner makes. Over a
// fake home, so the default Trash and the Downloads folder lie inside it.

#include "app/cleanhistory.h"
#include "app/cleanrecordstore.h"
#include "app/cleanrun.h"
#include "app/downloadsactions.h"
#include "app/exportactions.h"
#include "app/ignoreactions.h"
#include "app/navigation.h"
#include "app/resultviews.h"
#include "app/scanactions.h"
#include "app/selection.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "downloads/downloadsreportcontroller.h"
#include "downloads/downloadsscanner.h"
#include "downloads/downloadstrashcleaner.h"
#include "folderitem.h"
#include "platform/files/files.h"
#include "session/scanhistorystore.h"
#include "session/scansessioncontroller.h"
#include "session/scansnapshotstore.h"
#include "support/fakeexporter.h"
#include "support/fakehome.h"
#include "support/futurewait.h"
#include "support/recordingworkspace.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace tarnel::testing {

// Later members are constructed from earlier ones and are destroyed before them, so a member may
// not move above one it is given. Several lambdas capture this, so the object has to stay where it
// was built.
struct UnwiredParts {
    UnwiredParts()
    {
        // The lambda reads nextResult when it is called, not when it is installed, so a test can
        // set the result after construction.
        session.setScanStarter(immediateScanStarter([this] { return nextResult; }));
    }

    FakeHome home;
    TreeBuilder tree{home.path() + QStringLiteral("/work")};
    ScanResult nextResult; // what the next scan finds
    QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    // Reads now on each call: assigning a later time moves the clock of each part that was given
    // it.
    Clock clock = [this] { return now; };
    // Shared because the downloads and export actions are both handed it, while the test keeps its
    // own hold to see what they asked for.
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    FakeExporter exporter;
    QStringList deletedDevices;

    SettingsStore settings{home.path() + QStringLiteral("/.config/settings.json")};
    IgnoreRuleStore ignoreRules{home.path() + QStringLiteral("/.config/ignore-rules.json")};
    CleanRecordStore records{platform::posixFileSystem(), home.path() + QStringLiteral("/records")};
    CleanHistory history{records, platform::posixFileSystem()};
    ScanSessionController session{
        ScanResult::empty(), std::make_shared<ScanSnapshotStore>(home.path() + QStringLiteral("/snapshot.json")),
        std::make_shared<ScanHistoryStore>(home.path() + QStringLiteral("/history.json")), true};
    Navigation navigation;
    ResultViews views{session, navigation};
    Selection selection{session, views};
    CleanRun cleanRun{session,
                      settings,
                      records,
                      history,
                      selection,
                      CleanRun::Services{&platform::posixFileSystem(),
                                         {},
                                         [this](const QString &udid, const CancellationToken &) {
                                             // Notes the device and reports success without
                                             // running any tool, so a test can check which devices
                                             // would have been deleted.
                                             deletedDevices.append(udid);
                                             return true;
                                         },
                                         clock}};
    DownloadsReportController downloads{
        std::make_unique<DownloadsScanner>(clock),
        std::make_unique<DownloadsTrashCleaner>(DownloadsScanner::metadataReader(platform::posixFileSystem()),
                                                TrashCleaner::defaultTrashOperation(), platform::posixFileSystem()),
        &defaultDownloadsRoot};
    DownloadsActions downloadsActions{downloads, settings, workspace, records, history, cleanRun, clock};
    ExportActions exportActions{
        cleanRun, selection, session, exporter.handler(), workspace, platform::posixFileSystem(), clock};
    IgnoreActions ignoreActions{ignoreRules, session, navigation, views, platform::posixFileSystem(), clock};
    ScanActions scanActions{session,       settings,         ignoreRules,
                            ignoreActions, selection,        navigation,
                            cleanRun,      downloadsActions, platform::posixFileSystem()};

    ArtefactItem folderItem(const QString &relative, SafetyLevel level = SafetyLevel::safe)
    {
        return folderItemIn(tree, relative, level);
    }

    // A completed live scan that shows `items` with a write authorisation,
    // started through the session alone.
    void showScan(const QList<ArtefactItem> &items)
    {
        // Has to be set before the scan starts, because the starter takes its result from this
        // member.
        nextResult = ScanResult::build(items, {}, 0, 0);
        QFuture<void> scanned = session.startScan(
            ScanConfigurationSnapshot::capture(settings, ignoreRules, {tree.root()}), {});
        // A failed assertion leaves only this helper. The calling test goes on unless it checks
        // for a fatal failure itself.
        ASSERT_TRUE(waitForFuture(scanned));
        ASSERT_TRUE(session.hasWriteAuthorization());
    }

    QStringList trashFiles() const
    {
        // Lists names, not paths. An absent folder gives an empty list, and hidden entries such as
        // .venv are not listed because the filter does not ask for them.
        return QDir(home.path() + QStringLiteral("/.local/share/Trash/files"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

inline QList<QUuid> idsOf(const QList<ArtefactItem> &items)
{
    QList<QUuid> ids;
    for (const ArtefactItem &item : items)
        ids.append(item.id);
    return ids;
}

} // namespace tarnel::testing
