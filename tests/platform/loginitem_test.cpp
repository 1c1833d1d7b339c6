/*
 * Checks how an autostart entry gets its Exec value, its file and its enabled state. The command
 * path is first quoted as one argument, then the whole value is escaped for the file; the tests
 * check these steps apart and then together in a written entry. A FakeHome is set up before an
 * XdgAutostartEntry is made. setEnabled returns an optional failure, so nullopt means success,
 * while isEnabled depends on what the file on disk contains.
 */
#include "platform/loginitem.h"
#include "support/fakehome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using tarnel::testing::FakeHome;
using namespace tarnel;
using platform::XdgAutostartEntry;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty one, so a missing entry
    // shows up as a mismatch with the expected text.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT_TRUE needs a function returning void and leaves only this helper: the calling test is
    // marked as failed but goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(LaunchAtLogin, ExecArgumentIsQuotedAndEscapedByTheDesktopEntryRules)
{
    // A space, quote, dollar sign, backtick, backslash or apostrophe puts the argument in double
    // quotes, and inside them all but the space and the apostrophe get a backslash. A percent sign
    // is doubled but needs no quotes: /opt/100%/tarnel becomes /opt/100%%/tarnel.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/usr/bin/tarnel"), QStringLiteral("/usr/bin/tarnel")},
        {QStringLiteral("/opt/My Apps/tarnel"), QStringLiteral("\"/opt/My Apps/tarnel\"")},
        {QStringLiteral("/opt/100%/tarnel"), QStringLiteral("/opt/100%%/tarnel")},
        {QStringLiteral("/opt/say \"hi\"/t"), QStringLiteral("\"/opt/say \\\"hi\\\"/t\"")},
        {QStringLiteral("/opt/$HOME/`x`"), QStringLiteral("\"/opt/\\$HOME/\\`x\\`\"")},
        {QStringLiteral("/opt/a\\b"), QStringLiteral("\"/opt/a\\\\b\"")},
        {QStringLiteral("/opt/it's"), QStringLiteral("\"/opt/it's\"")},
    };
    for (const auto &[argument, expected] : cases)
        EXPECT_EQ(platform::quotedExecArgument(argument), expected) << argument.toStdString();
    // The whole value then gets the file's own escaping, which doubles backslashes again.
    EXPECT_EQ(platform::escapedDesktopValue(QStringLiteral("\"a\\\\b\"\n")), QStringLiteral("\"a\\\\\\\\b\"\\n"));
}

TEST(LaunchAtLogin, EnableWritesOurEntryAndDisableRemovesIt)
{
    FakeHome home;
    XdgAutostartEntry entry(QStringLiteral("tarnel.desktop"), QStringLiteral("/opt/My \"Apps\"/100% tarnel"),
                            QStringLiteral("Tarnel"));
    const QString path = home.path() + QStringLiteral("/.config/autostart/tarnel.desktop");
    EXPECT_EQ(entry.entryPath(), path);
    EXPECT_FALSE(entry.isEnabled());

    // Removing an entry that is not there is a success.
    EXPECT_EQ(entry.setEnabled(false), std::nullopt);

    EXPECT_EQ(entry.setEnabled(true), std::nullopt);
    EXPECT_TRUE(entry.isEnabled());
    // The inner quotes go through both steps: quoting turns " into \", then escaping the value
    // doubles that backslash, so the file holds \\". The percent sign is doubled by the quoting
    // alone.
    EXPECT_EQ(readAll(path), QByteArray("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Tarnel\n"
                                        "Exec=\"/opt/My \\\\\"Apps\\\\\"/100%% tarnel\"\n"
                                        "X-GNOME-Autostart-enabled=true\n"));
    // Enabling again rewrites the same entry.
    EXPECT_EQ(entry.setEnabled(true), std::nullopt);
    EXPECT_TRUE(entry.isEnabled());

    EXPECT_EQ(entry.setEnabled(false), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(entry.isEnabled());
    // Only our own file was touched.
    EXPECT_TRUE(QDir(home.path() + QStringLiteral("/.config/autostart")).entryList(QDir::Files).isEmpty());
}

TEST(LaunchAtLogin, OnlyAReadableVisibleEntryCountsAsEnabled)
{
    // An entry is read up to 64 KiB: one of exactly that size counts, one
    // byte more is not read at all.
    const auto paddedTo = [](qsizetype size) {
        // The start takes 30 bytes and the final newline one, so a size of 65536 needs 65536 - 30
        // - 1 = 65505 bytes of filler. The filler is part of a comment line, which leaves the size
        // as the only difference between the padded cases.
        QByteArray bytes = "[Desktop Entry]\nExec=tarnel\n# ";
        bytes.append(QByteArray(size - bytes.size() - 1, 'x'));
        bytes.append('\n');
        return bytes;
    };
    struct Case {
        const char *name;
        QByteArray contents;
        bool enabled;
    };
    // To count as enabled, the first group must be [Desktop Entry], with an Exec and without
    // Hidden=true. Comments before it do no harm, and keys of a later group are not taken for its
    // own.
    const Case cases[] = {
        {"visible", "[Desktop Entry]\nType=Application\nExec=/usr/bin/tarnel\n", true},
        {"comment first", "# ours\n[Desktop Entry]\nExec=tarnel\nHidden=false\n", true},
        {"hidden", "[Desktop Entry]\nExec=tarnel\nHidden=true\n", false},
        {"no exec", "[Desktop Entry]\nType=Application\n", false},
        {"other group first", "[Other]\nExec=tarnel\n", false},
        {"no group", "Exec=tarnel\n", false},
        {"garbage", "\x01\x02 not an entry", false},
        {"empty", "", false},
        {"hidden in a later group only", "[Desktop Entry]\nExec=tarnel\n[Extra]\nHidden=true\n", true},
        {"one byte under the read limit", paddedTo(64 * 1024 - 1), true},
        {"exactly the read limit", paddedTo(64 * 1024), true},
        {"one byte over the read limit", paddedTo(64 * 1024 + 1), false},
    };
    for (const Case &c : cases) {
        FakeHome home;
        XdgAutostartEntry entry(QStringLiteral("tarnel.desktop"), QStringLiteral("/usr/bin/tarnel"),
                                QStringLiteral("Tarnel"));
        writeFile(entry.entryPath(), c.contents);
        EXPECT_EQ(entry.isEnabled(), c.enabled) << c.name;
    }
}

TEST(LaunchAtLogin, AutostartFolderUnderARegularFileReportsTheFailure)
{
    FakeHome home;
    const QString blocker = home.path() + QStringLiteral("/not-a-folder");
    writeFile(blocker, "x");
    // With a regular file as the config folder, no autostart folder can be created below it, not
    // even by root, whom a folder's permissions would not stop.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
    XdgAutostartEntry entry(QStringLiteral("tarnel.desktop"), QStringLiteral("/usr/bin/tarnel"),
                            QStringLiteral("Tarnel"));

    const std::optional<platform::LoginItemFailure> failure = entry.setEnabled(true);
    ASSERT_TRUE(failure.has_value());
    // The failure names the folder that could not be made, not the entry file inside it.
    EXPECT_EQ(failure->path, blocker + QStringLiteral("/autostart"));
    EXPECT_FALSE(failure->message.isEmpty());
    EXPECT_FALSE(entry.isEnabled());
    // No entry can exist there, so there is nothing to remove.
    EXPECT_EQ(entry.setEnabled(false), std::nullopt);
}

TEST(LaunchAtLogin, OnlyAPlainDesktopFileNameIsUsed)
{
    FakeHome home;
    // Each name breaks the rule in its own way: a step up, a subfolder, no .desktop suffix, a
    // leading dot. The entry then takes the fallback name instead of reporting an error.
    for (const QString &name : {QStringLiteral("../evil.desktop"), QStringLiteral("sub/x.desktop"),
                                QStringLiteral("tarnel"), QStringLiteral(".hidden.desktop")})
        EXPECT_EQ(XdgAutostartEntry(name, QStringLiteral("/bin/true"), QStringLiteral("T")).fileName(),
                  QStringLiteral("application.desktop"))
            << name.toStdString();
}

namespace {

// Run installed, the running program is the installed command: the entry
// starts that file, by its full path, whatever the working directory or the
// search path at login.
TEST(LaunchAtLogin, TheEntryForThisApplicationStartsTheRunningProgramByItsFullPath)
{
    FakeHome home;
    XdgAutostartEntry entry = XdgAutostartEntry::forCurrentApplication();
    const QString program = QCoreApplication::applicationFilePath();
    ASSERT_TRUE(QFileInfo(program).isAbsolute());
    ASSERT_EQ(entry.setEnabled(true), std::nullopt);
    const QByteArray written = readAll(entry.entryPath());
    // The newlines on both sides tie the match to one whole line, so neither a key that merely
    // ends in Exec nor a longer command can pass.
    const QByteArray execLine = QByteArray("\nExec=") + platform::quotedExecArgument(program).toUtf8() + '\n';
    EXPECT_TRUE(written.contains(execLine)) << written.toStdString();
}

} // namespace
