#include "appstorefixture.h"

#include "base/uuidtext.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "downloads/downloadsreportcontroller.h"
#include "model/cleanplan.h"
#include "platform/platformwords.h"
#include "session/scansnapshotstore.h"
#include "support/fakeexporter.h"
#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/futurewait.h"
#include "support/recordingworkspace.h"
#include "support/scriptedscanengine.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <semaphore>

using namespace tarnel;
using namespace Qt::StringLiterals;
using tarnel::testing::AppStoreTest;
using tarnel::testing::FakeExporter;
using tarnel::testing::FakeHome;
using tarnel::testing::immediateScanStarter;
using tarnel::testing::RecordingWorkspace;
using tarnel::testing::TreeBuilder;
using tarnel::testing::waitForFuture;

// Items leave the result through one session call, whether a clean moved them
// or an ignore rule now matches them: the result loses them in one change,
// and neither the growth comparison nor the scan history record speaks for
// what remains.
TEST_F(AppStoreTest, ACleanAndAnIgnoreRuleTakeItemsOutOfTheResultAlike)
{
    const struct {
        const char *path;
        std::function<void(AppStore &, const ArtefactItem &)> remove;
    } cases[] = {
        {"an ignore rule", [](AppStore &app, const ArtefactItem &item) { app.ignoreActions().ignoreFolder(item); }},
        {"a clean", [this](AppStore &, const ArtefactItem &item) { runClean(CleanScope::singleItem(item.id)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        makeStore();
        const ArtefactItem gone = folderItem(QStringLiteral("web/node_modules"));
        const ArtefactItem kept = folderItem(QStringLiteral("api/node_modules"));
        // A second scan of the same roots is compared with the first.
        showScan({gone, kept});
        showScan({gone, kept});
        ASSERT_NE(store->scanSession().growthState().kind, ScanGrowthState::Kind::unavailable);
        ASSERT_TRUE(store->scanSession().currentHistoryRecordID());
        ScanSessionController &session = store->scanSession();
        QSignalSpy results(&session, &ScanSessionController::resultChanged);
        QSignalSpy growth(&session, &ScanSessionController::growthStateChanged);
        QSignalSpy record(&session, &ScanSessionController::currentHistoryRecordIDChanged);

        c.remove(*store, gone);

        ASSERT_EQ(session.result().artefacts.size(), 1);
        EXPECT_EQ(session.result().artefacts[0].id, kept.id);
        EXPECT_EQ(results.count(), 1);
        EXPECT_EQ(session.growthState(), ScanGrowthState::unavailable());
        EXPECT_EQ(growth.count(), 1);
        EXPECT_FALSE(session.currentHistoryRecordID());
        EXPECT_EQ(record.count(), 1);
    }
}

// Everything the store dates, it dates by the one clock it was given, so a
// screen that tells the time since a scan or a clean reads them against
// the same now.
TEST_F(AppStoreTest, ScansCleansAndRulesAreDatedByTheStoresOneClock)
{
    now = QDateTime(QDate(2026, 5, 4), QTime(8, 15), Qt::UTC);
    makeStore();
    EXPECT_EQ(store->clock().now(), now);
    const ArtefactItem web = folderItem(QStringLiteral("web/node_modules"));
    const ArtefactItem api = folderItem(QStringLiteral("api/node_modules"));
    showScan({web, api});
    EXPECT_EQ(store->scanSession().lastScanDate(), now);

    now = now.addSecs(90);
    runClean(CleanScope::singleItem(web.id));
    ASSERT_TRUE(store->cleanRun().lastCleanRecord());
    EXPECT_EQ(store->cleanRun().lastCleanRecord()->timestamp, now);

    now = now.addSecs(90);
    store->ignoreActions().ignoreFolder(api);
    ASSERT_EQ(store->ignoreRules().rules().size(), 1);
    EXPECT_EQ(store->ignoreRules().rules().first().createdAt(), now);
}
