/*
 * Turns raw product details into an update configuration. The slug is normalised and checked, the
 * display name is trimmed and must not end up empty, and the feed address is then built from the
 * cleaned slug. The first failure is returned as the error and ends the work; the remaining
 * settings are stored as given.
 */
#include "kits/updates/flarionconfig.h"

#include <QRegularExpression>

#include <cstdlib>

namespace orv {

QUrl ORVFlarion::defaultDownloadsBaseURL()
{
    // Parsed once, on the first call; later calls copy the stored URL. The language makes this
    // initialisation thread-safe.
    static const QUrl url = [] {
        const QUrl parsed(QStringLiteral("https://downloads.orv.example"), QUrl::StrictMode);
        if (!parsed.isValid())
            std::abort(); // a constant that does not parse is a programming error
        return parsed;
    }();
    return url;
}

QString normalizedProductSlug(const QString &slug)
{
    return slug.trimmed().toLower();
}

bool isValidProductSlug(const QString &slug)
{
    if (slug.isEmpty() || slug.size() > 80)
        return false;
    // The slug becomes a segment of the feed's path, where a separator or ".." would change the
    // place it points to. The patterns below have no dot or slash in their sets either.
    if (slug.contains(u"..") || slug.contains(u'/') || slug.contains(u'\\'))
        return false;
    // The longer pattern uses up one character at each end, so it needs at least two, and a single
    // character has its own. "a" and "a-1" pass, "-a" and "a-" do not.
    static const QRegularExpression single(QStringLiteral("^[a-z0-9]$"));
    static const QRegularExpression longer(QStringLiteral("^[a-z0-9][a-z0-9-]*[a-z0-9]$"));
    return (slug.size() == 1 ? single : longer).match(slug).hasMatch();
}

FlarionResult<ORVFlarionProductIdentity> ORVFlarionProductIdentity::make(const QString &slug,
                                                                         const QString &displayName)
{
    // Normalising comes before the check, so " My-App " is accepted as "my-app". Blanks inside
    // stay, so "my app" is refused.
    QString normalized = normalizedProductSlug(slug);
    if (!isValidProductSlug(normalized))
        return FlarionResult<ORVFlarionProductIdentity>::failure(ORVFlarionError::invalidProductSlug());
    QString trimmedName = displayName.trimmed();
    if (trimmedName.isEmpty())
        return FlarionResult<ORVFlarionProductIdentity>::failure(ORVFlarionError::invalidProductDisplayName());
    return ORVFlarionProductIdentity(std::move(normalized), std::move(trimmedName));
}

FlarionResult<ORVFlarionAppcast> ORVFlarionAppcast::make(const QUrl &baseURL, const QString &productSlug,
                                                         const QString &channel)
{
    // Callers may pass a raw slug here. One that comes through ORVFlarionConfig::validated is
    // already normalised, and a second pass leaves it as it is.
    QString normalized = normalizedProductSlug(productSlug);
    if (!isValidProductSlug(normalized))
        return FlarionResult<ORVFlarionAppcast>::failure(ORVFlarionError::invalidProductSlug());
    return ORVFlarionAppcast(baseURL, std::move(normalized), channel);
}

QUrl ORVFlarionAppcast::url() const
{
    QString path = m_baseURL.path();
    // Removes every trailing slash before one is added back. With the slug "app", a base path of
    // "/files//" gives "/files/app/appcast.xml", and both "/" and an empty path give
    // "/app/appcast.xml".
    while (path.endsWith(u'/'))
        path.chop(1);
    QUrl result = m_baseURL;
    result.setPath(path + u'/' + m_productSlug + u'/' + ORVFlarion::appcastFileName);
    return result;
}

FlarionResult<ORVFlarionConfig> ORVFlarionConfig::validated(const QString &productSlug, const QString &displayName,
                                                            const QUrl &baseURL, const QString &channel,
                                                            bool automaticallyChecksForUpdates,
                                                            bool automaticallyDownloadsUpdates, double checkInterval,
                                                            bool sendsSystemProfile, bool allowsPrereleaseUpdates,
                                                            std::shared_ptr<ORVFlarionLogger> logger)
{
    auto product = ORVFlarionProductIdentity::make(productSlug, displayName);
    if (!product)
        return FlarionResult<ORVFlarionConfig>::failure(product.error());
    // Takes the slug from the product, not the raw argument, so the identity and the address
    // agree.
    auto appcast = ORVFlarionAppcast::make(baseURL, product->slug(), channel);
    if (!appcast)
        return FlarionResult<ORVFlarionConfig>::failure(appcast.error());
    return ORVFlarionConfig{
        .product = *product,
        .appcastURL = appcast->url(),
        .automaticallyChecksForUpdates = automaticallyChecksForUpdates,
        .automaticallyDownloadsUpdates = automaticallyDownloadsUpdates,
        .checkInterval = checkInterval,
        .sendsSystemProfile = sendsSystemProfile,
        .allowsPrereleaseUpdates = allowsPrereleaseUpdates,
        .logger = std::move(logger),
    };
}

bool ORVFlarionConfig::operator==(const ORVFlarionConfig &other) const
{
    // Written out because a defaulted comparison would also compare the logger pointers. A field
    // added to the struct must be added here by hand to count.
    return product == other.product && appcastURL == other.appcastURL
           && automaticallyChecksForUpdates == other.automaticallyChecksForUpdates
           && automaticallyDownloadsUpdates == other.automaticallyDownloadsUpdates
           && checkInterval == other.checkInterval && sendsSystemProfile == other.sendsSystemProfile
           && allowsPrereleaseUpdates == other.allowsPrereleaseUpdates;
}

} // namespace orv
