// The focus ring follows the input, not the focus's reason: by mouse alone
// no ring shows wherever the program moves the focus after a click, and
// once the keyboard is used it shows wherever the focus goes, in a window
// the keyboard opened too.

#include "kits/ui/focuswatch.h"
#include "kits/ui/style.h"
#include "pixels.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orv;
using namespace orv::testing;

namespace {

QPushButton *namedButton(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromLatin1(name), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Accent pixels on the control that has the focus, in logical pixels: its
// ring, where drawn (a plain button shows no accent otherwise, bar a few
// edge pixels of its label and bevel). The grab holds the device's pixels,
// four to a point at scale 2, where the label's edge alone would pass for a
// ring.
int ringPixels(QWidget *control)
{
    QCoreApplication::processEvents();
    const QImage image = control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (colorDistance(image.pixelColor(x, y), ORVColors::accent()) <= 24)
                ++count;
        }
    }
    const qreal ratio = image.devicePixelRatio();
    return qRound(count / (ratio * ratio));
}

constexpr int plainRing = 40;

// A window of three buttons in a row: `pressed`, whose click does what a
// case asks, then `next` and `last`.
struct ThreeButtons {
    QWidget window;
    QPushButton *pressed = namedButton("pressed", &window);
    QPushButton *next = namedButton("next", &window);
    QPushButton *last = namedButton("last", &window);

    ThreeButtons()
    {
        auto *row = new QHBoxLayout(&window);
        row->addWidget(pressed);
        row->addWidget(next);
        row->addWidget(last);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

using FocusWatchRing = KitTest;

// Each way the program moves the focus on from a control the user pressed,
// by a click and by the keyboard (Space, then Return, on the focused
// control): Qt gives the move from a hidden or disabled control a Tab's
// reason, and the program gives its own, but only the input decides.
TEST_F(FocusWatchRing, FollowsTheInputThatPressedTheControlNotTheFocusReason)
{
    const struct {
        const char *what;
        std::function<void(ThreeButtons &)> onClick;
    } moves[] = {
        {"the control hides itself", [](ThreeButtons &w) { w.pressed->hide(); }},
        {"the control is disabled", [](ThreeButtons &w) { w.pressed->setEnabled(false); }},
        {"the program gives the focus as by Tab", [](ThreeButtons &w) { w.last->setFocus(Qt::TabFocusReason); }},
        {"the program gives the focus as by a shortcut",
         [](ThreeButtons &w) { w.last->setFocus(Qt::ShortcutFocusReason); }},
        {"the program gives the focus for no reason", [](ThreeButtons &w) { w.last->setFocus(Qt::OtherFocusReason); }},
    };
    const struct {
        const char *input;
        bool byKeyboard;
    } inputs[] = {{"a click", false}, {"Space", true}, {"a click after Space", false}};
    for (const auto &move : moves) {
        ThreeButtons window;
        QObject::connect(window.pressed, &QPushButton::clicked, &window.window,
                         [&window, &move] { move.onClick(window); });
        for (const auto &input : inputs) {
            window.pressed->show();
            window.pressed->setEnabled(true);
            window.pressed->setFocus(Qt::OtherFocusReason);
            if (input.byKeyboard)
                QTest::keyClick(window.pressed, Qt::Key_Space);
            else
                QTest::mouseClick(window.pressed, Qt::LeftButton);
            QWidget *focused = QApplication::focusWidget();
            ASSERT_TRUE(focused == window.next || focused == window.last) << move.what << ", " << input.input;
            EXPECT_EQ(ORVStyle::showsFocusRing(*focused), input.byKeyboard) << move.what << ", " << input.input;
            if (input.byKeyboard)
                EXPECT_GE(ringPixels(focused), plainRing) << move.what << ", " << input.input;
            else
                EXPECT_LT(ringPixels(focused), plainRing) << move.what << ", " << input.input;
        }
    }
}

// A window opened by a click shows no ring on its first control; opened by
// the keyboard it does, though no key was pressed in it yet. Back in the
// first window, the mark is the last input's, whichever window it was in.
TEST_F(FocusWatchRing, AWindowTakesTheMarkOfTheInputThatOpenedIt)
{
    ThreeButtons window;
    QDialog dialog(&window.window);
    QPushButton *first = namedButton("first", &dialog);
    (new QHBoxLayout(&dialog))->addWidget(first);
    QObject::connect(window.pressed, &QPushButton::clicked, &dialog, [&dialog] {
        dialog.show();
        dialog.activateWindow();
    });
    const struct {
        const char *input;
        bool byKeyboard;
    } inputs[] = {{"a click", false}, {"Return", true}, {"a click after Return", false}};
    for (const auto &input : inputs) {
        window.pressed->setFocus(Qt::OtherFocusReason);
        if (input.byKeyboard)
            QTest::keyClick(window.pressed, Qt::Key_Return);
        else
            QTest::mouseClick(window.pressed, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << input.input;
        ASSERT_TRUE(QTest::qWaitFor([first] { return QApplication::focusWidget() == first; })) << input.input;
        EXPECT_EQ(ORVStyle::showsFocusRing(*first), input.byKeyboard) << input.input;
        EXPECT_EQ(ringPixels(first) >= plainRing, input.byKeyboard) << input.input;
        dialog.hide();
        window.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::focusWidget() == window.pressed; }));
        EXPECT_EQ(ORVStyle::showsFocusRing(*window.pressed), input.byKeyboard)
            << input.input << ", back in the first window";
    }
}

// Tab shows the ring, a click takes it away even after a Tab (Qt never
// takes its mark back), an arrow or Home brings it back; Shift or Control
// held for a click does not.
TEST_F(FocusWatchRing, AKeyShowsItAndAClickTakesItAway)
{
    ThreeButtons window;
    window.pressed->setFocus(Qt::OtherFocusReason);
    const struct {
        const char *step;
        std::function<void(ThreeButtons &)> act;
        bool shows;
    } steps[] = {
        {"focus from the program at the start", [](ThreeButtons &) {}, false},
        {"Tab", [](ThreeButtons &w) { QTest::keyClick(w.pressed, Qt::Key_Tab); }, true},
        {"a click", [](ThreeButtons &w) { QTest::mouseClick(w.last, Qt::LeftButton); }, false},
        {"Shift alone", [](ThreeButtons &w) { QTest::keyClick(w.last, Qt::Key_Shift); }, false},
        {"Control alone", [](ThreeButtons &w) { QTest::keyClick(w.last, Qt::Key_Control); }, false},
        {"Home", [](ThreeButtons &w) { QTest::keyClick(w.last, Qt::Key_Home); }, true},
        {"a second click", [](ThreeButtons &w) { QTest::mouseClick(w.next, Qt::LeftButton); }, false},
        {"Shift+Tab", [](ThreeButtons &w) { QTest::keyClick(w.next, Qt::Key_Backtab); }, true},
    };
    for (const auto &step : steps) {
        step.act(window);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << step.step;
        EXPECT_EQ(ORVStyle::showsFocusRing(*focused), step.shows) << step.step;
        EXPECT_EQ(ringPixels(focused) >= plainRing, step.shows) << step.step;
    }
}

using AfterButtonUp = KitTest;

// What the page would do under a pressed button waits until the release
// has reached the control under the pointer (its click sees nothing run
// yet), then runs once. Only the latest waits; one run at once meanwhile
// takes its place; and one whose context is gone never runs.
TEST_F(AfterButtonUp, HoldsTheLatestActionUntilTheReleaseHasReachedTheControl)
{
    ThreeButtons window;
    QStringList ran;
    const auto ask = [&ran](QObject *context, const QString &name) {
        afterButtonUp(context, [&ran, name] { ran.append(name); });
    };
    const auto pointerOver = [&window](QPushButton *button) { return button->mapTo(&window.window, QPoint(8, 8)); };
    const auto press = [&](QPushButton *button) {
        QTest::mousePress(window.window.windowHandle(), Qt::LeftButton, {}, pointerOver(button));
    };
    const auto release = [&](QPushButton *button) {
        QTest::mouseRelease(window.window.windowHandle(), Qt::LeftButton, {}, pointerOver(button));
    };

    ask(&window.window, QStringLiteral("no button down"));
    EXPECT_EQ(ran, QStringList{QStringLiteral("no button down")});

    ran.clear();
    QStringList ranAtTheClick{QStringLiteral("not clicked")};
    QObject::connect(window.pressed, &QPushButton::clicked, &window.window, [&] { ranAtTheClick = ran; });
    press(window.pressed);
    ask(&window.window, QStringLiteral("first"));
    ask(&window.window, QStringLiteral("latest"));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList());
    release(window.pressed);
    EXPECT_TRUE(QTest::qWaitFor([&ran] { return !ran.isEmpty(); }));
    EXPECT_EQ(ranAtTheClick, QStringList()) << "ran before the release reached the button";
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{QStringLiteral("latest")});

    ran.clear();
    QObject::connect(window.next, &QPushButton::clicked, &window.window,
                     [&] { ask(&window.window, QStringLiteral("at the click")); });
    press(window.next);
    ask(&window.window, QStringLiteral("held"));
    release(window.next);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{QStringLiteral("at the click")});

    ran.clear();
    auto context = std::make_unique<QObject>();
    press(window.last);
    ask(context.get(), QStringLiteral("its context gone"));
    context.reset();
    release(window.last);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList());
}
