#include "shell/folderpicker.h"
#include "widgets/folderchoosers.h"

#include "support/modalpanel.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

TEST(FolderPicker, DialogAsksForOneFolderWithTheScanPrompt)
{
    const std::unique_ptr<QFileDialog> dialog = makeScanFolderDialog(nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory) << "one folder, no files";
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly)) << "no new folder, rename or delete";
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Scan"));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog->windowTitle().isEmpty() || !dialog->windowTitle().contains(QStringLiteral("Scan")))
        << "no title of our own";
    EXPECT_TRUE(dialog->directory().exists());

    auto *newFolder = dialog->findChild<QToolButton *>(QStringLiteral("newFolderButton"));
    if (newFolder) {
        EXPECT_FALSE(newFolder->isEnabled() && newFolder->isVisibleTo(dialog.get()));
    }
}

TEST(FolderPicker, MessageSitsAboveThePanelAsPlainText)
{
    const std::unique_ptr<QFileDialog> dialog = makeScanFolderDialog(nullptr);
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("scanFolderMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Choose a development folder to scan. Tarnel scans it locally and never "
                                              "uploads file names, paths, or contents."));
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
    ASSERT_NE(grid, nullptr);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(message), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(columnSpan, grid->columnCount());
}

// The screens ask below the shell (widgets/folderchoosers.h); what they
// reach once the shell has installed its panels is the scan-folder panel.
TEST(FolderPicker, InstalledPanelsAnswerAScreensRequestForAScanFolder)
{
    installFolderPanels();
    QString prompt;
    const tarnel::testing::ModalPanelAnswer<QFileDialog> cancel([&prompt](QFileDialog *panel) {
        prompt = panel->labelText(QFileDialog::Accept);
        panel->reject();
    });
    EXPECT_FALSE(chooseScanFolder().has_value()) << "the panel was cancelled";
    EXPECT_EQ(prompt, QStringLiteral("Scan"));
    installFolderChoosers({});
}

} // namespace
