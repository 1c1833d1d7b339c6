/*
 * Pins colours, fonts and the background gradient to literal values. Colours and fonts sit in
 * tables that pair an accessor's function pointer with its expected result, so one loop covers a
 * table and a trace names the row that failed. Further tests tie the colours to the kit palette,
 * the safety levels and a named resource. The gradient is checked both as an object and as painted
 * pixels.
 */
#include "kits/ui/tokens.h"
#include "model/enumerations.h"
#include "widgets/apptheme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// One row of the colour table. The accessor is kept as a pointer and called inside the test, not
// while the table is built.
struct ColorCase {
    const char *name;
    QColor (*read)();
    QRgb rgb;
    double alpha;
};

const ColorCase kColorCases[] = {
    {"windowFill", AppTheme::windowFill, 0x0B0D0E, 1},
    {"panelFill", AppTheme::panelFill, 0x121417, 1},
    {"cardFill", AppTheme::cardFill, 0x181A1D, 1},
    {"hoverFill", AppTheme::hoverFill, 0x23272E, 1},
    {"subtleFill", AppTheme::subtleFill, 0xFFFFFF, 0.05},
    {"hairline", AppTheme::hairline, 0xFFFFFF, 0.07},
    {"chartOutline", AppTheme::chartOutline, 0xFFFFFF, 0.12},
    {"controlEdge", AppTheme::controlEdge, 0x2A2520, 1},
    {"segmentHoverFill", AppTheme::segmentHoverFill, 0xFFFFFF, 0.06},
    {"textPrimary", AppTheme::textPrimary, 0xF4EFE6, 1},
    {"textSecondary", AppTheme::textSecondary, 0x9C9487, 1},
    {"textTertiary", AppTheme::textTertiary, 0x7A726A, 1},
    {"accent", AppTheme::accent, 0x5E7A9C, 1},
    {"safe", AppTheme::safe, 0x5FBF8B, 1},
    {"costly", AppTheme::costly, 0xE0B25C, 1},
    {"review", AppTheme::review, 0xDB9457, 1},
    {"protected", AppTheme::protectedColor, 0xC97A7A, 1},
};

TEST(AppTheme, ColorsHaveTheirValuesAndOpacities)
{
    for (const ColorCase &c : kColorCases) {
        SCOPED_TRACE(c.name);
        const QColor color = c.read();
        // QColor::rgb() reports an alpha byte of 0xFF whatever the opacity, so the mask drops it;
        // the table's values have a zero there.
        EXPECT_EQ(color.rgb() & 0xFFFFFF, c.rgb);
        // The tolerance is finer than 8-bit rounding: 0.07 kept as 18/255 would read as 0.0706,
        // about 0.0006 off, and fail.
        EXPECT_NEAR(color.alphaF(), c.alpha, 0.0005);
        EXPECT_EQ(c.read(), color) << "a second read gives the same colour";
    }
}

TEST(AppTheme, NeutralColorsAreTheKitPalette)
{
    EXPECT_EQ(AppTheme::windowFill(), orv::ORVColors::background);
    EXPECT_EQ(AppTheme::panelFill(), orv::ORVColors::panel);
    EXPECT_EQ(AppTheme::cardFill(), orv::ORVColors::panel2);
    EXPECT_EQ(AppTheme::controlEdge(), orv::ORVColors::line);
    EXPECT_EQ(AppTheme::segmentHoverFill(), orv::ORVColors::overlay);
    EXPECT_EQ(AppTheme::textPrimary(), orv::ORVColors::textPrimary);
    EXPECT_EQ(AppTheme::textSecondary(), orv::ORVColors::textSecondary);
    EXPECT_EQ(AppTheme::textTertiary(), orv::ORVColors::textTertiary);
}

TEST(AppTheme, EachSafetyLevelHasItsColor)
{
    EXPECT_EQ(AppTheme::color(SafetyLevel::safe), AppTheme::safe());
    EXPECT_EQ(AppTheme::color(SafetyLevel::rebuildableButCostly), AppTheme::costly());
    EXPECT_EQ(AppTheme::color(SafetyLevel::reviewFirst), AppTheme::review());
    EXPECT_EQ(AppTheme::color(SafetyLevel::protected_), AppTheme::protectedColor());
}

TEST(AppTheme, AccentIsTheNamedColorResource)
{
    const std::optional<QColor> named = namedColor(QStringLiteral("AccentColor"));
    // Stops here when the name is unknown, because the next line dereferences the optional.
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(*named, AppTheme::accent());
    EXPECT_FALSE(namedColor(QStringLiteral("NoSuchColor")).has_value());
}

struct FontCase {
    const char *name;
    QFont (*read)();
    int pixelSize;
    QFont::Weight weight;
};

const FontCase kFontCases[] = {
    {"largeTitle", AppTheme::largeTitleFont, 30, QFont::DemiBold},
    {"title", AppTheme::titleFont, 22, QFont::DemiBold},
    {"headline", AppTheme::headlineFont, 20, QFont::DemiBold},
    {"subheadline", AppTheme::subheadlineFont, 15, QFont::DemiBold},
    {"body", AppTheme::bodyFont, 13, QFont::Normal},
    {"caption", AppTheme::captionFont, 12, QFont::Normal},
    {"label", AppTheme::labelFont, 11, QFont::Medium},
};

TEST(AppTheme, TextFontsAreUprightInterAtPixelSizes)
{
    for (const FontCase &c : kFontCases) {
        SCOPED_TRACE(c.name);
        const QFont font = c.read();
        // QFontInfo describes the font really matched, while QFont only repeats the family asked
        // for, so Inter must be available where the test runs.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
        EXPECT_EQ(font.pixelSize(), c.pixelSize);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_FALSE(font.italic());
    }
}

TEST(AppTheme, MonoIsTheSystemFixedFontNotInter)
{
    const QFont mono = AppTheme::monoFont();
    EXPECT_EQ(mono.pixelSize(), 12);
    EXPECT_EQ(mono.weight(), QFont::Normal);
    EXPECT_NE(QFontInfo(mono).family(), QStringLiteral("Inter"));
    // Equal advances: fontconfig lacks the spacing flag of some monospaced
    // families (Noto Sans Mono), so QFontInfo::fixedPitch() cannot tell.
    const QFontMetricsF metrics(mono);
    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('M')));
}

TEST(AppTheme, GradientRunsTopCentreToBottomCentreBetweenTwoStops)
{
    const QRectF area(10, 20, 200, 100);
    const QLinearGradient gradient = AppTheme::backgroundGradient(area);
    // The x is the middle of the area, 10 + 200 / 2 = 110; y runs from its top, 20, to 20 + 100 =
    // 120.
    EXPECT_EQ(gradient.start(), QPointF(110, 20));
    EXPECT_EQ(gradient.finalStop(), QPointF(110, 120));
    ASSERT_EQ(gradient.stops().size(), 2);
    EXPECT_EQ(gradient.stops()[0], QGradientStop(0, QColor(0x10, 0x12, 0x16)));
    EXPECT_EQ(gradient.stops()[1], QGradientStop(1, QColor(0x0B, 0x0C, 0x0E)));
    // The lower stop differs from the window fill by a single step of green, 0x0C against 0x0D.
    EXPECT_NE(QColor(0x0B, 0x0C, 0x0E), AppTheme::windowFill());
}

TEST(AppTheme, GradientPaintsItsEndsAtTopAndBottom)
{
    QImage image(40, 400, QImage::Format_ARGB32);
    // Red is far from both stops, so an end left unpainted fails the checks below.
    image.fill(Qt::red);
    {
        // The painter has its own block so that it has finished with the image before pixels are
        // read.
        QPainter painter(&image);
        painter.fillRect(image.rect(), AppTheme::backgroundGradient(QRectF(image.rect())));
    }
    // No channel changes by more than 8 steps over the 400 rows, so the outermost rows still round
    // to the exact stop colours.
    EXPECT_EQ(image.pixelColor(20, 0), QColor(0x10, 0x12, 0x16));
    EXPECT_EQ(image.pixelColor(20, 399), QColor(0x0B, 0x0C, 0x0E));
    EXPECT_EQ(image.pixelColor(0, 0), image.pixelColor(39, 0)) << "the gradient is vertical";
}

} // namespace
