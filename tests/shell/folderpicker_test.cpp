#include "shell/dialogfolders.h"
#include "shell/folderpicker.h"

#include "support/fakehome.h"
#include "support/modalpanelwatch.h"
#include "support/qtprinting.h"
#include "support/treebuilder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

const QString scanMessage = QStringLiteral(
    "Choose a development folder to scan. Tarnel scans it locally and never uploads file names, paths, or contents.");

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Each question in its own words: what the folder is for in the title, the
// accept button's title, the message only when there is one, and where the
// panel opens; every one a single existing folder, with nothing to create.
TEST(FolderPanel, AsksForOneFolderInTheQuestionsWords)
{
    FakeHome home;
    TreeBuilder tree;
    tree.folder(QStringLiteral("start"));
    const DialogFolders folders;
    const struct {
        const char *name;
        FolderQuestion question;
        QString opensIn;
    } cases[] = {
        {"a folder to scan",
         {QStringLiteral("Choose a Development Folder to Scan"), scanMessage, QStringLiteral("Scan"), QString()},
         home.path()},
        {"a folder to ignore",
         {QStringLiteral("Choose the Folder to Ignore"), QString(), QStringLiteral("Use Folder"),
          tree.path(QStringLiteral("start"))},
         tree.path(QStringLiteral("start"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QFileDialog> panel = makeFolderPanel(nullptr, c.question, folders);
        EXPECT_EQ(panel->windowTitle(), c.question.title);
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), c.question.acceptTitle);
        EXPECT_EQ(panel->labelText(QFileDialog::FileName), QStringLiteral("Folder:"));
        EXPECT_EQ(canonical(panel->directory().absolutePath()), canonical(c.opensIn));
        EXPECT_EQ(panel->fileMode(), QFileDialog::Directory) << "one folder, no files";
        EXPECT_TRUE(panel->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_TRUE(panel->testOption(QFileDialog::ReadOnly)) << "no new folder, rename or delete";
        EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(panel->windowModality(), Qt::ApplicationModal);
        if (auto *newFolder = panel->findChild<QToolButton *>(QStringLiteral("newFolderButton"))) {
            EXPECT_FALSE(newFolder->isEnabled() && newFolder->isVisibleTo(panel.get()));
        }

        // The message, as plain text, on a row of its own above the rest.
        auto *message = panel->findChild<QLabel *>(QStringLiteral("folderPanelMessage"));
        ASSERT_EQ(message != nullptr, !c.question.message.isEmpty());
        if (!message)
            continue;
        EXPECT_EQ(message->text(), c.question.message);
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        auto *grid = qobject_cast<QGridLayout *>(panel->layout());
        ASSERT_NE(grid, nullptr);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(message), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(columnSpan, grid->columnCount());
    }
}

// The asker answers with the folder chosen, nothing for a cancel, and
// remembers where the folder to scan was chosen, not where any other was.
TEST(FolderPanel, AnswersWithTheChosenFolderAndRemembersOnlyWhereTheFolderToScanWasChosen)
{
    FakeHome home;
    TreeBuilder tree;
    tree.folder(QStringLiteral("scanned/project")).folder(QStringLiteral("ignored/cache"));
    DialogFolders folders;
    const FolderQuestion toScan{QStringLiteral("Scan?"), QString(), QStringLiteral("Scan"), QString(), true};
    const FolderQuestion toIgnore{QStringLiteral("Ignore?"), QString(), QStringLiteral("Use Folder"),
                                  tree.path(QStringLiteral("ignored"))};
    // Opened in the folder and confirmed with nothing selected, as a user
    // does who goes into it and presses the accept button (the panel reads
    // its folders in the background, so a name in it may not be there yet).
    const auto choose = [](const QString &folder) {
        return [folder](QFileDialog &panel) {
            panel.setDirectory(folder);
            // As the accept button does: QFileDialog keeps its accept() protected.
            static_cast<QDialog &>(panel).accept();
        };
    };

    {
        ModalPanelWatch<QFileDialog> cancel([](QFileDialog &panel) { panel.reject(); });
        EXPECT_EQ(askWithFolderPanel(nullptr, toScan, folders), std::nullopt);
        EXPECT_EQ(cancel.answered(), 1);
    }
    EXPECT_EQ(folders.startFolder(FileDialogKind::scanFolder), home.path()) << "a cancel remembers nothing";
    {
        ModalPanelWatch<QFileDialog> accept(choose(tree.path(QStringLiteral("ignored/cache"))));
        const std::optional<QString> chosen = askWithFolderPanel(nullptr, toIgnore, folders);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(canonical(*chosen), canonical(tree.path(QStringLiteral("ignored/cache"))));
    }
    EXPECT_EQ(folders.startFolder(FileDialogKind::scanFolder), home.path()) << "another question's folder is not kept";
    {
        // Nor that of one that names no start folder: it opens at home.
        const FolderQuestion anywhere{QStringLiteral("Which?"), QString(), QStringLiteral("Use Folder"), QString()};
        EXPECT_EQ(canonical(makeFolderPanel(nullptr, anywhere, folders)->directory().absolutePath()),
                  canonical(home.path()));
        ModalPanelWatch<QFileDialog> accept(choose(tree.path(QStringLiteral("ignored"))));
        ASSERT_TRUE(askWithFolderPanel(nullptr, anywhere, folders).has_value());
    }
    EXPECT_EQ(folders.startFolder(FileDialogKind::scanFolder), home.path())
        << "a question without a start is not the scan's";
    {
        ModalPanelWatch<QFileDialog> accept(choose(tree.path(QStringLiteral("scanned/project"))));
        const std::optional<QString> chosen = askWithFolderPanel(nullptr, toScan, folders);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(canonical(*chosen), canonical(tree.path(QStringLiteral("scanned/project"))));
    }
    EXPECT_EQ(canonical(folders.startFolder(FileDialogKind::scanFolder)),
              canonical(tree.path(QStringLiteral("scanned/project"))));
    const std::unique_ptr<QFileDialog> again = makeFolderPanel(nullptr, toScan, folders);
    EXPECT_EQ(canonical(again->directory().absolutePath()), canonical(tree.path(QStringLiteral("scanned/project"))))
        << "the next folder to scan is asked where the last was chosen";
}

} // namespace
