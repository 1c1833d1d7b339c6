/*
 * Builds the sample links, identity and diagnostics that the app kit tests share. The pieces nest:
 * links go into an identity, while diagnostics stand alone and repeat the identity's slug, name
 * and bundle identifier as literals. Change those literals in both places, since tests compare
 * texts made from the two together.
 */
#pragma once

#include "kits/appkit/diagnostics.h"
#include "kits/appkit/identity.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace orv::testing {

inline QUrl url(const char *text)
{
    return QUrl(QString::fromUtf8(text));
}

// Links with the two required pages, and every optional one when asked.
inline ORVAppLinks makeLinks(bool everything, std::optional<QString> contactEmail = std::nullopt)
{
    ORVResult<ORVAppLinks> links =
        everything ? ORVAppLinks::make(url("https://orv.example/products/tarnel"), url("https://orv.example/support"),
                                       url("https://orv.example/products/tarnel/docs"),
                                       url("https://orv.example/privacy"), url("https://orv.example/terms"),
                                       url("https://orv.example/changelog/tarnel"), contactEmail)
                   : ORVAppLinks::make(url("https://orv.example/products/tarnel"), url("https://orv.example/support"),
                                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, contactEmail);
    EXPECT_TRUE(links.hasValue());
    return *links;
}

// The links are required, but the branding may be left out; it is taken by value and moved on into
// the identity.
inline ORVAppIdentity makeIdentity(const ORVAppLinks &links,
                                   ORVAppBranding branding = ORVAppBranding::defaultBranding())
{
    ORVResult<ORVAppIdentity> identity = ORVAppIdentity::make(QStringLiteral("tarnel"), QStringLiteral("Tarnel"),
                                                              QStringLiteral("com.orvlabs.tarnel"), links,
                                                              std::move(branding));
    EXPECT_TRUE(identity.hasValue());
    return *identity;
}

inline ORVAppIdentity fullIdentity()
{
    return makeIdentity(makeLinks(true, QStringLiteral("help@orv.example")));
}

// Fills the record directly instead of through ORVAppDiagnostics::make, so the values do not
// depend on the machine running the tests. The update summary and appcast address stay unset for
// callers to add. Passing std::nullopt means an absent version, which the builder treats
// differently from an empty string.
inline ORVAppDiagnostics makeDiagnostics(std::optional<QString> version = QStringLiteral("1.4.2"),
                                         std::optional<QString> build = QStringLiteral("312"))
{
    ORVAppDiagnostics d;
    d.productSlug = QStringLiteral("tarnel");
    d.productDisplayName = QStringLiteral("Tarnel");
    d.bundleIdentifier = QStringLiteral("com.orvlabs.tarnel");
    d.appVersion = std::move(version);
    d.buildNumber = std::move(build);
    d.macOSVersion = QStringLiteral("6.1.0");
    d.architecture = QStringLiteral("x86_64");
    return d;
}

} // namespace orv::testing
