/*
 * Builds the UI kit's widgets one at a time and checks them from outside: size hints against font
 * metrics, clicks through signal spies, and looks by rendering onto a known backdrop and reading
 * single pixels. Expected colours are computed by compositing the translucent fill or border over
 * what lies beneath it, with a small tolerance for rounding. The registered brand pack is shared
 * state that decides the accent and the fallback texts, so tests that need the Tarnel accent
 * register it before they build the widget. Several test suites are aliases of one fixture and
 * differ only in name.
 */
#include "kits/ui/badge.h"
#include "kits/ui/brandviews.h"
#include "kits/ui/button.h"
#include "kits/ui/capsule.h"
#include "kits/ui/card.h"
#include "kits/ui/fields.h"
#include "kits/ui/fonts.h"
#include "kits/ui/listrow.h"
#include "kits/ui/orvemptystate.h"
#include "kits/ui/plainbutton.h"
#include "kits/ui/sectionheader.h"
#include "pixels.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace orv;
using namespace orv::testing;

namespace {

// A point inside the body, away from the label and the rounded corners.
QPoint fillSample(const ORVButton &button)
{
    // Four pixels in is still within the horizontal padding, which is 12 at the smallest size, so
    // the sample cannot hit a glyph. Half the height keeps it off the corners.
    const QRectF body = button.bodyRect();
    return QPoint(int(body.left() + 4), int(body.center().y()));
}

// The fixed height lets callers predict the height of the card or row around it. The label is
// created without a parent, and each caller hands it straight to a card or row.
QLabel *fixedLabel(int height)
{
    auto *label = new QLabel(QStringLiteral("content"));
    label->setFixedHeight(height);
    return label;
}

} // namespace

using Button = KitTest;

// Checks font, padding and minimum height for each size, then derives the size hint from them.
TEST_F(Button, GeometryFollowsTheSizeTable)
{
    struct Row {
        ORVButtonSize size;
        int padding;
        int minimumHeight;
        int fontSize;
        int weight;
    };
    const Row rows[] = {
        {ORVButtonSize::sm, 12, 24, 12, QFont::Medium},
        {ORVButtonSize::md, 16, 32, 14, QFont::Medium},
        {ORVButtonSize::lg, 20, 40, 16, QFont::DemiBold},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.size));
        ORVButton button(ORVButtonVariant::primary, row.size, QStringLiteral("Scan"));
        // QFontInfo reports the font that was really matched, while QFont would only repeat the
        // request. If Inter were not loaded, the family check would fail here instead of passing
        // on a substitute.
        const QFontInfo info(button.font());
        EXPECT_EQ(info.family(), QStringLiteral("Inter"));
        EXPECT_EQ(info.pixelSize(), row.fontSize);
        EXPECT_EQ(info.weight(), row.weight);

        const QFontMetrics metrics(button.font());
        const int textWidth = metrics.horizontalAdvance(QStringLiteral("Scan"));
        const QSize hint = button.sizeHint();
        // The hint covers more than the painted body: a ring margin on each side is reserved for
        // the focus ring. For the medium size the width is the text plus 32 plus two margins, and
        // the height is 32 or the font's height, whichever is larger, plus two margins.
        EXPECT_EQ(hint.width(), textWidth + 2 * row.padding + 2 * kButtonRingMargin);
        EXPECT_EQ(hint.height(), std::max(row.minimumHeight, metrics.height()) + 2 * kButtonRingMargin);
        button.resize(hint);
        EXPECT_GE(button.bodyRect().height(), row.minimumHeight);
    }
}

// A custom label font must change only the text's measurements. With a 30 pixel font on a small
// button the side padding stays 12, and the height follows the font once that is taller than the
// minimum of 24.
TEST_F(Button, OwnLabelFontIsKeptWhilePaddingAndHeightFollowTheSize)
{
    ORVButton button(ORVButtonVariant::secondary, ORVButtonSize::sm, QStringLiteral("Go"));
    QFont big = ORVFonts::body(30, QFont::Bold);
    button.setLabelFont(big);
    const QFontMetrics metrics(big);
    EXPECT_EQ(button.sizeHint(),
              QSize(metrics.horizontalAdvance(QStringLiteral("Go")) + 2 * 12, std::max(24, metrics.height()))
                  + QSize(2 * kButtonRingMargin, 2 * kButtonRingMargin));
}

// A button is never narrower than its title unless asked: then it may
// shrink to "…" and draws the title shortened to fit, whole again once wide.
TEST_F(Button, AnElidingTitleShortensOnlyWhenTheButtonIsNarrowerThanIt)
{
    ORVButton button(ORVButtonVariant::primary, ORVButtonSize::md,
                     QStringLiteral("Move selected in this project to Trash"));
    // By default the minimum equals the full hint, so a layout cannot squeeze the title. Eliding
    // lowers the minimum width alone; the height must stay the same.
    EXPECT_EQ(button.minimumSizeHint(), button.sizeHint());
    button.setTitleElides(true);
    EXPECT_LT(button.minimumSizeHint().width(), button.sizeHint().width() / 4);
    EXPECT_EQ(button.minimumSizeHint().height(), button.sizeHint().height());

    button.resize(button.sizeHint());
    EXPECT_EQ(button.shownTitle(), button.text());
    button.resize(button.sizeHint().width() / 2, button.sizeHint().height());
    const QString shown = button.shownTitle();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << qPrintable(shown);
    // Without its last character, the ellipsis, the shown text must be a prefix of the title: the
    // cut is at the end, not in the middle.
    EXPECT_TRUE(button.text().startsWith(shown.chopped(1))) << qPrintable(shown);
    // The room for text is the body less the padding on both sides, 32 pixels in all at the medium
    // size.
    const int room = int(button.bodyRect().width()) - 2 * buttonMetrics(ORVButtonSize::md).horizontalPadding;
    EXPECT_LE(QFontMetrics(button.font()).horizontalAdvance(shown), room);
}

TEST_F(Button, FillPerVariantAtRestAndHovered)
{
    // The accent rows compare with this pack's colour, so it has to be registered before the
    // buttons are built and drawn.
    registerTarnelBrand();
    const QColor accent = colorFromHex(0x5E7A9C);
    struct Row {
        ORVButtonVariant variant;
        bool hovered;
        QColor fill;
    };
    const Row rows[] = {
        {ORVButtonVariant::primary, false, accent},
        {ORVButtonVariant::primary, true, withOpacity(accent, 0.85)},
        {ORVButtonVariant::secondary, false, ORVColors::panel2},
        {ORVButtonVariant::secondary, true, withOpacity(ORVColors::panel2, 0.95)},
        {ORVButtonVariant::ghost, false, Qt::transparent},
        {ORVButtonVariant::ghost, true, ORVColors::overlay},
        {ORVButtonVariant::danger, false, ORVColors::danger},
        {ORVButtonVariant::danger, true, withOpacity(ORVColors::danger, 0.85)},
    };
    // A light backdrop makes the translucent fills tell apart from opaque ones.
    const QColor backdrop(200, 200, 200);
    // Each fill is composited over the backdrop before comparing. For the hovered primary button
    // the red channel is 94 × 0.85 + 200 × 0.15, about 110, against 94 at rest, well beyond the
    // tolerance of 2. The sample is taken straight after the enter event, so the hovered rows hold
    // only while the fade is not running.
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << int(row.variant) << (row.hovered ? " hovered" : " at rest"));
        ORVButton button(row.variant, ORVButtonSize::md, QStringLiteral("Clean"));
        button.resize(button.sizeHint());
        if (row.hovered)
            sendEnter(&button);
        EXPECT_EQ(button.isHovered(), row.hovered);
        const QImage image = renderOn(&button, backdrop);
        EXPECT_COLOR_NEAR(pixel(image, fillSample(button)), composite(row.fill, backdrop), 2);
    }
}

// Holds the mouse button down between two renders, so the same pixels can be compared at rest and
// pressed. The release at the end must bring the scale back to exactly 1.
TEST_F(Button, PressingScalesWithoutChangingTheFill)
{
    ORVButton button(ORVButtonVariant::danger, ORVButtonSize::lg, QStringLiteral("Delete"));
    button.resize(button.sizeHint());
    const QImage atRest = renderOn(&button);
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_DOUBLE_EQ(button.currentScale(), kButtonPressedScale);
    const QImage held = renderOn(&button);
    // Eight pixels below the centre is still inside the shrunken body, whose height is at least 40
    // × 0.95 = 38, so the pixel shows the fill and not the surroundings.
    EXPECT_COLOR_NEAR(pixel(held, button.bodyRect().center() + QPointF(-20, 8)), ORVColors::danger, 2);
    // The body's left edge moves inwards by 5 % of half the width.
    const QPoint edge(int(button.bodyRect().left() + 1), int(button.bodyRect().center().y()));
    // A body 100 pixels wide pulls in 2.5 pixels on each side, so the column one pixel inside the
    // resting edge turns from fill to background.
    EXPECT_COLOR_NEAR(pixel(atRest, edge), ORVColors::danger, 2);
    EXPECT_COLOR_NEAR(pixel(held, edge), ORVColors::background, 2);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
}

TEST_F(Button, KeyboardFocusDrawsAnAccentRingTwoPixelsOutside)
{
    QWidget window;
    auto *button = new ORVButton(ORVButtonVariant::primary, ORVButtonSize::md, QStringLiteral("Next"), &window);
    button->resize(button->sizeHint());
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The sample lies outside the body but inside the widget, in the margin that the size hint
    // reserves for the ring.
    const QPoint ringCentre(int(button->bodyRect().left() - kFocusRingOffset), int(button->bodyRect().center().y()));
    // Showing the window may already have given the button the focus, so it is dropped first to
    // get a picture without the ring.
    button->clearFocus();
    EXPECT_COLOR_NEAR(pixel(renderOn(button), ringCentre), ORVColors::background, 2);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_COLOR_NEAR(pixel(renderOn(button), ringCentre), ORVColors::accent(), 2);
}

TEST_F(Button, DisabledButtonIsDrawnAtFortyPercent)
{
    QWidget surrounding;
    auto *button = new ORVButton(ORVButtonVariant::danger, ORVButtonSize::md, QStringLiteral("Stop"), &surrounding);
    // Disables the parent rather than the button: Qt passes the state down to children, and the
    // button has to draw itself faded in that case too.
    surrounding.setEnabled(false);
    button->resize(button->sizeHint());
    const QImage image = renderOn(button);
    EXPECT_COLOR_NEAR(pixel(image, fillSample(*button)),
                      composite(withOpacity(ORVColors::danger, 0.4), ORVColors::background), 2);
}

TEST_F(Button, HoverFadesOverTheQuickFadeDuration)
{
    // The fade exists only with animations on. With them off, the hovered fill would be there at
    // once and the first check below, which still expects the resting colour, would fail.
    ORVMotion::setAnimationsEnabled(true);
    ORVButton button(ORVButtonVariant::primary, ORVButtonSize::md, QStringLiteral("Fade"));
    button.resize(button.sizeHint());
    const QColor backdrop(255, 255, 255);
    sendEnter(&button);
    EXPECT_COLOR_NEAR(pixel(renderOn(&button, backdrop), fillSample(button)), ORVColors::accent(), 3);
    const QColor faded = composite(withOpacity(ORVColors::accent(), 0.85), backdrop);
    // Renders again on each poll until the colour arrives, so the test depends on the end state
    // and not on the exact length of the fade. The long limit only matters on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return tarnel::testing::colorDistance(pixel(renderOn(&button, backdrop), fillSample(button)), faded) <= 2;
        },
        10'000));
    EXPECT_COLOR_NEAR(pixel(renderOn(&button, backdrop), fillSample(button)), faded, 2);
}

// An exact count of two shows that press and release together report one click, not one each.
TEST_F(Button, ClickedOncePerClick)
{
    ORVButton button(ORVButtonVariant::ghost, ORVButtonSize::sm, QStringLiteral("Run"));
    QSignalSpy clicks(&button, &ORVButton::clicked);
    button.resize(button.sizeHint());
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicks.count(), 2);
}

using BadgeAndCard = KitTest;

// Samples two places per variant: the fill inside the capsule, and the row just above it where the
// hairline spills over.
TEST_F(BadgeAndCard, BadgeFillsPerVariantAndItsOutlineReachesBeyondTheFill)
{
    struct Row {
        ORVBadgeVariant variant;
        QColor fill;
        QColor border;
    };
    const Row rows[] = {
        {ORVBadgeVariant::neutral, ORVColors::panel2, ORVColors::line},
        {ORVBadgeVariant::accent, withOpacity(ORVColors::accent(), 0.12), withOpacity(ORVColors::accent(), 0.4)},
        {ORVBadgeVariant::success, withOpacity(ORVColors::success, 0.12), withOpacity(ORVColors::success, 0.4)},
        {ORVBadgeVariant::warning, withOpacity(ORVColors::warning, 0.12), withOpacity(ORVColors::warning, 0.4)},
        {ORVBadgeVariant::danger, withOpacity(ORVColors::danger, 0.12), withOpacity(ORVColors::danger, 0.4)},
    };
    const QColor backdrop(255, 255, 255);
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.variant));
        ORVBadge badge(QStringLiteral("Idle"), row.variant);
        const QImage image = renderOn(&badge, backdrop);
        const QRectF capsule = badge.capsuleRect();
        // Half the capsule's height from the left is where the rounded end has finished, and two
        // pixels below the top keeps clear of the text.
        EXPECT_COLOR_NEAR(pixel(image, QPointF(capsule.left() + capsule.height() / 2, capsule.top() + 2)),
                          composite(row.fill, backdrop), 2);
        // The row above the capsule holds only the outer quarter pixel of
        // the hairline: tinted towards the border, never left blank.
        const QColor outside = pixel(image, QPoint(int(capsule.center().x()), int(capsule.top()) - 1));
        const QColor expected = composite(withOpacity(row.border, 0.25), backdrop);
        EXPECT_COLOR_NEAR(outside, expected, 3);
        // The tolerance above could let a very faint tint pass as blank, so this also demands some
        // difference from the bare backdrop.
        EXPECT_GT(colorDistance(outside, backdrop), 0);
    }
}

// The added numbers are totals for two sides: 16 is 8 of padding left and right, 4 is 2 above and
// below, and each 2 is one pixel per side for the hairline.
TEST_F(BadgeAndCard, BadgeSizeIsItsPaddedText)
{
    ORVBadge badge(QStringLiteral("Up to date"), ORVBadgeVariant::success);
    const QFontMetrics metrics(ORVFonts::body(11, QFont::Medium));
    EXPECT_EQ(badge.sizeHint(),
              QSize(metrics.horizontalAdvance(QStringLiteral("Up to date")) + 16 + 2, metrics.height() + 4 + 2));
}

// The metrics are side padding 8, vertical padding 4 and spacing 5. The taller part sets the
// height: 14 + 2 × 4 = 22. The icon is centred at (22 − 10) / 2 = 6, and the text starts at 8 + 10
// + 5 = 23. Without an icon the spacing goes too, leaving 8 + 40 + 8 = 56.
TEST(CapsuleGeometry, PartsCentredBetweenMargins)
{
    const ORVCapsuleLayout both = layOutCapsule(QSizeF(10, 10), QSizeF(40, 14), ORVCapsuleMetrics{8, 4, 5});
    EXPECT_EQ(both.size, QSizeF(8 + 10 + 5 + 40 + 8, 22));
    EXPECT_EQ(both.iconRect, QRectF(8, 6, 10, 10));
    EXPECT_EQ(both.textRect, QRectF(23, 4, 40, 14));

    const ORVCapsuleLayout textOnly = layOutCapsule(QSizeF(), QSizeF(40, 14), ORVCapsuleMetrics{8, 4, 5});
    EXPECT_EQ(textOnly.size, QSizeF(56, 22)) << "no spacing without an icon";
    EXPECT_TRUE(textOnly.iconRect.isNull());
}

// The one capsule behind the kit's badge and the application's pills: its
// size is its layout (plus a pixel of room for a hairline on the edge), and
// its border lies inside the capsule or half outside it.
TEST_F(BadgeAndCard, CapsuleSizeAndBorderFollowItsBorderKind)
{
    struct Row {
        const char *name;
        std::optional<QColor> border;
        ORVCapsuleBorder kind;
        int room;              // around the capsule, per side
        bool topRowIsBorder;   // the capsule's own top row shows (part of) the border
        bool rowAboveIsTinted; // the row above the capsule shows part of it
    };
    const QColor fill(40, 60, 90);
    const QColor line(250, 200, 40);
    const Row rows[] = {
        {"no border", std::nullopt, ORVCapsuleBorder::inside, 0, false, false},
        {"inside", line, ORVCapsuleBorder::inside, 0, true, false},
        {"hairline", line, ORVCapsuleBorder::hairline, 1, true, true},
    };
    const QColor backdrop(255, 255, 255);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ORVCapsule::Style style;
        style.text = QStringLiteral("3 projects");
        style.foreground = ORVColors::textPrimary;
        style.fill = fill;
        style.border = row.border;
        style.borderKind = row.kind;
        ORVCapsule capsule(style);
        const QSizeF laidOut = capsule.pillLayout().size;
        // The layout is fractional while a widget's size is whole pixels, so it is rounded up;
        // rounding down could cut the text.
        EXPECT_EQ(capsule.sizeHint(), QSize(int(std::ceil(laidOut.width())) + 2 * row.room,
                                            int(std::ceil(laidOut.height())) + 2 * row.room));

        // The capsule sits in a larger parent because, without room of its own, its top row is the
        // widget's top row. The ten pixel margin gives the render a row above it to sample.
        QWidget table;
        auto *layout = new QVBoxLayout(&table);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(&capsule, 0, Qt::AlignLeft);
        table.resize(200, 60);
        const QImage image = renderOn(&table, backdrop);
        const QRectF rect = capsule.capsuleRect().translated(capsule.pos());
        EXPECT_EQ(capsule.capsuleRect().topLeft(), QPointF(row.room, row.room));
        // One full height from the left is past the rounded end, so both samples lie on the
        // straight part of the top edge.
        const int x = int(rect.left() + rect.height());
        const QColor top = pixel(image, QPoint(x, int(rect.top())));
        const QColor above = pixel(image, QPoint(x, int(rect.top()) - 1));
        EXPECT_EQ(colorDistance(top, fill) > 20, row.topRowIsBorder);
        EXPECT_EQ(colorDistance(above, backdrop) > 0, row.rowAboveIsTinted);
        // The capsule lives on the stack and was declared before its parent, so the parent is
        // destroyed first and would delete it as a child. It must be detached before the scope
        // ends.
        layout->removeWidget(&capsule);
        capsule.setParent(nullptr);
    }
}

TEST_F(BadgeAndCard, AccentBadgeTakesThePackCurrentWhenBuilt)
{
    // Both badges are rendered after the brand changes, yet the first must keep the old accent:
    // the colour is fixed at construction. Over white the red channels come to about 243 and 236,
    // far enough apart for the tolerance of 2.
    ORVBadge before(QStringLiteral("Beta"), ORVBadgeVariant::accent);
    registerTarnelBrand();
    ORVBadge after(QStringLiteral("Beta"), ORVBadgeVariant::accent);
    // The capsule starts one pixel in and its padding is 8, so the text begins at x = 9 and x = 7
    // is still plain fill.
    const QPointF textFree(3 + 4, 4);
    const QColor beforeFill = pixel(renderOn(&before, Qt::white), textFree);
    const QColor afterFill = pixel(renderOn(&after, Qt::white), textFree);
    EXPECT_COLOR_NEAR(beforeFill, composite(withOpacity(colorFromHex(0x9C9487), 0.12), Qt::white), 2);
    EXPECT_COLOR_NEAR(afterFill, composite(withOpacity(colorFromHex(0x5E7A9C), 0.12), Qt::white), 2);
}

TEST_F(BadgeAndCard, CardBorderFollowsThePointerOnlyWithHoverOn)
{
    registerTarnelBrand();
    for (const bool hover : {false, true}) {
        SCOPED_TRACE(hover);
        ORVCard card(ORVSpacing::lg, hover, fixedLabel(20));
        card.resize(200, 80);
        // Halfway down the left side of an 80 pixel high card, where the border runs straight and
        // no corner interferes.
        const QPoint edge(0, 40);
        const QColor atRest = pixel(renderOn(&card), edge);
        // The border is clipped with the card: only its inner quarter pixel
        // shows, over the panel fill.
        EXPECT_COLOR_NEAR(atRest, composite(withOpacity(ORVColors::line, 0.25), ORVColors::panel2), 2);
        sendEnter(&card);
        // With hover off the card must ignore the pointer altogether, in its state as well as in
        // its look; the exact comparison below allows no change at all.
        EXPECT_EQ(card.isHovered(), hover);
        const QColor hovered = pixel(renderOn(&card), edge);
        if (hover)
            EXPECT_GT(hovered.blue(), atRest.blue() + 2) << "the border turns towards the accent";
        else
            EXPECT_COLOR_NEAR(hovered, atRest, 0);
        EXPECT_EQ(card.borderColor(), hover ? withOpacity(ORVColors::accent(), 0.4) : ORVColors::line);
        sendLeave(&card);
        EXPECT_COLOR_NEAR(pixel(renderOn(&card), edge), atRest, 2);
    }
}

TEST_F(BadgeAndCard, CardPadsItsContentAndFillsWithPanel2)
{
    ORVCard card(ORVSpacing::xl, false, fixedLabel(20));
    card.resize(card.sizeHint());
    // Showing the card runs its layout; before that the content's geometry is not yet set.
    card.show();
    EXPECT_EQ(card.content()->geometry().topLeft(), QPoint(24, 24));
    // The content is 20 high and the padding 24 above and below, 68 in all.
    EXPECT_EQ(card.sizeHint().height(), 20 + 2 * 24);
    EXPECT_COLOR_NEAR(pixel(renderOn(&card), QPoint(10, 10)), ORVColors::panel2, 1);
    // Outside the rounded corner the card leaves its surroundings alone.
    EXPECT_COLOR_NEAR(pixel(renderOn(&card), QPoint(0, 0)), ORVColors::background, 2);
}

TEST_F(BadgeAndCard, CardWithoutPaddingRoundsOffItsContentsCorners)
{
    auto *fill = new QLabel;
    // Without padding the red label covers the whole card, right into its corners. The corner
    // pixels can show the background only if the content is clipped to the card's rounded shape.
    fill->setAutoFillBackground(true);
    QPalette palette = fill->palette();
    palette.setColor(QPalette::Window, Qt::red);
    fill->setPalette(palette);
    ORVCard card(0, false, fill);
    card.resize(200, 80);
    card.show();
    const QImage image = renderOn(&card);
    EXPECT_COLOR_NEAR(pixel(image, QPoint(100, 40)), Qt::red, 0);
    EXPECT_COLOR_NEAR(pixel(image, QPoint(0, 0)), ORVColors::background, 2);
    EXPECT_COLOR_NEAR(pixel(image, QPoint(199, 79)), ORVColors::background, 2);
}

TEST_F(BadgeAndCard, CardOutlivesContentDeletedByItsOwner)
{
    ORVCard card(0, false, fixedLabel(20));
    card.resize(200, 80);
    card.show();
    // The content may be deleted behind the card's back. The card then has to report null, survive
    // a resize that would otherwise touch the dead widget, and accept new content.
    delete card.content();
    EXPECT_EQ(card.content(), nullptr);
    card.resize(220, 90); // clips the content's corners, if any
    card.setContent(fixedLabel(20));
    EXPECT_NE(card.content(), nullptr);
}

using Rows = KitTest;

TEST_F(Rows, ListRowKeepsItsMinimumHeightAndDrawsTheSeparatorOnlyWhenAsked)
{
    struct Row {
        int contentHeight;
        bool separator;
        int expectedHeight;
    };
    // The height is the larger of the content and the minimum of 44, plus one for the separator:
    // 20 gives 44 or 45, and 60 gives 60 or 61. The separator adds to the minimum instead of
    // taking from it.
    const Row rows[] = {{20, false, 44}, {20, true, 45}, {60, false, 60}, {60, true, 61}};
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.contentHeight << (row.separator ? " with" : " without"));
        ORVListRow listRow(44, row.separator);
        listRow.addContent(fixedLabel(row.contentHeight));
        listRow.resize(300, listRow.sizeHint().height());
        EXPECT_EQ(listRow.height(), row.expectedHeight);
        const QImage image = renderOn(&listRow, Qt::white);
        // Two pixels from the left lies outside the content's inset of 16, so this also shows that
        // the separator starts further out than the content.
        const QColor bottom = pixel(image, QPoint(2, listRow.height() - 1));
        if (row.separator)
            EXPECT_COLOR_NEAR(bottom, composite(withOpacity(ORVColors::line, 0.5), Qt::white), 2);
        else
            EXPECT_COLOR_NEAR(bottom, Qt::white, 0);
    }
}

TEST_F(Rows, ListRowInsetsItsContentSixteenPixels)
{
    ORVListRow row(44, true);
    auto *label = fixedLabel(20);
    row.addContent(label);
    row.addStretch();
    row.resize(300, row.sizeHint().height());
    row.show();
    EXPECT_EQ(label->x(), 16);
    // The content is centred within the 44 pixels, which puts a 20 pixel label at 12.
    EXPECT_EQ(label->y(), (44 - 20) / 2);
}

TEST_F(Rows, SectionHeaderActionRunsOncePerClickInThePackAccent)
{
    registerTarnelBrand();
    ORVSectionHeader header(QStringLiteral("DIAGNOSTICS"), ORVSectionHeader::Action{QStringLiteral("Copy")});
    QSignalSpy taps(&header, &ORVSectionHeader::actionTriggered);
    header.resize(300, header.sizeHint().height());
    header.show();
    // The lookup goes by object name, so renaming the button inside the header breaks this test.
    auto *action = header.findChild<ORVPlainButton *>(QStringLiteral("ORVSectionHeader.action"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->color(), colorFromHex(0x5E7A9C));
    EXPECT_GT(action->x(), header.titleLabel()->geometry().right());
    QTest::mouseClick(action, Qt::LeftButton);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(taps.count(), 2);
    // A click on the title must not count as the action, so the total stays at two.
    QTest::mouseClick(header.titleLabel(), Qt::LeftButton);
    EXPECT_EQ(taps.count(), 2);

    ORVSectionHeader plain(QStringLiteral("UPDATES"));
    EXPECT_EQ(plain.actionButton(), nullptr);
    EXPECT_EQ(plain.titleLabel()->textFormat(), Qt::PlainText);
}

using Fields = KitTest;

TEST_F(Fields, SearchFieldShowsTheClearButtonOnlyWithText)
{
    ORVSearchField field(QStringLiteral("Search artefacts"));
    field.resize(300, field.sizeHint().height());
    field.show();
    EXPECT_GE(field.height(), kFieldMinimumHeight);
    auto *clear = field.findChild<ORVPlainButton *>(QStringLiteral("ORVSearchField.clear"));
    auto *input = field.findChild<QLineEdit *>(QStringLiteral("ORVSearchField.input"));
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(input, nullptr);
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(clear->isHidden());
    EXPECT_EQ(input->placeholderText(), QStringLiteral("Search artefacts"));

    QSignalSpy changes(&field, &ORVSearchField::textChanged);
    QTest::keyClicks(input, QStringLiteral("n"));
    EXPECT_FALSE(clear->isHidden());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_TRUE(clear->isHidden());
    // One change comes from the typed letter and one from the clear button, so clearing reports
    // itself once, just as typing does.
    EXPECT_EQ(changes.count(), 2);

    // Text set from code must bring the button back as typed text does.
    field.setText(QStringLiteral("node_modules"));
    EXPECT_FALSE(clear->isHidden());
}

TEST_F(Fields, TextFieldErrorSwitchesTheBorderEvenWhenEmpty)
{
    // The error is an optional: an empty string is still an error, with a red border and a visible
    // but blank label, and only nullopt means none. Callers can thus mark a field without giving a
    // message.
    ORVTextField field(QStringLiteral("NAME"), std::nullopt, QString());
    field.resize(300, field.sizeHint().height());
    EXPECT_EQ(field.box()->borderColor(), ORVColors::danger);
    EXPECT_FALSE(field.errorLabel()->isHidden());
    EXPECT_TRUE(field.errorLabel()->text().isEmpty());
    EXPECT_TRUE(field.input()->placeholderText().isEmpty());

    field.setError(QStringLiteral("Must not be empty"));
    EXPECT_EQ(field.errorLabel()->text(), QStringLiteral("Must not be empty"));
    field.setError(std::nullopt);
    EXPECT_EQ(field.box()->borderColor(), ORVColors::line);
    EXPECT_TRUE(field.errorLabel()->isHidden());

    // A missing label is not built at all, while the error label exists and stays hidden, so that
    // a later error has somewhere to appear.
    ORVTextField bare(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(bare.label(), nullptr);
    EXPECT_TRUE(bare.errorLabel()->isHidden());
    EXPECT_GE(bare.box()->minimumSizeHint().height(), kFieldMinimumHeight);
}

TEST_F(Fields, FieldBoxShowsHalfItsBorderInsideTheClip)
{
    ORVFieldBox box;
    box.resize(200, 32);
    const QImage image = renderOn(&box, Qt::white);
    // The stroke is centred on the box's edge and its outer half is clipped away, so the edge
    // pixel is half line colour and half fill.
    EXPECT_COLOR_NEAR(pixel(image, QPoint(0, 16)), composite(withOpacity(ORVColors::line, 0.5), ORVColors::panel2), 2);
    EXPECT_COLOR_NEAR(pixel(image, QPoint(20, 16)), ORVColors::panel2, 1);
}

using BrandViews = KitTest;

TEST_F(BrandViews, NoteCardFallsBackToThePackTextsAndNamesItsRootsLine)
{
    // The missing title and roots line must come from the brand pack. The body carries markup on
    // purpose: as plain text its tags are shown literally.
    ORVLocalNoteCard card(std::nullopt, QStringLiteral("Built <b>at home</b>."), std::nullopt, true);
    EXPECT_EQ(card.title(), QStringLiteral("A small note from home"));
    EXPECT_EQ(card.rootsLine(), QStringLiteral("Roots matter."));
    auto *roots = card.findChild<QLabel *>(QStringLiteral("ORVLocalNoteCard.rootsLine"));
    ASSERT_NE(roots, nullptr);
    EXPECT_EQ(roots->text(), QStringLiteral("Roots matter."));
    auto *body = card.findChild<QLabel *>(QStringLiteral("ORVLocalNoteCard.body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->textFormat(), Qt::PlainText);
}

TEST_F(BrandViews, HeritageShowsFromSixHundredPixelsAndOnlyWhenAsked)
{
    // The limit includes 600 itself and is compared as a fraction, so 599.5 is already too narrow.
    // Without the request no width is enough.
    EXPECT_TRUE(localNoteCardShowsHeritage(true, 600));
    EXPECT_FALSE(localNoteCardShowsHeritage(true, 599.5));
    EXPECT_FALSE(localNoteCardShowsHeritage(false, 1000));

    ORVLocalNoteCard wide(QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("Roots"), true);
    wide.resize(600, 300);
    wide.show();
    EXPECT_TRUE(wide.isHeritageShown());
    // Shrinking by one pixel while the card is shown proves that the choice is made anew on
    // resize, not just once at construction.
    wide.resize(599, 300);
    EXPECT_FALSE(wide.isHeritageShown());

    ORVLocalNoteCard off(QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("Roots"), false);
    off.resize(900, 300);
    off.show();
    EXPECT_FALSE(off.isHeritageShown());
}

TEST_F(BrandViews, HeritageTileWithoutAnIllustrationAndTheImageFittedWithOne)
{
    ORVHeritageIllustration tile(80);
    EXPECT_TRUE(tile.showsPlaceholder());
    EXPECT_EQ(tile.size(), QSize(80, 80));
    const QImage placeholder = renderOn(&tile, Qt::white);
    EXPECT_COLOR_NEAR(pixel(placeholder, QPoint(10, 10)), ORVColors::panel, 1);
    // Its border is stroked inside the tile along the straight top edge,
    // where the widget's edge would cut a stroke centred on it.
    EXPECT_GT(colorDistance(pixel(placeholder, QPoint(40, 0)), ORVColors::panel),
              colorDistance(ORVColors::line, ORVColors::panel) / 4);

    // Registers a copy of the placeholder pack with a 40 by 20 picture added. The tile is built
    // after that, so it finds the picture.
    ORVBrandPack pack = ORVBrandPack::placeholder();
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    pack.heritageIllustration = image;
    ORVBrandPack::registerPack(pack);
    ORVHeritageIllustration withImage(80);
    EXPECT_FALSE(withImage.showsPlaceholder());
    // The picture is scaled by 80 / 40 = 2 to 80 by 40 and centred, leaving (80 − 40) / 2 = 20
    // pixels free above and below.
    EXPECT_EQ(ORVHeritageIllustration::fittedImageRect(QSizeF(40, 20), QRectF(0, 0, 80, 80)), QRectF(0, 20, 80, 40));
    const QImage drawn = renderOn(&withImage, Qt::white);
    EXPECT_COLOR_NEAR(pixel(drawn, QPoint(40, 40)), Qt::red, 1);
    // This row lies in the free strip above the picture. It must show the backdrop, so the tile's
    // panel and border are not drawn behind an illustration.
    EXPECT_COLOR_NEAR(pixel(drawn, QPoint(40, 5)), Qt::white, 1);
}

TEST_F(BrandViews, BrandHeaderShowsTheTaglineOnlyWhenThePackHasOne)
{
    ORVBrandHeader withoutTagline(true);
    EXPECT_EQ(withoutTagline.nameLabel()->text(), QStringLiteral("ORV Labs"));
    EXPECT_EQ(withoutTagline.taglineLabel(), nullptr);

    registerTarnelBrand(std::nullopt, QStringLiteral("Space, given back."));
    ORVBrandHeader withTagline(true);
    ASSERT_NE(withTagline.taglineLabel(), nullptr);
    EXPECT_EQ(withTagline.taglineLabel()->text(), QStringLiteral("Space, given back."));
    EXPECT_TRUE(withTagline.taglineLabel()->font().italic());
    // The pack has a tagline by now, so only the argument can leave it out.
    EXPECT_EQ(ORVBrandHeader(false).taglineLabel(), nullptr);
}

using EmptyState = KitTest;

TEST_F(EmptyState, OnlyPresentPartsAreBuiltAndTheActionRunsPerPress)
{
    // Parts passed as nullopt are not created, and their accessors return null, so callers have to
    // check before using them.
    ORVEmptyState titleOnly(std::nullopt, QStringLiteral("<i>Nothing</i> here"), std::nullopt, std::nullopt);
    EXPECT_EQ(titleOnly.iconLabel(), nullptr);
    EXPECT_EQ(titleOnly.bodyLabel(), nullptr);
    EXPECT_EQ(titleOnly.actionButton(), nullptr);
    EXPECT_EQ(titleOnly.titleLabel()->text(), QStringLiteral("<i>Nothing</i> here"));
    EXPECT_EQ(titleOnly.titleLabel()->textFormat(), Qt::PlainText);

    ORVEmptyState full(QStringLiteral("tray"), QStringLiteral("No reports"), QStringLiteral("Turn the report on."),
                       ORVEmptyState::Action{QStringLiteral("Open Settings")});
    QSignalSpy taps(&full, &ORVEmptyState::actionTriggered);
    full.resize(500, 400);
    full.show();
    ASSERT_NE(full.iconLabel(), nullptr);
    EXPECT_FALSE(full.iconLabel()->pixmap().isNull());
    EXPECT_LE(full.bodyLabel()->width(), kEmptyStateBodyMaxWidth);
    ASSERT_NE(full.actionButton(), nullptr);
    EXPECT_EQ(full.actionButton()->variant(), ORVButtonVariant::primary);
    QTest::mouseClick(full.actionButton(), Qt::LeftButton, {}, full.actionButton()->rect().center());
    EXPECT_EQ(taps.count(), 1);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, so the
    // extra 1 is taken off to get the true gap. An icon ending at row 31 puts the title at 32 plus
    // the medium spacing.
    EXPECT_EQ(full.titleLabel()->geometry().top() - full.iconLabel()->geometry().bottom() - 1, ORVSpacing::md);
}
