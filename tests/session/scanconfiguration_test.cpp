/*
 * Checks how a scan configuration is brought into one standard form, written as a JSON payload,
 * hashed into a fingerprint and turned into a scan plan. Tests fill a raw snapshot and call
 * normalized() before looking at anything, because cleaned paths and sorted lists are what make
 * equal configurations give equal bytes. Payloads and fingerprints are compared with literals, so
 * a changed default, key order or escape shows up here. The last steps cover capture from the
 * settings and rule stores and the limits and options handed to the scanner.
 */
#include "base/digest.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "session/scanconfiguration.h"
#include "support/fakehome.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// The date is fixed and in UTC, so rules built here never differ by the moment or the time zone in
// which the test runs.
IgnoreRule rule(IgnoreRule::Kind kind, const QString &value, bool enabled = true)
{
    return IgnoreRule(kind, value, std::nullopt, QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC), enabled);
}

} // namespace

TEST(ScanConfigurationTest, FingerprintOfTheEmptyConfigurationMatchesTheHandWrittenPayload)
{
    const ScanConfigurationSnapshot snapshot = ScanConfigurationSnapshot().normalized();
    // The keys stand in alphabetical order and there is no white space, so the bytes do not depend
    // on the order in which the settings are declared. The values shown are the defaults: only
    // Docker, hidden folders and symlinks are off.
    EXPECT_EQ(snapshot.fingerprintPayload(),
              QByteArray(R"({"followSymlinks":false,"ignoreRules":[],"includeHiddenFolders":false,)"
                         R"("protectRecentlyActive":true,"recentActivityWindow":"h48","rootPaths":[],)"
                         R"("scanDocker":false,"scanOSCaches":true,"scanPackageManagerCaches":true,)"
                         R"("scanSimulators":true,"scanSwiftPM":true,"scanXcode":true})"));
    // The payload is compared before its hash, because a payload mismatch shows which byte moved
    // and a hash mismatch only that one did.
    EXPECT_EQ(snapshot.fingerprint(),
              QStringLiteral("ea210bda7daabcb88078ef25547927882f959840bb3033df994b8b697aed1459"));
}

TEST(ScanConfigurationTest, FingerprintEscapesSlashesAndSortsRootsAndRulesByKindName)
{
    ScanConfigurationSnapshot input;
    // Both paths need cleaning: the first loses its trailing slash and the second becomes
    // /Users/Zed once x/.. is resolved.
    input.rootPaths = {QStringLiteral("/Users/dev/"), QStringLiteral("/Users/x/../Zed")};
    input.settings.followSymlinks = true;
    input.settings.protectRecentlyActive = false;
    input.settings.recentActivityWindow = RecentActivityWindow::d7;
    input.settings.scanDocker = true;
    // The kinds are given out of order. They come out as artefactType, folder, pathPattern,
    // project, which is the order of their names as text, and the disabled folder /off does not
    // reach the payload.
    input.ignoreRules = {rule(IgnoreRule::Kind::project, QStringLiteral("Shop")),
                         rule(IgnoreRule::Kind::pathPattern, QStringLiteral("**/x")),
                         rule(IgnoreRule::Kind::folder, QStringLiteral("/a/b")),
                         rule(IgnoreRule::Kind::folder, QStringLiteral("/off"), false),
                         rule(IgnoreRule::Kind::artefactType, QStringLiteral("nodeModules"))};
    const ScanConfigurationSnapshot snapshot = input.normalized();

    // Upper-case letters sort before lower-case ones.
    EXPECT_EQ(snapshot.rootPaths, (QStringList{QStringLiteral("/Users/Zed"), QStringLiteral("/Users/dev")}));
    EXPECT_EQ(
        snapshot.fingerprintPayload(),
        QByteArray(R"({"followSymlinks":true,"ignoreRules":[{"kind":"artefactType","value":"nodeModules"},)"
                   R"({"kind":"folder","value":"\/a\/b"},{"kind":"pathPattern","value":"**\/x"},)"
                   R"({"kind":"project","value":"Shop"}],"includeHiddenFolders":false,)"
                   R"("protectRecentlyActive":false,"recentActivityWindow":"d7",)"
                   R"("rootPaths":["\/Users\/Zed","\/Users\/dev"],"scanDocker":true,"scanOSCaches":true,)"
                   R"("scanPackageManagerCaches":true,"scanSimulators":true,"scanSwiftPM":true,"scanXcode":true})"));
    EXPECT_EQ(snapshot.fingerprint(),
              QStringLiteral("6e456990a49d423ba2120b11fb5620bf88456402007c188c5a53e1836bca0e37"));
}

TEST(ScanConfigurationTest, WhatChangesTheFingerprintAndWhatDoesNot)
{
    ScanConfigurationSnapshot base;
    // The roots start in descending order, so swapping them gives the list that sorting would
    // produce, and both must end with the same fingerprint.
    base.rootPaths = {QStringLiteral("/b"), QStringLiteral("/a")};
    // Protection is off so that the window case below can show that the window still counts
    // towards the fingerprint when it has no effect on the scan.
    base.settings.protectRecentlyActive = false;
    base.ignoreRules = {rule(IgnoreRule::Kind::folder, QStringLiteral("/x")),
                        rule(IgnoreRule::Kind::project, QStringLiteral("p")),
                        rule(IgnoreRule::Kind::folder, QStringLiteral("/y"), false)};
    const QString reference = base.normalized().fingerprint();
    // The loop only asks whether fingerprints are the same or not, which two empty strings would
    // also satisfy. This makes sure there is a real 64-digit value to compare with.
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(reference).hasMatch());

    // Two expectations are needed because equality is finer than the fingerprint: a new label
    // makes the snapshots unequal but leaves the fingerprint as it was, since labels are not in
    // the payload.
    struct Case {
        const char *name;
        std::function<void(ScanConfigurationSnapshot &)> change;
        bool changesFingerprint;
        bool changesEquality;
    };
    const Case cases[] = {
        {"roots in another order", [](auto &s) { std::swap(s.rootPaths[0], s.rootPaths[1]); }, false, false},
        {"rules in another order", [](auto &s) { std::swap(s.ignoreRules[0], s.ignoreRules[1]); }, false, false},
        {"a rule's label", [](auto &s) { s.ignoreRules[0].setLabel(QStringLiteral("mine")); }, false, true},
        {"a root added", [](auto &s) { s.rootPaths.append(QStringLiteral("/c")); }, true, true},
        {"a disabled rule enabled", [](auto &s) { s.ignoreRules[2].setEnabled(true); }, true, true},
        {"a rule disabled", [](auto &s) { s.ignoreRules[0].setEnabled(false); }, true, true},
        {"the window while protection is off",
         [](auto &s) { s.settings.recentActivityWindow = RecentActivityWindow::d7; }, true, true},
        {"a setting", [](auto &s) { s.settings.scanDocker = true; }, true, true},
    };
    for (const Case &c : cases) {
        // Every case starts from a fresh copy, so one change never adds to the next.
        ScanConfigurationSnapshot changed = base;
        c.change(changed);
        EXPECT_EQ(changed.normalized().fingerprint() != reference, c.changesFingerprint) << c.name;
        // Both sides are normalised first. As raw lists {/b, /a} and {/a, /b} differ; once sorted
        // they are equal.
        EXPECT_EQ(!(changed.normalized() == base.normalized()), c.changesEquality) << c.name;
    }
}

TEST(ScanConfigurationTest, EqualRulesKeepTheirStoredOrder)
{
    ScanConfigurationSnapshot input;
    const IgnoreRule first = rule(IgnoreRule::Kind::folder, QStringLiteral("/same"));
    const IgnoreRule second = rule(IgnoreRule::Kind::folder, QStringLiteral("/same"));
    // The artefactType rule sits between two folder rules of the same value. Sorting moves it to
    // index 0, and the folders must follow at 1 and 2 in the order given, which only their ids can
    // show.
    input.ignoreRules = {first, rule(IgnoreRule::Kind::artefactType, QStringLiteral("dist")), second};
    const ScanConfigurationSnapshot snapshot = input.normalized();
    ASSERT_EQ(snapshot.ignoreRules.size(), 3);
    EXPECT_EQ(snapshot.ignoreRules[1].id(), first.id());
    EXPECT_EQ(snapshot.ignoreRules[2].id(), second.id());
}

TEST(ScanConfigurationTest, ScanPlanCarriesDepthWindowOptionsAndRules)
{
    // The expected window is in seconds: 24 hours are 86400, 48 hours 172800 and 7 days 604800.
    // With protection off the answer is 0 whichever window is chosen, the same as for the window
    // "off".
    struct Case {
        bool protect;
        RecentActivityWindow window;
        double seconds;
    };
    const Case cases[] = {
        {true, RecentActivityWindow::h24, 86400}, {true, RecentActivityWindow::h48, 172800},
        {true, RecentActivityWindow::d7, 604800}, {true, RecentActivityWindow::off, 0},
        {false, RecentActivityWindow::h48, 0},    {false, RecentActivityWindow::d7, 0},
    };
    for (const Case &c : cases) {
        ScanConfigurationSnapshot snapshot;
        snapshot.settings.protectRecentlyActive = c.protect;
        snapshot.settings.recentActivityWindow = c.window;
        snapshot.settings.followSymlinks = true;
        snapshot.settings.scanOSCaches = false;
        snapshot.settings.scanDocker = true;
        snapshot.ignoreRules = {rule(IgnoreRule::Kind::folder, QStringLiteral("/x"))};
        const ScanCoordinator plan = snapshot.normalized().makeScanPlan();
        EXPECT_EQ(plan.scanner().resolver().recentActivityWindow(), c.seconds);
        // No setting in this test touches the depth; the plan supplies this limit itself.
        EXPECT_EQ(plan.scanner().options().maxDepth, 12);
        EXPECT_TRUE(plan.scanner().options().followSymlinks);
        EXPECT_FALSE(plan.scanner().options().includeHiddenFolders);
        // Docker and the system caches are each set away from their default, so a plan built from
        // default settings would fail on these lines.
        EXPECT_FALSE(plan.settings().scanOSCaches);
        EXPECT_TRUE(plan.settings().scanDocker);
        EXPECT_TRUE(plan.settings().scanSwiftPM);
        // Only where the system offers it.
        EXPECT_EQ(plan.settings().scanXcode, platform::platformTables().developerCategories.xcode.offered);
        EXPECT_EQ(plan.ignoreRules().size(), 1);
    }
}

TEST(ScanConfigurationTest, CaptureReadsTheStoresAndKeepsOnlyEnabledRules)
{
    tarnel::testing::FakeHome home;
    SettingsStore settings(home.path() + QStringLiteral("/settings.json"));
    IgnoreRuleStore rules(home.path() + QStringLiteral("/ignore-rules.json"));
    settings.setScanSetting(&ScanSettings::scanDocker, true);
    // The default window is h48, so reading back h24 proves that the value came from the store.
    settings.setScanSetting(&ScanSettings::recentActivityWindow, RecentActivityWindow::h24);
    rules.add(rule(IgnoreRule::Kind::folder, QStringLiteral("/x")));
    rules.add(rule(IgnoreRule::Kind::project, QStringLiteral("off"), false));

    // The roots need both steps of normalising: /r/./b/ is cleaned to /r/b and then sorted behind
    // /r/a. Capture therefore returns a snapshot that is ready for a fingerprint.
    const ScanConfigurationSnapshot snapshot = ScanConfigurationSnapshot::capture(
        settings, rules, {QStringLiteral("/r/./b/"), QStringLiteral("/r/a")});
    EXPECT_EQ(snapshot.rootPaths, (QStringList{QStringLiteral("/r/a"), QStringLiteral("/r/b")}));
    EXPECT_EQ(snapshot.rootUrls(), snapshot.rootPaths);
    EXPECT_TRUE(snapshot.settings.scanDocker);
    EXPECT_EQ(snapshot.settings.recentActivityWindow, RecentActivityWindow::h24);
    // The size is asserted before index 0 is read, so a capture that dropped both rules ends the
    // test here and does not read past the list.
    ASSERT_EQ(snapshot.ignoreRules.size(), 1);
    EXPECT_EQ(snapshot.ignoreRules[0].value(), QStringLiteral("/x"));
}

// Saved scans and history records keep the fingerprint they were made with:
// every setting, each moved off its default in a pattern that tells any two
// neighbours apart, must keep giving these bytes.
TEST(ScanConfigurationTest, FingerprintOfEverySettingMovedOffItsDefaultKeepsItsBytes)
{
    // No rules and one clean root are used, so the settings are what this payload mainly pins
    // down.
    ScanConfigurationSnapshot input;
    input.rootPaths = {QStringLiteral("/r")};
    input.settings.includeHiddenFolders = true;
    input.settings.followSymlinks = false;
    input.settings.protectRecentlyActive = true;
    input.settings.recentActivityWindow = RecentActivityWindow::h24;
    input.settings.scanXcode = false;
    input.settings.scanSwiftPM = true;
    input.settings.scanPackageManagerCaches = false;
    input.settings.scanOSCaches = true;
    input.settings.scanSimulators = false;
    input.settings.scanDocker = true;
    const ScanConfigurationSnapshot snapshot = input.normalized();
    EXPECT_EQ(snapshot.fingerprintPayload(),
              QByteArray(R"({"followSymlinks":false,"ignoreRules":[],"includeHiddenFolders":true,)"
                         R"("protectRecentlyActive":true,"recentActivityWindow":"h24","rootPaths":["\/r"],)"
                         R"("scanDocker":true,"scanOSCaches":true,"scanPackageManagerCaches":false,)"
                         R"("scanSimulators":false,"scanSwiftPM":true,"scanXcode":false})"));
    // A changed value here would mean that scans saved earlier no longer match their own
    // configuration, and a restore would report that settings or folders had changed.
    EXPECT_EQ(snapshot.fingerprint(),
              QStringLiteral("1a54df3fe867e1bbd016e81546e09cb07250e88ef72c19036d515ebe4fe50b70"));
}
