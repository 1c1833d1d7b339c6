#pragma once

#include "scan/cancellation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnel {

// Runs a command-line tool directly (no shell) and returns what it printed on
// standard output, but only when it ran to a normal exit with status 0; a
// tool that cannot start, crashes or exits with another status gives none.
// Standard error goes to the null device, so a chatty tool cannot stall on a
// full pipe. There is no time-out, but a cancelled token kills the tool:
// a hung daemon client must not keep a cancelled scan alive for ever.
// Create and call it on the thread that should wait; QProcess stays there.
std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments,
                                  const CancellationToken &cancellation = CancellationToken::never());

} // namespace tarnel
