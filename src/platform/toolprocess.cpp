#include "platform/toolprocess.h"

#include "platform/files/filesystem.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace tarnel::platform {

namespace {

// Short enough that a cancel is noticed at once, long enough not to spin.
constexpr int waitSliceMs = 50;

ToolResult failure(ToolFailure::Kind kind, const QString &program, int code = 0)
{
    return ToolResult::failure(ToolFailure{kind, program, code});
}

// Why a program cannot be started, before QProcess tries: QProcess reports
// both as "failed to start" and keeps the errno to itself.
std::optional<ToolFailure::Kind> startProblem(const QString &program)
{
    const QString located = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (located.isEmpty())
        return ToolFailure::Kind::notFound;
    FileStatus status;
    if (posixFileSystem().status(QFile::encodeName(located), true, status) != 0)
        return ToolFailure::Kind::notFound;
    if (!posixFileSystem().isExecutableFile(QFile::encodeName(located)))
        return ToolFailure::Kind::notExecutable;
    return std::nullopt;
}

// Ends the tool and everything it started, then reaps it.
void killGroup(QProcess &process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process.kill();
    process.waitForFinished(-1);
}

} // namespace

QString ToolFailure::description() const
{
    switch (kind) {
    case Kind::notFound:
        return QString::fromUtf8("“%1” could not be found.").arg(program);
    case Kind::notExecutable:
        return QString::fromUtf8("“%1” is not a program that can be run.").arg(program);
    case Kind::exitCode:
        return QString::fromUtf8("“%1” ended with exit code %2.").arg(program, QString::number(code));
    case Kind::killedBySignal:
        return QString::fromUtf8("“%1” was stopped by signal %2.").arg(program, QString::number(code));
    case Kind::timedOut:
        return QString::fromUtf8("“%1” did not finish in time.").arg(program);
    case Kind::outputTooLarge:
        return QString::fromUtf8("“%1” printed far more than any answer it gives, and was stopped.").arg(program);
    case Kind::cancelled:
        break;
    }
    return QString::fromUtf8("“%1” was stopped because the operation was cancelled.").arg(program);
}

ToolResult runTool(const QString &program, const QStringList &arguments, const CancellationToken &cancellation,
                   const ToolOptions &options)
{
    if (cancellation.isCancelled())
        return failure(ToolFailure::Kind::cancelled, program);
    if (const std::optional<ToolFailure::Kind> problem = startProblem(program))
        return failure(*problem, program);

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A group of its own, so that stopping the tool also stops its children.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return failure(startProblem(program).value_or(ToolFailure::Kind::notExecutable), program);

    const QDeadlineTimer deadline = options.timeout ? QDeadlineTimer(*options.timeout) : QDeadlineTimer::Forever;
    const qint64 cap = std::max<qint64>(options.maximumOutputBytes, 0);
    const auto tooLarge = [&] { return failure(ToolFailure::Kind::outputTooLarge, program); };
    // Output is taken a pipe's worth at a time, so the cap holds within one
    // read. A tool that closed its output makes waitForReadyRead return at
    // once; it is then waited for in slices (no output can come any more).
    QByteArray output;
    QElapsedTimer slice;
    while (process.state() != QProcess::NotRunning) {
        slice.start();
        if (!process.waitForReadyRead(waitSliceMs) && process.state() != QProcess::NotRunning
            && slice.elapsed() < waitSliceMs / 5)
            process.waitForFinished(waitSliceMs);
        output += process.readAllStandardOutput();
        if (output.size() > cap) {
            killGroup(process);
            return tooLarge();
        }
        if (process.state() == QProcess::NotRunning)
            break;
        const bool cancelled = cancellation.isCancelled();
        if (cancelled || deadline.hasExpired()) {
            killGroup(process);
            return failure(cancelled ? ToolFailure::Kind::cancelled : ToolFailure::Kind::timedOut, program);
        }
    }
    output += process.readAllStandardOutput();
    if (output.size() > cap)
        return tooLarge();

    // Qt reports the signal's number as the exit code of a crash.
    if (process.exitStatus() != QProcess::NormalExit)
        return failure(ToolFailure::Kind::killedBySignal, program, process.exitCode());
    if (process.exitCode() != 0)
        return failure(ToolFailure::Kind::exitCode, program, process.exitCode());
    return output;
}

} // namespace tarnel::platform
