#include "shell/application.h"

#include "shell/appservices.h"
#include "shell/branding.h"
#include "widgets/apptheme.h"

#include "kits/ui/style.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace tarnel {

void endProcessWhenApplicationGoes(QCoreApplication &application, const int *exitCode)
{
    QObject::connect(
        &application, &QObject::destroyed, &application,
        [exitCode] {
            std::fflush(nullptr);
            std::_Exit(*exitCode);
        },
        Qt::DirectConnection);
}

QString desktopEntryId()
{
    return QString(TarnelProduct::desktopEntryId);
}

void applyApplicationNames()
{
    QApplication::setApplicationName(QString(TarnelProduct::displayName));
    QApplication::setOrganizationName(QString(TarnelProduct::displayName));
    QGuiApplication::setDesktopFileName(desktopEntryId());
}

void applyAppearance(QApplication &application)
{
    application.setStyle(new orv::ORVStyle);
    application.setPalette(darkPalette());
}

std::unique_ptr<ContentView> startApplication(ScreenFactory screens, ContentViewOptions options)
{
    registerBrandPack();
    AppServices::bootstrap();
    auto window = std::make_unique<ContentView>(std::move(screens), std::move(options));
    installHelpMenu(window->menuBar());
    return window;
}

} // namespace tarnel
