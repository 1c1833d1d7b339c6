// The installed desktop entry, read and run as a desktop would: its Exec line
// unescaped and unquoted by the Desktop Entry rules, field codes dropped, the
// program started with a desktop's search path and no display. The install
// goes to prefixes with spaces, letters beyond ASCII and the characters the
// rules reserve, and is staged with DESTDIR, as packagers do.

#include "platform/bundleinfo.h"
#include "window/commandlinetexts.h"

#include "support/qtprinting.h"
#include "support/treebuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int installWaitMs = 120000;
// What a desktop session commonly has, without any prefix's bin/.
const QStringList desktopSearchPath{u"/usr/bin"_s, u"/bin"_s};

QString entryName()
{
    return QStringLiteral(TARNEL_DESKTOP_ID ".desktop");
}

// A value of type string with its escapes undone; nothing for an escape the
// rules do not know.
std::optional<QString> unescapedString(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            text += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case u's':
            text += u' ';
            break;
        case u'n':
            text += u'\n';
            break;
        case u't':
            text += u'\t';
            break;
        case u'r':
            text += u'\r';
            break;
        case u'\\':
            text += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return text;
}

// The arguments of an (unescaped) Exec command line: quoting undone, "%%"
// made "%" and field codes dropped. Nothing for a line the rules forbid: a
// reserved character outside quotes, an unknown escape inside them, an
// unclosed quote, an unknown field code.
std::optional<QStringList> execArguments(const QString &line)
{
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    static const QString fieldCodes = u"fFuUdDnNickvm"_s;
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool onlyFieldCodes = true;
    const auto endArgument = [&] {
        if (inArgument && !(onlyFieldCodes && current.isEmpty()))
            arguments << current;
        current.clear();
        inArgument = false;
        onlyFieldCodes = true;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ') {
            endArgument();
            continue;
        }
        inArgument = true;
        if (c == u'"') {
            onlyFieldCodes = false;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                const QChar q = line[i];
                if (q == u'"') {
                    closed = true;
                    break;
                }
                if (q == u'\\') {
                    if (++i == line.size() || !u"\"`$\\"_s.contains(line[i]))
                        return std::nullopt;
                    current += line[i];
                } else if (q == u'%') {
                    // A field code inside quotes has no defined meaning.
                    if (++i == line.size() || line[i] != u'%')
                        return std::nullopt;
                    current += u'%';
                } else {
                    current += q;
                }
            }
            if (!closed)
                return std::nullopt;
            continue;
        }
        if (c == u'%') {
            if (++i == line.size())
                return std::nullopt;
            if (line[i] == u'%') {
                current += u'%';
                onlyFieldCodes = false;
            } else if (!fieldCodes.contains(line[i])) {
                return std::nullopt;
            }
            continue;
        }
        if (reserved.contains(c))
            return std::nullopt;
        current += c;
        onlyFieldCodes = false;
    }
    endArgument();
    return arguments;
}

// The keys of the entry's [Desktop Entry] group, values as written.
std::map<QString, QString> desktopEntryKeys(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::map<QString, QString> keys;
    bool inEntryGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inEntryGroup = line == u"[Desktop Entry]"_s;
        else if (inEntryGroup && line.contains(u'='))
            keys[line.section(u'=', 0, 0)] = line.section(u'=', 1);
    }
    return keys;
}

// The program a desktop would start: a bare name is looked up in the
// desktop's search path, not in the test's.
QString programADesktopStarts(const QString &program)
{
    if (program.contains(u'/'))
        return program;
    return QStandardPaths::findExecutable(program, desktopSearchPath);
}

class InstalledEntry : public ::testing::Test {
protected:
    struct Installed {
        int status = -1;
        QString log;
    };

    Installed install(const QString &prefix, const QString &destDir = {}) const
    {
        QProcess process;
        // Where a relative prefix would go.
        process.setWorkingDirectory(tree.root());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DESTDIR"_s);
        if (!destDir.isEmpty())
            environment.insert(u"DESTDIR"_s, destDir);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(TARNEL_CMAKE_COMMAND),
                      {u"--install"_s, QStringLiteral(TARNEL_BUILD_DIR), u"--prefix"_s, prefix});
        Installed installed;
        if (!process.waitForStarted(installWaitMs) || !process.waitForFinished(installWaitMs)) {
            process.kill();
            process.waitForFinished(installWaitMs);
            ADD_FAILURE() << "cmake --install did not finish";
            return installed;
        }
        installed.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        installed.log = QString::fromLocal8Bit(process.readAll());
        return installed;
    }

    // Runs the entry's command with --version as a desktop would, without a
    // display, and checks that it is the program installed under `prefix`.
    static void expectTheEntryStartsTheInstalledProgram(const QString &root, const QString &prefix)
    {
        SCOPED_TRACE(prefix.toStdString());
        const QString installedProgram = root + prefix + u"/bin/tarnel"_s;
        const std::map<QString, QString> keys = desktopEntryKeys(root + prefix + u"/share/applications/"_s
                                                                 + entryName());
        ASSERT_TRUE(keys.count(u"Exec"_s) && keys.count(u"TryExec"_s));

        const std::optional<QString> tryExec = unescapedString(keys.at(u"TryExec"_s));
        ASSERT_TRUE(tryExec) << "TryExec=" << keys.at(u"TryExec"_s).toStdString();
        EXPECT_EQ(*tryExec, prefix + u"/bin/tarnel"_s) << "a desktop hides the entry when TryExec is not found";

        const std::optional<QString> line = unescapedString(keys.at(u"Exec"_s));
        ASSERT_TRUE(line) << "Exec=" << keys.at(u"Exec"_s).toStdString();
        const std::optional<QStringList> arguments = execArguments(*line);
        ASSERT_TRUE(arguments && !arguments->isEmpty()) << "Exec=" << keys.at(u"Exec"_s).toStdString();
        const QString program = programADesktopStarts(arguments->constFirst());
        ASSERT_FALSE(program.isEmpty()) << arguments->constFirst().toStdString() << " is not on a desktop's path";
        EXPECT_EQ(root + program, installedProgram);
        if (!root.isEmpty())
            return; // staged: the program is not at its final place yet

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            environment.remove(name);
        environment.insert(u"PATH"_s, desktopSearchPath.join(u':'));
        environment.insert(u"TARNEL_UPDATE_CHECKS"_s, u"off"_s);
        process.setProcessEnvironment(environment);
        process.start(program, arguments->mid(1) << u"--version"_s);
        ASSERT_TRUE(process.waitForStarted(installWaitMs)) << process.errorString().toStdString();
        ASSERT_TRUE(process.waitForFinished(installWaitMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardOutput()),
                  tarnel::commandLineVersionText(tarnel::platform::applicationBundleInfo()));
        EXPECT_EQ(QFileInfo(program).canonicalFilePath(), QFileInfo(installedProgram).canonicalFilePath());
    }

    static void expectTheValidatorAccepts(const QString &entry)
    {
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        if (validator.isEmpty())
            return; // the install test reports its absence
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, {entry});
        ASSERT_TRUE(process.waitForFinished(installWaitMs));
        EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    }

    tarnel::testing::TreeBuilder tree;
};

TEST_F(InstalledEntry, TheCommandLineReaderFollowsTheRules)
{
    struct Case {
        const char *line;
        std::optional<QStringList> arguments;
    };
    const Case cases[] = {
        {"/opt/tarnel/bin/tarnel", QStringList{u"/opt/tarnel/bin/tarnel"_s}},
        {"tarnel %U", QStringList{u"tarnel"_s}},
        {"\"/a b/tarnel\" --x", QStringList{u"/a b/tarnel"_s, u"--x"_s}},
        {R"("/a \"q\" \`t\` \$v \\s/tarnel")", QStringList{uR"(/a "q" `t` $v \s/tarnel)"_s}},
        {"\"/100%% sure/tarnel\"", QStringList{u"/100% sure/tarnel"_s}},
        {"/a b/tarnel", QStringList{u"/a"_s, u"b/tarnel"_s}},
        {"/a$b/tarnel", std::nullopt},
        {"\"/a/tarnel", std::nullopt},
        {R"("/a\x/tarnel")", std::nullopt},
        {"\"/a/%f\"", std::nullopt},
        {"/a/tarnel %z", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(execArguments(QString::fromUtf8(c.line)), c.arguments) << c.line;
    EXPECT_EQ(unescapedString(uR"(a\\b\sc)"_s), u"a\\b c"_s);
    EXPECT_EQ(unescapedString(uR"(a\qb)"_s), std::nullopt);
}

TEST_F(InstalledEntry, StartsTheInstalledProgramFromPrefixesWithSpacesAndLettersBeyondAscii)
{
    const QString prefixes[] = {
        tree.path(u"My Apps/Prögrämme"_s),
        // Each character the rules reserve that CMake installs to (all but
        // the backslash), and a "%" that must not become a field code.
        tree.path(uR"(odd "q" 'a' `t` $HOME 100%u (x)&y|z<w>~*?#;)"_s),
    };
    for (const QString &prefix : prefixes) {
        const Installed installed = install(prefix);
        ASSERT_EQ(installed.status, 0) << installed.log.toStdString();
        expectTheEntryStartsTheInstalledProgram({}, prefix);
        expectTheValidatorAccepts(prefix + u"/share/applications/"_s + entryName());
    }
}

TEST_F(InstalledEntry, AStagedInstallNamesTheFinalPrefixNotTheStagingFolder)
{
    const QString stage = tree.path(u"stage"_s);
    const QString prefix = u"/opt/Tarnel Prögrämme"_s;
    const Installed installed = install(prefix, stage);
    ASSERT_EQ(installed.status, 0) << installed.log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(prefix)) << "everything stays in the staging folder";
    expectTheEntryStartsTheInstalledProgram(stage, prefix);
}

TEST_F(InstalledEntry, APrefixNoEntryCanNameIsRefusedBeforeAnythingIsInstalled)
{
    struct Case {
        QString folder;
        bool relative;
        QString says;
    };
    const Case cases[] = {
        // The rules allow no "=" in the program's path, quoted or not.
        {u"key=value"_s, false, u"may not contain \"=\""_s},
        // CMake would install into "back/slash", not where the entry points.
        {u"back\\slash"_s, false, u"folder separator"_s},
        // An entry read from anywhere cannot name a path relative to here.
        {u"relative"_s, true, u"is not absolute"_s},
    };
    for (const Case &c : cases) {
        const QString prefix = tree.path(c.folder);
        const Installed installed = install(c.relative ? c.folder : prefix);
        EXPECT_NE(installed.status, 0) << c.folder.toStdString();
        EXPECT_TRUE(installed.log.contains(c.says)) << installed.log.toStdString();
        EXPECT_FALSE(QFileInfo::exists(prefix)) << c.folder.toStdString();
        EXPECT_FALSE(QFileInfo::exists(tree.path(u"back"_s))) << c.folder.toStdString();
    }
}

} // namespace
