// The command line: what each argument list asks for, the texts printed,
// and real tarnel processes with no display at all, which must answer
// --help and --version and refuse a mistake without opening anything.

#include "platform/bundleinfo.h"
#include "platform/platformwords.h"
#include "window/commandline.h"
#include "window/commandlinetexts.h"

#include "support/fakebundleinfo.h"
#include "support/qtprinting.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using Kind = tarnel::CommandLineRequest::Kind;

// One argument list and the request it should give. The last member is read only for mistakes and
// names a fragment their text must contain; the other rows leave it out.
struct ReadCase {
    QStringList arguments;
    Kind kind;
    const char *mistakeMentions = "";
};

TEST(CommandLine, EachArgumentListAsksForWhatItSays)
{
    // Each list begins with the program's name, as argv does. That differs from the lists given to
    // run() further down, where QProcess supplies the program itself.
    const ReadCase cases[] = {
        {{u"tarnel"_s}, Kind::start},
        // Qt's own options start the application and keep their values.
        {{u"tarnel"_s, u"-platform"_s, u"offscreen"_s}, Kind::start},
        {{u"tarnel"_s, u"--platform"_s, u"offscreen"_s}, Kind::start},
        {{u"tarnel"_s, u"-platform=offscreen"_s}, Kind::start},
        {{u"tarnel"_s, u"-style"_s, u"Fusion"_s, u"-reverse"_s}, Kind::start},
        {{u"tarnel"_s, u"-style=Fusion"_s}, Kind::start},
        {{u"tarnel"_s, u"-session"_s, u"1a2b3c"_s, u"-name"_s, u"tarnel"_s}, Kind::start},
        {{u"tarnel"_s, u"-qwindowgeometry"_s, u"800x600+0+0"_s, u"-display"_s, u":1"_s}, Kind::start},
        // A value that looks like one of ours is still the value.
        {{u"tarnel"_s, u"-qwindowtitle"_s, u"--version"_s}, Kind::start},
        {{u"tarnel"_s, u"--help"_s}, Kind::help},
        {{u"tarnel"_s, u"-h"_s}, Kind::help},
        {{u"tarnel"_s, u"--version"_s}, Kind::version},
        {{u"tarnel"_s, u"-v"_s}, Kind::version},
        {{u"tarnel"_s, u"-platform"_s, u"xcb"_s, u"--version"_s}, Kind::version},
        {{u"tarnel"_s, u"--version"_s, u"--help"_s}, Kind::help},
        {{u"tarnel"_s, u"--bogus"_s}, Kind::mistake, "bogus"},
        {{u"tarnel"_s, u"-x"_s}, Kind::mistake, "'x'"},
        // One dash takes a word, not a bundle of letters.
        {{u"tarnel"_s, u"-hv"_s}, Kind::mistake, "hv"},
        // A mistake is not hidden by a request that comes with it.
        {{u"tarnel"_s, u"--help"_s, u"--bogus"_s}, Kind::mistake, "bogus"},
        {{u"tarnel"_s, u"--version=2"_s}, Kind::mistake, "version"},
        {{u"tarnel"_s, u"-platform"_s}, Kind::mistake, "platform"},
        {{u"tarnel"_s, u"/home/me/Projects"_s}, Kind::mistake, "/home/me/Projects"},
        {{u"tarnel"_s, u"--"_s, u"--help"_s}, Kind::mistake, "--help"},
    };
    for (const ReadCase &c : cases) {
        const tarnel::CommandLineRequest request = tarnel::readCommandLine(c.arguments);
        // A failed expectation does not end the loop, so the joined arguments are printed to tell
        // which row it was.
        EXPECT_EQ(request.kind, c.kind) << c.arguments.join(u' ').toStdString();
        // A mistake must quote what was wrong, and any other request must carry no mistake text at
        // all. A reader that set both a kind and a leftover message would fail.
        if (c.kind == Kind::mistake)
            EXPECT_TRUE(request.mistake.contains(QString::fromUtf8(c.mistakeMentions)))
                << c.arguments.join(u' ').toStdString() << ": " << request.mistake.toStdString();
        else
            EXPECT_TRUE(request.mistake.isEmpty()) << c.arguments.join(u' ').toStdString();
    }
}

TEST(CommandLine, TheVersionLineSaysWhatTheBundleHasAndLeavesOutWhatItLacks)
{
    using tarnel::platform::bundlekeys::buildNumber;
    using tarnel::platform::bundlekeys::shortVersion;
    // A map of variants allows a key to be missing and also to hold the wrong type, as the row
    // with the number 142 does.
    struct Case {
        std::map<QString, QVariant> values;
        const char *expected;
    };
    const Case cases[] = {
        {{{shortVersion, u"1.4.2"_s}, {buildNumber, u"142"_s}}, "Tarnel 1.4.2 (build 142)\n"},
        {{{shortVersion, u"1.4.2"_s}}, "Tarnel 1.4.2\n"},
        {{{buildNumber, u"142"_s}}, "Tarnel (build 142)\n"},
        // A build number written as a number is not the text the key holds.
        {{{shortVersion, u"1.4.2"_s}, {buildNumber, 142}}, "Tarnel 1.4.2\n"},
        {{}, "Tarnel\n"},
    };
    for (const Case &c : cases) {
        const tarnel::testing::FakeBundleInfo bundle(c.values);
        // The expected texts include the final line break, so the result can be printed as it is.
        EXPECT_EQ(tarnel::commandLineVersionText(bundle), QString::fromUtf8(c.expected));
    }
}

// The help as a terminal shows it: a usage line, a paragraph, the options,
// each block set off by an empty line, and the Trash named as this system
// names it.
TEST(CommandLine, TheHelpReadsAsUsageParagraphAndOptionsInBlocks)
{
    // The name of the Trash is taken from the platform's words, so the comparison holds on each
    // system while the rest of the text is fixed.
    const QString expected = u"Usage: tarnel [options]\n"
                             u"\n"
                             u"Tarnel shows where your disk space went and moves rebuildable\n"
                             u"artefacts (build outputs, caches, dependencies) to "_s
                             + tarnel::platform::platformWords().theTrash
                             + u".\n"
                               u"\n"
                               u"Options:\n"
                               u"  -h, --help     Show this help and exit.\n"
                               u"  -v, --version  Show the version and exit.\n"
                               u"\n"
                               u"Qt's own options are accepted too, among them -platform <name>\n"
                               u"and -style <style>.\n"_s;
    EXPECT_EQ(tarnel::commandLineHelpText(), expected);
}

// A real tarnel process as a terminal without any display would start it.
class CommandLineProcess : public ::testing::Test {
protected:
    // Creates the folders before each test. They must exist beforehand and start out empty,
    // because expectNothingWritten() looks for entries inside them.
    void SetUp() override { home.folder(u".local/share"_s).folder(u".config"_s).folder(u"runtime"_s); }

    // Starts out as a crash with status -1, so a run that never finished cannot pass for a
    // successful one or for a refusal with status 2.
    struct Finished {
        int status = -1;
        QProcess::ExitStatus exitStatus = QProcess::CrashExit;
        QString out;
        QString err;
    };

    // Starts the program with a prepared environment, waits for it to end and returns its status
    // and both outputs. A program that does not start or finish in time is reported as a failure
    // here, and the caller gets the defaults of Finished.
    Finished run(const QStringList &arguments, const QString &program = QStringLiteral(TARNEL_EXECUTABLE))
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these variables the process inherits neither a display nor a platform choice
        // from the session running the tests. QT_QPA_PLATFORM has to go too, since it could select
        // a platform that needs no display.
        for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"XDG_ACTIVATION_TOKEN"_s,
                                    u"DESKTOP_STARTUP_ID"_s})
            environment.remove(name);
        // Points the home and the XDG folders into the temporary tree, away from the user's own
        // data. They are the same folders that expectNothingWritten() inspects.
        environment.insert(u"HOME"_s, home.root());
        environment.insert(u"XDG_DATA_HOME"_s, home.path(u".local/share"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, home.path(u".config"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, home.path(u"runtime"_s));
        environment.insert(u"TARNEL_UPDATE_CHECKS"_s, u"off"_s);
        // Clears a value inherited from the surrounding session. It has to come before the loop
        // over alsoSet, through which a test may set the same variable on purpose.
        environment.remove(u"TARNEL_TIMING"_s);
        for (const auto &[name, value] : alsoSet)
            environment.insert(name, value);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        Finished finished;
        // Starting and finishing may each take up to 30 seconds. After that the process is killed
        // and waited for again, so that the QProcess object is not destroyed while its child still
        // runs.
        if (!process.waitForStarted(30000) || !process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(30000);
            ADD_FAILURE() << "tarnel " << arguments.join(u' ').toStdString() << " did not finish";
            return finished;
        }
        // The exit code means something only after a normal exit, so the exit status is handed
        // back along with it.
        finished.status = process.exitCode();
        finished.exitStatus = process.exitStatus();
        finished.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        finished.err = QString::fromLocal8Bit(process.readAllStandardError());
        return finished;
    }

    // Nothing of the application's own ran: no data folder, no lock, no socket.
    void expectNothingWritten(const QStringList &arguments) const
    {
        // The Hidden flag is needed because hidden entries are otherwise left out and a dot file
        // would go unnoticed. Without NoDotAndDotDot the folder's own two entries would count.
        for (const QString &folder : {u".local/share"_s, u".config"_s, u"runtime"_s})
            EXPECT_TRUE(QDir(home.path(folder)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                << arguments.join(u' ').toStdString() << " wrote into " << folder.toStdString();
    }

    tarnel::testing::TreeBuilder home;
    // Extra variables for the next run. They are applied last and override everything run() sets
    // or removes.
    std::map<QString, QString> alsoSet;
};

TEST_F(CommandLineProcess, HelpAndVersionPrintAndExitZeroWithoutADisplay)
{
    struct Case {
        QStringList arguments;
        QString expected;
    };
    // The expected version is computed in the test process with the function tested above, and
    // then compared with what the real program prints. The row with xcb names a platform that
    // cannot open without a display, so the help must be answered before Qt tries it.
    const Case cases[] = {
        {{u"--version"_s}, tarnel::commandLineVersionText(tarnel::platform::applicationBundleInfo())},
        {{u"-v"_s}, tarnel::commandLineVersionText(tarnel::platform::applicationBundleInfo())},
        {{u"--help"_s}, tarnel::commandLineHelpText()},
        {{u"-platform"_s, u"xcb"_s, u"-h"_s}, tarnel::commandLineHelpText()},
    };
    for (const Case &c : cases) {
        const Finished finished = run(c.arguments);
        EXPECT_EQ(finished.exitStatus, QProcess::NormalExit) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(finished.status, 0) << c.arguments.join(u' ').toStdString() << ": " << finished.err.toStdString();
        EXPECT_EQ(finished.out, c.expected);
        // Even a warning from Qt on standard error would fail this, not only an error of the
        // program's own.
        EXPECT_EQ(finished.err, QString()) << c.arguments.join(u' ').toStdString();
        expectNothingWritten(c.arguments);
    }
    // If the bundle description were empty, both sides above would read just "Tarnel" and still
    // agree. This makes sure that there is a build to show.
    EXPECT_TRUE(tarnel::commandLineVersionText(tarnel::platform::applicationBundleInfo()).contains(u"(build "_s))
        << "the built-in bundle description has a version and a build";
}

TEST_F(CommandLineProcess, QtsOwnOptionsStillReachQt)
{
    // Without a display only the offscreen platform given on the command
    // line lets the window open; the timing probe's start-up run then quits.
    alsoSet[u"TARNEL_TIMING"_s] = u"startup"_s;
    // The test passes only if the options get through to Qt: were -platform swallowed, no platform
    // would work without a display, and were it refused, the status would not be 0.
    const Finished finished = run({u"-platform"_s, u"offscreen"_s, u"-style"_s, u"Fusion"_s});
    EXPECT_EQ(finished.exitStatus, QProcess::NormalExit) << finished.err.toStdString();
    EXPECT_EQ(finished.status, 0) << finished.err.toStdString();
}

TEST_F(CommandLineProcess, TheVersionComesFromTheBundleDescriptionBesideTheProgram)
{
    // A copy of the program, so that the override file meets no other test.
    tarnel::testing::TreeBuilder installed;
    // The JSON file must lie in the same folder as the copied program. Both values are strings,
    // and they differ from the built-in ones so that the output shows where they came from.
    installed.folder(u"bin"_s).file(u"bin/bundle-info.json"_s,
                                    R"({"CFBundleShortVersionString": "9.8.7", "CFBundleVersion": "987"})");
    const QString program = installed.path(u"bin/tarnel"_s);
    // The bin folder has to exist before the copy. If copying fails there is nothing to run, so
    // the test ends here.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNEL_EXECUTABLE), program));
    // Gives the copy the original's permissions, among them the right to execute, without which it
    // could not be started.
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(QStringLiteral(TARNEL_EXECUTABLE))));

    const Finished finished = run({u"--version"_s}, program);
    EXPECT_EQ(finished.status, 0) << finished.err.toStdString();
    EXPECT_EQ(finished.out, u"Tarnel 9.8.7 (build 987)\n"_s);
}

TEST_F(CommandLineProcess, AMistakeIsRefusedWithStatusTwoOnStandardErrorWithoutADisplay)
{
    struct Case {
        QStringList arguments;
        const char *mentions;
    };
    // In the second row a valid request comes with the mistake. The empty standard output checked
    // below proves that no help was printed before the refusal.
    const Case cases[] = {
        {{u"--bogus"_s}, "'bogus'"},
        {{u"--help"_s, u"--bogus"_s}, "'bogus'"},
        {{u"Projects"_s}, "'Projects'"},
    };
    for (const auto &[arguments, mentions] : cases) {
        const Finished finished = run(arguments);
        EXPECT_EQ(finished.exitStatus, QProcess::NormalExit) << arguments.join(u' ').toStdString();
        // Status 2 sets a refused command line apart from success, 0, and from a run that did not
        // finish, which keeps -1.
        EXPECT_EQ(finished.status, 2) << arguments.join(u' ').toStdString() << ": " << finished.err.toStdString();
        EXPECT_EQ(finished.out, QString()) << arguments.join(u' ').toStdString();
        // The message names the program first, then quotes the offending argument, and points to
        // the help, each checked on its own so the wording between them may change.
        EXPECT_TRUE(finished.err.startsWith(u"tarnel: "_s)) << finished.err.toStdString();
        EXPECT_TRUE(finished.err.contains(QString::fromUtf8(mentions))) << finished.err.toStdString();
        EXPECT_TRUE(finished.err.contains(u"tarnel --help"_s)) << finished.err.toStdString();
        expectNothingWritten(arguments);
    }
}

} // namespace
