/*
 * Pins the kit's design values: palette colours, the hex-to-colour rule, the spacing, radius and
 * motion scales, and the brand pack that supplies the accents. The palette is checked against a
 * table written out here, so a changed colour has to be changed in both places. The brand tests
 * share one process-wide current pack, which registerPack replaces and ORVColors::accent() reads,
 * so their results depend on what was registered before each check.
 */
#include "kits/ui/brandpack.h"
#include "kits/ui/tokens.h"
#include "pixels.h"

#include <gtest/gtest.h>

using namespace orv;
using orv::testing::KitTest;

namespace {

// One palette colour in the two forms the kit offers, next to the RGB value that both forms and
// the name table must agree on.
struct PaletteRow {
    const char *name;
    QColor color;
    QColor windowLevel;
    quint32 hex;
};

const PaletteRow kPalette[] = {
    {"background", ORVColors::background, ORVColors::backgroundNS, 0x0B0D0E},
    {"panel", ORVColors::panel, ORVColors::panelNS, 0x121417},
    {"panel2", ORVColors::panel2, ORVColors::panel2NS, 0x181A1D},
    {"line", ORVColors::line, ORVColors::lineNS, 0x2A2520},
    {"textPrimary", ORVColors::textPrimary, ORVColors::textPrimaryNS, 0xF4EFE6},
    {"textSecondary", ORVColors::textSecondary, ORVColors::textSecondaryNS, 0x9C9487},
    {"textTertiary", ORVColors::textTertiary, ORVColors::textTertiaryNS, 0x7A726A},
    {"warning", ORVColors::warning, ORVColors::warningNS, 0xD6A642},
    {"success", ORVColors::success, ORVColors::successNS, 0x7D8A4D},
    {"danger", ORVColors::danger, ORVColors::dangerNS, 0xB85C38},
    {"info", ORVColors::info, ORVColors::infoNS, 0x1B6B5E},
};

} // namespace

TEST(Tokens, PaletteMatchesItsTableInBothFormsAndInTheNameTable)
{
    // The names in kPalette are distinct, so equal sizes plus a match for each row below mean that
    // specHexes holds no further name.
    ASSERT_EQ(std::size(ORVColors::specHexes), std::size(kPalette));
    for (const PaletteRow &row : kPalette) {
        SCOPED_TRACE(row.name);
        // The table's values carry no alpha, so full opacity is put in the top byte: 0x0B0D0E
        // becomes 0xFF0B0D0E.
        const QColor expected(QRgb(0xFF000000u | row.hex));
        EXPECT_EQ(row.color, expected);
        EXPECT_EQ(row.windowLevel, expected);
        EXPECT_EQ(row.color.alpha(), 255);
        const auto entry = std::find_if(ORVColors::specHexes.begin(), ORVColors::specHexes.end(),
                                        [&](const auto &pair) { return pair.first == QLatin1StringView(row.name); });
        // Has to be fatal, because the next line dereferences the iterator.
        ASSERT_NE(entry, ORVColors::specHexes.end());
        EXPECT_EQ(entry->second, row.hex);
    }
    // These stay out of the name table: the overlay is translucent, which a plain RGB value cannot
    // express, and the accents change with the registered brand.
    for (const char *absent : {"overlay", "accent", "accentSecondary"}) {
        EXPECT_TRUE(std::none_of(ORVColors::specHexes.begin(), ORVColors::specHexes.end(), [&](const auto &pair) {
            return pair.first == QLatin1StringView(absent);
        })) << absent;
    }
}

TEST(Tokens, OverlayIsWhiteAtSixPercent)
{
    EXPECT_EQ(ORVColors::overlay.rgb() & 0xFFFFFF, 0xFFFFFFu);
    // The tolerance is tighter than an 8-bit alpha allows: 15 of 255 is about 0.0588, off by
    // 0.0012, and would fail.
    EXPECT_NEAR(ORVColors::overlay.alphaF(), 0.06, 0.0005);
}

TEST(Tokens, HexRuleIgnoresTheTopByteAndTakesAnOpacity)
{
    EXPECT_EQ(colorFromHex(0xFF5E7A9C), colorFromHex(0x5E7A9C));
    // The top byte 0xAB must not turn into the alpha, which comes from the second argument alone.
    // The rest splits into 0x5E = 94, 0x7A = 122 and 0x9C = 156.
    const QColor half = colorFromHex(0xAB5E7A9C, 0.5);
    EXPECT_EQ(half.red(), 94);
    EXPECT_EQ(half.green(), 122);
    EXPECT_EQ(half.blue(), 156);
    EXPECT_NEAR(half.alphaF(), 0.5, 0.001);
}

TEST(Tokens, SpacingAndRadiiGrowStepByStepOnTheTwoPointGrid)
{
    const int spacing[] = {ORVSpacing::xxs, ORVSpacing::xs, ORVSpacing::sm,  ORVSpacing::md,
                           ORVSpacing::lg,  ORVSpacing::xl, ORVSpacing::xxl, ORVSpacing::xxxl};
    for (std::size_t i = 0; i < std::size(spacing); ++i) {
        EXPECT_EQ(spacing[i] % 2, 0) << i;
        // The first step has no predecessor to compare with.
        if (i > 0) {
            EXPECT_GT(spacing[i], spacing[i - 1]) << i;
        }
    }
    const qreal radii[] = {ORVRadius::sm, ORVRadius::md, ORVRadius::lg, ORVRadius::pill};
    for (std::size_t i = 1; i < std::size(radii); ++i)
        EXPECT_GT(radii[i], radii[i - 1]) << i;
    EXPECT_LT(ORVMotion::quickFade, ORVMotion::pageFade);
}

TEST(Tokens, MotionSecondsRoundToTheNearestMillisecond)
{
    // The cases on either side of a half tell rounding from truncation: 0.0006 s is 0.6 ms and
    // gives 1, and 0.2496 s is 249.6 ms and gives 250, not 249.
    const std::pair<double, int> cases[] = {
        {0, 0}, {0.0004, 0}, {0.0006, 1}, {0.2, 200}, {0.2496, 250}, {0.36, 360}, {1.5, 1500},
    };
    for (const auto &[seconds, milliseconds] : cases)
        EXPECT_EQ(ORVMotion::milliseconds(seconds), milliseconds) << seconds;
}

using BrandPack = KitTest;

TEST_F(BrandPack, PlaceholderIsCurrentUntilARegistration)
{
    // Read before this test registers anything, so it holds only while no pack from another test
    // is still current.
    const ORVBrandPack pack = ORVBrandPack::current();
    EXPECT_EQ(pack.slug, QStringLiteral("placeholder"));
    EXPECT_EQ(pack.displayName, QStringLiteral("ORV Labs"));
    EXPECT_EQ(pack.accent, colorFromHex(0x9C9487));
    EXPECT_EQ(pack.accentSecondary, colorFromHex(0xD6A642));
    EXPECT_EQ(pack.accentHex, 0x9C9487u);
    EXPECT_TRUE(pack.appIcon.isNull());
    EXPECT_TRUE(pack.heritageIllustration.isNull());
    EXPECT_FALSE(pack.originText.has_value());
    EXPECT_EQ(pack.originTitle, QStringLiteral("A small note from home"));
    EXPECT_EQ(pack.rootsText, QStringLiteral("Roots matter."));
    EXPECT_FALSE(pack.tagline.has_value());
    EXPECT_EQ(ORVColors::accent(), colorFromHex(0x9C9487));
    EXPECT_EQ(ORVColors::accentSecondary(), colorFromHex(0xD6A642));
}

TEST_F(BrandPack, RegistrationFromValuesKeepsTheFullHexAndTheKitsOwnNoteTexts)
{
    // The accent has a non-zero top byte on purpose: the colour drops it, while accentHex keeps
    // the number as given. The image name matches nothing, which must leave a null illustration
    // and not stop the registration.
    ORVBrandPack::registerPack(QStringLiteral("tarnel"), QStringLiteral("Tarnel"), 0x7F5E7A9C, 0xD6A642,
                               QStringLiteral("no-such-image"), QStringLiteral("Made at home."), std::nullopt);
    const ORVBrandPack pack = ORVBrandPack::current();
    EXPECT_EQ(pack.slug, QStringLiteral("tarnel"));
    EXPECT_EQ(pack.accent, colorFromHex(0x5E7A9C));
    EXPECT_EQ(pack.accentHex, 0x7F5E7A9Cu);
    EXPECT_EQ(pack.accentNS(), colorFromHex(0x5E7A9C));
    EXPECT_TRUE(pack.heritageIllustration.isNull());
    EXPECT_EQ(pack.originText, QStringLiteral("Made at home."));
    EXPECT_EQ(pack.originTitle, QStringLiteral("A small note from home"));
    EXPECT_EQ(pack.rootsText, QStringLiteral("Roots matter."));
    EXPECT_EQ(ORVColors::accent(), colorFromHex(0x5E7A9C));
    EXPECT_EQ(ORVColors::accentNS(), colorFromHex(0x5E7A9C));

    // A second registration replaces the whole pack, so the first one's origin text must not
    // linger when this one gives none.
    ORVBrandPack::registerPack(QStringLiteral("second"), QStringLiteral("Second"), 0x112233, 0x445566, std::nullopt,
                               std::nullopt, QStringLiteral("Tag"));
    const ORVBrandPack second = ORVBrandPack::current();
    EXPECT_EQ(second.slug, QStringLiteral("second"));
    EXPECT_EQ(second.accentSecondary, colorFromHex(0x445566));
    EXPECT_FALSE(second.originText.has_value());
    EXPECT_EQ(second.tagline, QStringLiteral("Tag"));
}

TEST_F(BrandPack, WindowLevelAccentFallsBackToColourThenSystemGrey)
{
    // Changes a local pack without registering it, so the current brand stays as it is.
    ORVBrandPack pack = ORVBrandPack::placeholder();
    pack.accentHex.reset();
    pack.accent = colorFromHex(0x123456);
    EXPECT_EQ(pack.accentNS(), colorFromHex(0x123456));
    // A default QColor is invalid, which leaves neither a hex nor a colour to use and brings in
    // the grey.
    pack.accent = QColor();
    EXPECT_EQ(pack.accentNS(), colorFromHex(kSystemGrayHex));
}

TEST_F(BrandPack, NamedImageLookUpRefusesNamesThatLeaveItsFolders)
{
    // Parent-folder steps, a bare ".." and a null name each have to end in a null image.
    EXPECT_TRUE(ORVBrandPack::lookUpNamedImage(QStringLiteral("../../etc/passwd")).isNull());
    EXPECT_TRUE(ORVBrandPack::lookUpNamedImage(QStringLiteral("..")).isNull());
    EXPECT_TRUE(ORVBrandPack::lookUpNamedImage(QString()).isNull());
}
