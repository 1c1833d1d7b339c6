#pragma once

// What the Downloads report sheet shows, as pure functions of the report and
// the controller's state: the state chosen, whether opening it loads, the
// six sections and their files, the layout by width and the texts.

#include "base/enumtable.h"
#include "downloads/downloadreport.h"
#include "platform/platformtables.h"
#include "platform/platformwords.h"
#include "widgets/controltexts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnel {

enum class DownloadsReportSection { allFiles, oldInstallers, archives, likelyCopies, notAccessed, recent };

template <>
struct EnumTable<DownloadsReportSection> {
    static constexpr const char *noun = "Downloads report section";
    static constexpr EnumRow<DownloadsReportSection> rows[] = {
        {DownloadsReportSection::allFiles, "allFiles", "All Files", "arrow.down.doc"},
        {DownloadsReportSection::oldInstallers, "oldInstallers", "Old Installers", "shippingbox"},
        {DownloadsReportSection::archives, "archives", "Archives", "archivebox"},
        {DownloadsReportSection::likelyCopies, "likelyCopies", "Likely Copies", "square.on.square"},
        {DownloadsReportSection::notAccessed, "notAccessed", "Not Accessed", "clock"},
        {DownloadsReportSection::recent, "recent", "Recent", "clock"},
    };
};
static_assert(enumTableIsComplete<DownloadsReportSection>(6));

inline constexpr DownloadsReportSection allDownloadsReportSections[] = {
    DownloadsReportSection::allFiles,     DownloadsReportSection::oldInstallers, DownloadsReportSection::archives,
    DownloadsReportSection::likelyCopies, DownloadsReportSection::notAccessed,   DownloadsReportSection::recent,
};

QString sectionTitle(DownloadsReportSection section);
QString sectionSymbol(DownloadsReportSection section);

enum class DownloadsScreenState { loading, error, empty, report };

// Loading while a first load runs or before any; the error without a
// report; the empty view for a report without files, issues or not.
DownloadsScreenState downloadsScreenState(bool isLoading, bool hasErrorMessage,
                                          const std::optional<DownloadReport> &report);

// Opening the sheet loads only when there is neither a report nor an error.
bool downloadsOpeningLoads(bool hasReport, bool hasErrorMessage);

// The files a section lists, in display order, for an age in days at `now`.
DownloadReportItems sectionItems(const DownloadReport &report, int days, DownloadsReportSection section,
                                 const QDateTime &now);

// The sidebar beside the files from this width on, the segmented picker
// above them below it.
inline constexpr int downloadsWideMinimumWidth = 760;
constexpr bool downloadsUsesSidebar(int width)
{
    return width >= downloadsWideMinimumWidth;
}

// "12 supported files · 1.5 GB · scanned 3 minutes ago".
QString downloadsSummaryText(const DownloadReport &report, const QDateTime &now);
// "This moves 2 selected files to the Trash. Tarnel never empties Trash."
QString moveConfirmationMessage(qsizetype selectedCount,
                                const platform::PlatformWords &words = platform::platformWords());
// "Nothing selected", "1 file selected", "2 files selected".
QString selectionCountText(qsizetype selectedCount);
// "3 files couldn’t be read and was left out of this report."
QString unreadableFilesText(qsizetype issueCount);
// "Nothing in Likely Copies".
QString emptySectionText(DownloadsReportSection section);
// "30 days".
QString thresholdTitle(DownloadAgeThreshold threshold);
// The size, then "Downloaded 3 days ago" when there is a display date, then
// "Last accessed 2 days ago" when there is an access date.
QStringList metadataTexts(const DownloadReportItem &item, const QDateTime &now);
// "Select x.dmg" / "Deselect x.dmg".
QString checkboxAccessibleText(const QString &displayName, bool isSelected);
// "Show x.dmg in the file manager".
QString revealAccessibleText(const QString &displayName,
                             const platform::PlatformWords &words = platform::platformWords());
QString itemKindSymbol(DownloadItemKind kind);

// The tagline before a report: "Installers, downloaded archives, and likely
// copies.", naming the installer types where the table says so.
QString downloadsDefaultSubtitle(const platform::DownloadsTable &table = platform::platformTables().downloads);
// "Tarnel found no DMG, PKG, XIP, or supported archive files directly inside
// Downloads.", with the system's installer types.
QString downloadsEmptyMessage(const platform::DownloadsTable &table = platform::platformTables().downloads);

// The banner over a report that a move to the Trash made out of date.
QString downloadsStaleMessage();

// The sheet's fixed titles and sentences.
struct DownloadsReportTitles {
    QString title;               // "Downloads Report"
    QString thresholdToolTip;    // the age menu's
    QString refresh;             // the refresh button's tooltip and name
    QString closeAccessibleName; // the close button's name
    QString sectionPicker;       // the narrow section picker's name
    QString loading;             // under the progress indicator
    QString errorTitle;          // above the error message
    QString tryAgain;
    QString emptyTitle; // the folder has no supported files
    QString moveToTrash;
    QString likelyCopyTag; // beside a file that looks like a copy
};
DownloadsReportTitles downloadsReportTitles();

// The confirmation before the selected downloads move to the Trash; its
// message is moveConfirmationMessage.
DestructiveConfirmationTexts moveConfirmationTexts(qsizetype selectedCount);

// The sheet's one-word titles: the age menu's, its close button's tool tip
// and "Clear".
QString ageThresholdTitle();
QString closeSheetToolTip();
QString clearSelectionTitle();

} // namespace tarnel
