#include "shell/dialogfolders.h"
#include "shell/folderpicker.h"
#include "shell/savepanel.h"

#include "support/fakehome.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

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

// The process's working directory is some other folder, as for an
// application started from a terminal or a desktop entry.
class DialogStartFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        forgetConfirmedFolders();
        previousWorkingDirectory = QDir::currentPath();
        tree.folder(u"elsewhere"_s);
        tree.folder(u"exports"_s);
        ASSERT_TRUE(QDir::setCurrent(tree.path(u"elsewhere"_s)));
    }
    void TearDown() override
    {
        QDir::setCurrent(previousWorkingDirectory);
        forgetConfirmedFolders();
    }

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
    QString previousWorkingDirectory;
};

TEST_F(DialogStartFolder, ScanFolderAndExportDialogsOpenAtHomeNotInTheWorkingDirectory)
{
    visitElsewhere();
    const std::unique_ptr<QFileDialog> scanFolder = makeScanFolderDialog(nullptr);
    EXPECT_EQ(directoryOf(*scanFolder), home.path());
    visitElsewhere();
    const std::unique_ptr<QFileDialog> exportFile = makeSavePanel(u"tarnel-clean-plan.json"_s);
    EXPECT_EQ(directoryOf(*exportFile), home.path());
    EXPECT_EQ(exportFile->selectedFiles(), QStringList{home.path() + u"/tarnel-clean-plan.json"_s})
        << "the suggested name is placed at home";
}

TEST_F(DialogStartFolder, EachDialogReopensWhereItWasLastConfirmed)
{
    const QString exports = QFileInfo(tree.path(u"exports"_s)).canonicalFilePath();
    rememberConfirmedFolder(FileDialogKind::exportFile, exports);
    visitElsewhere();
    EXPECT_EQ(directoryOf(*makeSavePanel(u"plan.json"_s)), exports);
    visitElsewhere();
    EXPECT_EQ(directoryOf(*makeScanFolderDialog(nullptr)), home.path()) << "the other dialog keeps its own folder";

    ASSERT_TRUE(QDir(exports).removeRecursively());
    visitElsewhere();
    EXPECT_EQ(directoryOf(*makeSavePanel(u"plan.json"_s)), home.path()) << "a removed folder falls back to home";
}

} // namespace
