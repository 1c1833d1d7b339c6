/*
 * Turns raw product details into checked, normalized identity and link values, and builds mailto
 * addresses from them. Both make functions follow one pattern: run the validators, return the
 * first error in a fixed order, and hand out an object only when nothing failed. Text is trimmed
 * with orvTrimmed and, where characters are counted or judged one by one, split into grapheme
 * clusters rather than UTF-16 units. The mail functions work on the contact address that
 * ORVAppLinks::make accepted and encode what they insert, so a subject or body cannot alter the
 * structure of the address.
 */
#include "kits/appkit/identity.h"

#include <QTextBoundaryFinder>

namespace orv {

namespace {

using Kind = ORVAppKitError::Kind;

// Covers tab, the line breaks and the Unicode space separators, such as the no-break space U+00A0
// and the ideographic space U+3000. A zero-width space U+200B is a format character and stays.
bool isTrimmedSpace(char32_t c)
{
    if (c == U'\t' || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
        return true;
    return QChar::category(c) == QChar::Separator_Space;
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The grapheme clusters of a text, in order.
QStringList characters(const QString &text)
{
    // An e followed by a combining accent yields one entry, and so does a carriage return with its
    // line feed. Empty text yields an empty list.
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

char32_t firstCodePoint(const QString &character)
{
    const QList<uint> points = character.toUcs4();
    return points.isEmpty() ? 0 : char32_t(points.first());
}

// Whole characters compared code point by code point on their composed
// forms: the bounds are ASCII, so UTF-16 order gives the same answer.
bool inClosedRange(const QString &character, QChar lower, QChar upper)
{
    const QString composed = character.normalized(QString::NormalizationForm_C);
    return QString::compare(composed, QString(lower)) >= 0 && QString::compare(composed, QString(upper)) <= 0;
}

// Success carries the trimmed text, so what callers store has no outer spaces; kind picks the
// error for a text that is blank.
ORVResult<QString> validateNonEmpty(const QString &text, Kind kind)
{
    const QString trimmed = orvTrimmed(text);
    if (trimmed.isEmpty())
        return ORVResult<QString>::failure(ORVAppKitError::of(kind));
    return trimmed;
}

// "?", "&", "#" and "%" in a stored address would start a query, add a
// header or a fragment, or change what follows; they are encoded so the
// address stays one address. Ordinary addresses hold none of them.
QString mailAddressPart(const QString &address)
{
    QString encoded;
    // Each input character is handled once, so a percent sign added here is not encoded again:
    // a%b?c becomes a%25b%3Fc.
    for (const QChar c : address) {
        switch (c.unicode()) {
        case u'?':
            encoded += QStringLiteral("%3F");
            break;
        case u'&':
            encoded += QStringLiteral("%26");
            break;
        case u'#':
            encoded += QStringLiteral("%23");
            break;
        case u'%':
            encoded += QStringLiteral("%25");
            break;
        default:
            encoded += c;
        }
    }
    return encoded;
}

std::optional<QUrl> parsedUrl(const QString &text)
{
    // Strict mode reports a malformed address as invalid where the default tolerant mode would try
    // to repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

QString orvTrimmed(const QString &text)
{
    // Works on code points so that the category test sees whole characters. For two spaces, ab and
    // one space, begin stops at 2 and end at 4, leaving 2 points. All-space text ends with begin
    // equal to end, which gives an empty string.
    const QList<uint> points = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = points.size();
    while (begin < end && isTrimmedSpace(char32_t(points.at(begin))))
        ++begin;
    while (end > begin && isTrimmedSpace(char32_t(points.at(end - 1))))
        --end;
    if (begin == 0 && end == points.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()) + begin, end - begin);
}

qsizetype characterCount(const QString &text)
{
    return characters(text).size();
}

QString sanitizeForMail(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u == 0 || (u >= 0x0A && u <= 0x0D) || u == 0x85)
            c = u' ';
    }
    return result;
}

// A test of shape, not proof that the address exists: one @ with text on both sides and a dot
// somewhere after it. Two @ signs split into three pieces and fail, and a bare host name after the
// @ fails for want of a dot.
bool isPlausibleEmail(const QString &address)
{
    const QString trimmed = orvTrimmed(address);
    if (trimmed.isEmpty())
        return false;
    const QStringList chars = characters(trimmed);
    if (chars.size() > 254)
        return false;
    for (const QString &c : chars) {
        // The first code point is enough: a line break starts its own cluster, and a carriage
        // return with line feed is caught by its first half.
        const char32_t first = firstCodePoint(c);
        if (isLineBreak(first) || first == 0)
            return false;
    }
    if (trimmed.contains(u' '))
        return false;
    const QStringList pieces = trimmed.split(u'@', Qt::KeepEmptyParts);
    if (pieces.size() != 2 || pieces.at(0).isEmpty() || pieces.at(1).isEmpty())
        return false;
    return pieces.at(1).contains(u'.');
}

// Encodes the UTF-8 bytes one at a time, leaving only ASCII letters, digits and - . _ ~ as they
// are. The byte C3 splits into 12 and 3 and becomes %C3, so é gives %C3%A9; a space gives %20.
QString percentEncodedForMail(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString encoded;
    const QByteArray bytes = text.toUtf8();
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        // A plain char may be signed; without the cast, bytes above 0x7F could turn negative and
        // index outside hex.
        const auto b = static_cast<unsigned char>(byte);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-'
                                || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            encoded += QLatin1Char(char(b));
        } else {
            encoded += u'%';
            encoded += QLatin1Char(hex[b >> 4]);
            encoded += QLatin1Char(hex[b & 0x0F]);
        }
    }
    return encoded;
}

ORVAppBranding ORVAppBranding::defaultBranding()
{
    return {std::nullopt, std::nullopt, QStringLiteral("ORV Labs"), QStringLiteral("ORV Labs")};
}

// Returns the trimmed, lowercased slug or the first reason to refuse it, in the order tested:
// My.App gives my.app, while "-my app" is refused for its whitespace, not for its hyphen.
ORVResult<QString> ORVAppIdentityValidator::normalizedSlug(const QString &slug)
{
    const QString trimmed = orvTrimmed(slug);
    if (trimmed.isEmpty())
        return ORVResult<QString>::failure(ORVAppKitError::of(Kind::emptyProductSlug));
    const QString lower = trimmed.toLower();
    const auto refuse = [](const char *reason) {
        return ORVResult<QString>::failure(ORVAppKitError::invalidProductSlug(QString::fromLatin1(reason)));
    };
    const QStringList chars = characters(lower);
    if (chars.size() > kMaximumSlugCharacters)
        return refuse("exceeds 80 characters");
    if (lower.contains(u'/'))
        return refuse("contains slash");
    if (lower.contains(u'\\'))
        return refuse("contains backslash");
    if (lower.contains(QStringLiteral("..")))
        return refuse("contains dot-dot");
    if (lower.contains(u' '))
        return refuse("contains whitespace");
    if (lower.contains(u'?'))
        return refuse("contains query string");
    if (lower.contains(u'#'))
        return refuse("contains fragment");
    if (lower.startsWith(u'-'))
        return refuse("leading hyphen");
    if (lower.endsWith(u'-'))
        return refuse("trailing hyphen");
    // The loop alone would refuse the slashes, space, ? and # tested above; testing them first
    // gives a more telling reason. The dot-dot and hyphen rules do more, as they refuse slugs made
    // wholly of allowed characters.
    for (const QString &c : chars) {
        const bool allowed = inClosedRange(c, u'a', u'z') || inClosedRange(c, u'0', u'9') || c == u"-" || c == u"."
                             || c == u"_";
        if (!allowed)
            return refuse("contains unsafe character");
    }
    return lower;
}

ORVResult<QString> ORVAppIdentityValidator::validateDisplayName(const QString &name)
{
    return validateNonEmpty(name, Kind::emptyProductDisplayName);
}

ORVResult<QString> ORVAppIdentityValidator::validateBundleIdentifier(const QString &identifier)
{
    return validateNonEmpty(identifier, Kind::emptyBundleIdentifier);
}

// No value returned means the URL passed. An empty QUrl has no scheme and is refused as missing
// one.
std::optional<ORVAppKitError> ORVAppIdentityValidator::validateRequiredURL(const QUrl &url, const QString &field)
{
    const QString scheme = url.scheme();
    if (scheme.isEmpty())
        return ORVAppKitError::invalidURL(field, QStringLiteral("missing scheme"));
    const QString lower = scheme.toLower();
    if (lower == u"https")
        return std::nullopt;
    // Read now: links built before a change keep their earlier verdict.
    if (lower == u"http" && allowsNonHTTPSForLocalDevelopment())
        return std::nullopt;
    return ORVAppKitError::invalidURL(field, QStringLiteral("must use https"));
}

std::optional<ORVAppKitError> ORVAppIdentityValidator::validateOptionalURL(const std::optional<QUrl> &url,
                                                                           const QString &field)
{
    if (!url)
        return std::nullopt;
    return validateRequiredURL(*url, field);
}

ORVResult<ORVAppLinks> ORVAppLinks::make(const QUrl &websiteURL, const QUrl &supportURL,
                                         const std::optional<QUrl> &documentationURL,
                                         const std::optional<QUrl> &privacyURL, const std::optional<QUrl> &termsURL,
                                         const std::optional<QUrl> &releaseNotesURL,
                                         const std::optional<QString> &contactEmail)
{
    using V = ORVAppIdentityValidator;
    // All six checks run, and the loop below returns the first error in this order, so a bad
    // websiteURL hides a bad termsURL.
    const std::optional<ORVAppKitError> checks[] = {
        V::validateRequiredURL(websiteURL, QStringLiteral("websiteURL")),
        V::validateRequiredURL(supportURL, QStringLiteral("supportURL")),
        V::validateOptionalURL(documentationURL, QStringLiteral("documentationURL")),
        V::validateOptionalURL(privacyURL, QStringLiteral("privacyURL")),
        V::validateOptionalURL(termsURL, QStringLiteral("termsURL")),
        V::validateOptionalURL(releaseNotesURL, QStringLiteral("releaseNotesURL")),
    };
    for (const std::optional<ORVAppKitError> &error : checks) {
        if (error)
            return ORVResult<ORVAppLinks>::failure(*error);
    }
    ORVAppLinks links;
    if (contactEmail) {
        const QString trimmed = orvTrimmed(*contactEmail);
        // A blank address is an error, not the same as none given.
        if (trimmed.isEmpty() || !isPlausibleEmail(trimmed))
            return ORVResult<ORVAppLinks>::failure(ORVAppKitError::of(Kind::invalidContactEmail));
        links.m_contactEmail = trimmed;
    }
    links.m_websiteURL = websiteURL;
    links.m_supportURL = supportURL;
    links.m_documentationURL = documentationURL;
    links.m_privacyURL = privacyURL;
    links.m_termsURL = termsURL;
    links.m_releaseNotesURL = releaseNotesURL;
    return links;
}

std::optional<QUrl> ORVAppLinks::contactEmailURL() const
{
    if (!m_contactEmail)
        return std::nullopt;
    return parsedUrl(QStringLiteral("mailto:") + mailAddressPart(*m_contactEmail));
}

// The subject is made one line first, while the body keeps its line breaks, a line feed as %0A.
// Both are encoded before being joined, so the & in a subject A&B becomes %26 and cannot start
// another field.
std::optional<QUrl> ORVAppLinks::supportMailtoURL(const QString &subject, const QString &body) const
{
    if (!m_contactEmail)
        return std::nullopt;
    const QString query = QStringLiteral("subject=") + percentEncodedForMail(sanitizeForMail(subject))
                          + QStringLiteral("&body=") + percentEncodedForMail(body);
    return parsedUrl(QStringLiteral("mailto:") + mailAddressPart(*m_contactEmail) + u'?' + query);
}

ORVAppIdentity::ORVAppIdentity(QString slug, QString name, QString bundleIdentifier, ORVAppLinks links,
                               ORVAppBranding branding)
    : m_productSlug(std::move(slug))
    , m_productDisplayName(std::move(name))
    , m_bundleIdentifier(std::move(bundleIdentifier))
    , m_links(std::move(links))
    , m_branding(std::move(branding))
{
}

ORVResult<ORVAppIdentity> ORVAppIdentity::make(const QString &productSlug, const QString &productDisplayName,
                                               const QString &bundleIdentifier, const ORVAppLinks &links,
                                               const ORVAppBranding &branding)
{
    // The results, not the arguments, go into the identity, so it holds the normalized slug and
    // the trimmed name and bundle identifier.
    const ORVResult<QString> slug = ORVAppIdentityValidator::normalizedSlug(productSlug);
    if (!slug)
        return ORVResult<ORVAppIdentity>::failure(slug.error());
    const ORVResult<QString> name = ORVAppIdentityValidator::validateDisplayName(productDisplayName);
    if (!name)
        return ORVResult<ORVAppIdentity>::failure(name.error());
    const ORVResult<QString> bundle = ORVAppIdentityValidator::validateBundleIdentifier(bundleIdentifier);
    if (!bundle)
        return ORVResult<ORVAppIdentity>::failure(bundle.error());
    return ORVAppIdentity(*slug, *name, *bundle, links, branding);
}

} // namespace orv
