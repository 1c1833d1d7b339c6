#include "kits/ui/style.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// A painter warning means a widget painted wrongly (two painters on one
// device, as nested graphics effects cause, or an unbalanced save): the test
// during which it was printed fails, so it cannot go unnoticed in a log.
void failOnPainterWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("QPainter::"))
            || message.contains(QLatin1String("paint device can only be painted by one painter"))
            || message.contains(QLatin1String("Unbalanced save/restore")))) {
        ADD_FAILURE() << "Painter warning: " << qPrintable(message);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

// Widgets need a QApplication before the first test runs; the offscreen
// platform lets every test run without a display.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Update checks are off in every test: only tests that build their own
    // updater against the loopback responder open a connection.
    if (qgetenv("TARNEL_UPDATE_CHECKS").isEmpty())
        qputenv("TARNEL_UPDATE_CHECKS", "off");
    ::testing::InitGoogleTest(&argc, argv);
    g_previousHandler = qInstallMessageHandler(failOnPainterWarnings);
    QApplication app(argc, argv);
    // The application's own style (Fusion with its focus ring), as users see it.
    QApplication::setStyle(new orv::ORVStyle);
    return RUN_ALL_TESTS();
}
