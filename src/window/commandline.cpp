#include "window/commandline.h"

#include "platform/bundleinfo.h"
#include "window/commandlinetexts.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace tarnel {

namespace {

// The options QGuiApplication, QApplication and the platform plugins take
// from the command line themselves, with a value or without. They are read
// here only so that they are not refused; Qt acts on them later.
constexpr const char *qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "geometry", "qwindowtitle",
    "title",    "qwindowicon",        "icon",          "session", "display",         "name",     "visual",
    "style",    "stylesheet",         "qmljsdebugger",
};
constexpr const char *qtFlags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};

// The status a command-line tool exits with when it was used wrongly.
constexpr int usageErrorStatus = 2;

void printTo(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

CommandLineRequest readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's options are words after one dash ("-platform"), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    for (const char *name : qtOptionsWithValue)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char *name : qtFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    if (!parser.parse(arguments))
        return {CommandLineRequest::Kind::mistake, parser.errorText()};
    if (parser.isSet(help))
        return {CommandLineRequest::Kind::help, {}};
    if (parser.isSet(version))
        return {CommandLineRequest::Kind::version, {}};
    // Nothing is opened from the command line: a folder given there would
    // be ignored without a word.
    if (!parser.positionalArguments().isEmpty())
        return {CommandLineRequest::Kind::mistake,
                commandLineUnexpectedArgument(parser.positionalArguments().constFirst())};
    return {};
}

std::optional<int> answerCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineRequest request = readCommandLine(arguments);
    if (request.kind == CommandLineRequest::Kind::start)
        return std::nullopt;

    // A core application needs no display; through it the bundle description
    // finds its override file beside the executable, as the About window does.
    int coreArgc = argc;
    QCoreApplication core(coreArgc, argv);
    switch (request.kind) {
    case CommandLineRequest::Kind::help:
        printTo(stdout, commandLineHelpText());
        return 0;
    case CommandLineRequest::Kind::version:
        printTo(stdout, commandLineVersionText(platform::applicationBundleInfo()));
        return 0;
    case CommandLineRequest::Kind::mistake:
        printTo(stderr, commandLineMistakeText(request.mistake));
        return usageErrorStatus;
    case CommandLineRequest::Kind::start:
        break;
    }
    return std::nullopt;
}

} // namespace tarnel
