#include "kits/appkit/diagnostics.h"

#include "platform/bundleinfo.h"
#include "platform/platformwords.h"
#include "platform/systemfacts.h"

#include <QStringList>

#include <functional>

namespace orv {

namespace {

using Value = std::function<QString(const QString &)>;

// The nine fact lines, each value passed through `value`; the conditions
// test the raw values.
QStringList factLines(const ORVAppIdentity &identity, const ORVAppDiagnostics &d, const Value &value)
{
    QStringList lines;
    lines << QStringLiteral("App: ") + value(identity.productDisplayName())
          << QStringLiteral("Product Slug: ") + value(identity.productSlug())
          << tarnel::platform::platformWords().applicationIdLabel + QStringLiteral(": ")
                 + value(identity.bundleIdentifier());
    if (d.appVersion)
        lines << QStringLiteral("Version: ") + value(*d.appVersion);
    if (d.buildNumber)
        lines << QStringLiteral("Build: ") + value(*d.buildNumber);
    lines << ORVDiagnosticInfoBuilder::systemLabel() + QStringLiteral(": ") + value(d.macOSVersion)
          << QStringLiteral("Architecture: ") + value(d.architecture);
    if (d.updateSummary && !d.updateSummary->isEmpty())
        lines << QStringLiteral("Updates: ") + value(*d.updateSummary);
    if (d.appcastURL)
        lines << QStringLiteral("Appcast: ") + value(d.appcastURL->toString(QUrl::FullyEncoded));
    return lines;
}

QString mailSafe(const QString &text)
{
    return orvTrimmed(sanitizeForMail(text));
}

} // namespace

std::optional<QString> bundleShortVersion(const tarnel::platform::BundleInfo &bundle)
{
    return bundle.text(tarnel::platform::bundlekeys::shortVersion);
}

std::optional<QString> bundleBuildNumber(const tarnel::platform::BundleInfo &bundle)
{
    return bundle.text(tarnel::platform::bundlekeys::buildNumber);
}

ORVAppDiagnostics ORVAppDiagnostics::make(const ORVAppIdentity &identity, const std::optional<QString> &updateSummary,
                                          const std::optional<QUrl> &appcastURL,
                                          const tarnel::platform::BundleInfo &bundle,
                                          const tarnel::platform::SystemFacts &system)
{
    ORVAppDiagnostics d;
    d.macOSVersion = system.operatingSystemVersion();
    d.productSlug = identity.productSlug();
    d.productDisplayName = identity.productDisplayName();
    d.bundleIdentifier = identity.bundleIdentifier();
    d.appVersion = bundleShortVersion(bundle);
    d.buildNumber = bundleBuildNumber(bundle);
    d.architecture = system.architecture();
    d.updateSummary = updateSummary;
    d.appcastURL = appcastURL;
    return d;
}

ORVAppDiagnostics ORVAppDiagnostics::make(const ORVAppIdentity &identity, const std::optional<QString> &updateSummary,
                                          const std::optional<QUrl> &appcastURL)
{
    return make(identity, updateSummary, appcastURL, tarnel::platform::applicationBundleInfo(),
                tarnel::platform::currentSystemFacts());
}

QString ORVDiagnosticInfoBuilder::systemLabel()
{
    return tarnel::platform::currentSystemFacts().operatingSystemName();
}

QString ORVDiagnosticInfoBuilder::buildText(const ORVAppIdentity &identity, const ORVAppDiagnostics &diagnostics)
{
    return factLines(identity, diagnostics, [](const QString &v) { return v; }).join(u'\n');
}

QString ORVDiagnosticInfoBuilder::buildMailSubject(const ORVAppIdentity &identity, const ORVAppDiagnostics &diagnostics)
{
    QString subject = mailSafe(identity.productDisplayName());
    if (diagnostics.appVersion && !diagnostics.appVersion->isEmpty())
        subject += u' ' + mailSafe(*diagnostics.appVersion);
    return subject + QStringLiteral(" \u2014 ");
}

QString ORVDiagnosticInfoBuilder::buildMailBody(const ORVAppIdentity &identity, const ORVAppDiagnostics &diagnostics)
{
    QStringList lines = factLines(identity, diagnostics, mailSafe);
    lines << QString() << QStringLiteral("What happened:") << QString();
    return lines.join(u'\n');
}

} // namespace orv
