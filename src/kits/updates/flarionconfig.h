#pragma once

#include "base/result.h"
#include "kits/updates/flarionerror.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <memory>

namespace orv {

namespace ORVFlarion {
// The maker's downloads host; feed addresses are built under it.
QUrl defaultDownloadsBaseURL();
inline constexpr QStringView appcastFileName = u"appcast.xml";
} // namespace ORVFlarion

template <typename T>
using FlarionResult = tarnel::Result<T, ORVFlarionError>;

// Trims Unicode white space and line breaks, then lower-cases by the Unicode
// default mapping (so the Kelvin sign becomes "k" and "İ" two characters).
QString normalizedProductSlug(const QString &slug);
// For a slug already normalised: 1 to 80 characters of a-z, 0-9 and "-",
// beginning and ending with a letter or a digit.
bool isValidProductSlug(const QString &slug);

// How a product names itself towards its update feed.
class ORVFlarionProductIdentity final {
public:
    static FlarionResult<ORVFlarionProductIdentity> make(const QString &slug, const QString &displayName);

    const QString &slug() const { return m_slug; }
    const QString &displayName() const { return m_displayName; }
    bool operator==(const ORVFlarionProductIdentity &) const = default;

private:
    ORVFlarionProductIdentity(QString slug, QString displayName)
        : m_slug(std::move(slug))
        , m_displayName(std::move(displayName))
    {
    }
    QString m_slug;
    QString m_displayName;
};

// A product's feed under a downloads base. The channel takes no part in the address.
class ORVFlarionAppcast final {
public:
    static FlarionResult<ORVFlarionAppcast> make(const QUrl &baseURL, const QString &productSlug,
                                                 const QString &channel);

    const QUrl &baseURL() const { return m_baseURL; }
    const QString &productSlug() const { return m_productSlug; }
    const QString &channel() const { return m_channel; }
    // <base path>/<slug>/appcast.xml, with exactly one "/" between the parts.
    QUrl url() const;

    bool operator==(const ORVFlarionAppcast &) const = default;

private:
    ORVFlarionAppcast(QUrl baseURL, QString productSlug, QString channel)
        : m_baseURL(std::move(baseURL))
        , m_productSlug(std::move(productSlug))
        , m_channel(std::move(channel))
    {
    }
    QUrl m_baseURL;
    QString m_productSlug;
    QString m_channel;
};

// A logger a caller may hand in. It travels with the configuration; the kit
// never calls it.
class ORVFlarionLogger {
public:
    virtual ~ORVFlarionLogger() = default;
    virtual void debug(const QString &message) = 0;
    virtual void info(const QString &message) = 0;
    virtual void warning(const QString &message) = 0;
    virtual void error(const QString &message) = 0;
};

// Everything the update manager is built from. Brace-initialising it stores
// the values unchecked; `validated` builds the feed address and checks the
// product first.
struct ORVFlarionConfig {
    ORVFlarionProductIdentity product;
    QUrl appcastURL;
    bool automaticallyChecksForUpdates = true;
    bool automaticallyDownloadsUpdates = false;
    double checkInterval = 86400;
    bool sendsSystemProfile = false;
    bool allowsPrereleaseUpdates = false;
    std::shared_ptr<ORVFlarionLogger> logger;

    static FlarionResult<ORVFlarionConfig> validated(const QString &productSlug, const QString &displayName,
                                                     const QUrl &baseURL, const QString &channel,
                                                     bool automaticallyChecksForUpdates,
                                                     bool automaticallyDownloadsUpdates, double checkInterval,
                                                     bool sendsSystemProfile, bool allowsPrereleaseUpdates,
                                                     std::shared_ptr<ORVFlarionLogger> logger = nullptr);

    // The logger takes no part.
    bool operator==(const ORVFlarionConfig &other) const;
};

} // namespace orv
