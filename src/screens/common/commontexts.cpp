/*
 * Holds wording shared by several screens, with the scan date put in relative to a given time.
 */
#include "screens/common/commontexts.h"

#include "base/formatting.h"

namespace tarnel {

std::optional<QString> lastScanText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date)
        return std::nullopt;
    return QStringLiteral("Last scanned ") + namedRelativeDateText(*date, now);
}

QString copyPathTitle()
{
    return QStringLiteral("Copy Path");
}

QString scanNeededTitle()
{
    return QStringLiteral("Scan needed");
}

FolderQuestion scanFolderQuestion()
{
    // Filled by position: several members are strings, so swapping two of them would still compile
    // and mix up the dialog's texts.
    return {QStringLiteral("Choose a Development Folder to Scan"),
            QStringLiteral("Choose a development folder to scan. Tarnel scans it locally and never uploads file "
                           "names, paths, or contents."),
            QStringLiteral("Scan"), QString(), true};
}

} // namespace tarnel
