/*
 * Checks how a filter chip answers input and how it is drawn. The first test clicks the chip and
 * presses Space, then shows that its state moves when setOn() is called and not on the click. The
 * second compares an off and an on chip of the same title, using fillColor() to read one pixel of
 * each and colorDistance() to compare them.
 */
#include "widgets/filterchip.h"

#include "support/colordistance.h"
#include "widgets/apptheme.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::colorDistance;

namespace {

// The capsule's fill beside the text, composed over the window colour.
QColor fillColor(FilterChip &chip)
{
    QImage image(chip.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and a translucent chip would blend with them, so the
    // window colour has to go in first.
    image.fill(AppTheme::windowFill());
    chip.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Halfway into the left padding plus two pixels, at mid height, the sample misses both the
    // title and the chip's outer edge.
    return image.pixelColor(FilterChip::horizontalPadding / 2 + 2, chip.height() / 2);
}

} // namespace

TEST(FilterChip, ClickSignalsAndOnlyTheOwnerTurnsItOn)
{
    FilterChip chip(QStringLiteral("Safe & sound"), false);
    QSignalSpy clicks(&chip, &FilterChip::clicked);
    chip.resize(chip.sizeHint());
    QTest::mouseClick(&chip, Qt::LeftButton);
    QTest::keyClick(&chip, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
    // A click does not turn the chip on by itself.
    EXPECT_FALSE(chip.isOn());
    EXPECT_FALSE(chip.isChecked());
    EXPECT_EQ(chip.accessibleDescription(), QStringLiteral("Not selected"));
    // The title is painted as written, never as a mnemonic.
    EXPECT_TRUE(chip.text().isEmpty());
    EXPECT_EQ(chip.accessibleName(), QStringLiteral("Safe & sound"));

    chip.setOn(true);
    EXPECT_TRUE(chip.isChecked());
    EXPECT_EQ(chip.accessibleDescription(), QStringLiteral("Selected"));
}

TEST(FilterChip, OnChipIsTintedWithTheAccentAndSizedByItsPadding)
{
    FilterChip off(QStringLiteral("Review"), false);
    FilterChip on(QStringLiteral("Review"), true);
    EXPECT_EQ(on.sizeHint(), off.sizeHint());
    const QFontMetrics metrics(AppTheme::labelFont());
    EXPECT_GE(off.sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("Review")) + 24);
    EXPECT_GE(off.sizeHint().height(), metrics.height() + 12);
    off.resize(off.sizeHint());
    on.resize(on.sizeHint());

    const QColor offFill = fillColor(off);
    const QColor onFill = fillColor(on);
    EXPECT_LE(colorDistance(offFill, AppTheme::windowFill()), 14);
    // Accent at 16 % over the background leans towards the accent.
    const QColor accent = AppTheme::accent();
    EXPECT_LT(colorDistance(onFill, accent), colorDistance(offFill, accent));
    // Guards against a tint so faint that both chips look alike.
    EXPECT_GT(colorDistance(onFill, offFill), 4);
}
