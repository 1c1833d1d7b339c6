#include "widgets/folderchoosers.h"

#include <utility>

namespace tarnel {

namespace {

FolderChoosers &installedChoosers()
{
    static FolderChoosers choosers;
    return choosers;
}

std::optional<QString> ask(const FolderChooser &chooser, QWidget *parent)
{
    return chooser ? chooser(parent) : std::nullopt;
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

} // namespace tarnel
