/*
 * Turns a Downloads report and the controller's state into what the sheet prints and lists. The
 * functions keep no state: the current time comes in as `now`, and the platform's words and tables
 * come in as arguments, so the same input gives the same sentence as long as the tables stand. Two
 * of them decide rather than word: downloadsScreenState picks the page to show, and sectionItems
 * picks the files behind a section. Section titles and symbols come from the EnumTable rows, which
 * other sentences reuse through sectionTitle.
 */
#include "screens/history/downloadsreporttexts.h"

#include "base/formatting.h"
#include "base/saturating.h"

#include <QSet>

namespace tarnel {

QString sectionTitle(DownloadsReportSection section)
{
    return QString::fromUtf8(enumRow(section).title);
}

QString sectionSymbol(DownloadsReportSection section)
{
    return QString::fromLatin1(enumRow(section).symbol);
}

// A report outranks both flags: once there is one, a running refresh or its error does not replace
// the page. Without a report, a running load outranks an earlier error, so trying again after a
// failure (isLoading and hasErrorMessage both true) gives loading, and the error comes back only
// if it is still set when the load ends.
DownloadsScreenState downloadsScreenState(bool isLoading, bool hasErrorMessage,
                                          const std::optional<DownloadReport> &report)
{
    if (!report)
        return hasErrorMessage && !isLoading ? DownloadsScreenState::error : DownloadsScreenState::loading;
    return report->items.isEmpty() ? DownloadsScreenState::empty : DownloadsScreenState::report;
}

// An error counts as an answer too: reopening the sheet after a failed read shows that error
// instead of reading again by itself.
bool downloadsOpeningLoads(bool hasReport, bool hasErrorMessage)
{
    return !hasReport && !hasErrorMessage;
}

// `days` matters for oldInstallers, notAccessed and recent; the other sections list the same files
// whatever the age chosen.
DownloadReportItems sectionItems(const DownloadReport &report, int days, DownloadsReportSection section,
                                 const QDateTime &now)
{
    switch (section) {
    case DownloadsReportSection::allFiles:
        return report.items;
    case DownloadsReportSection::oldInstallers: {
        // Old installers are the intersection of two lists, matched by id. Starting from
        // installers() and removing from it keeps that list's order. With installers A, B, C and
        // older files B, C, D the result is B, C: A is too young and D is no installer.
        QSet<QUuid> old;
        for (const DownloadReportItem &item : report.itemsOlderThan(days, now))
            old.insert(item.id);
        DownloadReportItems installers = report.installers();
        installers.removeIf([&old](const DownloadReportItem &item) { return !old.contains(item.id); });
        return installers;
    }
    case DownloadsReportSection::archives:
        return report.archives();
    case DownloadsReportSection::likelyCopies: {
        // The groups are laid end to end, so files that look like copies of each other stay next
        // to each other. Groups of 2 and 3 files give 5 rows.
        DownloadReportItems items;
        for (const DownloadReportItems &group : report.likelyCopyGroups())
            items += group;
        return items;
    }
    case DownloadsReportSection::notAccessed:
        return report.notAccessedItems(days, now);
    case DownloadsReportSection::recent:
        return report.recentItems(days, now);
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // warns about unhandled enumerators can point here when a section is added.
    return {};
}

QString downloadsSummaryText(const DownloadReport &report, const QDateTime &now)
{
    // The sum saturates instead of wrapping, so enormous sizes stop at the limit of qint64 and
    // cannot turn the total negative.
    qint64 total = 0;
    for (const DownloadReportItem &item : report.items)
        total = saturatingAdd(total, item.sizeBytes);
    return QString::number(report.items.size()) + QStringLiteral(" supported files \u00b7 ") + formatBytes(total)
           + QStringLiteral(" \u00b7 scanned ") + namedRelativeDateText(report.scannedAt, now);
}

QString moveConfirmationMessage(qsizetype selectedCount, const platform::PlatformWords &words)
{
    return QStringLiteral("This moves ") + QString::number(selectedCount)
           + (selectedCount == 1 ? QStringLiteral(" selected file") : QStringLiteral(" selected files"))
           + QStringLiteral(" to ") + words.theTrash + QStringLiteral(". Tarnel never empties Trash.");
}

// Zero has its own sentence, and 1 alone takes the singular: 0 gives "Nothing selected", 1 gives
// "1 file selected", 2 gives "2 files selected".
QString selectionCountText(qsizetype selectedCount)
{
    if (selectedCount == 0)
        return QStringLiteral("Nothing selected");
    return QString::number(selectedCount)
           + (selectedCount == 1 ? QStringLiteral(" file selected") : QStringLiteral(" files selected"));
}

QString unreadableFilesText(qsizetype issueCount)
{
    return QString::number(issueCount) + (issueCount == 1 ? QStringLiteral(" file") : QStringLiteral(" files"))
           + QStringLiteral(" couldn\u2019t be read and was left out of this report.");
}

QString emptySectionText(DownloadsReportSection section)
{
    return QStringLiteral("Nothing in ") + sectionTitle(section);
}

QString thresholdTitle(DownloadAgeThreshold threshold)
{
    return QString::number(days(threshold)) + QStringLiteral(" days");
}

// Gives one to three texts. The size always comes first; each date is left out when the item has
// none, so a caller must not count on a fixed position for the access date: without a display date
// it is the second text, not the third.
QStringList metadataTexts(const DownloadReportItem &item, const QDateTime &now)
{
    QStringList texts{formatBytes(item.sizeBytes)};
    if (const std::optional<DownloadDisplayDate> shown = item.displayDate())
        texts.append(title(shown->kind) + u' ' + namedRelativeDateText(shown->date, now));
    if (item.accessedAt)
        texts.append(title(DownloadDateKind::accessed) + u' ' + namedRelativeDateText(*item.accessedAt, now));
    return texts;
}

// Names what a press will do, not the present state, so a selected file reads "Deselect".
QString checkboxAccessibleText(const QString &displayName, bool isSelected)
{
    return (isSelected ? QStringLiteral("Deselect ") : QStringLiteral("Select ")) + displayName;
}

// words.inFileManager follows the name after a single space, so it has to bring its own
// preposition, as in "in the file manager".
QString revealAccessibleText(const QString &displayName, const platform::PlatformWords &words)
{
    return QStringLiteral("Show ") + displayName + u' ' + words.inFileManager;
}

QString itemKindSymbol(DownloadItemKind kind)
{
    return kind == DownloadItemKind::archive ? QStringLiteral("archivebox") : QStringLiteral("shippingbox");
}

QString downloadsDefaultSubtitle(const platform::DownloadsTable &table)
{
    if (!table.taglineNamesInstallerTypes)
        return QStringLiteral("Installers, downloaded archives, and likely copies.");
    return QStringLiteral("Installers (") + table.installerTypeNames.join(QStringLiteral(", "))
           + QStringLiteral("), downloaded archives, and likely copies.");
}

QString downloadsEmptyMessage(const platform::DownloadsTable &table)
{
    return QStringLiteral("Tarnel found no ") + table.installerTypeNames.join(QStringLiteral(", "))
           + QStringLiteral(", or supported archive files directly inside Downloads.");
}

QString downloadsStaleMessage()
{
    return QStringLiteral("The report changed after a Trash move. Refresh before selecting more files.");
}

// The values are matched to the struct's fields by position, and all of them are QString: a value
// out of order would still compile and show under the wrong name. Keep this list in the order of
// DownloadsReportTitles.
DownloadsReportTitles downloadsReportTitles()
{
    return {QStringLiteral("Downloads Report"),
            QStringLiteral("Old item threshold"),
            QStringLiteral("Refresh Downloads report"),
            QStringLiteral("Close Downloads report"),
            QStringLiteral("Report section"),
            QStringLiteral("Reading Downloads metadata\u2026"),
            QStringLiteral("Downloads couldn\u2019t be read"),
            QStringLiteral("Try Again"),
            QStringLiteral("No supported downloads"),
            QStringLiteral("Move to Trash"),
            QStringLiteral("Likely copy")};
}

// The move button's label is taken from downloadsReportTitles, so the selection bar and the
// confirmation keep the same wording.
DestructiveConfirmationTexts moveConfirmationTexts(qsizetype selectedCount)
{
    return {QStringLiteral("Move Selected Downloads to Trash?"), moveConfirmationMessage(selectedCount),
            downloadsReportTitles().moveToTrash, QStringLiteral("Cancel")};
}

QString ageThresholdTitle()
{
    return QStringLiteral("Age");
}

QString closeSheetToolTip()
{
    return QStringLiteral("Close");
}

QString clearSelectionTitle()
{
    return QStringLiteral("Clear");
}

} // namespace tarnel
