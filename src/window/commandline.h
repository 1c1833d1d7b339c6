#pragma once

// The program's own command line: --help and --version, and Qt's options,
// read before the application object exists, because the GUI application
// needs a display and these answers must not.

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnel {

struct CommandLineRequest {
    enum class Kind { start, help, version, mistake };
    Kind kind = Kind::start;
    // For a mistake: what was wrong, as Qt's parser words it.
    QString mistake;
};

// The arguments as given, the program's name first. Qt's own options
// (-platform, -style, -session, …) mean a start, with their values.
CommandLineRequest readCommandLine(const QStringList &arguments);

// Answers --help, --version and a mistake on standard output or standard
// error and returns the status to exit with; returns nothing when the
// application should start. Opens no display and no window.
std::optional<int> answerCommandLine(int argc, char *argv[]);

} // namespace tarnel
