#include "screens/support/keyboardfocus.h"

#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "support/colordistance.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnel::testing {

namespace {

// Close enough to the accent to be it, far enough from any lighter or
// darker shade a style derives from it.
constexpr int accentTolerance = 24;

QImage grabbed(QWidget *widget)
{
    QCoreApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void useKeyboardIn(QWidget *widget)
{
    // F35, which no control answers, pressed at the window itself.
    QTest::keyClick(widget->window(), Qt::Key_F35);
}

QList<QWidget *> tabOrder(QWidget *window)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {};
    QList<QWidget *> reached;
    for (int presses = 0; presses < 500; ++presses) {
        QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        // A list whose rows hold controls of their own keeps the focus while
        // Tab walks them.
        if (focused && !reached.isEmpty() && focused == reached.last())
            continue;
        if (!focused || reached.contains(focused))
            break;
        reached.append(focused);
    }
    return reached;
}

namespace {

// Accent pixels `with` shows that `without` does not.
int accentPixelsAdded(const QImage &with, const QImage &without)
{
    if (with.size() != without.size())
        return 0;
    const QColor accent = orv::ORVColors::accent();
    int count = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (colorDistance(with.pixelColor(x, y), accent) <= accentTolerance
                && colorDistance(without.pixelColor(x, y), accent) > accentTolerance)
                ++count;
        }
    }
    return count;
}

} // namespace

int focusRingPixels(QWidget *widget)
{
    widget->clearFocus();
    const QImage without = grabbed(widget);
    useKeyboardIn(widget);
    widget->setFocus(Qt::TabFocusReason);
    return accentPixelsAdded(grabbed(widget), without);
}

int focusRingPixelsAsFocused(QWidget *widget)
{
    const QImage with = grabbed(widget);
    widget->clearFocus();
    const QImage without = grabbed(widget);
    widget->setFocus(Qt::OtherFocusReason);
    return accentPixelsAdded(with, without);
}

void expectPlainFocusRings(const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets) {
        EXPECT_GE(focusRingPixels(widget), plainFocusRingPixels)
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
}

int focusRingMismatch(const QImage &without, const QImage &with, const QRectF &bounds, qreal radius)
{
    if (with.size() != without.size())
        return 255;
    QImage expected = without.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&expected);
        orv::ORVStyle::drawFocusRing(painter, bounds, radius);
    }
    int largest = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x)
            largest = std::max(largest, colorDistance(with.pixelColor(x, y), expected.pixelColor(x, y)));
    }
    return largest;
}

int focusRingMismatch(QWidget *widget, const QRectF &bounds, qreal radius)
{
    widget->clearFocus();
    const QImage without = grabbed(widget);
    useKeyboardIn(widget);
    widget->setFocus(Qt::TabFocusReason);
    return focusRingMismatch(without, grabbed(widget), bounds, radius);
}

void expectReadingOrder(const QList<QWidget *> &reached, QWidget *screen)
{
    // A layout's spacing may let neighbours touch; a pixel of overlap is
    // still side by side.
    constexpr int touching = 1;
    // Where each control lies with every scroll area at its top: walking the
    // controls scrolls them into view, which would move the earlier ones.
    const auto placed = [screen](const QWidget *widget) {
        QPoint at = widget->mapTo(screen, QPoint(0, 0));
        for (const QWidget *above = widget->parentWidget(); above && above != screen; above = above->parentWidget()) {
            if (const auto *area = qobject_cast<const QScrollArea *>(above))
                at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        }
        return QRect(at, widget->size());
    };
    QStringList backwards;
    for (qsizetype index = 0; index < reached.size(); ++index) {
        const QWidget *before = reached.at(index);
        const QWidget *after = reached.at((index + 1) % reached.size());
        const QRect from = placed(before);
        const QRect to = placed(after);
        const bool below = to.top() >= from.bottom() - touching;
        const bool right = to.left() >= from.right() - touching;
        // A container that takes the focus (a scroll area, a screen) comes
        // before what it holds.
        const bool inside = from.contains(to);
        if (!below && !right && !inside)
            backwards << QStringLiteral("%1 (%2,%3) to %4 (%5,%6)")
                             .arg(before->objectName(), QString::number(from.x()), QString::number(from.y()),
                                  after->objectName(), QString::number(to.x()), QString::number(to.y()));
    }
    // Two controls, the second below and right of the first, need no wrap.
    EXPECT_LE(backwards.size(), 1)
        << "Tab goes back up or left, beyond the one wrap from the last control to the first:\n"
        << backwards.join(u'\n').toStdString();
}

QStringList startingAt(const QStringList &cycle, const QString &first)
{
    const qsizetype start = cycle.indexOf(first);
    if (start <= 0)
        return cycle;
    return cycle.mid(start) + cycle.mid(0, start);
}

QStringList objectNames(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *widget : widgets)
        names.append(widget->objectName());
    return names;
}

} // namespace tarnel::testing
