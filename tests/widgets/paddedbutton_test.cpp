/*
 * Checks that a button's size is its label plus padding, on the bare size function and on real
 * buttons, and that an ampersand in a title stays text.
 */
#include "widgets/paddedbutton.h"
#include "widgets/paddedlabelgeometry.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using namespace tarnel;

TEST(PaddedButton, PaddingWidensTheLabelOnBothSidesAndAddsEightAboveAndBelow)
{
    // Width gains the given padding twice and height a fixed 8 twice: 50 + 2 * 12 = 74 and 18 + 2
    // * 8 = 34.
    EXPECT_EQ(paddedButtonLabelSize(QSize(50, 18), 12), QSize(74, 34));
    EXPECT_EQ(paddedButtonLabelSize(QSize(50, 18), 16), QSize(82, 34));

    PaddedButton back(QStringLiteral("Back"), 12);
    PaddedButton wider(QStringLiteral("Back"), 16);
    EXPECT_EQ(wider.sizeHint().width() - back.sizeHint().width(), 8);
    EXPECT_EQ(wider.sizeHint().height(), back.sizeHint().height());
    EXPECT_GE(back.sizeHint().height(), back.fontMetrics().height() + 16);
    EXPECT_GE(back.sizeHint().width(), back.fontMetrics().horizontalAdvance(QStringLiteral("Back")) + 24);
}

TEST(PaddedButton, ShowsItsTitleInTheSubheadlineFontWithoutMnemonics)
{
    PaddedButton button(QStringLiteral("Save & Scan"), 12);
    // Qt takes a single & as a mnemonic marker, so the button's text holds it doubled.
    EXPECT_EQ(button.text(), QStringLiteral("Save && Scan"));
    EXPECT_EQ(button.title(), QStringLiteral("Save & Scan"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Save & Scan"));
    EXPECT_EQ(button.font().pixelSize(), 15);
    EXPECT_EQ(button.font().weight(), QFont::DemiBold);
}
