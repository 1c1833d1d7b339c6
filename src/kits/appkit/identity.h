#pragma once

#include "base/result.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace orv {

// Why an identity or its links were refused. The reason is a short
// machine-readable text ("must use https"), not a sentence for users: an
// application builds its identity from constants and treats a refusal as a
// programming error.
struct ORVAppKitError {
    enum class Kind {
        invalidProductSlug,
        invalidURL,
        emptyProductSlug,
        emptyProductDisplayName,
        emptyBundleIdentifier,
        invalidContactEmail
    };
    Kind kind = Kind::invalidProductSlug;
    QString field;  // invalidURL only
    QString reason; // invalidProductSlug and invalidURL

    static ORVAppKitError invalidProductSlug(QString reason)
    {
        return {Kind::invalidProductSlug, {}, std::move(reason)};
    }
    static ORVAppKitError invalidURL(QString field, QString reason)
    {
        return {Kind::invalidURL, std::move(field), std::move(reason)};
    }
    static ORVAppKitError of(Kind kind) { return {kind, {}, {}}; }

    bool operator==(const ORVAppKitError &) const = default;
};

template <typename T>
using ORVResult = tarnel::Result<T, ORVAppKitError>;

// The maker's branding. Not validated.
struct ORVAppBranding {
    std::optional<QString> accentName;
    // An image resource shown as the product icon; looked up among the
    // program's resources only, never as a path.
    std::optional<QString> iconName;
    QString legalName;
    QString companyDisplayName;

    static ORVAppBranding defaultBranding();
    bool operator==(const ORVAppBranding &) const = default;
};

// The product's links. Built only through make(), so every link in
// circulation uses https and a contact address is plausible.
class ORVAppLinks {
public:
    static ORVResult<ORVAppLinks> make(const QUrl &websiteURL, const QUrl &supportURL,
                                       const std::optional<QUrl> &documentationURL = std::nullopt,
                                       const std::optional<QUrl> &privacyURL = std::nullopt,
                                       const std::optional<QUrl> &termsURL = std::nullopt,
                                       const std::optional<QUrl> &releaseNotesURL = std::nullopt,
                                       const std::optional<QString> &contactEmail = std::nullopt);

    const QUrl &websiteURL() const { return m_websiteURL; }
    const QUrl &supportURL() const { return m_supportURL; }
    const std::optional<QUrl> &documentationURL() const { return m_documentationURL; }
    const std::optional<QUrl> &privacyURL() const { return m_privacyURL; }
    const std::optional<QUrl> &termsURL() const { return m_termsURL; }
    const std::optional<QUrl> &releaseNotesURL() const { return m_releaseNotesURL; }
    const std::optional<QString> &contactEmail() const { return m_contactEmail; }

    // "mailto:" and the address; absent without an address.
    std::optional<QUrl> contactEmailURL() const;
    // The support mail with a subject (line breaks become spaces) and a body
    // (line breaks kept); absent without an address.
    std::optional<QUrl> supportMailtoURL(const QString &subject, const QString &body) const;

    bool operator==(const ORVAppLinks &) const = default;

private:
    ORVAppLinks() = default;
    QUrl m_websiteURL;
    QUrl m_supportURL;
    std::optional<QUrl> m_documentationURL;
    std::optional<QUrl> m_privacyURL;
    std::optional<QUrl> m_termsURL;
    std::optional<QUrl> m_releaseNotesURL;
    std::optional<QString> m_contactEmail;
};

// The one value every window, menu and text of the kit reads to name the
// product. Built only through make(), which normalises and validates.
class ORVAppIdentity {
public:
    static ORVResult<ORVAppIdentity> make(const QString &productSlug, const QString &productDisplayName,
                                          const QString &bundleIdentifier, const ORVAppLinks &links,
                                          const ORVAppBranding &branding = ORVAppBranding::defaultBranding());

    const QString &productSlug() const { return m_productSlug; }
    const QString &productDisplayName() const { return m_productDisplayName; }
    const QString &bundleIdentifier() const { return m_bundleIdentifier; }
    const ORVAppLinks &links() const { return m_links; }
    const ORVAppBranding &branding() const { return m_branding; }

    bool operator==(const ORVAppIdentity &) const = default;

private:
    ORVAppIdentity(QString slug, QString name, QString bundleIdentifier, ORVAppLinks links, ORVAppBranding branding);
    QString m_productSlug;
    QString m_productDisplayName;
    QString m_bundleIdentifier;
    ORVAppLinks m_links;
    ORVAppBranding m_branding;
};

// The validation rules. Every rule reports only the first thing it finds wrong.
struct ORVAppIdentityValidator {
    ORVAppIdentityValidator() = delete;

    static constexpr int kMaximumSlugCharacters = 80;

    // Trimmed and lower case; 1 to 80 characters of a-z, 0-9, "-", "." and
    // "_", no "..", no hyphen at either end.
    static ORVResult<QString> normalizedSlug(const QString &slug);
    static ORVResult<QString> validateDisplayName(const QString &name);
    static ORVResult<QString> validateBundleIdentifier(const QString &identifier);
    // The scheme rule: https, or http while the switch below is on. Nothing
    // when the link passes.
    static std::optional<ORVAppKitError> validateRequiredURL(const QUrl &url, const QString &field);
    static std::optional<ORVAppKitError> validateOptionalURL(const std::optional<QUrl> &url, const QString &field);

    // Lets plain http links through for a local test server. Off unless code
    // turns it on; nothing reads it from configuration, environment or
    // arguments.
    static bool allowsNonHTTPSForLocalDevelopment() { return s_allowsNonHTTPS; }
    static void setAllowsNonHTTPSForLocalDevelopment(bool allows) { s_allowsNonHTTPS = allows; }

private:
    static inline bool s_allowsNonHTTPS = false;
};

// Options an application may carry; nothing in the kit reads them.
struct ORVAppKitOptions {
    bool showsDiagnosticsByDefault = false;
    bool showsRawErrorCodesInDebug = false;
    static ORVAppKitOptions defaultOptions() { return {}; }
    bool operator==(const ORVAppKitOptions &) const = default;
};

// Removes tab, space separators and line breaks from both ends; inner
// characters stay.
QString orvTrimmed(const QString &text);
// The number of user-perceived characters (grapheme clusters).
qsizetype characterCount(const QString &text);
// U+0000, line feed, vertical tab, form feed, carriage return and U+0085
// become spaces; nothing is trimmed.
QString sanitizeForMail(const QString &text);
bool isPlausibleEmail(const QString &address);
// UTF-8 bytes as "%XX", except the unreserved characters of URIs.
QString percentEncodedForMail(const QString &text);

} // namespace orv
