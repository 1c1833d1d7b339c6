#pragma once

// Words more than one screen folder says alike.

#include "app/folderasker.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarnel {

// "Last scanned 5 minutes ago": when the result on screen was scanned, as
// the Overview, the Review and the group screen say it, written against
// `now`. None without a scan date.
std::optional<QString> lastScanText(const std::optional<QDateTime> &date, const QDateTime &now);

// The title of the context menu's command that copies a path, as the
// artefact cards and the history's rows offer it.
QString copyPathTitle();

// The "Scan needed" banner's title, as the Overview, the group screen and the
// Review show it; its button is scanAgainTitle() (app/apptexts.h).
QString scanNeededTitle();

// The question for a folder to scan, as the Overview, Settings and the first
// run ask it for a new root or for a root's access again: with "Scan" to
// confirm, opening where the last such folder was chosen.
FolderQuestion scanFolderQuestion();

} // namespace tarnel
