#include "platform/mallocarenas.h"
#include "shell/application.h"
#include "shell/timingprobe.h"
#include "window/screenfactory.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    // Before any thread allocates.
    tarnel::platform::boundMallocArenas();
    // Read when the application object goes, which ends the process.
    static int exitCode = 0;
    QApplication app(argc, argv);
    tarnel::endProcessWhenApplicationGoes(app, &exitCode);
    // Started first, so its first-paint figure counts everything before it.
    std::unique_ptr<tarnel::TimingProbe> timing;
    if (tarnel::TimingProbe::requested())
        timing = std::make_unique<tarnel::TimingProbe>();

    tarnel::applyApplicationNames();

    tarnel::applyAppearance(app);

    // The window, and with it every store, goes before the application object.
    std::unique_ptr<tarnel::ContentView> window = tarnel::startApplication(tarnel::makeScreenFactory());
    if (timing)
        timing->watchFirstPaint(window.get());
    window->show();
    if (timing)
        timing->runScript(window.get());
    exitCode = QApplication::exec();
    window.reset();
    timing.reset();
    return exitCode;
}
