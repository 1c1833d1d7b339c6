#pragma once

// The fixture of the application-state tests: an AppStore over a fake home,
// with a scripted scan, a recording workspace and a fake exporter.

#include "app/appstore.h"

#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "folderitem.h"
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

class AppStoreTest : public ::testing::Test {
protected:
    void SetUp() override { makeStore(); }

    // A test calls this again to replace the store from SetUp, with other services or after
    // changing the home. The home and its paths stay the same, so files written earlier are there
    // for the new store.
    void makeStore(platform::TrashOperation trashOperation = {},
                   const platform::FileSystem &recordsFileSystem = platform::posixFileSystem(),
                   std::shared_ptr<ScanSnapshotStore> snapshotStore = {})
    {
        // The old store goes first, so that two stores never work on the same files at once.
        store.reset();
        auto *settings = new SettingsStore(home.path() + QStringLiteral("/.config/settings.json"));
        auto *rules = new IgnoreRuleStore(home.path() + QStringLiteral("/.config/ignore-rules.json"));
        auto *records = new CleanRecordStore(recordsFileSystem, recordsFolder());
        AppStore::Services services;
        // Without one given, the system Trash: a clean moves its items in batches.
        if (trashOperation)
            services.trashOperation = std::move(trashOperation);
        // Notes the device and reports success without running a tool.
        services.deleteDevice = [this](const QString &udid, const CancellationToken &) {
            deletedDevices.append(udid);
            return true;
        };
        services.workspace = workspace;
        // Read at each call: a test moves time by assigning `now`, and a default QDateTime, being
        // invalid, leaves the system clock in use.
        services.clock = [this] { return now.isValid() ? now : QDateTime::currentDateTime(); };
        services.snapshotStore = std::move(snapshotStore);
        store = std::make_unique<AppStore>(ScanResult::empty(), settings, rules, records, exporter.handler(), services);
        // The starter reads `nextResult` when a scan starts, not here, which is why showScan can
        // set it later.
        store->scanSession().setScanStarter(immediateScanStarter([this] { return nextResult; }));
    }

    QString recordsFolder() const { return home.path() + QStringLiteral("/records"); }

    ArtefactItem folderItem(const QString &relative, SafetyLevel level = SafetyLevel::safe)
    {
        return folderItemIn(tree, relative, level);
    }

    // The path is not made on disk; its last part is a UUID, as a device's folder has.
    ArtefactItem device()
    {
        ArtefactItem item;
        item.id = QUuid::createUuid();
        item.path = QStringLiteral("/devices/5A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
        item.displayName = QStringLiteral("iPhone");
        item.ecosystem = EcosystemCategory::simulator;
        item.artefactType = ArtefactType::coreSimulatorUnavailableDevice;
        item.sizeBytes = 10;
        item.safetyLevel = SafetyLevel::safe;
        return item;
    }

    // A completed live scan that shows `items` with a write authorisation.
    void showScan(const QList<ArtefactItem> &items)
    {
        nextResult = ScanResult::build(items, {}, 0, 0);
        QFuture<void> scanned = store->scanActions().scan({tree.root()}, {});
        ASSERT_TRUE(waitForFuture(scanned));
        ASSERT_TRUE(store->scanSession().hasWriteAuthorization());
    }

    void runClean(const CleanScope &scope)
    {
        // The future is taken after the request, since before it `lastStartedClean` would still
        // speak of an earlier clean. A failed ASSERT leaves only this helper, not the test that
        // called it.
        store->cleanRun().requestClean(scope);
        ASSERT_TRUE(waitForFuture(store->cleanRun().lastStartedClean()));
    }

    QStringList trashFiles() const
    {
        // Top-level names only; a Trash that was never made gives an empty list.
        return QDir(home.path() + QStringLiteral("/.local/share/Trash/files"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // The order of the fields matters: `tree` is built from `home`, and `store`, declared last, is
    // destroyed first, while the fields its callbacks read still exist.
    FakeHome home;
    TreeBuilder tree{home.path() + QStringLiteral("/work")};
    ScanResult nextResult; // what the next scan finds
    QDateTime now;         // the store's clock when valid
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    FakeExporter exporter;
    QStringList deletedDevices;
    std::unique_ptr<AppStore> store;
};

} // namespace tarnel::testing
