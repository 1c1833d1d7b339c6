// tarnel-bench: generates benchmark trees and runs the size engine or the
// whole scan over them, printing what it measured and how long it took.

#include "appcommands.h"
#include "downloadscommand.h"
#include "floorwalker.h"
#include "ignorerulescommand.h"
#include "scancommand.h"
#include "screenscommand.h"
#include "sessioncommands.h"
#include "treegenerator.h"

#include "base/paths.h"
#include "platform/mallocarenas.h"
#include "scan/sizeengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Goes to stderr, so that standard output carries only measured figures.
void printUsage()
{
    std::fputs(
        "usage:\n"
        "  tarnel-bench generate --shape deep|wide|devtree|devtree3k|downloads|npm|wide-folders|wide-artefact|\n"
        "                                deep-artefact|wide-locations --out DIR\n"
        "  tarnel-bench measure [--workers N] [--cache FILE] DIR...\n"
        "  tarnel-bench floor DIR...\n"
        "  tarnel-bench scan [--cache FILE] [--home DIR] [--locations] [--simulators] [--docker] [--no-result] ROOT...\n"
        "  tarnel-bench cancel [--trees DIR] [--after MS,...] [--runs N] [SHAPE...]\n"
        "  tarnel-bench snapshot --items N [--out FILE]\n"
        "  tarnel-bench history --records N --projects M\n"
        "  tarnel-bench session ROOT...\n"
        "  tarnel-bench downloads DIR\n"
        "  tarnel-bench appstate --items N\n"
        "  tarnel-bench clean --items N [--beside-gio]\n"
        "  tarnel-bench records --count N\n"
        "  tarnel-bench ignore-rules [--items N]\n",
        stderr);
    std::fputs(screensUsage().constData(), stderr);
}

// Accepts the two flags in either order, and a repeated flag keeps its last value. A flag with
// nothing after it fails the `i + 1` test and ends in the usage error, like an unknown argument.
int runGenerate(const QStringList &arguments)
{
    QString shape;
    QString out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--shape") && i + 1 < arguments.size())
            shape = arguments.at(++i);
        else if (argument == QLatin1String("--out") && i + 1 < arguments.size())
            out = arguments.at(++i);
        else {
            printUsage();
            return 2;
        }
    }
    // An empty string given as a value counts as a missing flag.
    if (shape.isEmpty() || out.isEmpty()) {
        printUsage();
        return 2;
    }
    return tarnel::bench::generateTree(shape, out);
}

// Measures all folders in one engine call, then prints a line for each with its size, status and
// path, followed by the totals for the run. Figures go out only after the clock has been read.
int runMeasure(const QStringList &arguments)
{
    // Stays 0 when --workers is not given; the check below keeps 0 from being passed explicitly.
    int workers = 0;
    QString cache;
    QStringList folders;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--workers") && i + 1 < arguments.size()) {
            bool ok = false;
            workers = arguments.at(++i).toInt(&ok);
            if (!ok || workers < 1) {
                std::fputs("measure: --workers takes a positive number\n", stderr);
                return 2;
            }
        } else if (argument == QLatin1String("--cache") && i + 1 < arguments.size()) {
            cache = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--"))) {
            // Also reached by --workers or --cache as the last argument, which would otherwise be
            // measured as a folder of that name.
            printUsage();
            return 2;
        } else {
            // The standardized form is both what the engine measures and the key under which the
            // result is looked up afterwards.
            folders.append(tarnel::standardizedPath(argument));
        }
    }
    if (folders.isEmpty()) {
        printUsage();
        return 2;
    }

    // Started before the options are gathered and the engine is built, so the time includes both.
    QElapsedTimer timer;
    timer.start();
    // As a scan builds it: the power mode decides the fan-out; the cache file
    // only when one is named, so that repeated runs stay comparable.
    tarnel::SizeEngine::Options options = tarnel::SizeEngine::scanOptions();
    options.cacheFile.reset();
    if (!cache.isEmpty())
        options.cacheFile = cache;
    // Set even when no number was given, so a 0 replaces whatever scanOptions() had chosen.
    options.walkerThreads = workers;
    tarnel::SizeEngine engine(options);
    const QHash<QString, tarnel::Measurement> results = engine.measure(folders, {});
    // Read before anything is printed. The divisions below drop the remainder: 1234567 ns is shown
    // as walk_us=1234 and elapsed_ms=1.
    const qint64 elapsedNs = timer.nsecsElapsed();

    // Goes over the folders and not the hash, whose order is arbitrary, so the lines follow the
    // command line.
    for (const QString &folder : std::as_const(folders)) {
        // A folder without an entry in the results yields a default-constructed Measurement here,
        // not an error.
        const tarnel::Measurement measurement = results.value(folder);
        const QByteArray path = QFile::encodeName(folder);
        const QByteArray status = tarnel::rawValue(tarnel::measurementStatus(measurement.kind)).toLatin1();
        // Only a measurement that has a size prints bytes. The other branch puts a hyphen in the
        // first column, so each line keeps three tab-separated fields.
        if (measurement.hasSize())
            std::printf("%lld\t%s\t%s\n", static_cast<long long>(measurement.bytes), status.constData(),
                        path.constData());
        else
            std::printf("-\t%s\t%s\n", status.constData(), path.constData());
    }
    // walk_us: the engine from its start to its last result, without the
    // process's start-up, as `floor` reports its walk.
    std::printf("walk_us=%lld\nelapsed_ms=%lld\npeak_rss_kb=%ld\n", static_cast<long long>(elapsedNs / 1000),
                static_cast<long long>(elapsedNs / 1000000), peakResidentKilobytes());
    return 0;
}

} // namespace

// Picks the command by its first argument and returns that command's exit code. Only the commands
// that need an event loop here get an application object, created before the command is called and
// alive until it returns.
int main(int argc, char **argv)
{
    // As the application starts; MALLOC_ARENA_MAX set for a run overrides it.
    tarnel::platform::boundMallocArenas();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.isEmpty()) {
        printUsage();
        return 2;
    }
    // Takes the command's name off the list, so each command sees only its own arguments.
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("generate"))
        return runGenerate(arguments);
    if (command == QLatin1String("measure"))
        return runMeasure(arguments);
    // Skips the program and command names and passes the raw bytes on, so paths reach the walk
    // without a conversion to QString and back. At least one argument is known to exist, so argv +
    // 2 is not beyond argv + argc.
    if (command == QLatin1String("floor"))
        return tarnel::bench::runFloor(std::vector<std::string>(argv + 2, argv + argc));
    if (command == QLatin1String("snapshot"))
        return runSnapshotCommand(arguments);
    if (command == QLatin1String("history"))
        return runHistoryCommand(arguments);
    if (command == QLatin1String("session")) {
        QCoreApplication application(argc, argv);
        return runSessionCommand(arguments);
    }
    if (command == QLatin1String("downloads"))
        return runDownloadsCommand(arguments);
    if (command == QLatin1String("appstate") || command == QLatin1String("clean")) {
        // The application state continues its futures on the event loop.
        QCoreApplication application(argc, argv);
        return command == QLatin1String("clean") ? runCleanCommand(arguments) : runAppStateCommand(arguments);
    }
    if (command == QLatin1String("screens"))
        return runScreensCommand(argc, argv, arguments);
    if (command == QLatin1String("records"))
        return runRecordsCommand(arguments);
    if (command == QLatin1String("ignore-rules"))
        return runIgnoreRulesCommand(arguments);
    if (command == QLatin1String("scan")) {
        // Only the scan delivers its updates through an event loop; the other
        // commands are timed and need no application object.
        QCoreApplication application(argc, argv);
        return runScanCommand(arguments);
    }
    if (command == QLatin1String("cancel")) {
        QCoreApplication application(argc, argv);
        return runCancelCommand(arguments);
    }
    // An unknown command ends like a missing one, with the usage text and exit code 2.
    printUsage();
    return 2;
}
