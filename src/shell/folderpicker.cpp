#include "shell/folderpicker.h"

#include "kits/ui/plaintext.h"
#include "shell/dialogfolders.h"
#include "shell/shelltexts.h"
#include "widgets/folderchoosers.h"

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

void installFolderPanels()
{
    installFolderChoosers({.scanFolder = runScanFolderDialog});
}

std::unique_ptr<QFileDialog> makeScanFolderDialog(QWidget *parent)
{
    std::unique_ptr<QFileDialog> dialog = makeFolderDialog(
        parent, {QString(), shelltext::scanFolderPrompt(), startFolderOf(FileDialogKind::scanFolder)});

    QLabel *message = orv::plainTextLabel(shelltext::scanFolderMessage(), dialog.get());
    message->setObjectName(QStringLiteral("scanFolderMessage"));
    message->setWordWrap(true);
    addMessageAbove(*dialog, message);
    return dialog;
}

std::optional<QString> runScanFolderDialog(QWidget *parent)
{
    const std::unique_ptr<QFileDialog> dialog = makeScanFolderDialog(parent);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    rememberConfirmedFolder(FileDialogKind::scanFolder, dialog->directory().absolutePath());
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace tarnel
