#pragma once

#include <QStringList>

namespace tarnel::bench {

// A subcommand of `tarnel-bench screens`: runs inside an offscreen
// QApplication with the Fusion style and returns the exit code.
using ScreensSubcommand = int (*)(const QStringList &arguments);

// Each screen registers its subcommand from its own file with a static
//   const ScreensSubcommandRegistration registration("review", "--artefacts N", &run);
// so that adding a screen touches no shared table.
class ScreensSubcommandRegistration {
public:
    ScreensSubcommandRegistration(const char *name, const char *arguments, ScreensSubcommand run);
};

} // namespace tarnel::bench

// `tarnel-bench screens NAME ...`: times one screen, offscreen.
int runScreensCommand(int argc, char **argv, const QStringList &arguments);

// One usage line per registered screen.
QByteArray screensUsage();
