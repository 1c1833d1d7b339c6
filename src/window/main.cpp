#include "shell/appservices.h"
#include "shell/apptheme.h"
#include "shell/branding.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString(tarnel::TarnelProduct::displayName));
    QApplication::setOrganizationName(QString(tarnel::TarnelProduct::displayName));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(tarnel::darkPalette());

    tarnel::registerBrandPack();
    tarnel::AppServices::bootstrap();

    QMainWindow window;
    window.setWindowTitle(QString(tarnel::TarnelProduct::displayName));
    tarnel::installHelpMenu(window.menuBar());
    window.resize(tarnel::TarnelProduct::defaultWindowWidth, tarnel::TarnelProduct::defaultWindowHeight);
    window.setMinimumSize(720, 480);
    window.show();
    return QApplication::exec();
}
