/*
 * Keeps two replaceable functions for the whole process, one that picks a scan folder and one that
 * answers any folder question, and builds the default panel. The public functions copy the
 * installed function before calling it, and the scoped guards swap one in and later restore what
 * they found. The state has no lock, so installing and asking belong on one thread, the GUI thread
 * that the panel needs anyway.
 */
#include "widgets/folderchoosers.h"

#include <QFileDialog>

#include <utility>

namespace tarnel {

namespace {

FolderChoosers &installedChoosers()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static FolderChoosers choosers;
    return choosers;
}

std::optional<QString> ask(const FolderChooser &chooser, QWidget *parent)
{
    // Calling an empty std::function throws, so a missing chooser answers with nothing instead.
    return chooser ? chooser(parent) : std::nullopt;
}

FolderAsker &installedAsker()
{
    static FolderAsker asker = runFolderDialog;
    return asker;
}

} // namespace

void installFolderChoosers(FolderChoosers choosers)
{
    installedChoosers() = std::move(choosers);
}

std::optional<QString> chooseScanFolder(QWidget *parent)
{
    // A copy: the chooser may install another while its panel is open.
    const FolderChooser chooser = installedChoosers().scanFolder;
    return ask(chooser, parent);
}

ScopedScanFolderChooser::ScopedScanFolderChooser(FolderChooser chooser)
    : m_previous(std::exchange(installedChoosers().scanFolder, std::move(chooser)))
{
}

ScopedScanFolderChooser::~ScopedScanFolderChooser()
{
    installedChoosers().scanFolder = std::move(m_previous);
}

std::optional<QString> askForFolder(QWidget *parent, const FolderQuestion &question)
{
    const FolderAsker asker = installedAsker();
    // The copy keeps the running asker alive if it is replaced meanwhile. An empty asker falls
    // back to the panel, unlike an empty chooser, which counts as a cancel.
    return asker ? asker(parent, question) : runFolderDialog(parent, question);
}

ScopedFolderAsker::ScopedFolderAsker(FolderAsker asker) : m_previous(std::exchange(installedAsker(), std::move(asker)))
{
}

ScopedFolderAsker::~ScopedFolderAsker()
{
    installedAsker() = std::move(m_previous);
}

std::unique_ptr<QFileDialog> makeFolderDialog(QWidget *parent, const FolderQuestion &question)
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
    if (!question.title.isEmpty())
        dialog->setWindowTitle(question.title);
    dialog->setDirectory(question.startFolder);
    dialog->setLabelText(QFileDialog::Accept, question.acceptTitle);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

std::optional<QString> runFolderDialog(QWidget *parent, const FolderQuestion &question)
{
    // The unique_ptr deletes the dialog on every return; without it, a dialog with a parent would
    // stay until that parent goes.
    const std::unique_ptr<QFileDialog> dialog = makeFolderDialog(parent, question);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    // An accepted panel without a usable path counts as cancelled, so callers never get an empty
    // path from here.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace tarnel
