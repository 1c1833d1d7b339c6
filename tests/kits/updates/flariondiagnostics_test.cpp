/*
 * Checks what the diagnostics report about the bundle's update settings next to the configured
 * feed address. One fake bundle is filled in steps and read again after each, so a result kept
 * from an earlier read would fail the later checks.
 */
#include "kits/updates/flariondiagnostics.h"
#include "platform/bundleinfo.h"

#include "flarionfakes.h"

#include <gtest/gtest.h>

namespace {

using namespace orv;
using tarnel::testing::FakeBundleInfo;
using tarnel::testing::tarnelUpdateConfig;
namespace bundlekeys = tarnel::platform::bundlekeys;

TEST(FlarionDiagnostics, ReadsTheBundleAtEveryCallAndToleratesWrongTypes)
{
    FakeBundleInfo bundle;
    const ORVFlarionConfig config = tarnelUpdateConfig();

    const ORVFlarionDiagnostics empty = flariondiagnostics::read(bundle, config);
    // With an empty bundle only the expected address is filled in, and a missing feed address does
    // not count as a match.
    ORVFlarionDiagnostics nothingConfigured;
    nothingConfigured.expectedFeedURL = config.appcastURL;
    EXPECT_EQ(empty, nothingConfigured);
    EXPECT_FALSE(empty.feedURLMatchesExpected());

    // Numbers are not turned into text: 1.4 and 140 read as absent. An unusable address and a
    // blank key count as not set.
    bundle.set(bundlekeys::shortVersion, QVariant(1.4))
        .set(bundlekeys::buildNumber, QVariant(140))
        .set(bundlekeys::updateFeedUrl, "not a url")
        .set(bundlekeys::updatePublicKey, " \n ");
    const ORVFlarionDiagnostics wrongTypes = flariondiagnostics::read(bundle, config);
    EXPECT_EQ(wrongTypes.bundleVersion, std::nullopt);
    EXPECT_EQ(wrongTypes.buildNumber, std::nullopt);
    EXPECT_EQ(wrongTypes.configuredFeedURL, std::nullopt);
    EXPECT_FALSE(wrongTypes.hasFeedURL);
    EXPECT_FALSE(wrongTypes.hasPublicKey);

    bundle.set(bundlekeys::shortVersion, " 1.4 ")
        .set(bundlekeys::buildNumber, "140")
        .set(bundlekeys::updateFeedUrl, "https://elsewhere.example.com/appcast.xml")
        .set(bundlekeys::updatePublicKey, "key");
    const ORVFlarionDiagnostics other = flariondiagnostics::read(bundle, config);
    EXPECT_EQ(other.bundleVersion, std::optional<QString>(" 1.4 ")) << "not trimmed";
    EXPECT_EQ(other.buildNumber, std::optional<QString>("140"));
    EXPECT_TRUE(other.hasFeedURL);
    EXPECT_TRUE(other.hasPublicKey);
    EXPECT_FALSE(other.feedURLMatchesExpected());

    // Only the feed address changes here, so the match depends on it alone.
    bundle.set(bundlekeys::updateFeedUrl, config.appcastURL.toString());
    EXPECT_TRUE(flariondiagnostics::read(bundle, config).feedURLMatchesExpected());
}

} // namespace
