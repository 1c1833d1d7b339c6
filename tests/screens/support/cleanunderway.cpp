#include "screens/support/cleanunderway.h"

#include "app/appstore.h"
#include "support/futurewait.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnel::testing {

CleanUnderWay::CleanUnderWay() : m_harness(true, {}, m_trash.operation()) {}

CleanUnderWay::~CleanUnderWay()
{
    m_trash.release();
}

ScanResult CleanUnderWay::scanResult() const
{
    return ScreenHarness::resultOf(m_items + QList<ArtefactItem>{m_leftOut});
}

void CleanUnderWay::start(const std::function<void()> &askForClean)
{
    m_items = {m_harness.folderItem(QStringLiteral("a/node_modules")),
               m_harness.folderItem(QStringLiteral("b/node_modules")),
               m_harness.folderItem(QStringLiteral("c/node_modules"))};
    m_leftOut = m_harness.folderItem(QStringLiteral("d/.cache"), SafetyLevel::reviewFirst);
    m_harness.showScan(scanResult());
    m_scans = &m_harness.useScriptedEngine();
    CleanRun &run = store().cleanRun();
    QObject::connect(&run, &CleanRun::cleanNoticeChanged, &run, [this](const std::optional<CleanNotice> &notice) {
        m_successNotices += notice && notice->kind == CleanNotice::Kind::success;
    });
    store().selection().selectSafe();
    ASSERT_EQ(store().selection().selectedItemIDs().size(), 3);
    // The screens have shown the selection: the clean's start is a turn of
    // its own.
    settleEvents();
    if (askForClean)
        askForClean();
    else
        run.requestClean(CleanScope::allSelected());
    ASSERT_TRUE(m_trash.waitUntilMoving()) << "the clean never began to move";
    ASSERT_TRUE(run.isCleaning());
}

void CleanUnderWay::finish()
{
    m_trash.release();
    // A request made meanwhile is the latest started: the held clean is
    // waited for by its own end.
    const CleanRun &run = store().cleanRun();
    ASSERT_TRUE(waitForFuture(run.lastStartedClean()));
    ASSERT_TRUE(QTest::qWaitFor([&run] { return !run.isCleaning(); }, 20'000)) << "the clean did not end";
}

void CleanUnderWay::expectTheRemainingMovesSkipped()
{
    EXPECT_EQ(m_trash.moves(), 1) << "moves went on after the scan started";
    ASSERT_EQ(m_items.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(m_items[0].path));
    EXPECT_TRUE(QFileInfo::exists(m_items[1].path));
    EXPECT_TRUE(QFileInfo::exists(m_items[2].path));
    EXPECT_TRUE(QFileInfo::exists(m_leftOut.path));

    const CleanRun &run = store().cleanRun();
    ASSERT_TRUE(run.lastCleanRecord());
    const CleanOperationRecord &record = *run.lastCleanRecord();
    EXPECT_EQ(record.movedCount, 1);
    EXPECT_EQ(record.skippedCount, 2);
    QStringList skipped;
    for (const CleanOperationRecord::Item &item : record.items) {
        if (item.outcome == QLatin1String("skippedProtected")) {
            skipped.append(item.path);
            EXPECT_EQ(item.detail, QStringLiteral("Run a fresh scan before moving anything to Trash."));
        }
    }
    EXPECT_EQ(skipped, (QStringList{m_items[1].path, m_items[2].path}));
    // The report opens whatever the settings say: a notice would hide what
    // was left in place.
    ASSERT_TRUE(run.cleanResult());
    EXPECT_EQ(run.cleanResult()->skippedCount, 2);
    EXPECT_EQ(run.cleanResult()->artefactCount, 1);
    EXPECT_EQ(m_successNotices, 0);
}

void CleanUnderWay::expectEveryItemMoved()
{
    EXPECT_EQ(m_trash.moves(), 3);
    EXPECT_TRUE(std::none_of(m_items.cbegin(), m_items.cend(),
                             [](const ArtefactItem &item) { return QFileInfo::exists(item.path); }));
    const CleanRun &run = store().cleanRun();
    ASSERT_TRUE(run.lastCleanRecord());
    EXPECT_EQ(run.lastCleanRecord()->movedCount, 3);
    EXPECT_EQ(run.lastCleanRecord()->skippedCount, 0);
}

} // namespace tarnel::testing
