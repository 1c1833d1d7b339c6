#include "kits/ui/style.h"

#include <QApplication>

#include <gtest/gtest.h>

// Widgets need a QApplication before the first test runs; the offscreen
// platform lets every test run without a display.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The application's own style (Fusion with its focus ring), as users see it.
    QApplication::setStyle(new orv::ORVStyle);
    return RUN_ALL_TESTS();
}
