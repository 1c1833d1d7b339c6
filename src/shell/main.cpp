/*
 * Starts the Qt application, registers the brand pack, shows a bare main window and runs the event
 * loop until it ends.
 */
#include "shell/apptheme.h"
#include "shell/branding.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString(tarnel::TarnelProduct::displayName));
    QApplication::setOrganizationName(QString(tarnel::TarnelProduct::displayName));

    tarnel::registerBrandPack();

    // Declared after `app`, so it is destroyed before the application object.
    QMainWindow window;
    window.setWindowTitle(QString(tarnel::TarnelProduct::displayName));
    window.resize(tarnel::TarnelProduct::defaultWindowWidth, tarnel::TarnelProduct::defaultWindowHeight);
    window.setMinimumSize(720, 480);
    window.show();
    return QApplication::exec();
}
