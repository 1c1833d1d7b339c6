#include "platform/mallocarenas.h"
#include "shell/activation.h"
#include "shell/application.h"
#include "shell/singleinstance.h"
#include "shell/timingprobe.h"
#include "window/commandline.h"
#include "window/windowscreens.h"

#include <QApplication>

#include <memory>
#include <optional>

int main(int argc, char *argv[])
{
    // Before any thread allocates.
    tarnel::platform::boundMallocArenas();
    // --help, --version and a mistyped option are answered without a display
    // and without asking the running instance.
    if (const std::optional<int> answered = tarnel::answerCommandLine(argc, argv))
        return *answered;
    // Before the platform takes the launcher's token out of the environment.
    tarnel::rememberLaunchEnvironment();
    // Read when the application object goes, which ends the process.
    static int exitCode = 0;
    QApplication app(argc, argv);
    tarnel::endProcessWhenApplicationGoes(app, &exitCode);
    // Started first, so its first-paint figure counts everything before it.
    std::unique_ptr<tarnel::TimingProbe> timing;
    if (tarnel::TimingProbe::requested())
        timing = std::make_unique<tarnel::TimingProbe>();

    tarnel::applyApplicationNames();

    // Before anything reads or writes the data folder: a later start only
    // brings the running window forward.
    tarnel::SingleInstance instance(tarnel::currentInstanceNames());
    switch (instance.claim()) {
    case tarnel::InstanceClaim::handedOver:
        return exitCode;
    case tarnel::InstanceClaim::unanswered:
    case tarnel::InstanceClaim::unreachable:
    case tarnel::InstanceClaim::unusableLock:
    case tarnel::InstanceClaim::noDataFolder:
        tarnel::reportStartProblem(instance.problem());
        exitCode = 1;
        return exitCode;
    case tarnel::InstanceClaim::running:
        break;
    }

    tarnel::applyAppearance(app);

    // The window, and with it every store, goes before the application object.
    std::unique_ptr<tarnel::ContentView> window = tarnel::startApplication(tarnel::makeWindowScreens());
    if (timing)
        timing->watchFirstPaint(window.get());
    window->show();
    QObject::connect(&instance, &tarnel::SingleInstance::activationRequested, window.get(),
                     [&window](const QString &token) { tarnel::bringWindowForward(window.get(), token); });
    instance.listen();
    if (timing)
        timing->runScript(window.get());
    exitCode = QApplication::exec();
    window.reset();
    timing.reset();
    return exitCode;
}
