#pragma once

#include "kits/appkit/identity.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tarnel::platform {
class BundleInfo;
class SystemFacts;
} // namespace tarnel::platform

namespace orv {

// The facts a support request needs: which product, version and system.
struct ORVAppDiagnostics {
    QString productSlug;
    QString productDisplayName;
    QString bundleIdentifier;
    std::optional<QString> appVersion;  // absent when missing or not text
    std::optional<QString> buildNumber; // absent when missing or not text
    // The running system's version, major.minor.patch. On Linux it is the
    // kernel's and the texts label it "Linux"; the name stays for callers.
    QString macOSVersion;
    QString architecture;
    std::optional<QString> updateSummary;
    std::optional<QUrl> appcastURL;

    bool operator==(const ORVAppDiagnostics &) const = default;

    // Reads the bundle and the system now; nothing is cached.
    static ORVAppDiagnostics make(const ORVAppIdentity &identity, const std::optional<QString> &updateSummary,
                                  const std::optional<QUrl> &appcastURL, const tarnel::platform::BundleInfo &bundle,
                                  const tarnel::platform::SystemFacts &system);
    // The same from the application's own bundle and the running system.
    static ORVAppDiagnostics make(const ORVAppIdentity &identity, const std::optional<QString> &updateSummary,
                                  const std::optional<QUrl> &appcastURL);
};

// The version and build number of a bundle, when they are text.
std::optional<QString> bundleShortVersion(const tarnel::platform::BundleInfo &bundle);
std::optional<QString> bundleBuildNumber(const tarnel::platform::BundleInfo &bundle);

// The texts built from a diagnostics record. Product name, slug and bundle
// identifier come from the identity, not from the record's copies.
struct ORVDiagnosticInfoBuilder {
    ORVDiagnosticInfoBuilder() = delete;

    // One fact per line, values unchanged; no line feed after the last line.
    static QString buildText(const ORVAppIdentity &identity, const ORVAppDiagnostics &diagnostics);
    // The product, its version when known, and " — " for the user's words.
    static QString buildMailSubject(const ORVAppIdentity &identity, const ORVAppDiagnostics &diagnostics);
    // The same facts as the text with line breaks turned into spaces, then
    // a blank line and "What happened:" to answer.
    static QString buildMailBody(const ORVAppIdentity &identity, const ORVAppDiagnostics &diagnostics);

    // The label of the system version line: "macOS" or "Linux".
    static QString systemLabel();
};

} // namespace orv
