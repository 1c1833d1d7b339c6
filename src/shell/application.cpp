#include "shell/application.h"

#include "shell/activation.h"
#include "shell/appservices.h"
#include "shell/branding.h"
#include "shell/instancetexts.h"
#include "widgets/apptheme.h"

#include "kits/ui/style.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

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

void reportStartProblem(const QString &problem)
{
    std::fprintf(stderr, "%s\n", qPrintable(problem));
    std::fflush(stderr);
    if (!reportsStartProblemInAWindow())
        return;
    qCInfo(lcInstance, "Showing the start problem in a message box");
    makeStartProblemBox(problem)->exec();
}

std::unique_ptr<QMessageBox> makeStartProblemBox(const QString &problem)
{
    // The start ends before the window, and before the look is applied for
    // it: the box takes the look first, rather than Qt's light default.
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        applyAppearance(*application);
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, startProblemTitle(), problem, QMessageBox::Ok);
    // Paths are plain text here, whatever they hold.
    box->setTextFormat(Qt::PlainText);
    return box;
}

std::unique_ptr<ContentView> startApplication(ScreenFactory screens, ContentViewOptions options)
{
    registerBrandPack();
    AppServices::bootstrap();
    auto window = std::make_unique<ContentView>(std::move(screens), std::move(options));
    installHelpMenu(window->menuBar());
    // Within the screen it will show on, with the menus in place first.
    window->placeIn(window->screen()->availableGeometry());
    return window;
}

} // namespace tarnel
