#pragma once

#include "kits/updates/flarionconfig.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tarnel::platform {
class BundleInfo;
}

namespace orv {

// What the application's description says about updates, beside the feed
// address the configuration expects.
struct ORVFlarionDiagnostics {
    std::optional<QString> bundleVersion;
    std::optional<QString> buildNumber;
    std::optional<QUrl> configuredFeedURL;
    QUrl expectedFeedURL;
    bool hasFeedURL = false;
    bool hasPublicKey = false;

    bool feedURLMatchesExpected() const { return configuredFeedURL && *configuredFeedURL == expectedFeedURL; }
    bool operator==(const ORVFlarionDiagnostics &) const = default;
};

// Readers of the description, each reading it at the moment of the call.
// A missing or wrongly typed value gives an absent field or false.
namespace flariondiagnostics {
std::optional<QString> bundleVersion(const tarnel::platform::BundleInfo &bundle);
std::optional<QString> buildNumber(const tarnel::platform::BundleInfo &bundle);
std::optional<QUrl> configuredFeedURL(const tarnel::platform::BundleInfo &bundle);
bool hasPublicKey(const tarnel::platform::BundleInfo &bundle);
ORVFlarionDiagnostics read(const tarnel::platform::BundleInfo &bundle, const ORVFlarionConfig &config);
} // namespace flariondiagnostics

} // namespace orv
