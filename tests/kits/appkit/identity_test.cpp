/*
 * Checks the product identity types: how a slug is normalised, which links and contact addresses
 * are accepted, and how mail links are encoded. The validators report a broken rule as an
 * ORVAppKitError; the make() functions for links and identity return either the finished object or
 * such an error. Mail links are then built from the address kept in the links. Tables of cases pin
 * the rules, and some rows also the order in which they are checked. The switch for plain http is
 * static state, so the test that turns it on has to turn it off again.
 */
#include "appkitfixtures.h"
#include "kits/appkit/identity.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;
using Kind = ORVAppKitError::Kind;

namespace {

ORVAppKitError slugError(const char *reason)
{
    return ORVAppKitError::invalidProductSlug(QString::fromLatin1(reason));
}

} // namespace

TEST(ProductIdentity, SlugsAreNormalisedOrRefusedByTheFirstBrokenRule)
{
    // A row sets either normalized or error. The loop dereferences error whenever normalized is
    // absent, so a row with neither would read an empty optional.
    struct Case {
        QString input;
        std::optional<QString> normalized;
        std::optional<ORVAppKitError> error;
    };
    const QString eighty(80, u'a');
    // Trimming comes before the rules: "  My-App  " gives "my-app", and outer tabs and no-break
    // spaces go too. Rows with several faults pin the order: 80 letters plus "/?" is refused for
    // its length of 82, "a/b?c" for the slash, and a lone "-" as a leading hyphen. A tab inside
    // the slug counts as an unsafe character, not as whitespace.
    const Case cases[] = {
        {QStringLiteral("  My-App  "), QStringLiteral("my-app"), {}},
        {QStringLiteral("\t\u00A0tarnel\n"), QStringLiteral("tarnel"), {}},
        {QStringLiteral("a.b"), QStringLiteral("a.b"), {}},
        {QStringLiteral(".app_"), QStringLiteral(".app_"), {}},
        {QStringLiteral("_x."), QStringLiteral("_x."), {}},
        {QStringLiteral("a--b"), QStringLiteral("a--b"), {}},
        {eighty, eighty, {}},
        // a + combining enclosing circle has no composed form: one character between "a" and "z".
        {QStringLiteral("a\u20DD"), QStringLiteral("a\u20DD"), {}},
        {QString(), {}, ORVAppKitError::of(Kind::emptyProductSlug)},
        {QStringLiteral(" \t\n"), {}, ORVAppKitError::of(Kind::emptyProductSlug)},
        {eighty + u'a', {}, slugError("exceeds 80 characters")},
        {eighty + QStringLiteral("/?"), {}, slugError("exceeds 80 characters")},
        {QStringLiteral("a/b?c"), {}, slugError("contains slash")},
        {QStringLiteral("a\\b"), {}, slugError("contains backslash")},
        {QStringLiteral("a..b"), {}, slugError("contains dot-dot")},
        {QStringLiteral("a b"), {}, slugError("contains whitespace")},
        {QStringLiteral("a?b"), {}, slugError("contains query string")},
        {QStringLiteral("a#b"), {}, slugError("contains fragment")},
        {QStringLiteral("-"), {}, slugError("leading hyphen")},
        {QStringLiteral("-app"), {}, slugError("leading hyphen")},
        {QStringLiteral("app-"), {}, slugError("trailing hyphen")},
        {QStringLiteral("a\tb"), {}, slugError("contains unsafe character")},
        {QStringLiteral("caf\u00E9"), {}, slugError("contains unsafe character")},
        {QStringLiteral("cafe\u0301"), {}, slugError("contains unsafe character")},
        {QStringLiteral("z\u20DD"), {}, slugError("contains unsafe character")},
        {QStringLiteral("a:b"), {}, slugError("contains unsafe character")},
    };
    for (const Case &c : cases) {
        const ORVResult<QString> result = ORVAppIdentityValidator::normalizedSlug(c.input);
        if (c.normalized) {
            // The test stops at the first row that wrongly has no value, since *result needs one.
            // The message reads error() just when the assertion fails, which is when there is an
            // error to read.
            ASSERT_TRUE(result.hasValue()) << c.input.toStdString() << ": " << result.error().reason.toStdString();
            EXPECT_EQ(*result, *c.normalized);
        } else {
            ASSERT_FALSE(result.hasValue()) << c.input.toStdString();
            EXPECT_EQ(result.error(), *c.error) << c.input.toStdString() << ": " << result.error().reason.toStdString();
        }
    }
}

// The three texts are trimmed, while lower-casing applies to the slug alone: the same word becomes
// "tarnel" as slug and stays "Tarnel" as display name. A text of nothing but whitespace counts as
// empty.
TEST(ProductIdentity, StoresTrimmedValuesAndRefusesEmptyOnes)
{
    const ORVAppLinks links = makeLinks(false);
    const ORVResult<ORVAppIdentity> identity = ORVAppIdentity::make(
        QStringLiteral(" Tarnel "), QStringLiteral("  Tarnel\n"), QStringLiteral(" com.x "), links);
    ASSERT_TRUE(identity.hasValue());
    EXPECT_EQ(identity->productSlug(), QStringLiteral("tarnel"));
    EXPECT_EQ(identity->productDisplayName(), QStringLiteral("Tarnel"));
    EXPECT_EQ(identity->bundleIdentifier(), QStringLiteral("com.x"));
    EXPECT_EQ(identity->branding(), ORVAppBranding::defaultBranding());

    EXPECT_EQ(ORVAppIdentity::make(QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("b"), links).error(),
              ORVAppKitError::of(Kind::emptyProductDisplayName));
    EXPECT_EQ(ORVAppIdentity::make(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("\t"), links).error(),
              ORVAppKitError::of(Kind::emptyBundleIdentifier));
    // The slug is checked first.
    EXPECT_EQ(ORVAppIdentity::make(QStringLiteral("a/b"), QString(), QString(), links).error(),
              slugError("contains slash"));

    const ORVAppBranding branding = ORVAppBranding::defaultBranding();
    EXPECT_EQ(branding.accentName, std::nullopt);
    EXPECT_EQ(branding.iconName, std::nullopt);
    EXPECT_EQ(branding.legalName, QStringLiteral("ORV Labs"));
    EXPECT_EQ(branding.companyDisplayName, QStringLiteral("ORV Labs"));
    EXPECT_EQ(ORVAppKitOptions::defaultOptions(), (ORVAppKitOptions{false, false}));
}

// Rows list the links in the order make() takes them, and an optional link left empty is no
// failure. QUrl lower-cases the scheme while parsing, which is why "HTTPS:" is as good as
// "https:".
TEST(ProductIdentity, LinksPassOnlyHttpsAndNameTheFieldThatFailed)
{
    const QUrl good = url("https://orv.example/");
    struct Case {
        const char *name;
        QUrl website, support;
        std::optional<QUrl> docs, privacy, terms, notes;
        std::optional<ORVAppKitError> error;
    };
    // Where two links are bad, the error names the one checked first: website before support, and
    // support before documentation. A missing scheme has a reason of its own, so
    // "orv.example/support" is not reported as needing https.
    const Case cases[] = {
        {"capital scheme", url("HTTPS://orv.example/"), good, {}, {}, {}, {}, {}},
        {"http website",
         url("http://orv.example/"),
         good,
         {},
         {},
         {},
         {},
         ORVAppKitError::invalidURL(QStringLiteral("websiteURL"), QStringLiteral("must use https"))},
        {"no scheme",
         good,
         url("orv.example/support"),
         {},
         {},
         {},
         {},
         ORVAppKitError::invalidURL(QStringLiteral("supportURL"), QStringLiteral("missing scheme"))},
        {"both bad, website first",
         url("ftp://x/"),
         url("http://y/"),
         {},
         {},
         {},
         {},
         ORVAppKitError::invalidURL(QStringLiteral("websiteURL"), QStringLiteral("must use https"))},
        {"required before optional",
         good,
         url("file:///x"),
         url("http://d/"),
         {},
         {},
         {},
         ORVAppKitError::invalidURL(QStringLiteral("supportURL"), QStringLiteral("must use https"))},
        {"docs",
         good,
         good,
         url("mailto:a@b.c"),
         {},
         {},
         {},
         ORVAppKitError::invalidURL(QStringLiteral("documentationURL"), QStringLiteral("must use https"))},
        {"privacy",
         good,
         good,
         good,
         url("http://p/"),
         {},
         {},
         ORVAppKitError::invalidURL(QStringLiteral("privacyURL"), QStringLiteral("must use https"))},
        {"terms",
         good,
         good,
         {},
         {},
         url("javascript:x"),
         {},
         ORVAppKitError::invalidURL(QStringLiteral("termsURL"), QStringLiteral("must use https"))},
        {"release notes",
         good,
         good,
         {},
         {},
         {},
         url("notes"),
         ORVAppKitError::invalidURL(QStringLiteral("releaseNotesURL"), QStringLiteral("missing scheme"))},
    };
    for (const Case &c : cases) {
        const ORVResult<ORVAppLinks> links = ORVAppLinks::make(c.website, c.support, c.docs, c.privacy, c.terms,
                                                               c.notes);
        EXPECT_EQ(links.hasValue(), !c.error) << c.name;
        if (c.error && !links.hasValue()) {
            EXPECT_EQ(links.error(), *c.error) << c.name << ": " << links.error().field.toStdString();
        }
    }
}

// The validators return the error, so an empty optional means that the URL passed. The switch lets
// http through, but ftp is still refused with the https reason. Being static, the switch would
// carry over into later tests, so the results are stored first and compared after it is off again.
TEST(ProductIdentity, PlainHttpPassesOnlyWhileTheDevelopmentSwitchIsOn)
{
    ORVAppIdentityValidator::setAllowsNonHTTPSForLocalDevelopment(true);
    const bool httpPasses = !ORVAppIdentityValidator::validateRequiredURL(url("http://localhost:8000/"),
                                                                          QStringLiteral("f"));
    const std::optional<ORVAppKitError> ftp = ORVAppIdentityValidator::validateRequiredURL(url("ftp://x/"),
                                                                                           QStringLiteral("f"));
    ORVAppIdentityValidator::setAllowsNonHTTPSForLocalDevelopment(false);
    EXPECT_TRUE(httpPasses);
    EXPECT_EQ(ftp, ORVAppKitError::invalidURL(QStringLiteral("f"), QStringLiteral("must use https")));
    EXPECT_TRUE(
        ORVAppIdentityValidator::validateRequiredURL(url("http://localhost:8000/"), QStringLiteral("f")).has_value());
    EXPECT_FALSE(ORVAppIdentityValidator::validateOptionalURL(std::nullopt, QStringLiteral("f")).has_value());
}

TEST(ProductIdentity, ContactAddressesArePlausibleOrRefused)
{
    const QString local(64, u'a');
    // Builds the longest address the table accepts: 64 letters and "@" make 65, 254 - 65 - 4
    // leaves 185 letters for the domain, and ".com" adds the last 4. One more letter makes 255 and
    // must be refused.
    const QString at254 = local + u'@' + QString(254 - 65 - 4, u'b') + QStringLiteral(".com");
    ASSERT_EQ(at254.size(), 254);
    struct Case {
        QString address;
        bool plausible;
    };
    // This is a plausibility test, not a full address grammar: it wants one "@" with text on both
    // sides and a dot in the domain, so "help@.example" passes and "help@orv" does not. Whitespace
    // around the address is ignored, but a space, line break, line separator or null character
    // inside it is refused.
    const Case cases[] = {
        {QStringLiteral("help@orv.example"), true},
        {QStringLiteral("  help@orv.example \n"), true},
        {QStringLiteral("help@.example"), true},
        {at254, true},
        {at254 + u'm', false},
        {QStringLiteral("help@orv"), false},
        {QStringLiteral("a@b@orv.example"), false},
        {QStringLiteral("@orv.example"), false},
        {QStringLiteral("help@"), false},
        {QStringLiteral("he lp@orv.example"), false},
        {QStringLiteral("help@orv\n.example"), false},
        {QStringLiteral("help@orv\u2028.example"), false},
        {QStringLiteral("help@orv.example\u0000x"), false},
        {QString(), false},
        {QStringLiteral("   "), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isPlausibleEmail(c.address), c.plausible) << c.address.toStdString();

    const ORVResult<ORVAppLinks> trimmed = ORVAppLinks::make(url("https://a.example/"), url("https://a.example/s"), {},
                                                             {}, {}, {}, QStringLiteral(" help@orv.example "));
    ASSERT_TRUE(trimmed.hasValue());
    EXPECT_EQ(trimmed->contactEmail(), QStringLiteral("help@orv.example"));
    // Leaving the address out, as the link table above does, is allowed; passing an empty or blank
    // one is an error.
    for (const QString &bad : {QString(), QStringLiteral("  "), QStringLiteral("nobody")})
        EXPECT_EQ(ORVAppLinks::make(url("https://a.example/"), url("https://a.example/s"), {}, {}, {}, {}, bad).error(),
                  ORVAppKitError::of(Kind::invalidContactEmail));
}

TEST(ProductIdentity, SanitiserTurnsLineBreaksIntoSpacesAndKeepsTheRest)
{
    // Newline, carriage return, vertical tab, form feed and next line each become one space. Outer
    // spaces and the separators U+2028 and U+2029 stay as they are.
    EXPECT_EQ(sanitizeForMail(QStringLiteral("a\nb\rc\u000Bd\u000Ce\u0085f")), QStringLiteral("a b c d e f"));
    // The explicit length of 3 keeps the null character in the input; without it the string would
    // end after "a".
    EXPECT_EQ(sanitizeForMail(QString::fromUtf16(u"a\0b", 3)), QStringLiteral("a b"));
    EXPECT_EQ(sanitizeForMail(QStringLiteral(" a\u2028b\u2029 ")), QStringLiteral(" a\u2028b\u2029 "));
}

// Line breaks become spaces in the subject but survive in the body: the same "two\nwords" gives
// "two%20words" in one and "two%0Awords" in the other. Characters with a meaning in a query are
// encoded, so "&" in the body turns into %26 and cannot start another field.
TEST(ProductIdentity, MailLinksEncodeSubjectAndBody)
{
    const ORVAppLinks links = makeLinks(false, QStringLiteral("help@orv.example"));
    struct Case {
        QString subject, body;
        const char *encoded;
    };
    const Case cases[] = {
        {QString(), QString(), "mailto:help@orv.example?subject=&body="},
        {QStringLiteral("two\nwords"), QStringLiteral("two\nwords"),
         "mailto:help@orv.example?subject=two%20words&body=two%0Awords"},
        {QStringLiteral("caf\u00E9 ~ok"), QStringLiteral("a&b=c#d%e?f+g"),
         "mailto:help@orv.example?subject=caf%C3%A9%20~ok&body=a%26b%3Dc%23d%25e%3Ff%2Bg"},
        {QStringLiteral("Tarnel \u2014 "), QStringLiteral("x\r\n"),
         "mailto:help@orv.example?subject=Tarnel%20%E2%80%94%20&body=x%0D%0A"},
    };
    for (const Case &c : cases) {
        const std::optional<QUrl> mail = links.supportMailtoURL(c.subject, c.body);
        ASSERT_TRUE(mail.has_value()) << c.encoded;
        EXPECT_EQ(mail->toEncoded(), QByteArray(c.encoded));
    }
    EXPECT_EQ(links.contactEmailURL()->toEncoded(), QByteArray("mailto:help@orv.example"));

    const ORVAppLinks none = makeLinks(false);
    EXPECT_EQ(none.contactEmailURL(), std::nullopt);
    EXPECT_EQ(none.supportMailtoURL(QStringLiteral("s"), QStringLiteral("b")), std::nullopt);
}

// This address has one "@" and a dot after it, so it is accepted as plausible and the encoding has
// to cope with it. A raw "?" would end the path and start the header fields, "&" would add
// another, and "#" would begin a fragment. "=" may stay, for it separates nothing in the path.
TEST(ProductIdentity, MailLinksEncodeQueryAndFragmentCharactersOfTheAddressSoItCannotAddHeaders)
{
    const ORVAppLinks links = makeLinks(false, QStringLiteral("help?bcc=evil&cc=x#z%@orv.example"));
    const std::optional<QUrl> bare = links.contactEmailURL();
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->toEncoded(), QByteArray("mailto:help%3Fbcc=evil%26cc=x%23z%25@orv.example"));
    EXPECT_TRUE(bare->query().isEmpty());
    EXPECT_TRUE(bare->fragment().isEmpty());

    const std::optional<QUrl> mail = links.supportMailtoURL(QStringLiteral("s"), QStringLiteral("b"));
    ASSERT_TRUE(mail.has_value());
    // The query must hold the two fields the link itself adds, with nothing from the address.
    EXPECT_EQ(mail->query(QUrl::FullyEncoded), QStringLiteral("subject=s&body=b"));
    EXPECT_EQ(mail->path(QUrl::FullyEncoded), QStringLiteral("help%3Fbcc=evil%26cc=x%23z%25@orv.example"));
}
