#include "shell/application.h"
#include "shell/branding.h"
#include "shell/timingprobe.h"
#include "window/screenfactory.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Started first, so its first-paint figure counts everything before it.
    std::unique_ptr<tarnel::TimingProbe> timing;
    if (tarnel::TimingProbe::requested())
        timing = std::make_unique<tarnel::TimingProbe>();

    QApplication::setApplicationName(QString(tarnel::TarnelProduct::displayName));
    QApplication::setOrganizationName(QString(tarnel::TarnelProduct::displayName));
    tarnel::applyAppearance(app);

    const std::unique_ptr<tarnel::ContentView> window = tarnel::startApplication(tarnel::makeScreenFactory());
    if (timing)
        timing->watchFirstPaint(window.get());
    window->show();
    if (timing)
        timing->runScript(window.get());
    return QApplication::exec();
}
