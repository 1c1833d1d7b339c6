/*
 * Tests the adapter that asks xcrun for simulator devices and turns the unavailable ones into
 * artefact items. A fake executable in a temporary folder plays the tool: it answers given
 * argument lists and records its calls, so the tests check both the items and what was run. A scan
 * first looks up simctl and then asks for the device list as JSON, and a failure in either step
 * gives an empty list. Deletion goes through the same tool, but only for a well-formed UUID.
 */
#include "scan/simulatoradapter.h"

#include "support/fakeexecutable.h"
#include "support/waituntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace tarnel;
using tarnel::testing::FakeBehaviour;
using tarnel::testing::printing;
using tarnel::testing::recordedCalls;
using tarnel::testing::writeFakeExecutable;

namespace {

// Arguments joined by single spaces, the form writeFakeExecutable matches on. The recorded calls
// are lists, so a comparison has to split these strings again.
const QString findCall = QStringLiteral("--find simctl");
const QString listCall = QStringLiteral("simctl list devices --json");
// One identifier in upper case and one in lower case, to show that both are accepted and that the
// case is kept.
const QString udidA = QStringLiteral("A1B2C3D4-0000-4000-8000-00000000000A");
const QString udidB = QStringLiteral("a1b2c3d4-0000-4000-8000-00000000000b");

class SimulatorAdapterTest : public ::testing::Test {
protected:
    QString tool() const { return m_dir.filePath(QStringLiteral("xcrun")); }
    // Makes a new adapter on each call, so nothing carries over between two scans. The home folder
    // is only text used to build paths and need not exist.
    SimulatorAdapter adapter() const { return SimulatorAdapter(tool(), QStringLiteral("/home/ana")); }
    // The lookup succeeds and the listing prints the given bytes, so a test varies only the second
    // step.
    void answerList(const QByteArray &json, int exitCode = 0)
    {
        writeFakeExecutable(tool(), {{findCall, printing("/usr/bin/simctl\n")}, {listCall, printing(json, exitCode)}});
    }
    QTemporaryDir m_dir;
};

} // namespace

// Only an explicit false for isAvailable makes an item. The devices with true, with null and
// without the key are passed over, which leaves two of the five.
TEST_F(SimulatorAdapterTest, UnavailableDevicesBecomeItems)
{
    answerList(QStringLiteral(R"({"extra": 1, "devices": {
        "runtime.iOS-17": [
            {"name": "Test Phone", "udid": "%1", "isAvailable": false,
             "dataPath": "/home/ana/Library/Developer/CoreSimulator/Devices/%1/data", "state": "Shutdown"},
            {"name": "Fine", "udid": "%2", "isAvailable": true}
        ],
        "runtime.iOS-12": [
            {"name": "No Key", "udid": "%2"},
            {"name": "Null Key", "udid": "%2", "isAvailable": null},
            {"name": "Old Pad", "udid": "%2", "isAvailable": false}
        ]}})")
                   .arg(udidA, udidB)
                   .toUtf8());
    const QList<ArtefactItem> items = adapter().scan();
    ASSERT_EQ(items.size(), 2);

    // Runtimes in ascending key order: iOS-12 before iOS-17.
    EXPECT_EQ(items.at(0).displayName, QStringLiteral("Old Pad (unavailable)"));
    // This device reported no dataPath, so its path is built from the home folder and its
    // identifier.
    EXPECT_EQ(items.at(0).path, QStringLiteral("/home/ana/Library/Developer/CoreSimulator/Devices/") + udidB);

    const ArtefactItem &phone = items.at(1);
    EXPECT_EQ(phone.displayName, QStringLiteral("Test Phone (unavailable)"));
    // The reported dataPath ends in /data; the item stands for the folder above it, which is named
    // after the device.
    EXPECT_EQ(phone.path, QStringLiteral("/home/ana/Library/Developer/CoreSimulator/Devices/") + udidA);
    EXPECT_EQ(phone.rebuildHint, QStringLiteral("xcrun simctl delete ") + udidA);
    EXPECT_EQ(phone.ecosystem, EcosystemCategory::simulator);
    EXPECT_EQ(phone.artefactType, ArtefactType::coreSimulatorUnavailableDevice);
    EXPECT_EQ(phone.safetyLevel, SafetyLevel::safe);
    // The adapter doesn't measure: the item leaves it pending and without a size.
    EXPECT_EQ(phone.measurementStatus, MeasurementStatus::pending);
    EXPECT_FALSE(phone.sizeBytes.has_value());
    EXPECT_TRUE(phone.isSelectedByDefault);
    EXPECT_FALSE(phone.isProtectedByRule);
    EXPECT_FALSE(phone.isRecentlyActive);
    EXPECT_EQ(phone.reason,
              QStringLiteral(
                  "Simulator device whose runtime is no longer installed, so it can't be booted. Safe to remove."));
    EXPECT_EQ(SimulatorAdapter::deviceUDID(phone), udidA);
    EXPECT_EQ(SimulatorAdapter::deviceUDID(items.at(0)), udidB); // lower case, unchanged

    EXPECT_EQ(recordedCalls(tool()),
              (QList<QStringList>{findCall.split(QLatin1Char(' ')), listCall.split(QLatin1Char(' '))}));
}

// A single malformed device or runtime empties the whole result. Output that parses well is
// dropped too when the tool ends with a non-zero exit code, as in the first row.
TEST_F(SimulatorAdapterTest, AnyFailureGivesNoDevices)
{
    const QByteArray valid =
        QStringLiteral(R"({"devices": {"r": [{"name": "P", "udid": "%1", "isAvailable": false}]}})").arg(udidA).toUtf8();
    struct Case {
        const char *name;
        QByteArray output;
        int exitCode;
    };
    const Case cases[] = {
        {"list fails", valid, 1},
        {"empty output", "", 0},
        {"not json", "devices", 0},
        {"no devices key", R"({"runtimes": {}})", 0},
        {"device without udid", R"({"devices": {"r": [{"name": "P", "isAvailable": false}]}})", 0},
        {"availability as text", R"({"devices": {"r": [{"name": "P", "udid": "x", "isAvailable": "false"}]}})", 0},
        {"runtime not a list", R"({"devices": {"r": {"name": "P"}}})", 0},
    };
    for (const Case &c : cases) {
        answerList(c.output, c.exitCode);
        EXPECT_TRUE(adapter().scan().isEmpty()) << c.name;
    }

    // The probe failing means the list is never asked for.
    writeFakeExecutable(tool(), {{findCall, printing("", 72)}, {listCall, printing(valid)}});
    EXPECT_TRUE(adapter().scan().isEmpty());
    // The rows above ran the same fake tool, so a count of one also depends on writeFakeExecutable
    // starting a new record of calls.
    EXPECT_EQ(recordedCalls(tool()).size(), 1);

    // No tool at all, as on Linux.
    EXPECT_TRUE(SimulatorAdapter(m_dir.filePath(QStringLiteral("missing/xcrun"))).scan().isEmpty());
}

TEST_F(SimulatorAdapterTest, TheDeviceToDeleteIsTheReportedUuid)
{
    const QString devices = QStringLiteral("/home/ana/Library/Developer/CoreSimulator/Devices/");
    // An absent path means that makeItem must refuse the device.
    struct Case {
        const char *name;
        QString udid;
        QString dataPath;
        std::optional<QString> path;
    };
    // The parent of dataPath is used only when it is absolute and its name equals the identifier.
    // For /x/<udidB>/data on device udidA the parent is named udidB, so the path falls back to
    // Devices/<udidA>. An identifier that isn't a plain UUID gives no item, since it would become
    // part of a path.
    const Case cases[] = {
        {"parent named after the device", udidA, QStringLiteral("/Volumes/sims/%1/data").arg(udidA),
         QStringLiteral("/Volumes/sims/") + udidA},
        // A data path elsewhere must never make its parent (here the home
        // folder) the thing a clean removes.
        {"parent named otherwise", udidA, QStringLiteral("/home/ana/data"), devices + udidA},
        {"parent is another device", udidA, QStringLiteral("/x/%1/data").arg(udidB), devices + udidA},
        {"relative data path", udidA, QStringLiteral("%1/data").arg(udidA), devices + udidA},
        {"udid not a uuid", QStringLiteral("../../Documents"), QString(), std::nullopt},
        {"udid with braces", QStringLiteral("{%1}").arg(udidA), QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        SimulatorAdapter::Device device{QStringLiteral("P"), c.udid, false, std::nullopt};
        if (!c.dataPath.isEmpty())
            device.dataPath = c.dataPath;
        const std::optional<ArtefactItem> item = adapter().makeItem(device);
        // ASSERT, because the row's path is dereferenced below and exists only when both sides
        // agree.
        ASSERT_EQ(item.has_value(), c.path.has_value()) << c.name;
        if (item) {
            EXPECT_EQ(item->path, *c.path) << c.name;
            EXPECT_EQ(SimulatorAdapter::deviceUDID(*item), c.udid) << c.name;
        }
    }

    // Only the path is set, and its last part, data, is no UUID, so the item yields no device
    // identifier.
    ArtefactItem other;
    other.path = QStringLiteral("/home/ana/Library/Developer/CoreSimulator/Devices/data");
    EXPECT_EQ(SimulatorAdapter::deviceUDID(other), std::nullopt);
}

// The call count of two covers the two real UUIDs, one deleted and one refused by the tool. The
// other two strings must be rejected before the tool starts; one of them begins with a dash and
// could be read as an option.
TEST_F(SimulatorAdapterTest, DeleteRunsTheToolOnlyForAUuid)
{
    writeFakeExecutable(tool(), {{QStringLiteral("simctl delete ") + udidA, printing("")},
                                 {QStringLiteral("simctl delete ") + udidB, printing("", 1)}});
    EXPECT_TRUE(adapter().deleteDevice(udidA));
    const Result<void> refused = adapter().deleteDevice(udidB);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().endsWith(QStringLiteral("ended with exit code 1."))) << qPrintable(refused.error());
    EXPECT_FALSE(adapter().deleteDevice(QStringLiteral("not-a-uuid")));
    EXPECT_FALSE(adapter().deleteDevice(QStringLiteral("-") + udidA));
    EXPECT_EQ(recordedCalls(tool()).size(), 2);
    const Result<void> missing = SimulatorAdapter(m_dir.filePath(QStringLiteral("missing"))).deleteDevice(udidA);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().endsWith(QStringLiteral("could not be found."))) << qPrintable(missing.error());
}

TEST_F(SimulatorAdapterTest, FloodAndHangOfTheTool)
{
    FakeBehaviour flood = printing(
        QStringLiteral(R"({"devices": {"r": [{"name": "P", "udid": "%1", "isAvailable": false}]}})")
            .arg(udidA)
            .toUtf8());
    // Far more than a pipe holds: unless standard error is drained while the listing runs, the
    // tool blocks on writing and the scan never gets its JSON.
    flood.standardErrorFlood = 8 * 1024 * 1024;
    writeFakeExecutable(tool(), {{findCall, printing("x")}, {listCall, flood}});
    EXPECT_EQ(adapter().scan().size(), 1);

    FakeBehaviour hang;
    hang.hang = true;
    writeFakeExecutable(tool(), {{findCall, printing("x")}, {listCall, hang}});
    // The thread captures its own copy of the token, and the test depends on copies sharing one
    // cancelled state.
    CancellationToken token;
    // Cancelled once the hanging listing has started (it records its call
    // first), after the lookup's call.
    std::thread canceller([this, token] {
        (void)tarnel::testing::waitUntil([this] { return recordedCalls(tool()).size() >= 2; });
        // Cancels whatever the wait returned, so that the hanging tool is stopped even if the
        // second call was never seen.
        token.cancel();
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(adapter().scan(token).isEmpty());
    canceller.join();
    EXPECT_LT(timer.elapsed(), 10000);
}
