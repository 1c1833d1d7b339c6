#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarnel::testing {

// What a fake command-line tool does when it runs.
struct FakeBehaviour {
    QByteArray standardOutput;
    QByteArray standardError;
    int exitCode = 0;
    double delaySeconds = 0;
    bool hang = false;             // sleeps until killed
    qint64 standardErrorFlood = 0; // extra bytes written to standard error first
};

// A tool that prints `output` and exits with `exitCode`.
inline FakeBehaviour printing(const QByteArray &output, int exitCode = 0)
{
    FakeBehaviour behaviour;
    behaviour.standardOutput = output;
    behaviour.exitCode = exitCode;
    return behaviour;
}

// Writes an executable shell script at `path` that behaves as told and
// appends each invocation's arguments (one line, separated by tabs) to
// `path + ".calls"`.
void writeFakeExecutable(const QString &path, const FakeBehaviour &behaviour);

// Fakes a tool that answers by its arguments: each key is the argument list
// joined by single spaces; an unknown argument list exits with code 64.
void writeFakeExecutable(const QString &path, const QList<QPair<QString, FakeBehaviour>> &byArguments);

// The recorded invocations, one argument list each.
QList<QStringList> recordedCalls(const QString &path);

} // namespace tarnel::testing
