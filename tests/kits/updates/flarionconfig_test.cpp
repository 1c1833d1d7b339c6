/*
 * Pins down the value types that describe an update source: the product identity, the appcast
 * address built from it, the whole configuration, and the error and state values reported back.
 * Identity, appcast and configuration are made by functions that return either a value or an
 * ORVFlarionError, and the same slug normalising shows up in each of them. The tests therefore
 * check both what is stored and which error comes back. Equality gets as much attention, because
 * it takes in the channel and error texts but leaves out the logger.
 */
#include "kits/updates/flarionconfig.h"
#include "kits/updates/flarionstate.h"

#include "model/modelfixtures.h" // readable QString failures

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace orv;

// Whitespace at the ends, the no-break space included, is stripped and letters are lower-cased
// before the rule is applied, so "  Tarnel\n" is accepted as "tarnel". The length limit sits
// between 80 and 81 characters. A hyphen may be doubled inside but may not stand at either end,
// and a slug of one letter or digit is enough.
TEST(FlarionProductIdentity, SlugsAreNormalisedThenCheckedByTheRule)
{
    const struct {
        QString given;
        std::optional<QString> stored; // absent: invalidProductSlug
    } cases[] = {
        {"  Tarnel\n", "tarnel"},
        {"\u00A0DEV-Tools\t", "dev-tools"},
        {"a", "a"},
        {"7", "7"},
        {"a--b", "a--b"},
        {QString(80, 'x'), QString(80, 'x')},
        {QString(81, 'x'), std::nullopt},
        {QString::fromUtf16(u"\u212Aelvin"), "kelvin"},       // the Kelvin sign lower-cases to "k"
        {QString::fromUtf16(u"\u0130stanbul"), std::nullopt}, // "İ" lower-cases to "i" and a combining dot
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-tarnel", std::nullopt},
        {"tarnel-", std::nullopt},
        {"a..b", std::nullopt},
        {"a/b", std::nullopt},
        {"a\\b", std::nullopt},
        {"a_b", std::nullopt},
        {"a.b", std::nullopt},
        {"caf\u00E9", std::nullopt},
    };
    for (const auto &c : cases) {
        // Names the row in a failure message, since the rows share the same assertions.
        SCOPED_TRACE(c.given.toStdString());
        const auto identity = ORVFlarionProductIdentity::make(c.given, "Tarnel");
        if (c.stored) {
            // An ASSERT, because the next line reads the value and a refused identity has none. A
            // failure here leaves the test, so the rows after it do not run.
            ASSERT_TRUE(identity);
            EXPECT_EQ(identity->slug(), *c.stored);
        } else {
            ASSERT_FALSE(identity);
            EXPECT_EQ(identity.error(), ORVFlarionError::invalidProductSlug());
        }
    }
}

TEST(FlarionProductIdentity, DisplayNameIsTrimmedAndMustNotBeBlank)
{
    // Only the ends are trimmed: the space inside "Tarnel Pro" and its capitals are kept, unlike
    // in a slug.
    const auto trimmed = ORVFlarionProductIdentity::make("tarnel", "  Tarnel Pro \n");
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->displayName(), "Tarnel Pro");

    const auto blank = ORVFlarionProductIdentity::make("tarnel", " \n\t ");
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error(), ORVFlarionError::invalidProductDisplayName());

    // With both arguments bad, the slug's error is the one returned. Checking the name first would
    // change which error a caller sees.
    const auto bothBad = ORVFlarionProductIdentity::make("no/slug", " ");
    ASSERT_FALSE(bothBad);
    EXPECT_EQ(bothBad.error(), ORVFlarionError::invalidProductSlug());
}

TEST(FlarionAppcast, JoinsBasePathSlugAndFileWithSingleSlashes)
{
    // A base with or without its final slash must give the same address, and a path in the base is
    // kept: "/sub" and "/sub/" both lead to "/sub/tarnel/appcast.xml".
    const struct {
        const char *base;
        const char *feed;
    } cases[] = {
        {"https://dl.example.com", "https://dl.example.com/tarnel/appcast.xml"},
        {"https://dl.example.com/", "https://dl.example.com/tarnel/appcast.xml"},
        {"https://dl.example.com/sub", "https://dl.example.com/sub/tarnel/appcast.xml"},
        {"https://dl.example.com/sub/", "https://dl.example.com/sub/tarnel/appcast.xml"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base);
        // The slug is passed with spaces and a capital, so the address is right only if it is
        // built from the normalised slug rather than the argument.
        const auto appcast = ORVFlarionAppcast::make(QUrl(c.base), " Tarnel ", "stable");
        ASSERT_TRUE(appcast);
        EXPECT_EQ(appcast->productSlug(), "tarnel");
        EXPECT_EQ(appcast->url(), QUrl(c.feed));
    }
    // Dots and a slash break the slug rule, so a relative path is refused before it can become
    // part of an address.
    EXPECT_FALSE(ORVFlarionAppcast::make(QUrl("https://dl.example.com"), "../etc", "stable"));
}

TEST(FlarionAppcast, ChannelTakesNoPartInTheAddressButInEquality)
{
    // Everything but the channel is the same in both, so the inequality below can come from the
    // channel alone.
    const auto stable = ORVFlarionAppcast::make(ORVFlarion::defaultDownloadsBaseURL(), "tarnel", "stable");
    const auto beta = ORVFlarionAppcast::make(ORVFlarion::defaultDownloadsBaseURL(), "tarnel", "beta");
    ASSERT_TRUE(stable && beta);
    EXPECT_EQ(stable->url(), beta->url());
    EXPECT_NE(*stable, *beta);
    EXPECT_EQ(ORVFlarion::defaultDownloadsBaseURL().scheme(), "https");
    // With an empty path in the default base, the slug is the first path segment of a default feed
    // address.
    EXPECT_TRUE(ORVFlarion::defaultDownloadsBaseURL().path().isEmpty());
}

// Gives a configuration a logger that is not null and prints nothing, for comparison with one that
// has none.
struct SilentLogger final : ORVFlarionLogger {
    void debug(const QString &) override {}
    void info(const QString &) override {}
    void warning(const QString &) override {}
    void error(const QString &) override {}
};

TEST(FlarionConfig, ValidatedConfigBuildsTheFeedAddressAndEqualityIgnoresTheLogger)
{
    const auto withLogger = ORVFlarionConfig::validated(" Tarnel", "Tarnel", QUrl("https://dl.example.com/"), "beta",
                                                        true, false, 0, true, false, std::make_shared<SilentLogger>());
    ASSERT_TRUE(withLogger);
    EXPECT_EQ(withLogger->product.slug(), "tarnel");
    EXPECT_EQ(withLogger->appcastURL, QUrl("https://dl.example.com/tarnel/appcast.xml"));
    EXPECT_EQ(withLogger->checkInterval, 0) << "stored unchecked";
    EXPECT_TRUE(withLogger->sendsSystemProfile);

    // The copy differs from the original in its logger alone, which must not count. Changing one
    // ordinary field on that same copy then shows that the comparison still looks at the others.
    ORVFlarionConfig withoutLogger = *withLogger;
    withoutLogger.logger = nullptr;
    EXPECT_EQ(withoutLogger, *withLogger);
    withoutLogger.allowsPrereleaseUpdates = true;
    EXPECT_NE(withoutLogger, *withLogger);

    // A plain http base is stored as given; the update layer refuses it when it fetches.
    const auto plain = ORVFlarionConfig::validated("tarnel", "Tarnel", QUrl("http://dl.example.com"), "", true, false,
                                                   86400, false, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->appcastURL.scheme(), "http");

    // The error of the identity comes back unchanged from validated(), so a caller can tell a bad
    // name from a bad slug.
    const auto badName = ORVFlarionConfig::validated("tarnel", "  ", QUrl("https://dl.example.com"), "", true, false,
                                                     86400, false, false);
    ASSERT_FALSE(badName);
    EXPECT_EQ(badName.error(), ORVFlarionError::invalidProductDisplayName());
}

TEST(FlarionError, DescribesEachCaseInOneSentence)
{
    // Messages are inserted as they are, without trimming or a substitute for an empty one:
    // unknown(" ") ends in two spaces, one from the sentence and one from the message.
    const struct {
        ORVFlarionError error;
        QString description;
    } cases[] = {
        {ORVFlarionError::updateCheckFailed("offline"), "Update check failed: offline"},
        {ORVFlarionError::updateCheckFailed(""), "Update check failed: "},
        {ORVFlarionError::updateDownloadFailed("disk"), "Update download failed: disk"},
        {ORVFlarionError::updateInstallFailed("x"), "Update installation failed: x"},
        {ORVFlarionError::unknown(" "), "Update failed:  "},
        {ORVFlarionError::invalidProductSlug(), "The update product slug is invalid."},
        {ORVFlarionError::invalidProductDisplayName(), "The update product display name is invalid."},
        {ORVFlarionError::invalidAppcastURL(), "The update feed URL is invalid."},
        {ORVFlarionError::flarionUnavailable(), "The update system is unavailable."},
        {ORVFlarionError::cancelled(), "The update was cancelled."},
        {ORVFlarionError::checksTurnedOff(), "Update checks are turned off."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.error.errorDescription(), c.description);
    // Two errors are equal only if both case and message agree: the same case with another message
    // differs, and so does the same message "a" under another case.
    EXPECT_NE(ORVFlarionError::updateCheckFailed("a"), ORVFlarionError::updateCheckFailed("b"));
    EXPECT_NE(ORVFlarionError::updateCheckFailed("a"), ORVFlarionError::unknown("a"));
}

TEST(FlarionState, PayloadsCompareAsValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ORVFlarionState::updateAvailable(), ORVFlarionState::updateAvailable(std::nullopt));
    EXPECT_NE(ORVFlarionState::updateAvailable(), ORVFlarionState::updateAvailable("1.5"));
    EXPECT_NE(ORVFlarionState::updateAvailable("1.5"), ORVFlarionState::readyToInstall("1.5"));
    EXPECT_EQ(ORVFlarionState::downloading(0.5), ORVFlarionState::downloading(0.5));
    // NaN is unequal to itself, and the state keeps that rule. Code that compares states to detect
    // a change would see one each time while the progress is NaN.
    EXPECT_NE(ORVFlarionState::downloading(nan), ORVFlarionState::downloading(nan));
    EXPECT_EQ(ORVFlarionState::failed(ORVFlarionError::cancelled()),
              ORVFlarionState::failed(ORVFlarionError::cancelled()));
    EXPECT_NE(ORVFlarionState::failed(ORVFlarionError::unknown("a")),
              ORVFlarionState::failed(ORVFlarionError::unknown("b")));
    // A default-constructed state is idle, so a state member needs no initialiser to start there.
    EXPECT_EQ(ORVFlarionState(), ORVFlarionState::idle());
}

} // namespace
