#pragma once

#include "base/result.h"
#include "platform/cancellation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tarnel::platform {

// Why a tool gave no output. Each cleaner shows one of these per item.
struct ToolFailure {
    enum class Kind { notFound, notExecutable, exitCode, killedBySignal, timedOut, cancelled, outputTooLarge };

    Kind kind = Kind::notFound;
    QString program;
    int code = 0; // the exit code or the signal number

    // One sentence: "“xcrun” ended with exit code 3."
    QString description() const;

    bool operator==(const ToolFailure &) const = default;
};

using ToolResult = Result<QByteArray, ToolFailure>;

struct ToolOptions {
    // None: the tool may take as long as it likes (a cancel still stops it).
    std::optional<std::chrono::milliseconds> timeout;
    // Far above any real answer of the tools we ask; a tool that prints more
    // is stopped, so one printing without end cannot fill memory.
    qint64 maximumOutputBytes = qint64(8) * 1024 * 1024;
};

// Runs a command-line tool directly (no shell) and returns what it printed on
// standard output when it ran to a normal exit with status 0, and otherwise
// why not. Standard error goes to the null device, so a chatty tool cannot
// stall on a full pipe. A cancelled token, the time-out or output beyond the
// cap kills the tool and whatever it started: it runs as the leader of a
// process group of its own, and the whole group is ended, so a hung daemon
// client (or a script's background child) cannot outlive a cancelled scan.
// Create and call it on the thread that should wait; QProcess stays there.
ToolResult runTool(const QString &program, const QStringList &arguments,
                   const CancellationToken &cancellation = CancellationToken::never(), const ToolOptions &options = {});

} // namespace tarnel::platform
