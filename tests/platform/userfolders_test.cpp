#include "platform/files/userfolders.h"

#include "platform/files/datafolder.h"
#include "platform/loginitem.h"
#include "platform/trash/trash.h"

#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/qtprinting.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include <pwd.h>
#include <unistd.h>

using namespace tarnel;

TEST(HomeFolderOfUser, GivesTheUserDatabasesFolderOrNothing)
{
    const struct passwd *me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(platform::homeFolderOfUser(QString::fromUtf8(me->pw_name)), QString::fromUtf8(me->pw_dir));
    EXPECT_EQ(platform::homeFolderOfUser(QStringLiteral("nosuchuser-tarnel")), std::nullopt);
    EXPECT_EQ(platform::homeFolderOfUser(QString()), std::nullopt);
    EXPECT_EQ(platform::homeFolderOfUser(QString(QChar(0xD800))), std::nullopt) << "names no user exactly";
}

// Qt 6.4's locations keep a relative XDG_DATA_HOME as it is, so a start with
// one kept its settings, history and lock, and moved what it cleaned, into a
// folder of its working folder's: another one for every folder a start was
// made from, and a Trash no file manager shows. The XDG rules count an empty
// or relative value as unset; every folder of the user's that Tarnel names
// follows them, from any working folder.
TEST(UserFolders, AnEmptyOrRelativeVariableCountsAsUnsetFromAnyWorkingFolder)
{
    using tarnel::testing::TreeBuilder;
    tarnel::testing::FakeHome home;
    TreeBuilder elsewhere;
    TreeBuilder working;
    working.folder(QStringLiteral("one")).folder(QStringLiteral("two/deeper"));
    const auto restoreWorkingFolder = qScopeGuard([previous = QDir::currentPath()] { QDir::setCurrent(previous); });

    const struct {
        const char *variables;
        std::optional<QByteArray> dataHome; // none: unset
        std::optional<QByteArray> configHome;
        QString dataFolder; // where the user's data and config folders are
        QString configFolder;
    } cases[] = {
        {"unset", std::nullopt, std::nullopt, home.path() + "/.local/share", home.path() + "/.config"},
        {"empty", QByteArray(), QByteArray(), home.path() + "/.local/share", home.path() + "/.config"},
        {"relative", "rel-data", "rel-config", home.path() + "/.local/share", home.path() + "/.config"},
        {"relative, with a dot", "./rel-data", "./rel-config", home.path() + "/.local/share", home.path() + "/.config"},
        {"relative, upwards", "../rel-data", "../rel-config", home.path() + "/.local/share", home.path() + "/.config"},
        {"absolute", QFile::encodeName(elsewhere.path(QStringLiteral("data"))),
         QFile::encodeName(elsewhere.path(QStringLiteral("config/"))), elsewhere.path(QStringLiteral("data")),
         elsewhere.path(QStringLiteral("config"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variables);
        home.setVariable("XDG_DATA_HOME", c.dataHome);
        home.setVariable("XDG_CONFIG_HOME", c.configHome);
        for (const char *from : {"one", "two/deeper"}) {
            SCOPED_TRACE(from);
            ASSERT_TRUE(QDir::setCurrent(working.path(QString::fromUtf8(from))));
            EXPECT_EQ(platform::dataFolderPath(), c.dataFolder + QStringLiteral("/Tarnel"));
            EXPECT_EQ(platform::TrashEnvironment::current().homeTrashPath, c.dataFolder + QStringLiteral("/Trash"));
            const platform::XdgAutostartEntry autostart(QStringLiteral("tarnel.desktop"),
                                                        QStringLiteral("/usr/bin/tarnel"), QStringLiteral("Tarnel"));
            EXPECT_EQ(autostart.entryPath(), c.configFolder + QStringLiteral("/autostart/tarnel.desktop"));
        }
    }
}

// The Downloads folder is read from user-dirs.dirs as xdg-user-dirs writes
// it. Qt 6.4 took any value as it stood: a relative one named a folder of
// the working folder's, and "$HOME", which turns the folder off, gave the
// whole home as the folder to scan and offer to clean. The file was read as
// text whole, so another folder's line in Latin-1 left the report no folder;
// only the line that names the Downloads folder needs to read.
TEST(DownloadsFolder, ReadsOnlyTheFoldersXdgUserDirsWrites)
{
    const QString home = QStringLiteral("/home/dev");
    const QString downloads = QStringLiteral("/home/dev/Downloads");
    const QByteArray otherLines = "# This file is written by xdg-user-dirs-update\n"
                                  "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
    const struct {
        const char *what;
        QByteArray text;
        std::optional<QString> folder; // none: unknown
    } cases[] = {
        {"the usual line", otherLines + "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
         QStringLiteral("/home/dev/Téléchargements")},
        {"an absolute path", "XDG_DOWNLOAD_DIR=\"/data/incoming/\"", QStringLiteral("/data/incoming")},
        {"escaped characters", R"(XDG_DOWNLOAD_DIR="$HOME/a\$b \"c\" d\\e\`")",
         QStringLiteral(R"(/home/dev/a$b "c" d\e`)")},
        {"an escaped character beyond ASCII", R"(XDG_DOWNLOAD_DIR="$HOME/T\él\é")", QStringLiteral("/home/dev/Télé")},
        {"an indented line", "  \tXDG_DOWNLOAD_DIR=\"$HOME/incoming\"", QStringLiteral("/home/dev/incoming")},
        {"two lines: the last one counts, as a shell reads the file",
         "XDG_DOWNLOAD_DIR=\"$HOME/old\"\n" + otherLines + "XDG_DOWNLOAD_DIR=\"/data/new\"\n",
         QStringLiteral("/data/new")},
        {"another folder's lines in Latin-1",
         "XDG_MUSIC_DIR=\"$HOME/M\xFCsik\"\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_VIDEOS_DIR=\"$HOME/Vid\xE9os\"\n",
         QStringLiteral("/home/dev/Dl")},
        {"the line in Latin-1", otherLines + "XDG_DOWNLOAD_DIR=\"$HOME/T\xE9l\xE9\"\n", std::nullopt},
        {"an earlier line in Latin-1", "XDG_DOWNLOAD_DIR=\"$HOME/T\xE9l\xE9\"\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n",
         QStringLiteral("/home/dev/Dl")},
        {"the last line in Latin-1", "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_DOWNLOAD_DIR=\"$HOME/T\xE9l\xE9\"\n",
         std::nullopt},
        {"a relative value", "XDG_DOWNLOAD_DIR=\"incoming\"", downloads},
        {"a value that only starts like $HOME", "XDG_DOWNLOAD_DIR=\"$HOMEWORK/incoming\"", downloads},
        {"$HOME alone", otherLines + "XDG_DOWNLOAD_DIR=\"$HOME\"", downloads},
        {"$HOME/ alone", otherLines + "XDG_DOWNLOAD_DIR=\"$HOME/\"", downloads},
        {"the home as an absolute path", "XDG_DOWNLOAD_DIR=\"/home/dev/\"", downloads},
        {"quotes missing", "XDG_DOWNLOAD_DIR=$HOME/incoming", downloads},
        {"the closing quote missing", "XDG_DOWNLOAD_DIR=\"$HOME/incoming\nX=\"\"", downloads},
        {"a commented line", "# XDG_DOWNLOAD_DIR=\"$HOME/incoming\"", downloads},
        {"another folder's line", "XDG_MY_DOWNLOAD_DIR=\"$HOME/incoming\"", downloads},
        {"the line absent", otherLines, downloads},
        {"an empty file", QByteArray(), downloads},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::downloadsFolderIn(c.text, home), c.folder);
    }
}

#ifndef Q_OS_MACOS
// user-dirs.dirs is found the way every other folder of the user's is:
// where XDG_CONFIG_HOME names an absolute folder, else in ~/.config, from any
// working folder. A relative value let a file of the working folder's choose
// the folder the report scans.
TEST(DownloadsFolder, ReadsUserDirsFromTheConfigFolderTheVariableNamesOnlyWhenAbsolute)
{
    using tarnel::testing::TreeBuilder;
    tarnel::testing::FakeHome home;
    TreeBuilder elsewhere;
    TreeBuilder working;
    const auto restoreWorkingFolder = qScopeGuard([previous = QDir::currentPath()] { QDir::setCurrent(previous); });
    const auto writeUserDirs = [](TreeBuilder &tree, const QString &folder, const QString &downloads) {
        tree.file(folder + QStringLiteral("/user-dirs.dirs"),
                  "XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(downloads) + "\"\n");
    };
    TreeBuilder homeTree(home.path());
    writeUserDirs(homeTree, QStringLiteral(".config"), QStringLiteral("$HOME/Home-Downloads"));
    writeUserDirs(elsewhere, QStringLiteral("config"), elsewhere.path(QStringLiteral("Elsewhere-Downloads")));
    for (const char *from : {"one", "two/deeper"})
        writeUserDirs(working, QString::fromUtf8(from) + QStringLiteral("/rel-config"),
                      working.path(QString::fromUtf8(from) + QStringLiteral("/Working-Downloads")));

    const QString homeDownloads = home.path() + QStringLiteral("/Home-Downloads");
    const struct {
        const char *what;
        std::optional<QByteArray> configHome; // none: unset
        QString folder;
    } cases[] = {
        {"unset", std::nullopt, homeDownloads},
        {"empty", QByteArray(), homeDownloads},
        {"relative", "rel-config", homeDownloads},
        {"relative, with a dot", "./rel-config", homeDownloads},
        {"absolute", QFile::encodeName(elsewhere.path(QStringLiteral("config"))),
         elsewhere.path(QStringLiteral("Elsewhere-Downloads"))},
        {"absolute, with no user-dirs.dirs", QFile::encodeName(elsewhere.path(QString())),
         home.path() + QStringLiteral("/Downloads")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        home.setVariable("XDG_CONFIG_HOME", c.configHome);
        for (const char *from : {"one", "two/deeper"}) {
            SCOPED_TRACE(from);
            ASSERT_TRUE(QDir::setCurrent(working.path(QString::fromUtf8(from))));
            EXPECT_EQ(platform::downloadsFolderPath(), c.folder);
        }
    }
}

// A user-dirs.dirs that is there but cannot be read, or whose Downloads
// line is no file name, names a folder that is not known: no folder is
// given, rather than ~/Downloads, which may be another folder than the
// user's. Another folder's line that is no file name says nothing of it.
TEST(DownloadsFolder, NoFolderWhenUserDirsOrItsDownloadsLineCannotBeRead)
{
    using tarnel::testing::FaultyFileSystem;
    tarnel::testing::FakeHome home;
    const QString userDirs = home.path() + QStringLiteral("/.config/user-dirs.dirs");
    for (const int refusal : {EACCES, EIO}) {
        SCOPED_TRACE(refusal);
        FaultyFileSystem fs;
        fs.fail(FaultyFileSystem::Operation::readFile, userDirs, refusal);
        EXPECT_EQ(platform::downloadsFolderPath(fs), std::nullopt);
    }
    const auto writeUserDirs = [&home](const QByteArray &bytes) {
        tarnel::testing::TreeBuilder(home.path() + QStringLiteral("/.config"))
            .file(QStringLiteral("user-dirs.dirs"), bytes);
    };
    {
        SCOPED_TRACE("a Downloads line that reads as no text");
        writeUserDirs("XDG_DOWNLOAD_DIR=\"$HOME/T\xE9l\xE9\"\n");
        EXPECT_EQ(platform::downloadsFolderPath(), std::nullopt);
    }
    {
        SCOPED_TRACE("another folder's line that reads as no text");
        writeUserDirs("XDG_MUSIC_DIR=\"$HOME/M\xFCsik\"\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n");
        EXPECT_EQ(platform::downloadsFolderPath(), home.path() + QStringLiteral("/Dl"));
    }
}
#endif
