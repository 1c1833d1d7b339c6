#include "scan/toolprocess.h"

#include <QProcess>

namespace tarnel {

namespace {
// Short enough that a cancel is noticed at once, long enough not to spin.
constexpr int waitSliceMs = 50;
} // namespace

std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments,
                                  const CancellationToken &cancellation)
{
    if (cancellation.isCancelled())
        return std::nullopt;

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return std::nullopt;

    // Waiting also moves standard output into the process's buffer, so a
    // large answer cannot fill the pipe while we wait.
    while (!process.waitForFinished(waitSliceMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (cancellation.isCancelled()) {
            process.kill();
            process.waitForFinished(-1);
            return std::nullopt;
        }
    }

    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace tarnel
