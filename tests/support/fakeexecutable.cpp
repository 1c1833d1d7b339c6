/*
 * Writes shell scripts that stand in for external programs, and reads back how they were called.
 * Each script first appends its arguments to a log beside it, then plays the output, delay and
 * exit code asked for. Output is kept in files next to the script, which must stay there as long
 * as it is used. Writing a script again starts a new log.
 */
#include "fakeexecutable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tarnel::testing {

namespace {

// The payloads go into files beside the script so that no byte of them needs
// shell quoting.
QString payloadFile(const QString &scriptPath, const QString &suffix, const QByteArray &bytes)
{
    const QString file = scriptPath + suffix;
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return file;
}

QString quoted(const QString &text)
{
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and reopens it: it's becomes 'it'\''s'.
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString behaviourBody(const QString &scriptPath, const QString &tag, const FakeBehaviour &b)
{
    // The order matters to readers: all of standard error comes before standard output. A flood
    // larger than the pipe holds blocks the script until someone drains standard error.
    QString body;
    if (b.standardErrorFlood > 0)
        body += QStringLiteral("  head -c %1 /dev/zero | tr '\\0' 'e' >&2\n").arg(b.standardErrorFlood);
    if (!b.standardError.isEmpty())
        body += QStringLiteral("  cat %1 >&2\n")
                    .arg(quoted(payloadFile(scriptPath, QStringLiteral(".stderr") + tag, b.standardError)));
    body += QStringLiteral("  cat %1\n")
                .arg(quoted(payloadFile(scriptPath, QStringLiteral(".stdout") + tag, b.standardOutput)));
    if (b.delaySeconds > 0)
        body += QStringLiteral("  sleep %1\n").arg(b.delaySeconds);
    // With exec, sleep takes over the shell's process, so killing the started process ends the
    // sleep too and leaves no child holding the pipes open.
    if (b.hang)
        body += QStringLiteral("  exec sleep 100000\n");
    body += QStringLiteral("  exit %1\n").arg(b.exitCode);
    return body;
}

void writeScript(const QString &path, const QString &body)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path + QStringLiteral(".calls"));
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // printf repeats its format for each argument, so a call with a and b logs both, each followed
    // by a tab, then a newline. This runs before the body, so a call that hangs is logged too.
    QString text = QStringLiteral("#!/bin/sh\n"
                                  "printf '%s\\t' \"$@\" >> %1\n"
                                  "printf '\\n' >> %1\n")
                       .arg(quoted(path + QStringLiteral(".calls")));
    text += body;
    script.write(text.toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther));
}

} // namespace

void writeFakeExecutable(const QString &path, const FakeBehaviour &behaviour)
{
    // The directory must exist before behaviourBody() runs, because that already writes the
    // payload files there.
    QDir().mkpath(QFileInfo(path).path());
    writeScript(path, QStringLiteral("{\n") + behaviourBody(path, QString(), behaviour) + QStringLiteral("}\n"));
}

void writeFakeExecutable(const QString &path, const QList<QPair<QString, FakeBehaviour>> &byArguments)
{
    QDir().mkpath(QFileInfo(path).path());
    // "$*" joins the arguments with single spaces, so each key is the whole command line, such as
    // "list --all". Quoted patterns match literally, the first match wins, and an unlisted call
    // exits with 64.
    QString body = QStringLiteral("case \"$*\" in\n");
    int index = 0;
    for (const auto &[arguments, behaviour] : byArguments) {
        body += quoted(arguments) + QStringLiteral(")\n");
        body += behaviourBody(path, QStringLiteral(".%1").arg(index++), behaviour);
        body += QStringLiteral("  ;;\n");
    }
    body += QStringLiteral("*)\n  exit 64\n  ;;\nesac\n");
    writeScript(path, body);
}

QList<QStringList> recordedCalls(const QString &path)
{
    QList<QStringList> calls;
    QFile f(path + QStringLiteral(".calls"));
    // The log appears with the first call, so a missing one means that the script has not run
    // since it was written.
    if (!f.open(QIODevice::ReadOnly))
        return calls;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        // The tab after the last argument leaves an empty piece at the end, which is dropped. A
        // call without arguments logs one tab, splits into two empty pieces, and is cleared below
        // to an empty list.
        QStringList arguments = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (!arguments.isEmpty() && arguments.last().isEmpty())
            arguments.removeLast();
        // printf prints its format once even without arguments.
        if (arguments == QStringList{QString()})
            arguments.clear();
        calls.append(arguments);
    }
    return calls;
}

} // namespace tarnel::testing
