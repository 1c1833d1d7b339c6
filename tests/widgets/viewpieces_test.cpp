/*
 * Checks the small widgets of the interface: notice banners, glass panels, safety badges, pills,
 * link buttons and filled backgrounds. Colour checks draw a widget over the window colour and
 * compare chosen pixels with a tone composited on whatever lies beneath it. Texts, accessible
 * names and signals are read from the widget itself or from children looked up by object name, so
 * renaming such a child breaks a test. The last test lays many of the pieces out on one sheet and
 * saves it as a picture.
 */
#include "kits/ui/pixels.h"
#include "model/enumerations.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/paintedbutton.h"
#include "widgets/viewpieces.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace tarnel;
using orv::testing::composite;
using orv::testing::renderOn;

namespace {

// Holds both tags and an entity, so a label that interpreted it as rich text would show something
// other than these characters.
const QString kMarkup = QStringLiteral("<b>/Users/me/<i>project</i></b> &amp; more");

// Replaces the opacity of a copy, leaving the hue alone. The result is still translucent; the
// tests pass it to composite to get the opaque colour expected on screen.
QColor at(const QColor &color, qreal opacity)
{
    QColor result = color;
    result.setAlphaF(opacity);
    return result;
}

// A banner laid out at a given width, the way a column would hold it.
std::unique_ptr<QWidget> hostAtWidth(QWidget *content, int width)
{
    // Adding the content to the layout makes the host its parent, so the content is deleted with
    // the host. The caller must keep the returned pointer for as long as it uses the content.
    auto host = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The stretch takes up what is left of the 600 pixels of height, so the content is not pulled
    // taller than it asks to be.
    layout->addStretch();
    host->resize(width, 600);
    host->show();
    // Lays the content out at once. No event loop runs here, and callers read heights straight
    // after the call.
    host->layout()->activate();
    return host;
}

TEST(NoticeBanner, KindGivesIconAndColor)
{
    struct Case {
        NoticeBannerKind kind;
        QString symbol;
        QColor color;
    };
    const Case cases[] = {
        {NoticeBannerKind::success, QStringLiteral("checkmark.circle.fill"), AppTheme::safe()},
        {NoticeBannerKind::failure, QStringLiteral("exclamationmark.triangle.fill"), AppTheme::review()},
    };
    for (const Case &c : cases) {
        CleanOperationNoticeBanner banner(c.kind, QStringLiteral("Title"), QStringLiteral("Message"));
        EXPECT_EQ(banner.iconSymbol(), c.symbol);
        EXPECT_EQ(banner.iconColor(), c.color);
        EXPECT_EQ(banner.objectName(), QStringLiteral("CleanOperationNoticeBanner"));

        // Inside the panel, away from its border and content: the tone at 8 %.
        banner.resize(500, 90);
        const QImage image = renderOn(&banner, AppTheme::windowFill());
        // The expected pixel is the tone at 8 % opacity blended over the window fill, with a
        // leeway of 2 for rounding in the blend.
        EXPECT_COLOR_NEAR(image.pixelColor(4, 45), composite(at(c.color, 0.08), AppTheme::windowFill()), 2);
        // The icon is drawn in the tone.
        auto *icon = banner.findChild<QLabel *>(QStringLiteral("noticeIcon"));
        // A null icon would be dereferenced on the next line, so the test has to stop here.
        ASSERT_NE(icon, nullptr);
        const QImage iconImage = icon->pixmap().toImage();
        // Searches for one fully opaque pixel in the tone. Softened edges of the drawing have
        // lower alpha and are skipped, and both loops end at the first match.
        bool toneFound = false;
        for (int y = 0; y < iconImage.height() && !toneFound; ++y)
            for (int x = 0; x < iconImage.width() && !toneFound; ++x)
                toneFound = iconImage.pixelColor(x, y).alpha() == 255
                            && orv::testing::colorDistance(iconImage.pixelColor(x, y), c.color) <= 2;
        EXPECT_TRUE(toneFound);
    }
}

TEST(NoticeBanner, ShowsTitleAndMessageAsPlainText)
{
    CleanOperationNoticeBanner banner(NoticeBannerKind::success, kMarkup, kMarkup);
    for (const char *name : {"noticeTitle", "noticeMessage"}) {
        auto *label = banner.findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), kMarkup);
        // text() returns the same string whether or not a label interprets markup, so only the
        // format shows that the tags appear as typed.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    PersistenceErrorBanner error(kMarkup);
    auto *label = error.findChild<QLabel *>(QStringLiteral("persistenceErrorMessage"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), kMarkup);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST(NoticeBanner, LongMessageWrapsAndTheBannerGrows)
{
    const QString sentence = QStringLiteral("Moved 12 items to the Trash, but 3 could not be moved. ");
    auto *shortBanner = new CleanOperationNoticeBanner(NoticeBannerKind::failure, QStringLiteral("Clean"), sentence);
    auto *longBanner = new CleanOperationNoticeBanner(NoticeBannerKind::failure, QStringLiteral("Clean"),
                                                      sentence.repeated(8));
    // Both hosts stay alive to the end of the test, because they own the banners whose heights are
    // compared below.
    const auto shortHost = hostAtWidth(shortBanner, 480);
    const auto longHost = hostAtWidth(longBanner, 480);

    auto *message = longBanner->findChild<QLabel *>(QStringLiteral("noticeMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->wordWrap());
    // More than three line heights at a width of 480 can only come from wrapping, since the text
    // contains no line breaks of its own.
    EXPECT_GT(message->height(), 3 * QFontMetrics(message->font()).height()) << "wraps onto several lines";
    // heightForWidth() is the height the wrapped text needs at the width it got; a smaller label
    // would cut off its last lines.
    EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "never cut short";
    EXPECT_GT(longBanner->height(), shortBanner->height());
    EXPECT_LE(longBanner->width(), 480);
}

TEST(NoticeBanner, DismissSignalsOnceAndLeavesTheBanner)
{
    // Both banners add to this one counter, by 1 and by 10, so the total tells which signal fired
    // and how often. A notice that signalled twice would leave 2, not 1.
    int calls = 0;
    CleanOperationNoticeBanner notice(NoticeBannerKind::success, QStringLiteral("Done"), QStringLiteral("Moved."));
    QObject::connect(&notice, &CleanOperationNoticeBanner::dismissRequested, &notice, [&calls] { ++calls; });
    PersistenceErrorBanner error(QStringLiteral("Settings could not be saved: disk full"));
    QObject::connect(&error, &PersistenceErrorBanner::dismissRequested, &error, [&calls] { calls += 10; });
    struct Case {
        QWidget *banner;
        int expected;
        QString accessibleName;
    };
    // The expected values are running totals, so the order of the rows matters: 1 after the first
    // click, then 1 + 10 = 11 after the second.
    const Case cases[] = {
        {&notice, 1, QStringLiteral("Dismiss cleaning notice")},
        {&error, 11, QStringLiteral("Dismiss persistence error")},
    };
    for (const Case &c : cases) {
        // isVisible() is false for a widget never shown, so the check after the click would mean
        // nothing without this.
        c.banner->show();
        auto *button = c.banner->findChild<QAbstractButton *>(QStringLiteral("dismissButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QStringLiteral("Dismiss"));
        EXPECT_EQ(button->accessibleName(), c.accessibleName);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(calls, c.expected);
        // The click only asks for dismissal. Removing the banner is left to whoever is connected
        // to the signal.
        EXPECT_TRUE(c.banner->isVisible());
    }
}

TEST(PersistenceErrorBanner, CostlyIconAndFill)
{
    PersistenceErrorBanner banner(QStringLiteral("Ignore rules could not be saved"), {});
    EXPECT_EQ(banner.objectName(), QStringLiteral("PersistenceErrorBanner"));
    EXPECT_NE(banner.findChild<QLabel *>(QStringLiteral("persistenceErrorIcon")), nullptr);
    banner.resize(500, 80);
    const QImage image = renderOn(&banner, AppTheme::windowFill());
    EXPECT_COLOR_NEAR(image.pixelColor(4, 40), composite(at(AppTheme::costly(), 0.08), AppTheme::windowFill()), 2);
}

TEST(GlassPanel, FillAndInsideHairline)
{
    const QColor fill = AppTheme::cardFill();
    struct Case {
        qreal radius;
        bool cornerPainted;
    };
    // With radius 16 the corner pixel lies outside the arc: its centre is about 22 from the arc's
    // centre at (16, 16). The window shows there, while radius 0 puts the hairline in it.
    for (const Case c : {Case{0, true}, Case{16, false}}) {
        SCOPED_TRACE(c.radius);
        GlassPanel panel(c.radius, fill);
        panel.resize(120, 80);
        const QImage image = renderOn(&panel, AppTheme::windowFill());
        // The hairline is translucent and drawn over the panel's own fill, so it is blended with
        // the fill and not with the window behind.
        const QColor hairline = composite(AppTheme::hairline(), fill);
        // Row 0 and column 0 carry the line and row 1 is already plain fill, so the line is one
        // pixel wide and lies inside the panel's bounds.
        EXPECT_COLOR_NEAR(image.pixelColor(60, 0), hairline, 1);
        EXPECT_COLOR_NEAR(image.pixelColor(0, 40), hairline, 1);
        EXPECT_COLOR_NEAR(image.pixelColor(60, 1), fill, 1);
        EXPECT_COLOR_NEAR(image.pixelColor(60, 40), fill, 1);
        // Radius 0 is a plain rectangle: its corner is painted too.
        const QColor corner = c.cornerPainted ? hairline : AppTheme::windowFill();
        EXPECT_COLOR_NEAR(image.pixelColor(0, 0), corner, 1);
    }
}

// A child that changes repaints part of the panel; every part must come out
// exactly as it does when the whole panel is painted.
TEST(GlassPanel, APartRepaintedIsThePartOfTheWhole)
{
    GlassPanel panel(16, AppTheme::cardFill());
    panel.resize(200, 120);
    // Paints only the given region of the panel onto an image already filled with the window
    // colour. Pixels outside the region keep that colour, so they must not be compared with the
    // whole.
    const auto painted = [&](const QRegion &part) {
        QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(AppTheme::windowFill());
        // The part is painted where it lies in the panel.
        panel.render(&image, part.boundingRect().topLeft(), part);
        return image;
    };
    const QImage whole = painted(QRegion(panel.rect()));
    // The regions go past or through the 16-pixel rounded corners, the hairline and the plain
    // middle. The one at (17, 2) starts just beyond the corner's square, and three others consist
    // of, or reach, places where a simple fill of the middle would not be enough.
    const struct {
        const char *part;
        QRegion region;
    } parts[] = {
        {"well inside", QRegion(40, 30, 100, 50)},
        {"two rows inside", QRegion(30, 20, 120, 10) + QRegion(30, 70, 120, 10)},
        {"along the top edge", QRegion(40, 0, 100, 12)},
        {"across a corner", QRegion(0, 0, 30, 30)},
        {"a strip down the side", QRegion(0, 30, 4, 50)},
        {"beside the corner, inside", QRegion(17, 2, 20, 20)},
        {"across the panel, edge to edge", QRegion(0, 40, 200, 20)},
        {"inside and a corner at once", QRegion(40, 30, 100, 50) + QRegion(180, 100, 20, 20)},
    };
    for (const auto &part : parts) {
        SCOPED_TRACE(part.part);
        const QImage image = painted(part.region);
        // Walks the rectangles of the region, not its bounding box. For the two rows, the band
        // from y = 30 to 69 between them was not painted and is left out.
        for (const QRect &area : part.region)
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    ASSERT_EQ(image.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
    }
}

TEST(SafetyBadge, LevelGivesSymbolLabelAndColor)
{
    struct Case {
        SafetyLevel level;
        QString symbol;
        QString label;
    };
    const Case cases[] = {
        {SafetyLevel::safe, QStringLiteral("checkmark.seal"), QStringLiteral("Safe")},
        {SafetyLevel::rebuildableButCostly, QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Costly")},
        {SafetyLevel::reviewFirst, QStringLiteral("eye"), QStringLiteral("Review")},
        {SafetyLevel::protected_, QStringLiteral("lock"), QStringLiteral("Protected")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        SafetyBadge badge(c.level);
        // The badge must agree with the theme's mapping from level to colour, so the expected tone
        // is taken from there and not repeated as a literal.
        const QColor tone = AppTheme::color(c.level);
        EXPECT_EQ(badge.style().symbol, c.symbol);
        EXPECT_EQ(badge.style().text, c.label);
        EXPECT_EQ(badge.style().foreground, tone);
        EXPECT_EQ(badge.accessibleName(), c.label);

        const QImage image = renderOn(&badge, AppTheme::windowFill());
        // Two layers: the tone at 14 % over the window gives the fill, and the border is the tone
        // at 22 % over that fill.
        const QColor fill = composite(at(tone, 0.14), AppTheme::windowFill());
        const int middle = image.width() / 2;
        // The middle column keeps clear of the rounded ends. Row 2 is just below the border line,
        // which is checked in row 0.
        EXPECT_COLOR_NEAR(image.pixelColor(middle, 2), fill, 2);
        EXPECT_COLOR_NEAR(image.pixelColor(middle, 0), composite(at(tone, 0.22), fill), 2);
    }
}

TEST(SafetyBadge, CompactShowsTheIconAloneWithNarrowerMargins)
{
    SafetyBadge full(SafetyLevel::protected_, false);
    SafetyBadge compact(SafetyLevel::protected_, true);
    EXPECT_TRUE(compact.style().text.isEmpty());
    // With no text on show, the accessible name is the only wording left to tell a screen reader
    // the level.
    EXPECT_EQ(compact.accessibleName(), QStringLiteral("Protected"));

    const orv::ORVCapsuleLayout compactLayout = compact.pillLayout();
    // The compact form has a margin of 6 on both sides where the full one has 9; the full one also
    // puts a gap of 5 between icon and text.
    EXPECT_EQ(compactLayout.iconRect.left(), 6);
    EXPECT_EQ(compactLayout.size.width() - compactLayout.iconRect.right(), 6);
    EXPECT_TRUE(compactLayout.textRect.isNull());

    const orv::ORVCapsuleLayout fullLayout = full.pillLayout();
    EXPECT_EQ(fullLayout.iconRect.left(), 9);
    EXPECT_EQ(fullLayout.size.width() - fullLayout.textRect.right(), 9);
    EXPECT_EQ(fullLayout.textRect.left() - fullLayout.iconRect.right(), 5);
    EXPECT_LT(compact.sizeHint().width(), full.sizeHint().width());
    // The icon is 10 high with a margin of 4 above and below, which makes 18.
    EXPECT_EQ(compact.sizeHint().height(), 10 + 2 * 4) << "the icon and the top and bottom margins";
}

TEST(Pills, InfoPillHasABorderAndRecentlyActiveNone)
{
    InfoPill withSymbol(QStringLiteral("3 projects"), QStringLiteral("folder"));
    InfoPill plain(QStringLiteral("3 projects"));
    EXPECT_EQ(plain.objectName(), QStringLiteral("InfoPill"));
    EXPECT_EQ(withSymbol.pillLayout().iconRect.left(), 8);
    EXPECT_EQ(plain.pillLayout().textRect.left(), 8) << "same margins without a symbol";
    EXPECT_EQ(plain.sizeHint().height(), withSymbol.sizeHint().height());

    const QImage info = renderOn(&plain, AppTheme::windowFill());
    const QColor infoFill = composite(AppTheme::subtleFill(), AppTheme::windowFill());
    // In red, the window's 11 becomes about 23 under 5 % white, and the hairline's 7 % white lifts
    // that to about 39. The two rows are therefore well apart compared with the tolerance of 1.
    EXPECT_COLOR_NEAR(info.pixelColor(info.width() / 2, 2), infoFill, 1);
    EXPECT_COLOR_NEAR(info.pixelColor(info.width() / 2, 0), composite(AppTheme::hairline(), infoFill), 1);
    EXPECT_NE(info.pixelColor(info.width() / 2, 0), info.pixelColor(info.width() / 2, 2));

    RecentlyActivePill recent;
    EXPECT_EQ(recent.objectName(), QStringLiteral("RecentlyActivePill"));
    EXPECT_EQ(recent.style().text, QStringLiteral("Recently active"));
    EXPECT_FALSE(recent.style().border.has_value());
    const QImage image = renderOn(&recent, AppTheme::windowFill());
    const QColor fill = composite(at(AppTheme::accent(), 0.16), AppTheme::windowFill());
    // The top row has the same colour as row 2, so no border is painted there, in keeping with the
    // unset border of the style.
    EXPECT_COLOR_NEAR(image.pixelColor(image.width() / 2, 0), fill, 1);
    EXPECT_COLOR_NEAR(image.pixelColor(image.width() / 2, 2), fill, 1);
    // The dot: 6 × 6 in the accent, 8 from the leading edge.
    const QRectF dot = recent.pillLayout().iconRect;
    EXPECT_EQ(dot.size(), QSizeF(6, 6));
    EXPECT_COLOR_NEAR(image.pixelColor(dot.center().toPoint()), AppTheme::accent(), 2);
}

// Which columns of a widget's picture, drawn at its size hint, hold ink: a
// pixel plainly unlike the corner's, which only the background reaches.
QList<bool> inkedColumns(QWidget *widget)
{
    // At its size hint the widget has just the room it asks for, so a drawing that needs more
    // would be clipped and lose ink.
    widget->resize(widget->sizeHint());
    // The grabbed picture is in device pixels. On a scaled display the columns returned are finer
    // than widget coordinates, and callers must multiply their lengths by the device pixel ratio.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(0, 0);
    const auto unlike = [background](QRgb pixel) {
        // Takes the largest difference in any one channel, alpha included. A faint softened edge
        // stays at 48 or below and does not count as ink.
        return std::max({std::abs(qRed(pixel) - qRed(background)), std::abs(qGreen(pixel) - qGreen(background)),
                         std::abs(qBlue(pixel) - qBlue(background)), std::abs(qAlpha(pixel) - qAlpha(background))})
               > 48;
    };
    QList<bool> columns(image.width(), false);
    for (int x = 0; x < image.width(); ++x) {
        // Stops at the first inked pixel of a column, since one is enough to mark it.
        for (int y = 0; y < image.height() && !columns[x]; ++y)
            columns[x] = unlike(image.pixel(x, y));
    }
    return columns;
}

// A symbol before a link's title ("‹ History") is drawn in room of its
// own: the title is still drawn whole, and a clear gap parts the two.
TEST(LinkButton, ASymbolBeforeTheTitleIsDrawnAndLeavesTheTitleWhole)
{
    const QString title = QStringLiteral("History");
    // The buttons are created without a parent, so the unique pointers own them.
    const std::unique_ptr<orv::ORVPlainButton> plain(
        linkButton(title, QStringLiteral("plain"), AppTheme::textSecondary()));
    const std::unique_ptr<orv::ORVPlainButton> back(backButton(title, QStringLiteral("back")));
    const QList<bool> titleColumns = inkedColumns(plain.get());
    const QList<bool> backColumns = inkedColumns(back.get());
    // The symbol must add at least two columns of ink to those of the title alone. A title cut
    // short to make room would lose columns and fail here.
    EXPECT_GE(backColumns.count(true), titleColumns.count(true) + 2);

    // The first stroke is the symbol's, narrower than its side, and then
    // nothing for about the spacing before the title's first letter.
    const qreal ratio = back->devicePixelRatioF();
    const qsizetype symbolStart = backColumns.indexOf(true);
    // indexOf() gives -1 when nothing is inked, and a negative start would make the next search
    // count from the end of the list.
    ASSERT_GE(symbolStart, 0);
    const qsizetype symbolEnd = backColumns.indexOf(false, symbolStart);
    const qsizetype titleStart = backColumns.indexOf(true, symbolEnd);
    // If no ink follows the gap, the start of the title is -1 and the test stops before measuring.
    ASSERT_GT(titleStart, symbolEnd);
    EXPECT_LE(symbolEnd - symbolStart, linkSymbolSide * ratio);
    // One pixel less than the spacing is accepted as leeway. Both limits are scaled by the ratio
    // because the columns are device pixels.
    EXPECT_GE(titleStart - symbolEnd, (orv::ORVSpacing::xs - 1) * ratio);
}

// A panel given a fill paints it itself, over whatever lies behind it.
TEST(PanelFill, AWidgetGivenAFillPaintsItOverWhatLiesBehind)
{
    QWidget window;
    window.resize(60, 40);
    QPalette behind = window.palette();
    // Black behind the panel is unlike the fill in all three channels, so the colour found shows
    // which of the two was painted.
    behind.setColor(QPalette::Window, Qt::black);
    window.setPalette(behind);
    auto *panel = new QWidget(&window);
    panel->setGeometry(10, 10, 40, 20);
    const QColor fill(0x33, 0x66, 0x99);
    fillBackground(panel, fill);
    const QImage image = window.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The panel covers x 10 to 49 and y 10 to 29, so (30, 20) is inside it and (5, 5) is bare
    // window. Both are scaled because the grabbed image is in device pixels.
    EXPECT_EQ(image.pixelColor(int(30 * ratio), int(20 * ratio)).rgb(), fill.rgb());
    EXPECT_EQ(image.pixelColor(int(5 * ratio), int(5 * ratio)).rgb(), QColor(Qt::black).rgb());
}

// Apart from creating the folder and saving the picture, nothing is asserted about the sheet; how
// the pieces look on it is not compared with anything.
TEST(ViewPiecesGallery, WritesASheet)
{
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette palette = sheet.palette();
    palette.setColor(QPalette::Window, AppTheme::windowFill());
    sheet.setPalette(palette);
    auto *layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // Widgets added to the layout become children of the sheet, which deletes them at the end of
    // the test.
    layout->addWidget(new CleanOperationNoticeBanner(
        NoticeBannerKind::success, QStringLiteral("Cleaning complete"),
        QStringLiteral("Moved 14 items (3.2 GB) to the Trash. You can restore them from the Trash.")));
    layout->addWidget(new CleanOperationNoticeBanner(
        NoticeBannerKind::failure, QStringLiteral("Some items were not moved"),
        QStringLiteral("2 items could not be moved to the Trash because they changed since the scan. "
                       "Scan again before cleaning them. <b>Markup stays text</b>.")));
    layout->addWidget(
        new PersistenceErrorBanner(QStringLiteral("Settings could not be saved: No space left on device")));
    auto *badges = new QHBoxLayout;
    for (SafetyLevel level :
         {SafetyLevel::safe, SafetyLevel::rebuildableButCostly, SafetyLevel::reviewFirst, SafetyLevel::protected_})
        badges->addWidget(new SafetyBadge(level));
    for (SafetyLevel level : {SafetyLevel::safe, SafetyLevel::protected_})
        badges->addWidget(new SafetyBadge(level, true));
    badges->addWidget(new InfoPill(QStringLiteral("pnpm"), QStringLiteral("shippingbox")));
    badges->addWidget(new InfoPill(QStringLiteral("3 subprojects")));
    badges->addWidget(new RecentlyActivePill);
    badges->addStretch();
    layout->addLayout(badges);
    auto *panel = new GlassPanel(12, AppTheme::panelFill());
    panel->setMinimumHeight(60);
    layout->addWidget(panel);
    sheet.resize(640, 420);
    sheet.show();
    // Places the pieces at once, so that the picture grabbed below does not depend on a pending
    // layout event.
    layout->activate();

    const QString folder = QStringLiteral(TARNEL_GALLERY_DIR);
    // mkpath() also succeeds when the folder already exists, so repeated runs pass and save to the
    // same file name.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(sheet.grab().save(folder + QStringLiteral("/shell-pieces.png")));
}

} // namespace
