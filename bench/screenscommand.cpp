// The screens family: every screen's timing runs in a real QApplication on
// the offscreen platform, so layout and painting are measured as shown.

#include "screenscommand.h"

#include <QApplication>
#include <QStyleFactory>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tarnel::bench {
namespace {

struct Entry {
    const char *name;
    const char *arguments;
    ScreensSubcommand run;
};

// Filled by static registrations before main runs: a function-local static,
// so its construction does not depend on the order of the files.
std::vector<Entry> &entries()
{
    static std::vector<Entry> registered;
    return registered;
}

} // namespace

ScreensSubcommandRegistration::ScreensSubcommandRegistration(const char *name, const char *arguments,
                                                             ScreensSubcommand run)
{
    entries().push_back({name, arguments, run});
}

} // namespace tarnel::bench

QByteArray screensUsage()
{
    std::vector<tarnel::bench::Entry> sorted = tarnel::bench::entries();
    std::sort(sorted.begin(), sorted.end(),
              [](const auto &a, const auto &b) { return std::strcmp(a.name, b.name) < 0; });
    QByteArray usage;
    for (const tarnel::bench::Entry &entry : sorted)
        usage += QByteArray("  tarnel-bench screens ") + entry.name + ' ' + entry.arguments + '\n';
    return usage;
}

int runScreensCommand(int argc, char **argv, const QStringList &arguments)
{
    const auto &registered = tarnel::bench::entries();
    const auto found = arguments.isEmpty()
                           ? registered.end()
                           : std::find_if(registered.begin(), registered.end(), [&](const tarnel::bench::Entry &entry) {
                                 return arguments.first() == QLatin1String(entry.name);
                             });
    if (found == registered.end()) {
        std::fputs("usage:\n", stderr);
        std::fputs(screensUsage().constData(), stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return found->run(arguments.mid(1));
}
