#pragma once

// The export function the application state writes its reports through: a
// save panel for a JSON file, then an atomic write of the bytes.

#include "base/result.h"
#include "platform/files/filesystem.h"
#include "shell/dialogfolders.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace tarnel {

// Asks where to save, then writes; where the file was saved goes into
// `folders`. Nothing: the user cancelled.
Result<std::optional<QString>> saveWithPanel(const QByteArray &bytes, const QString &suggestedName,
                                             DialogFolders &folders);

// The panel, configured but not shown: a new or existing JSON file, the
// suggested name filled in, in the folder of the last export, else the home
// folder.
std::unique_ptr<QFileDialog> makeSavePanel(const QString &suggestedName, const DialogFolders &folders,
                                           QWidget *parent = nullptr);

// Writes `bytes` to `path` in one step, so a failed write leaves any earlier
// file as it was. A name that the file system cannot hold as given is refused.
Result<std::optional<QString>> writeExportFile(const QString &path, const QByteArray &bytes,
                                               const platform::FileSystem &fileSystem = platform::posixFileSystem());

} // namespace tarnel
