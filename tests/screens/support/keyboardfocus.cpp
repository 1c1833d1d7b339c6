#include "screens/support/keyboardfocus.h"

#include "kits/ui/tokens.h"
#include "support/colordistance.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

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
        if (!focused || reached.contains(focused))
            break;
        reached.append(focused);
    }
    return reached;
}

int focusRingPixels(QWidget *widget)
{
    widget->clearFocus();
    const QImage without = grabbed(widget);
    widget->setFocus(Qt::TabFocusReason);
    const QImage with = grabbed(widget);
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

void expectPlainFocusRings(const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets) {
        EXPECT_GE(focusRingPixels(widget), plainFocusRingPixels)
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
}

QStringList objectNames(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *widget : widgets)
        names.append(widget->objectName());
    return names;
}

} // namespace tarnel::testing
