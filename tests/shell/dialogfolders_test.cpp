#include "shell/dialogfolders.h"
#include "shell/folderpicker.h"
#include "shell/savepanel.h"

#include "support/fakehome.h"
#include "support/modalpanelwatch.h"
#include "support/otheruser.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// Asked without a start folder, as the folder to scan is: the panel opens
// where the last such question was confirmed.
const FolderQuestion aFolderToScan{u"Choose a Folder"_s, QString(), u"Scan"_s, QString()};

TEST(DialogFolders, StartFolderIsTheLastConfirmedFolderWhileItIsOneElseHome)
{
    const std::set<QString> folders = {u"/home/me/Projects"_s, u"/home/me"_s};
    const auto isFolder = [&folders](const QString &path) { return folders.count(path) > 0; };
    struct Case {
        QString lastConfirmed;
        QString expected;
        const char *why;
    };
    const Case cases[] = {
        {QString(), u"/home/me"_s, "nothing confirmed yet"},
        {u"/home/me/Projects"_s, u"/home/me/Projects"_s, "the last confirmed folder"},
        {u"/home/me/Gone"_s, u"/home/me"_s, "the last folder was removed since"},
        {u"Projects"_s, u"/home/me"_s, "a relative path would be read against the working directory"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileDialogStartFolder(c.lastConfirmed, u"/home/me"_s, isFolder), c.expected) << c.why;
}

// The folder to scan and the exported file each open where they themselves
// were last confirmed: an export does not move where the next scan asks.
TEST(DialogFolders, EachDialogRemembersItsOwnFolder)
{
    tarnel::testing::TreeBuilder tree;
    tree.folder(u"code"_s).folder(u"exports"_s);
    const QString scanned = tree.path(u"code"_s);
    const QString exported = tree.path(u"exports"_s);
    DialogFolders folders;
    folders.remember(FileDialogKind::scanFolder, scanned);
    folders.remember(FileDialogKind::exportFile, exported);
    EXPECT_EQ(folders.startFolder(FileDialogKind::scanFolder), scanned);
    EXPECT_EQ(folders.startFolder(FileDialogKind::exportFile), exported);
}

// The process's working directory is some other folder, as for an
// application started from a terminal or a desktop entry.
class DialogStartFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousWorkingDirectory = QDir::currentPath();
        tree.folder(u"elsewhere"_s);
        tree.folder(u"exports"_s);
        ASSERT_TRUE(QDir::setCurrent(tree.path(u"elsewhere"_s)));
    }
    void TearDown() override { QDir::setCurrent(previousWorkingDirectory); }

    // Qt's dialogs share one memory of the folder last shown in any of them:
    // point it elsewhere, so a dialog shows its own choice of folder only.
    void visitElsewhere()
    {
        QFileDialog other;
        other.setDirectory(tree.path(u"elsewhere"_s));
    }

    static QString directoryOf(const QFileDialog &dialog)
    {
        return QFileInfo(dialog.directory().absolutePath()).canonicalFilePath();
    }

    tarnel::testing::FakeHome home;
    tarnel::testing::TreeBuilder tree;
    DialogFolders folders;
    QString previousWorkingDirectory;
};

TEST_F(DialogStartFolder, ScanFolderAndExportPanelsOpenAtHomeNotInTheWorkingDirectory)
{
    visitElsewhere();
    const std::unique_ptr<QFileDialog> scanFolder = makeFolderPanel(nullptr, aFolderToScan, folders);
    EXPECT_EQ(directoryOf(*scanFolder), home.path());
    visitElsewhere();
    const std::unique_ptr<QFileDialog> exportFile = makeSavePanel(u"tarnel-clean-plan.json"_s, folders);
    EXPECT_EQ(directoryOf(*exportFile), home.path());
    EXPECT_EQ(exportFile->selectedFiles(), QStringList{home.path() + u"/tarnel-clean-plan.json"_s})
        << "the suggested name is placed at home";
}

TEST_F(DialogStartFolder, EachDialogReopensWhereItWasLastConfirmed)
{
    const QString exports = QFileInfo(tree.path(u"exports"_s)).canonicalFilePath();
    folders.remember(FileDialogKind::exportFile, exports);
    visitElsewhere();
    EXPECT_EQ(directoryOf(*makeSavePanel(u"plan.json"_s, folders)), exports);
    visitElsewhere();
    EXPECT_EQ(directoryOf(*makeFolderPanel(nullptr, aFolderToScan, folders)), home.path())
        << "the other dialog keeps its own folder";

    ASSERT_TRUE(QDir(exports).removeRecursively());
    visitElsewhere();
    EXPECT_EQ(directoryOf(*makeSavePanel(u"plan.json"_s, folders)), home.path())
        << "a removed folder falls back to home";
}

// An export saved by typing its whole path while the panel showed home: the
// next export opens in the folder the file went to, not in home nor in the
// folder the panel was showing.
TEST_F(DialogStartFolder, TheNextExportOpensWhereTheLastWasSaved)
{
    const QString exports = QFileInfo(tree.path(u"exports"_s)).canonicalFilePath();
    {
        tarnel::testing::ModalPanelWatch<QFileDialog> save([&exports](QFileDialog &panel) {
            auto *name = panel.findChild<QLineEdit *>(u"fileNameEdit"_s);
            ASSERT_NE(name, nullptr);
            name->setText(exports + u"/first.json"_s);
            // As the Save button does: QFileDialog keeps its accept() protected.
            static_cast<QDialog &>(panel).accept();
        });
        const Result<std::optional<QString>> saved = saveWithPanel(QByteArray("{}"), u"first.json"_s, folders);
        ASSERT_TRUE(saved.hasValue());
        ASSERT_EQ(saved.value(), std::optional<QString>(exports + u"/first.json"_s));
    }
    QString opened;
    {
        tarnel::testing::ModalPanelWatch<QFileDialog> look([&opened](QFileDialog &panel) {
            opened = directoryOf(panel);
            panel.reject();
        });
        visitElsewhere();
        const Result<std::optional<QString>> second = saveWithPanel(QByteArray("{}"), u"second.json"_s, folders);
        ASSERT_TRUE(second.hasValue());
        EXPECT_EQ(second.value(), std::nullopt) << "cancelled";
        EXPECT_EQ(look.answered(), 1);
    }
    EXPECT_EQ(opened, exports);
}

// The remembered folder as the file system answers for it now: the start
// folder is kept only while the path still reaches a folder.
TEST_F(DialogStartFolder, ARememberedFolderNoLongerAFolderFallsBackToHome)
{
    const QString remembered = tree.path(u"remembered"_s);
    struct Case {
        const char *name;
        std::function<void()> make;
        bool kept;
    };
    const Case cases[] = {
        {"still a folder", [&] { tree.folder(u"remembered"_s); }, true},
        {"a file in its place", [&] { tree.file(u"remembered"_s, QByteArray("notes")); }, false},
        {"a link to a folder", [&] { tree.folder(u"target"_s).symlink(u"remembered"_s, tree.path(u"target"_s)); },
         true},
        {"a link to nothing", [&] { tree.symlink(u"remembered"_s, tree.path(u"gone"_s)); }, false},
        {"a link to a file", [&] { tree.file(u"notes"_s, 3).symlink(u"remembered"_s, tree.path(u"notes"_s)); }, false},
        {"a link to itself", [&] { tree.symlink(u"remembered"_s, remembered); }, false},
        {"gone", [] {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(remembered);
        QDir(remembered).removeRecursively();
        c.make();
        folders.remember(FileDialogKind::exportFile, remembered);
        EXPECT_EQ(folders.startFolder(FileDialogKind::exportFile), c.kept ? remembered : home.path());
    }
}

// A folder the user can no longer reach (a folder above it closed to them)
// cannot be opened: the dialog starts at home. Root reaches every folder, so
// the look is made by a child running as another user.
TEST_F(DialogStartFolder, ARememberedFolderTheUserCanNoLongerReachFallsBackToHome)
{
    const std::optional<tarnel::testing::OtherUser> user = tarnel::testing::otherUser();
    if (!user)
        GTEST_SKIP() << "no second user can be made here (root is needed), and root reaches every folder";
    tree.folder(u"closed/remembered"_s).folder(u"open/remembered"_s);
    ASSERT_EQ(::chmod(QFile::encodeName(tree.root()).constData(), 0755), 0);
    ASSERT_TRUE(tarnel::testing::giveTo(tree.root(), *user));
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path(u"closed"_s)).constData(), 0600), 0);
    // What the user's dialog would start in, for each remembered folder.
    const auto startFolderAsUser = [&](const QString &remembered) {
        folders.remember(FileDialogKind::scanFolder, remembered);
        int answer[2];
        EXPECT_EQ(::pipe(answer), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(answer[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0)
                ::_exit(126);
            const QByteArray start = QFile::encodeName(folders.startFolder(FileDialogKind::scanFolder));
            const bool written = ::write(answer[1], start.constData(), size_t(start.size())) == start.size();
            ::_exit(written ? 0 : 1);
        }
        ::close(answer[1]);
        QByteArray start;
        char buffer[4096];
        for (ssize_t got; (got = ::read(answer[0], buffer, sizeof buffer)) > 0;)
            start.append(buffer, got);
        ::close(answer[0]);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return QFile::decodeName(start);
    };

    EXPECT_EQ(startFolderAsUser(tree.path(u"open/remembered"_s)), tree.path(u"open/remembered"_s));
    EXPECT_EQ(startFolderAsUser(tree.path(u"closed/remembered"_s)), home.path());
}

} // namespace
