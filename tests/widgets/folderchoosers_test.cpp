/*
 * Checks the two replaceable ways of asking for a folder, chooseScanFolder and askForFolder, and
 * the dialog built for a question. Each guard installs a function for its scope and puts the
 * earlier one back when it ends, so nested scopes show both the override and the return.
 */
#include "widgets/folderchoosers.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

TEST(FolderChoosers, CallsGoThroughTheInstalledChooserAndTheGuardRestoresIt)
{
    int outerCalls = 0;
    {
        ScopedScanFolderChooser outer([&outerCalls](QWidget *) -> std::optional<QString> {
            ++outerCalls;
            return QStringLiteral("/home/me/Projects");
        });
        {
            // An empty optional stands for a cancelled choice. The outer counter must not move
            // while this guard is in place, which is why the final count is 1.
            ScopedScanFolderChooser cancelled([](QWidget *) -> std::optional<QString> { return std::nullopt; });
            EXPECT_FALSE(chooseScanFolder().has_value());
        }
        EXPECT_EQ(chooseScanFolder(), QStringLiteral("/home/me/Projects"));
    }
    EXPECT_EQ(outerCalls, 1);
}

TEST(FolderQuestion, ThePanelAsksForOneFolderInTheQuestionsWords)
{
    QTemporaryDir start;
    ASSERT_TRUE(start.isValid());
    const std::unique_ptr<QFileDialog> dialog = makeFolderDialog(
        nullptr, {QStringLiteral("Choose the Folder to Ignore"), QStringLiteral("Use Folder"), start.path()});
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose the Folder to Ignore"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Use Folder"));
    // Canonical paths are compared because the temporary directory may be reached through a
    // symbolic link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(start.path()).canonicalPath());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory) << "one folder, no files";
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly)) << "no new folder, rename or delete";
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    auto *newFolder = dialog->findChild<QToolButton *>(QStringLiteral("newFolderButton"));
    // The button is looked up by the object name Qt gives it and may not exist, in which case
    // there is nothing to check.
    if (newFolder) {
        EXPECT_FALSE(newFolder->isEnabled() && newFolder->isVisibleTo(dialog.get()));
    }
}

TEST(FolderQuestion, AsksGoThroughTheInstalledAskerAndTheGuardRestoresIt)
{
    int outerCalls = 0;
    const FolderQuestion question{QStringLiteral("Title"), QStringLiteral("Accept"), QStringLiteral("/srv")};
    {
        ScopedFolderAsker outer([&outerCalls](QWidget *, const FolderQuestion &asked) -> std::optional<QString> {
            ++outerCalls;
            // Building the answer from the start folder shows that the question itself reaches the
            // asker.
            return asked.startFolder + QStringLiteral("/b");
        });
        {
            ScopedFolderAsker cancelled(
                [](QWidget *, const FolderQuestion &) -> std::optional<QString> { return std::nullopt; });
            EXPECT_FALSE(askForFolder(nullptr, question).has_value());
        }
        EXPECT_EQ(askForFolder(nullptr, question), QStringLiteral("/srv/b"));
    }
    EXPECT_EQ(outerCalls, 1);
}

} // namespace
