#include "kits/ui/scrollpage.h"

#include "kits/ui/presenter.h"
#include "kits/ui/tokens.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace orv;

namespace {

QPushButton *button(const char *name)
{
    auto *result = new QPushButton(QString::fromLatin1(name));
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

// A page of `controls` with `gap` points above each and below the last.
QWidget *spacedPage(std::initializer_list<QWidget *> controls, int gap)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : controls) {
        column->addSpacing(gap);
        column->addWidget(control);
    }
    column->addSpacing(gap);
    column->addStretch();
    return page;
}

// A window whose one control outside the scroll page comes before it, and
// whose page holds two controls far below the page's viewport, and any
// `more` below them (in the page before it shows: a widget added to a shown
// layout shows only later).
struct ScrollPageWindow {
    QWidget window;
    QPushButton *before = button("before");
    QPushButton *first = button("first");
    QPushButton *last = button("last");
    QScrollArea *area = nullptr;

    explicit ScrollPageWindow(QWidget *more = nullptr)
    {
        area = newScrollPage(more ? spacedPage({first, last, more}, 600) : spacedPage({first, last}, 600),
                             QStringLiteral("scroll"));
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(before);
        column->addWidget(area, 1);
        window.resize(300, 240);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);
        area->verticalScrollBar()->setValue(0);
    }
};

// The whole of `control`, `margin` above and below it included, lies in the
// viewport (which the page fills from side to side).
bool shows(const QScrollArea *area, const QWidget *control, int margin = 0)
{
    const QRect inViewport(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
    return area->viewport()->rect().contains(inViewport.adjusted(0, -margin, 0, margin));
}

// Clicks `control` at `at` (its coordinates) through its window, as the
// platform delivers a press and a release.
void clickThroughWindow(QWidget *control, QPoint at)
{
    QWidget *window = control->window();
    const QPoint pointer = control->mapTo(window, at);
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, pointer);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, pointer);
}

} // namespace

// Where the viewport's top goes, as a table: nothing moves for what shows
// already with its room; a control below or above, or flush with an edge
// where its ring would be cut, comes in with the room kept around it,
// or half the spare room where there is less; one taller than the viewport
// shows from its top by the keyboard and stays put under a click.
TEST(ScrollPage, TheViewportMovesTheLeastThatShowsTheControlWithItsRoom)
{
    const struct {
        const char *what;
        ScrollSpan viewport;
        ScrollSpan control;
        bool byClick;
        int top;
    } cases[] = {
        {"shows already", {100, 200}, {150, 40}, false, 100},
        {"its room below showing", {100, 200}, {244, 40}, false, 100},
        {"one point of its room below hidden", {100, 200}, {245, 40}, false, 101},
        {"flush with the bottom edge", {100, 200}, {260, 40}, false, 116},
        {"its room above showing", {100, 200}, {116, 40}, false, 100},
        {"one point of its room above hidden", {100, 200}, {115, 40}, false, 99},
        {"one point under the bottom", {100, 200}, {261, 40}, false, 117},
        {"far below", {0, 200}, {900, 40}, false, 756},
        {"one point above the top", {100, 200}, {99, 40}, false, 83},
        {"above, little spare room", {100, 200}, {50, 190}, false, 45},
        {"exactly the viewport's height", {100, 200}, {50, 200}, false, 50},
        {"taller, clicked in view", {100, 200}, {50, 400}, true, 100},
        {"taller, clicked at its lower part", {100, 200}, {-150, 400}, true, 100},
        {"taller, by the keyboard from below", {0, 200}, {500, 400}, false, 500},
        {"taller, by the keyboard, filling the view", {100, 200}, {50, 400}, false, 100},
        {"taller, by the keyboard, its top in view", {100, 200}, {150, 400}, false, 150},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scrolledToShow(c.viewport, c.control, 16, c.byClick), c.top) << c.what;
}

// The keyboard coming into a scroll page brings its control into view, on
// the first Tab as on the next: Qt scrolls only for a Tab pressed inside the
// page, so the first one left the control below the viewport. Focus given
// from the program scrolls too; focus given back (with the window, after a
// popup or the menu bar) leaves the page where the user left it.
TEST(ScrollPage, FocusComingInBringsTheControlIntoView)
{
    {
        ScrollPageWindow page;
        QTest::keyClick(page.before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), page.first);
        EXPECT_TRUE(shows(page.area, page.first)) << "the first Tab into the page";
        QTest::keyClick(page.first, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), page.last);
        EXPECT_TRUE(shows(page.area, page.last)) << "a Tab inside the page";
    }
    {
        ScrollPageWindow page;
        QTest::keyClick(page.before, Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), page.last);
        EXPECT_TRUE(shows(page.area, page.last)) << "Shift+Tab round to the page's last control";
    }
    const struct {
        Qt::FocusReason reason;
        bool scrolls;
    } reasons[] = {
        {Qt::TabFocusReason, true},      {Qt::BacktabFocusReason, true},       {Qt::ShortcutFocusReason, true},
        {Qt::OtherFocusReason, true},    {Qt::ActiveWindowFocusReason, false}, {Qt::PopupFocusReason, false},
        {Qt::MenuBarFocusReason, false},
    };
    for (const auto &given : reasons) {
        ScrollPageWindow page;
        page.last->setFocus(given.reason);
        EXPECT_EQ(shows(page.area, page.last), given.scrolls) << "focus given for reason " << given.reason;
        EXPECT_EQ(page.area->verticalScrollBar()->value() == 0, !given.scrolls) << given.reason;
    }
}

// Tabbed to below the fold of a tall page, a control comes in with the
// kit's room (its ring and a little beyond) between it and the viewport's
// bottom edge, no more (the least scroll) and no less; Shift+Tab back up
// brings the one above in with the same room above it.
TEST(ScrollPage, TabBelowTheFoldKeepsTheKitsRoomAroundTheControl)
{
    ScrollPageWindow page;
    const QWidget *viewport = page.area->viewport();
    const auto top = [viewport](const QWidget *control) { return control->mapTo(viewport, QPoint(0, 0)).y(); };
    const auto roomBelow = [&](const QWidget *control) {
        return viewport->height() - top(control) - control->height();
    };
    ASSERT_GT(top(page.first), viewport->height()) << "below the fold";

    QTest::keyClick(page.before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page.first);
    EXPECT_EQ(roomBelow(page.first), ORVSpacing::lg) << "the first Tab into the page";
    QTest::keyClick(page.first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page.last);
    EXPECT_EQ(roomBelow(page.last), ORVSpacing::lg) << "a Tab inside the page";
    QTest::keyClick(page.last, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), page.first);
    EXPECT_EQ(top(page.first), ORVSpacing::lg) << "Shift+Tab back up";
}

// A click on a control half under the viewport's edge brings it into view
// once the button is released: scrolled at the press, the control would
// slide from under the pointer and the click be lost.
TEST(ScrollPage, AClickOnAHalfHiddenControlClicksItThenShowsItWhole)
{
    ScrollPageWindow page;
    QScrollBar *bar = page.area->verticalScrollBar();
    const QWidget *viewport = page.area->viewport();
    bar->setValue(page.first->y() + page.first->height() / 2 - viewport->height());
    ASSERT_FALSE(shows(page.area, page.first));
    const QPoint visiblePart(page.first->width() / 2, page.first->height() / 4);
    ASSERT_TRUE(viewport->rect().contains(page.first->mapTo(viewport, visiblePart)));
    QSignalSpy clicked(page.first, &QPushButton::clicked);

    const QPoint pointer = page.first->mapTo(&page.window, visiblePart);
    QTest::mousePress(page.window.windowHandle(), Qt::LeftButton, {}, pointer);
    ASSERT_EQ(QApplication::focusWidget(), page.first);
    EXPECT_FALSE(shows(page.area, page.first)) << "still under the pointer while pressed";
    QTest::mouseRelease(page.window.windowHandle(), Qt::LeftButton, {}, pointer);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&page] { return shows(page.area, page.first); }));
}

// A text field half under the edge came in only as far as its cursor, its
// bottom border and ring left cut: the whole field comes in, with the ring's
// width around it.
TEST(ScrollPage, ATextFieldScrolledIntoViewShowsItsEdgeAndRingWhole)
{
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("label-field"));
    field->setMinimumHeight(40);
    ScrollPageWindow page(field);
    QScrollBar *bar = page.area->verticalScrollBar();
    bar->setValue(field->y() + field->height() - 3 - page.area->viewport()->height());
    ASSERT_FALSE(shows(page.area, field));
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_TRUE(shows(page.area, field, int(ORVLineWidth::focusRing)));
}

// A control taller than its page (a long list) clicked where it shows was
// centred, the row under the pointer sliding away: the page stays where it
// is. From the keyboard it shows from its top.
TEST(ScrollPage, AControlTallerThanItsPageIsNotRecentredOnAClick)
{
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("tall-list"));
    for (int row = 0; row < 40; ++row)
        list->addItem(QStringLiteral("row %1").arg(row));
    list->setFixedHeight(600);
    ScrollPageWindow page(list);
    ASSERT_GT(list->height(), 2 * page.area->viewport()->height());
    QScrollBar *bar = page.area->verticalScrollBar();
    const int viewportHeight = page.area->viewport()->height();
    // The list's top in the viewport's middle: clicked, it does not fill
    // the viewport, and a keyboard's focus would bring its top up.
    bar->setValue(list->y() - viewportHeight / 2);
    const int before = bar->value();
    ASSERT_EQ(before, list->y() - viewportHeight / 2);
    clickThroughWindow(
        list->viewport(),
        QPoint(20, list->viewport()->mapFrom(page.area->viewport(), QPoint(0, viewportHeight * 3 / 4)).y()));
    ASSERT_EQ(QApplication::focusWidget(), list);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), before);
    // Nor where it fills the viewport.
    bar->setValue(list->y() + viewportHeight / 2);
    clickThroughWindow(list->viewport(),
                       QPoint(20, list->viewport()->mapFrom(page.area->viewport(), QPoint(0, 30)).y()));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), list->y() + viewportHeight / 2);

    page.before->setFocus(Qt::OtherFocusReason);
    bar->setValue(0);
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list->mapTo(page.area->viewport(), QPoint(0, 0)).y(), 0);
}

// A satellite window scrolls through the same page: its half-hidden button,
// clicked, comes into view whole, ring included, where a plain scroll area
// left it cut.
TEST(ScrollPage, ASatelliteWindowsHalfHiddenButtonClickedComesIntoViewWhole)
{
    ORVSatelliteWindowPresenter presenter;
    QPushButton *target = nullptr;
    presenter.present(QStringLiteral("small"), QStringLiteral("Small"), QSize(300, 200), false, [&target] {
        target = button("target");
        return spacedPage({button("top"), target}, 300);
    });
    QWidget *window = presenter.window(QStringLiteral("small"));
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto *area = window->findChild<QScrollArea *>(QStringLiteral("ORVSatelliteWindow.scroll"));
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(target->y() + target->height() / 2 - area->viewport()->height());
    ASSERT_FALSE(shows(area, target));
    QSignalSpy clicked(target, &QPushButton::clicked);
    clickThroughWindow(target, QPoint(target->width() / 2, target->height() / 4));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(area, target, int(ORVLineWidth::focusRing)); }));
}
