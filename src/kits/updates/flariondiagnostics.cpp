/*
 * Gathers what the running bundle declares about updates into one plain value, next to the feed
 * address the configuration expects. The single-value readers each look up one bundle key, and
 * read() calls them all afresh, caching nothing and passing no judgement on the result.
 */
#include "kits/updates/flariondiagnostics.h"

#include "platform/bundleinfo.h"

namespace orv::flariondiagnostics {

using tarnel::platform::BundleInfo;
namespace bundlekeys = tarnel::platform::bundlekeys;

std::optional<QString> bundleVersion(const BundleInfo &bundle)
{
    return bundle.text(bundlekeys::shortVersion);
}

std::optional<QString> buildNumber(const BundleInfo &bundle)
{
    return bundle.text(bundlekeys::buildNumber);
}

std::optional<QUrl> configuredFeedURL(const BundleInfo &bundle)
{
    const std::optional<QString> text = bundle.text(bundlekeys::updateFeedUrl);
    if (!text)
        return std::nullopt;
    // Strict parsing makes malformed text invalid instead of repairing it, and an empty string
    // gives an empty URL; both are then reported as no feed.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

bool hasPublicKey(const BundleInfo &bundle)
{
    const std::optional<QString> key = bundle.text(bundlekeys::updatePublicKey);
    // A key of nothing but blanks counts as missing. Only presence is tested here, not the key's
    // form.
    return key && !key->trimmed().isEmpty();
}

ORVFlarionDiagnostics read(const BundleInfo &bundle, const ORVFlarionConfig &config)
{
    ORVFlarionDiagnostics diagnostics;
    diagnostics.bundleVersion = bundleVersion(bundle);
    diagnostics.buildNumber = buildNumber(bundle);
    diagnostics.configuredFeedURL = configuredFeedURL(bundle);
    diagnostics.expectedFeedURL = config.appcastURL;
    diagnostics.hasFeedURL = diagnostics.configuredFeedURL.has_value();
    diagnostics.hasPublicKey = hasPublicKey(bundle);
    return diagnostics;
}

} // namespace orv::flariondiagnostics
