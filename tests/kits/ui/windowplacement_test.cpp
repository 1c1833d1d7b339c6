#include "kits/ui/windowplacement.h"

#include "kits/ui/screenplacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The window's default and minimum sizes, and a frame with a title bar.
const QSize preferred(1180, 760);
const QSize minimum(720, 499);
const QMargins titled(1, 24, 1, 1);

TEST(WindowPlacement, DefaultSizeWhereTheAreaHoldsItElseTheLargestItHoldsAndTheMinimumGivesWayToTheArea)
{
    struct Case {
        const char *name;
        QRect available;
        QMargins frame;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {"a large screen", QRect(0, 0, 1920, 1080), titled, {preferred, minimum, std::nullopt}},
        {"exactly the window and its frame", QRect(0, 0, 1182, 785), titled, {preferred, minimum, std::nullopt}},
        {"a pixel too narrow", QRect(0, 0, 1181, 785), titled, {QSize(1179, 760), minimum, QPoint(0, 0)}},
        {"a pixel too low", QRect(0, 0, 1182, 784), titled, {QSize(1180, 759), minimum, QPoint(0, 0)}},
        {"a panel above, on the second screen",
         QRect(1600, 32, 1280, 768),
         titled,
         {QSize(1180, 743), minimum, QPoint(1600, 32)}},
        {"exactly the minimum and its frame", QRect(0, 0, 722, 524), titled, {minimum, minimum, QPoint(0, 0)}},
        {"a pixel lower than the minimum and its frame",
         QRect(0, 0, 722, 523),
         titled,
         {QSize(720, 498), QSize(720, 498), QPoint(0, 0)}},
        {"a pixel narrower than the minimum and its frame",
         QRect(0, 0, 721, 524),
         titled,
         {QSize(719, 499), QSize(719, 499), QPoint(0, 0)}},
        {"1600 x 1000 at scale 2, panel above",
         QRect(0, 14, 800, 486),
         titled,
         {QSize(798, 461), QSize(720, 461), QPoint(0, 14)}},
        {"1366 x 768 at scale 2, panel below",
         QRect(0, 0, 683, 370),
         titled,
         {QSize(681, 345), QSize(681, 345), QPoint(0, 0)}},
        {"the frame not known yet", QRect(0, 0, 800, 500), QMargins(), {QSize(800, 500), minimum, QPoint(0, 0)}},
        // Placed again once the window manager has framed the window.
        {"the same area once framed", QRect(0, 0, 800, 500), titled, {QSize(798, 475), QSize(720, 475), QPoint(0, 0)}},
        {"the same area in a wide frame with a tall title bar",
         QRect(0, 0, 800, 500),
         QMargins(12, 48, 12, 12),
         {QSize(776, 440), QSize(720, 440), QPoint(0, 0)}},
        {"an area that holds the window but not its frame",
         QRect(0, 28, 1180, 760),
         titled,
         {QSize(1178, 735), minimum, QPoint(0, 28)}},
        {"no screen known", QRect(), titled, {preferred, minimum, std::nullopt}},
    };
    for (const Case &c : cases) {
        const WindowPlacement placed = firstWindowPlacement(c.available, c.frame, preferred, minimum);
        EXPECT_EQ(placed.size, c.expected.size) << c.name;
        EXPECT_EQ(placed.minimum, c.expected.minimum) << c.name;
        EXPECT_EQ(placed.framePosition, c.expected.framePosition) << c.name;
    }
}

// Once the window system has framed `window`, whether its frame lies in
// `available`.
::testing::AssertionResult framedWithin(const QWidget &window, const QRect &available)
{
    const bool framed = QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); });
    QCoreApplication::processEvents();
    const QRect frame = window.frameGeometry();
    if (framed && available.contains(frame))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (framed ? "framed " : "unframed ") << frame.width() << " x "
                                         << frame.height() << " at " << frame.left() << ", " << frame.top() << "; area "
                                         << available.width() << " x " << available.height() << " at "
                                         << available.left() << ", " << available.top();
}

// A dialog whose contents ask for more than the screen.
struct LargeDialog {
    QDialog dialog;
    QWidget *content = new QWidget;

    LargeDialog(QWidget *parent, QSize contentMinimum) : dialog(parent)
    {
        content->setMinimumSize(contentMinimum);
        (new QVBoxLayout(&dialog))->addWidget(content);
    }
};

// No minimum of its own, only its layout's: that minimum gives way to the
// screen all the same, or the layout would set the window to it when shown.
TEST(ScreenPlacement, ADialogWhoseLayoutAsksMoreThanItsScreenOpensWithinIt)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    LargeDialog large(nullptr, available.size() + QSize(300, 200));
    placeWithinScreen(large.dialog);
    large.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large.dialog));
    EXPECT_TRUE(framedWithin(large.dialog, available));
    // Laid out again, as when a text changes, it stays there.
    large.content->setMinimumSize(large.content->minimumSize() + QSize(1, 1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(framedWithin(large.dialog, available));
}

// A dialog opens for the screen its parent's window is on, a smaller one
// beside the primary, even where its own window was made on the primary.
TEST(ScreenPlacement, ADialogOpensWithinTheScreenOfItsParentsWindow)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "runs with two screens";
    QScreen *second = screens.at(1);
    const QRect available = second->availableGeometry();
    ASSERT_LT(available.width(), QGuiApplication::primaryScreen()->availableGeometry().width());

    QWidget parent;
    parent.setScreen(second);
    parent.setGeometry(QRect(available.topLeft() + QPoint(40, 40), QSize(300, 200)));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    ASSERT_EQ(parent.screen(), second);

    // Larger than the second screen, smaller than the primary one.
    LargeDialog large(&parent, QSize(200, 150));
    large.dialog.setScreen(QGuiApplication::primaryScreen());
    large.dialog.winId();
    ASSERT_EQ(large.dialog.screen(), QGuiApplication::primaryScreen());
    placeWithinScreen(large.dialog, available.size() + QSize(100, 100));
    large.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large.dialog));
    EXPECT_TRUE(framedWithin(large.dialog, available));
}

// About opened from a main window on the second screen opens on that
// screen, centred over the main window, though its own window was made on
// the primary one.
TEST(ScreenPlacement, AWindowOfItsOwnOpensOverTheWindowItWasOpenedFrom)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "runs with two screens";
    QScreen *second = screens.at(1);
    const QRect available = second->availableGeometry();

    QWidget main;
    main.setScreen(second);
    main.setGeometry(QRect(available.topLeft() + QPoint(40, 30), QSize(400, 300)));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_EQ(main.screen(), second);

    QWidget about;
    about.setScreen(QGuiApplication::primaryScreen());
    about.winId();
    placeWithinScreen(about, QSize(200, 150), {}, &main);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_TRUE(available.contains(about.frameGeometry()));
    EXPECT_EQ(about.frameGeometry().center(), main.frameGeometry().center());
}

// A satellite window (About, 480 x 540, fixed) whose contents need only 350
// opened on a short area at the area's whole height, its last row followed
// by empty room: it opens at what its contents need where the area cannot
// hold its own size and holds that, the window manager placing it; at the
// area's height where even that is too much; at its own size where the area
// holds it, however little its contents need.
TEST(WindowPlacement, AWindowCutByTheAreaOpensAtWhatItsContentsNeed)
{
    const QSize about(480, 540);
    struct Case {
        const char *name;
        QRect available;
        QSize needed;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {"a large screen", QRect(0, 0, 1920, 1080), QSize(480, 350), {about, about, std::nullopt}},
        {"1600 x 1000 at scale 2, panel above",
         QRect(0, 14, 800, 486),
         QSize(480, 350),
         {QSize(480, 350), QSize(480, 350), std::nullopt}},
        {"needing exactly the area's height",
         QRect(0, 0, 800, 375),
         QSize(480, 350),
         {QSize(480, 350), QSize(480, 350), QPoint(0, 0)}},
        {"needing a pixel more than the area holds",
         QRect(0, 0, 800, 374),
         QSize(480, 350),
         {QSize(480, 349), QSize(480, 349), QPoint(0, 0)}},
        {"needing all of its own height",
         QRect(0, 14, 800, 486),
         about,
         {QSize(480, 461), QSize(480, 461), QPoint(0, 14)}},
    };
    for (const Case &c : cases) {
        const WindowPlacement placed = firstWindowPlacement(c.available, titled, about, about, c.needed);
        EXPECT_EQ(placed.size, c.expected.size) << c.name;
        EXPECT_EQ(placed.minimum, c.expected.minimum) << c.name;
        EXPECT_EQ(placed.framePosition, c.expected.framePosition) << c.name;
    }
}

// About and Support, opened from the main window's menu, stood where the
// window manager found room (the screen's bottom-left corner), far from the
// main window: a window opened over another stands centred over it, moved as
// little as keeps its frame within the area. Where the area cuts it in one
// direction (About at scale 2 on 1366 x 768 and 1024 x 768: the width holds
// it, the height does not), it stood in the area's corner, at the screen's
// left edge: only the direction the area cuts takes the area's edge.
TEST(WindowPlacement, AWindowOpenedOverAnotherStandsCentredOverItWithinTheArea)
{
    const QSize about(480, 540);
    // The frame: 482 x 565. Centred over `over`, its corner is at 149, 47.
    const QRect over(40, 30, 700, 600);
    struct Case {
        const char *name;
        QRect available;
        QRect over;
        std::optional<QSize> needed;
        WindowPlacement expected;
    };
    const Case cases[] = {
        // The area holds it in both directions.
        {"over a main window in the middle",
         QRect(0, 0, 1600, 1000),
         QRect(210, 120, 1182, 785),
         std::nullopt,
         {about, about, QPoint(560, 230)}},
        {"over a window partly off the area's leading edge",
         QRect(0, 0, 1600, 1000),
         QRect(-300, 0, 800, 700),
         std::nullopt,
         {about, about, QPoint(0, 67)}},
        {"over a small window in the bottom corner",
         QRect(0, 0, 1600, 1000),
         QRect(1200, 800, 400, 200),
         std::nullopt,
         {about, about, QPoint(1118, 435)}},
        {"over the whole area of a second screen below a panel",
         QRect(1600, 32, 1280, 768),
         QRect(1600, 32, 1280, 768),
         std::nullopt,
         {about, about, QPoint(1999, 133)}},
        {"a pixel to spare each way", QRect(0, 0, 483, 566), over, std::nullopt, {about, about, QPoint(1, 1)}},
        {"exactly the frame's size", QRect(0, 0, 482, 565), over, std::nullopt, {about, about, QPoint(0, 0)}},
        // The area cuts its height only.
        {"exactly its frame's height", QRect(0, 0, 800, 565), over, std::nullopt, {about, about, QPoint(149, 0)}},
        {"a pixel lower than its frame",
         QRect(0, 0, 800, 564),
         over,
         std::nullopt,
         {QSize(480, 539), QSize(480, 539), QPoint(149, 0)}},
        {"1366 x 768 at scale 2, over the main window filling it",
         QRect(0, 0, 683, 384),
         QRect(0, 0, 683, 384),
         std::nullopt,
         {QSize(480, 359), QSize(480, 359), QPoint(100, 0)}},
        {"1024 x 768 at scale 2, over the main window filling it",
         QRect(0, 0, 512, 384),
         QRect(0, 0, 512, 384),
         std::nullopt,
         {QSize(480, 359), QSize(480, 359), QPoint(15, 0)}},
        {"1600 x 1000 at scale 2, panel above",
         QRect(0, 14, 800, 486),
         QRect(0, 14, 800, 486),
         std::nullopt,
         {QSize(480, 461), QSize(480, 461), QPoint(159, 14)}},
        {"needing exactly the area's height",
         QRect(0, 0, 800, 375),
         over,
         QSize(480, 350),
         {QSize(480, 350), QSize(480, 350), QPoint(149, 0)}},
        {"needing a pixel more than the area's height",
         QRect(0, 0, 800, 374),
         over,
         QSize(480, 350),
         {QSize(480, 349), QSize(480, 349), QPoint(149, 0)}},
        // The area cuts its width only.
        {"exactly its frame's width", QRect(0, 0, 482, 800), over, std::nullopt, {about, about, QPoint(0, 47)}},
        {"a pixel narrower than its frame",
         QRect(0, 0, 481, 800),
         over,
         std::nullopt,
         {QSize(479, 540), QSize(479, 540), QPoint(0, 47)}},
        {"a pixel narrower, below a panel, over a window reaching above the area",
         QRect(0, 100, 481, 800),
         over,
         std::nullopt,
         {QSize(479, 540), QSize(479, 540), QPoint(0, 100)}},
        // The area cuts both.
        {"a pixel narrower and lower than its frame",
         QRect(0, 0, 481, 564),
         over,
         std::nullopt,
         {QSize(479, 539), QSize(479, 539), QPoint(0, 0)}},
        {"cut both ways on a second screen",
         QRect(1600, 32, 400, 300),
         over,
         std::nullopt,
         {QSize(398, 275), QSize(398, 275), QPoint(1600, 32)}},
    };
    for (const Case &c : cases) {
        const WindowPlacement placed = firstWindowPlacement(c.available, titled, about, about, c.needed, c.over);
        EXPECT_EQ(placed.size, c.expected.size) << c.name;
        EXPECT_EQ(placed.minimum, c.expected.minimum) << c.name;
        EXPECT_EQ(placed.framePosition, c.expected.framePosition) << c.name;
    }
}

} // namespace
