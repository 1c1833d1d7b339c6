/*
 * Asks for a place to save a JSON export and writes it there. saveWithPanel builds the panel,
 * waits for the answer, remembers the folder and hands the path to writeExportFile. Cancelling is
 * a success with an empty optional, so callers can tell it from a failure.
 */
#include "shell/savepanel.h"

#include "kits/ui/screenplacement.h"
#include "platform/files/files.h"
#include "shell/shelltexts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace tarnel {

std::unique_ptr<QFileDialog> makeSavePanel(const QString &suggestedName, const DialogFolders &folders, QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setObjectName(QStringLiteral("savePanel"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(shelltext::exportNameFilter());
    // A name typed without an ending gets this one: "report" becomes "report.json".
    dialog->setDefaultSuffix(QStringLiteral("json"));
    // Before the name: a bare name is placed in the dialog's folder.
    dialog->setDirectory(folders.startFolder(FileDialogKind::exportFile));
    dialog->selectFile(suggestedName);
    dialog->setWindowModality(Qt::ApplicationModal);
    orv::placeWithinScreen(*dialog);
    return dialog;
}

Result<std::optional<QString>> writeExportFile(const QString &path, const QByteArray &bytes,
                                               const platform::FileSystem &fileSystem)
{
    // Refused before any write is tried, so the user reads about the name and not about a failed
    // write.
    if (path.isEmpty() || !platform::pathBytes(path))
        return fail(shelltext::unwritableFileName(path));
    if (const auto written = platform::Files(fileSystem).writeAtomically(path, bytes); !written)
        return fail(shelltext::exportNotWritten(path, written.error().description));
    return std::optional<QString>(path);
}

Result<std::optional<QString>> saveWithPanel(const QByteArray &bytes, const QString &suggestedName,
                                             DialogFolders &folders)
{
    const std::unique_ptr<QFileDialog> panel = makeSavePanel(suggestedName, folders);
    // The export waits for the answer, as a modal save panel does.
    if (panel->exec() != QDialog::Accepted || panel->selectedFiles().isEmpty())
        return std::optional<QString>();
    // Remembered before the write, so the next panel opens in the chosen folder even if this write
    // fails.
    folders.remember(FileDialogKind::exportFile, QFileInfo(panel->selectedFiles().constFirst()).absolutePath());
    return writeExportFile(panel->selectedFiles().constFirst(), bytes);
}

} // namespace tarnel
