#pragma once

// The overview's decisions and texts as plain functions of plain values:
// which panel the section shows, the status area, the header lines, the
// starting states, the storage section's parts and the card texts. The
// widgets only place what these return.

#include "base/enumtable.h"
#include "model/groupcard.h"
#include "model/scanresult.h"
#include "model/screenfocus.h"
#include "platform/platformwords.h"
#include "scan/scancoordinator.h"
#include "scan/scanissue.h"
#include "session/scangrowth.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnel {

// How project storage is drawn. Kept under "overview.projectVisualization".
enum class OverviewVisualizationMode { treemap, list, doughnut };

template <>
struct EnumTable<OverviewVisualizationMode> {
    static constexpr const char *noun = "project visualisation";
    static constexpr EnumRow<OverviewVisualizationMode> rows[] = {
        {OverviewVisualizationMode::treemap, "treemap", "Treemap"},
        {OverviewVisualizationMode::list, "list", "List"},
        {OverviewVisualizationMode::doughnut, "doughnut", "Doughnut"},
    };
};
static_assert(enumTableIsComplete<OverviewVisualizationMode>(3));

inline constexpr const char *projectVisualizationKey = "overview.projectVisualization";

// A stored text that names no mode (or none at all) reads as the treemap.
OverviewVisualizationMode visualizationModeFromStored(const std::optional<QString> &stored);

// What the section shows while no group is open.
enum class OverviewContent { scanningPanel, overview, initialPanel };

OverviewContent overviewContent(bool isScanning, bool isDemo, bool resultHasArtefacts);

// The status area above the header.
struct OverviewStatusArea {
    enum class Lead { none, scanNeededBanner, lastScanLabel };
    Lead lead = Lead::none;
    std::optional<QString> lastScanText; // the banner's second line or the label's text
    std::optional<QString> freshnessMessage;
    std::optional<QString> snapshotError;
    std::optional<QString> growthHistoryError;

    bool operator==(const OverviewStatusArea &) const = default;
};

OverviewStatusArea overviewStatusArea(bool isDemo, const std::optional<QString> &freshnessMessage,
                                      const std::optional<QString> &lastScanText,
                                      const std::optional<QString> &snapshotError,
                                      const std::optional<QString> &growthHistoryError);

// "Downloads", or "Downloads · 3 · 1.2 GB" once a report exists.
QString downloadsButtonTitle(std::optional<qsizetype> itemCount, qint64 totalBytes);

// The header's lines.
QString overviewHeadline(qint64 reclaimableBytes, qsizetype projectCount);
QString overviewBreakdown(qint64 safeBytes, qint64 reviewBytes);
std::optional<QString> overviewProgressLine(const std::optional<ScanProgress> &progress);
QString baselineHintText();

// The starting panel.
struct InitialStateInputs {
    bool hasScanned = false;
    QList<ScanIssue> issues;
    bool resultHasArtefacts = false;
    bool hasUsableRoot = false;
    std::optional<QString> lastScanText;
    // Why the result may not be current; after a first scan was cancelled,
    // the only word that it was.
    std::optional<QString> freshnessMessage;
};

struct InitialStateButton {
    enum class Action { scan, addFolders, openSettings };
    Action action = Action::scan;
    QString title;
    bool prominent = false;
    int horizontalPadding = 12;

    bool operator==(const InitialStateButton &) const = default;
};

struct InitialStateContent {
    int row = 4; // 1 issues, 2 clean workspace, 3 ready, 4 choose folders
    QString symbol;
    QString title;
    QString message;
    std::optional<QString> lastScanLine;
    QList<InitialStateButton> buttons;

    bool operator==(const InitialStateContent &) const = default;
};

InitialStateContent initialStateContent(const InitialStateInputs &inputs);

// The first scan's panel.
struct ScanningStateTexts {
    QString phase;
    std::optional<QString> path;
    QString counts;

    bool operator==(const ScanningStateTexts &) const = default;
};

ScanningStateTexts scanningStateTexts(const std::optional<ScanProgress> &progress);

// The unreadable locations: the first three as "path: message" lines.
QStringList scanIssueLines(const QList<ScanIssue> &issues);
std::optional<QString> scanIssuesMoreText(const QList<ScanIssue> &issues);

struct StorageSectionParts {
    enum class ProjectStorage { none, treemap, doughnut, list };
    bool growthSummary = false;
    ProjectStorage projectStorage = ProjectStorage::none;
    bool systemList = false;
    bool groupList = false;

    bool operator==(const StorageSectionParts &) const = default;
};

StorageSectionParts storageSectionParts(GroupingMode mode, OverviewVisualizationMode visualization, bool hasComparison,
                                        const StorageCards &cards);

QString projectsListSubtitle(qsizetype count); // "12 repositories"
QString groupListSubtitle(qsizetype count);    // "4 groups"

// One card row.
struct BreakdownChip {
    QString name; // "Safe", "Review", "Protected"
    std::optional<SafetyLevel> colourLevel;
    qint64 bytes = 0;
    QString text;    // the formatted amount
    QString toolTip; // "Safe 3.4 GB"

    bool operator==(const BreakdownChip &) const = default;
};

struct GroupCardTexts {
    QString symbol; // "shippingbox" for projects, else "externaldrive"
    QString displayTitle;
    bool showsRecentlyActive = false;
    QString subtitle;
    QString sizeText;
    bool sizeIsMeasured = false; // false: drawn in the tertiary colour
    QString safetyPhrase;
    QList<BreakdownChip> chips; // empty: "None"
    QString accessibleName;

    bool operator==(const GroupCardTexts &) const = default;
};

QString safetyPhrase(SafetyLevel level);

// A card some of whose sizes are unknown reads "Measuring…" while one of
// them is still to come, and "—" once every missing size is missing for good
// (skipped, unreadable, failed): nothing is measuring it any more.
GroupCardTexts groupCardTexts(const GroupCard &card, bool isProject,
                              const platform::PlatformWords &words = platform::platformWords());

QString groupCardAccessibleHint();

// The fixed sentences of the Overview.
QString scanPrivacyNote();
// The sample data banner: "You're exploring a demo dataset, not your Mac. …"
QString sampleDataBannerText(const platform::PlatformWords &words = platform::platformWords());
QString downloadsButtonToolTip();
QString visualizationPickerToolTip();
QString removedProjectToolTip();
QString doughnutEmptyMessage();
QString doughnutSubtitle();
QString treemapSubtitle();

// The names of the Overview's own buttons, pickers and panels.
QString reviewCleanPlanTitle();
// "Cancel Scan" while a scan runs (the button cancels it), else "Scan Again".
QString scanButtonTitle(bool isScanning);
QString groupingPickerTitle();
QString systemStorageTitle();
QString sampleDataBannerTitle();
QString leaveSampleDataTitle();
QString scanIssuesTitle();
QString treemapTitle();
QString treemapTotalCaption();
// A safety class in the treemap's legend; protected space is never offered.
QString treemapLegendText(SafetyLevel level);
QString doughnutTitle();
QString doughnutEmptyTitle();
QString largestRepositoriesTitle();
// "Safe, 1.2 GB, 40%": a legend row read aloud.
QString doughnutLegendAccessibleName(SafetyLevel level, qint64 bytes, const QString &share);
// "web, 1.2 GB": a repository row read aloud.
QString doughnutRepositoryAccessibleName(const GroupCard &card);

// The screen's one-word titles.
QString overviewTitle();
QString visualizationPickerTitle();
QString projectsListTitle();
// What a card's breakdown shows when it holds no bytes of any level.
QString noBreakdownText();

} // namespace tarnel
