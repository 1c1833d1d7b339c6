#include "shell/folderpicker.h"

#include "kits/ui/plaintext.h"
#include "kits/ui/screenplacement.h"
#include "shell/shelltexts.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <vector>

namespace tarnel {

namespace {

// The dialog's own grid has no row for a message; move every item one row
// down and put the message in the first.
void addMessageAbove(QFileDialog &dialog, QLabel *message)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid) {
        // Without the grid the message still shows, below the rest.
        if (dialog.layout())
            dialog.layout()->addWidget(message);
        return;
    }
    struct Placed {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    for (int index = grid->count() - 1; index >= 0; --index) {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        placed.push_back({grid->takeAt(index), row, column, rowSpan, columnSpan});
    }
    const int columns = std::max(1, grid->columnCount());
    grid->addWidget(message, 0, 0, 1, columns);
    for (const Placed &entry : placed)
        grid->addItem(entry.item, entry.row + 1, entry.column, entry.rowSpan, entry.columnSpan);
}

} // namespace

std::unique_ptr<QFileDialog> makeFolderPanel(QWidget *parent, const FolderQuestion &question,
                                             const DialogFolders &folders)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    // Qt's own panel on every platform: the native ones take no message, and
    // one panel looks the same whoever asks.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    // Read-only: the panel offers no new folder, rename or delete.
    dialog->setOption(QFileDialog::ReadOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowTitle(question.title);
    dialog->setLabelText(QFileDialog::FileName, shelltext::folderPanelNameLabel());
    dialog->setLabelText(QFileDialog::Accept, question.acceptTitle);
    dialog->setDirectory(question.opensWhereTheLastWasChosen ? folders.startFolder(FileDialogKind::scanFolder)
                         : question.startFolder.isEmpty()    ? QDir::homePath()
                                                             : question.startFolder);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (!question.message.isEmpty()) {
        QLabel *message = orv::plainTextLabel(question.message, dialog.get());
        message->setObjectName(QStringLiteral("folderPanelMessage"));
        message->setWordWrap(true);
        addMessageAbove(*dialog, message);
    }
    orv::placeWithinScreen(*dialog);
    return dialog;
}

std::optional<QString> askWithFolderPanel(QWidget *parent, const FolderQuestion &question, DialogFolders &folders)
{
    const std::unique_ptr<QFileDialog> dialog = makeFolderPanel(parent, question, folders);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    if (question.opensWhereTheLastWasChosen)
        folders.remember(FileDialogKind::scanFolder, dialog->directory().absolutePath());
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace tarnel
