#include "screens/history/downloadsreporttexts.h"

#include "base/formatting.h"
#include "base/saturating.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tarnel {

QString sectionTitle(DownloadsReportSection section)
{
    return QString::fromUtf8(enumRow(section).title);
}

QString sectionSymbol(DownloadsReportSection section)
{
    return QString::fromLatin1(enumRow(section).symbol);
}

DownloadsScreenState downloadsScreenState(bool isLoading, bool hasErrorMessage,
                                          const std::optional<DownloadReport> &report)
{
    if (!report)
        return hasErrorMessage && !isLoading ? DownloadsScreenState::error : DownloadsScreenState::loading;
    return report->items.isEmpty() ? DownloadsScreenState::empty : DownloadsScreenState::report;
}

bool downloadsOpeningLoads(bool hasReport, bool hasErrorMessage)
{
    return !hasReport && !hasErrorMessage;
}

DownloadReportItems sectionItems(const DownloadReport &report, int days, DownloadsReportSection section,
                                 const QDateTime &now)
{
    switch (section) {
    case DownloadsReportSection::allFiles:
        return report.items;
    case DownloadsReportSection::oldInstallers: {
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
    return {};
}

QString downloadsSummaryText(const DownloadReport &report, const QDateTime &now)
{
    qint64 total = 0;
    for (const DownloadReportItem &item : report.items)
        total = saturatingAdd(total, item.sizeBytes);
    return QString::number(report.items.size()) + u" supported files \u00b7 "_s + formatBytes(total)
           + u" \u00b7 scanned "_s + namedRelativeDateText(report.scannedAt, now);
}

QString moveConfirmationMessage(qsizetype selectedCount, const platform::PlatformWords &words)
{
    return u"This moves "_s + QString::number(selectedCount)
           + (selectedCount == 1 ? u" selected file"_s : u" selected files"_s) + u" to "_s + words.theTrash
           + u". Tarnel never empties Trash."_s;
}

QString selectionCountText(qsizetype selectedCount)
{
    if (selectedCount == 0)
        return u"Nothing selected"_s;
    return QString::number(selectedCount) + (selectedCount == 1 ? u" file selected"_s : u" files selected"_s);
}

QString unreadableFilesText(qsizetype issueCount)
{
    return QString::number(issueCount) + (issueCount == 1 ? u" file"_s : u" files"_s)
           + u" couldn\u2019t be read and was left out of this report."_s;
}

QString emptySectionText(DownloadsReportSection section)
{
    return u"Nothing in "_s + sectionTitle(section);
}

QString thresholdTitle(DownloadAgeThreshold threshold)
{
    return QString::number(days(threshold)) + u" days"_s;
}

QStringList metadataTexts(const DownloadReportItem &item, const QDateTime &now)
{
    QStringList texts{formatBytes(item.sizeBytes)};
    if (const std::optional<DownloadDisplayDate> shown = item.displayDate())
        texts.append(title(shown->kind) + u' ' + namedRelativeDateText(shown->date, now));
    if (item.accessedAt)
        texts.append(title(DownloadDateKind::accessed) + u' ' + namedRelativeDateText(*item.accessedAt, now));
    return texts;
}

QString checkboxAccessibleText(const QString &displayName, bool isSelected)
{
    return (isSelected ? u"Deselect "_s : u"Select "_s) + displayName;
}

QString revealAccessibleText(const QString &displayName, const platform::PlatformWords &words)
{
    return u"Show "_s + displayName + u' ' + words.inFileManager;
}

QString itemKindSymbol(DownloadItemKind kind)
{
    return kind == DownloadItemKind::archive ? u"archivebox"_s : u"shippingbox"_s;
}

QString downloadsDefaultSubtitle(const platform::DownloadsTable &table)
{
    if (!table.taglineNamesInstallerTypes)
        return u"Installers, downloaded archives, and likely copies."_s;
    return u"Installers ("_s + table.installerTypeNames.join(u", "_s) + u"), downloaded archives, and likely copies."_s;
}

QString downloadsEmptyMessage(const platform::DownloadsTable &table)
{
    return u"Tarnel found no "_s + table.installerTypeNames.join(u", "_s)
           + u", or supported archive files directly inside Downloads."_s;
}

QString downloadsStaleMessage()
{
    return u"The report changed after a Trash move. Refresh before selecting more files."_s;
}

DownloadsReportTitles downloadsReportTitles()
{
    return {u"Downloads Report"_s,
            u"Old item threshold"_s,
            u"Refresh Downloads report"_s,
            u"Close Downloads report"_s,
            u"Report section"_s,
            u"Reading Downloads metadata\u2026"_s,
            u"Downloads couldn\u2019t be read"_s,
            u"Try Again"_s,
            u"No supported downloads"_s,
            u"Move to Trash"_s,
            u"Likely copy"_s};
}

DestructiveConfirmationTexts moveConfirmationTexts(qsizetype selectedCount)
{
    return {u"Move Selected Downloads to Trash?"_s, moveConfirmationMessage(selectedCount),
            downloadsReportTitles().moveToTrash, u"Cancel"_s};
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
