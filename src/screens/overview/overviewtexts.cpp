/*
 * Turns scan results, settings and states into the words and choices the Overview shows. These are
 * free functions without shared state: what they answer depends on their arguments, so the
 * presenter and the widgets can call them in any order. Some choose what is visible, namely the
 * content, the status area, the starting panel and the storage parts; the others word it. Missing
 * values arrive as empty optionals and either drop a line or get a neutral text.
 */
#include "screens/overview/overviewtexts.h"
#include "screens/overview/charttexts.h"

#include "app/apptexts.h"
#include "base/formatting.h"
#include "base/saturating.h"
#include "screens/overview/treemaplayout.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace tarnel {

namespace {

QString separator()
{
    return QStringLiteral(" \u00B7 ");
}

} // namespace

// A missing setting and a value that names no known mode both give the treemap, so an outdated or
// damaged entry cannot leave the screen without a view.
OverviewVisualizationMode visualizationModeFromStored(const std::optional<QString> &stored)
{
    if (!stored)
        return OverviewVisualizationMode::treemap;
    return enumFromRawValue<OverviewVisualizationMode>(*stored).value_or(OverviewVisualizationMode::treemap);
}

// The scanning panel appears only when there is nothing else to show. A scan over an existing
// result or over the sample data keeps the overview; with no scan, no sample data and no artefacts
// the starting panel is left.
OverviewContent overviewContent(bool isScanning, bool isDemo, bool resultHasArtefacts)
{
    if (isScanning && !isDemo && !resultHasArtefacts)
        return OverviewContent::scanningPanel;
    if (isDemo || resultHasArtefacts)
        return OverviewContent::overview;
    return OverviewContent::initialPanel;
}

// At most one lead is chosen, and a freshness message goes before the plain last-scan label,
// taking the last-scan text along. Sample data suppresses the lead, but the two errors are passed
// on in either case.
OverviewStatusArea overviewStatusArea(bool isDemo, const std::optional<QString> &freshnessMessage,
                                      const std::optional<QString> &lastScanText,
                                      const std::optional<QString> &snapshotError,
                                      const std::optional<QString> &growthHistoryError)
{
    OverviewStatusArea area;
    if (!isDemo && freshnessMessage) {
        area.lead = OverviewStatusArea::Lead::scanNeededBanner;
        area.freshnessMessage = freshnessMessage;
        area.lastScanText = lastScanText;
    } else if (!isDemo && lastScanText) {
        area.lead = OverviewStatusArea::Lead::lastScanLabel;
        area.lastScanText = lastScanText;
    }
    area.snapshotError = snapshotError;
    area.growthHistoryError = growthHistoryError;
    return area;
}

QString downloadsButtonTitle(std::optional<qsizetype> itemCount, qint64 totalBytes)
{
    // Without a count there is only the word. A count of 0 is still a count and is shown along
    // with the size.
    const QString word = QStringLiteral("Downloads");
    if (!itemCount)
        return word;
    return word + separator() + QString::number(*itemCount) + separator() + formatBytes(totalBytes);
}

QString overviewHeadline(qint64 reclaimableBytes, qsizetype projectCount)
{
    // Both values go into a single `arg` call, which fills the places in one pass; chained calls
    // would read a percent sign inside the first value as another place.
    return QStringLiteral("%1 reclaimable across %2")
        .arg(formatBytes(reclaimableBytes),
             countedNoun(projectCount, QStringLiteral("project"), QStringLiteral("projects")));
}

QString overviewBreakdown(qint64 safeBytes, qint64 reviewBytes)
{
    return QStringLiteral("%1 is rebuildable \u00B7 %2 needs review")
        .arg(formatBytes(safeBytes), formatBytes(reviewBytes));
}

// No progress gives no line at all, unlike `scanningStateTexts`, which has a panel to fill and
// words that case too.
std::optional<QString> overviewProgressLine(const std::optional<ScanProgress> &progress)
{
    if (!progress)
        return std::nullopt;
    return QStringLiteral("%1 \u00B7 %2 artefacts \u00B7 %3 measured")
        .arg(progress->phase, QString::number(progress->artefactsFound), formatBytes(progress->measuredBytes));
}

QString baselineHintText()
{
    return QStringLiteral("Baseline saved \u00B7 scan again with the same settings to track growth");
}

// Picks one of four situations, tested in order: issues, a clean result, usable folders, no
// folders. Issues come first, so a scan that found nothing but failed to read a folder is not
// called clean. The buttons are chosen separately below.
InitialStateContent initialStateContent(const InitialStateInputs &inputs)
{
    const bool hasScanIssues = inputs.hasScanned && !inputs.issues.isEmpty();
    // Artefacts rule this row out, as do issues and a scan that never ran. A finished scan with
    // artefacts and no issues therefore falls through to the rows about folders.
    const bool isCleanWorkspace = inputs.hasScanned && inputs.issues.isEmpty() && !inputs.resultHasArtefacts;

    InitialStateContent content;
    if (hasScanIssues) {
        content.row = 1;
        content.symbol = QStringLiteral("exclamationmark.triangle");
        content.title = QStringLiteral("Some folders could not be scanned.");
        // A single issue speaks for itself with its own message; from two on only their number is
        // told, as in "could not read 3 locations".
        content.message =
            inputs.issues.size() == 1
                ? inputs.issues.first().message
                : QStringLiteral("Tarnel could not read %1 locations. Review the folders in Settings and scan again.")
                      .arg(inputs.issues.size());
    } else if (isCleanWorkspace) {
        content.row = 2;
        content.symbol = QStringLiteral("checkmark.seal");
        content.title = QStringLiteral("Clean workspace.");
        content.message = QStringLiteral(
            "Tarnel scanned your folders and found no rebuildable developer artefacts to clean.");
    } else if (inputs.hasUsableRoot) {
        content.row = 3;
        content.symbol = QStringLiteral("magnifyingglass");
        content.title = QStringLiteral("Ready when you are.");
        // A first scan cancelled leaves nothing to show: say so, not that
        // nothing has been read yet.
        content.message = inputs.freshnessMessage.value_or(
            QStringLiteral("Tarnel will map your selected folders and enabled developer locations locally. "
                           "Nothing is read or uploaded until you scan."));
    } else {
        content.row = 4;
        content.symbol = QStringLiteral("folder.badge.plus");
        content.title = QStringLiteral("Choose folders to scan.");
        content.message = QStringLiteral("Add a development root such as %1 or %2 to map what's using your disk.")
                              .arg(QStringLiteral("~/Developer"), QStringLiteral("~/Projects"));
    }
    // Independent of the row chosen, and still empty when a scan has run but no time text was
    // given.
    if (inputs.hasScanned)
        content.lastScanLine = inputs.lastScanText;

    using Action = InitialStateButton::Action;
    // The buttons depend on the folders and not on the row. A clean result with a usable folder
    // offers "Scan Again" first, the same result without one offers "Add Folders" first, because
    // there would be nothing to scan. In both lists exactly the first button is prominent.
    if (inputs.hasUsableRoot) {
        content.buttons = {
            {Action::scan, isCleanWorkspace ? scanAgainTitle() : QStringLiteral("Scan"), true, 16},
            {Action::addFolders, QStringLiteral("Add Folders"), false, 12},
        };
    } else {
        content.buttons = {
            {Action::addFolders, QStringLiteral("Add Folders"), true, 16},
            {Action::openSettings, QStringLiteral("Open Settings"), false, 12},
        };
    }
    return content;
}

// Accepts missing progress, so the panel can be filled before the first report: the phase is then
// "Scanning…" and both counts start from 0.
ScanningStateTexts scanningStateTexts(const std::optional<ScanProgress> &progress)
{
    ScanningStateTexts texts;
    texts.phase = progress ? progress->phase : QStringLiteral("Scanning\u2026");
    // An empty path is treated like a missing one, so the panel hides the line instead of showing
    // a blank.
    if (progress && progress->currentPath && !progress->currentPath->isEmpty())
        texts.path = progress->currentPath;
    const qint64 found = progress ? progress->artefactsFound : 0;
    const qint64 measured = progress ? progress->measuredBytes : 0;
    texts.counts = QStringLiteral("%1 artefacts found \u00B7 %2 measured so far.")
                       .arg(QString::number(found), formatBytes(measured));
    return texts;
}

// Gives at most three lines, in the order of the issues; `mid` simply returns fewer when the list
// is shorter. `scanIssuesMoreText` counts from the same three, so the two must change together.
QStringList scanIssueLines(const QList<ScanIssue> &issues)
{
    QStringList lines;
    for (const ScanIssue &issue : issues.mid(0, 3))
        lines.append(issue.path + QStringLiteral(": ") + issue.message);
    return lines;
}

// Starts at the fourth issue: 3 give nothing, 4 give "And 1 more.", 10 give "And 7 more."
std::optional<QString> scanIssuesMoreText(const QList<ScanIssue> &issues)
{
    if (issues.size() < 4)
        return std::nullopt;
    return QStringLiteral("And %1 more.").arg(issues.size() - 3);
}

// Decides which parts the storage section shows. The project views and the System list belong to
// grouping by project; each other grouping has the one group list. The growth summary depends on
// the comparison alone.
StorageSectionParts storageSectionParts(GroupingMode mode, OverviewVisualizationMode visualization, bool hasComparison,
                                        const StorageCards &cards)
{
    using ProjectStorage = StorageSectionParts::ProjectStorage;
    StorageSectionParts parts;
    parts.growthSummary = hasComparison;
    if (mode == GroupingMode::project) {
        switch (visualization) {
        case OverviewVisualizationMode::treemap:
            // The two charts give way to nothing when there are no cards to draw. The list below
            // stays even then, with its title and a count of zero.
            parts.projectStorage = cards.groupCards.isEmpty() ? ProjectStorage::none : ProjectStorage::treemap;
            break;
        case OverviewVisualizationMode::doughnut:
            parts.projectStorage = cards.groupCards.isEmpty() ? ProjectStorage::none : ProjectStorage::doughnut;
            break;
        case OverviewVisualizationMode::list:
            parts.projectStorage = ProjectStorage::list;
            break;
        }
        parts.systemList = !cards.systemCards.isEmpty();
    } else {
        parts.groupList = true;
    }
    return parts;
}

QString projectsListSubtitle(qsizetype count)
{
    return countedNoun(count, QStringLiteral("repository"), QStringLiteral("repositories"));
}

QString groupListSubtitle(qsizetype count)
{
    return countedNoun(count, QStringLiteral("group"), QStringLiteral("groups"));
}

// The switch has no default, so a compiler can warn when a new level is added without a phrase;
// the empty text after it is for a value outside the enumeration.
QString safetyPhrase(SafetyLevel level)
{
    switch (level) {
    case SafetyLevel::safe:
        return QStringLiteral("Mostly rebuildable");
    case SafetyLevel::rebuildableButCostly:
        return QStringLiteral("Rebuildable but costly");
    case SafetyLevel::reviewFirst:
        return QStringLiteral("Needs review");
    case SafetyLevel::protected_:
        return QStringLiteral("Contains protected items");
    }
    return {};
}

// Works out all the texts of one card, so the widget showing it needs no rules of its own.
// `isProject` changes the symbol, the title, the activity mark and the subtitle, while size,
// safety phrase and chips follow the same rules for both kinds.
GroupCardTexts groupCardTexts(const GroupCard &card, bool isProject, const platform::PlatformWords &words)
{
    GroupCardTexts texts;
    texts.symbol = isProject ? QStringLiteral("shippingbox") : QStringLiteral("externaldrive");
    // Only a card outside the projects has its "System" title replaced by the platform's wording;
    // a project that happens to be called "System" keeps its name.
    texts.displayTitle = !isProject && card.title == QLatin1String("System") ? words.developerLocationsCard
                                                                             : card.title;
    texts.showsRecentlyActive = isProject && card.containsRecentlyActive;

    const qsizetype itemCount = card.itemIDs.size();
    // A project whose ecosystems are unknown gets the artefact count instead, like the cards that
    // are not projects.
    if (isProject && !card.ecosystemMix.empty()) {
        QStringList parts;
        for (const EcosystemCategory ecosystem : card.ecosystemMix)
            parts.append(title(ecosystem));
        // Sorted by the shown titles, so the order does not depend on that of the mix. The package
        // count is added afterwards to stay last: titles B and A with 3 subprojects read "A · B ·
        // 3 packages". A single subproject is not mentioned.
        std::sort(parts.begin(), parts.end());
        if (card.subprojectCount > 1)
            parts.append(QStringLiteral("%1 packages").arg(card.subprojectCount));
        texts.subtitle = parts.join(separator());
    } else {
        texts.subtitle = countedNoun(itemCount, QStringLiteral("artefact"), QStringLiteral("artefacts"));
    }

    // Keeps a measured size of zero apart from one not known. Without a size, the text tells
    // whether a measurement is still to come or there is simply none.
    texts.sizeIsMeasured = card.reclaimableBytes.has_value();
    if (card.reclaimableBytes)
        texts.sizeText = formatBytes(*card.reclaimableBytes);
    else if (card.awaitsMeasurement)
        texts.sizeText = QStringLiteral("Measuring\u2026");
    else
        texts.sizeText = formatBytes(std::nullopt);
    texts.safetyPhrase = safetyPhrase(card.dominantSafety);

    // Adds a chip only for a positive amount, so a card with nothing in a class shows no chip for
    // it. The chips keep the order of the calls below, whatever their sizes.
    const auto addChip = [&texts](const QString &name, SafetyLevel colour, qint64 bytes) {
        if (bytes <= 0)
            return;
        const QString amount = formatBytes(bytes);
        texts.chips.append({name, colour, bytes, amount, QStringLiteral("%1 %2").arg(name, amount)});
    };
    addChip(shortTitle(SafetyLevel::safe), SafetyLevel::safe, card.safeBytes);
    // Costly and review-first bytes share one chip: 5 costly and 7 to review give a single chip of
    // 12 bytes. The sum saturates, so very large values stop at the limit instead of wrapping to a
    // negative number, which would drop the chip.
    addChip(shortTitle(SafetyLevel::reviewFirst), SafetyLevel::reviewFirst,
            saturatingAdd(card.costlyBytes, card.reviewBytes));
    addChip(shortTitle(SafetyLevel::protected_), SafetyLevel::protected_, card.protectedBytes);

    // Reads `texts.safetyPhrase`, so it has to come after that is set. The size goes through
    // `formatBytes` even while it is missing, so the spoken name does not say "Measuring…".
    texts.accessibleName = QStringLiteral("%1, %2 reclaimable, %3, %4")
                               .arg(card.title, formatBytes(card.reclaimableBytes),
                                    countedNoun(itemCount, QStringLiteral("artefact"), QStringLiteral("artefacts")),
                                    texts.safetyPhrase);
    return texts;
}

QString groupCardAccessibleHint()
{
    return QStringLiteral("Opens this group\u2019s artefact details");
}

QString scanPrivacyNote()
{
    return QStringLiteral("Tarnel scans selected folders and the developer locations enabled in Settings locally. It "
                          "does not upload file names, paths, or contents.");
}

// Only the name for the computer comes from the platform's words; the rest of the sentence is the
// same everywhere.
QString sampleDataBannerText(const platform::PlatformWords &words)
{
    return QStringLiteral("You're exploring a demo dataset, not %1. Scan your own folders when you're ready.")
        .arg(words.yourComputer);
}

QString downloadsButtonToolTip()
{
    return QStringLiteral("Inspect installers, archives, and likely copies in Downloads");
}

QString visualizationPickerToolTip()
{
    return QStringLiteral("Choose how project storage is represented");
}

QString removedProjectToolTip()
{
    return QStringLiteral("This repository was present in the baseline scan but is not detected now.");
}

QString doughnutEmptyMessage()
{
    return QStringLiteral("Measured values will appear as the scan progresses.");
}

QString doughnutSubtitle()
{
    return QStringLiteral("Select a segment to inspect that safety class in Review.");
}

QString treemapSubtitle()
{
    return QStringLiteral("Tile area = detected project artefacts. Select a region to inspect it in Review.");
}

QString reviewCleanPlanTitle()
{
    return QStringLiteral("Review Clean Plan");
}

// Used for the scanning panel's cancel button as well, by passing true, so the wording for
// cancelling is kept in one place.
QString scanButtonTitle(bool isScanning)
{
    return isScanning ? QStringLiteral("Cancel Scan") : scanAgainTitle();
}

QString groupingPickerTitle()
{
    return QStringLiteral("Group by");
}

QString systemStorageTitle()
{
    return QStringLiteral("System storage");
}

QString sampleDataBannerTitle()
{
    return QStringLiteral("Sample data");
}

QString leaveSampleDataTitle()
{
    return QStringLiteral("Scan My Folders");
}

QString scanIssuesTitle()
{
    return QStringLiteral("Some locations could not be scanned");
}

QString treemapTitle()
{
    return QStringLiteral("Repository Treemap");
}

QString treemapTotalCaption()
{
    return QStringLiteral("Project artefacts");
}

// The protected level gets its own legend wording, which also says it is unavailable; the other
// levels use the label shared with the charts.
QString treemapLegendText(SafetyLevel level)
{
    if (level == SafetyLevel::protected_)
        return QStringLiteral("Protected \u00B7 unavailable");
    return chartLabel(level);
}

QString doughnutTitle()
{
    return QStringLiteral("Project Storage Composition");
}

QString doughnutEmptyTitle()
{
    return QStringLiteral("No measured storage");
}

QString largestRepositoriesTitle()
{
    return QStringLiteral("Largest repositories");
}

// `share` arrives as finished text and is inserted as it is, while the bytes are formatted here.
QString doughnutLegendAccessibleName(SafetyLevel level, qint64 bytes, const QString &share)
{
    return QStringLiteral("%1, %2, %3").arg(chartLabel(level), formatBytes(bytes), share);
}

// Names the size by `detectedBytes`, not by the reclaimable bytes that `groupCardTexts` uses, so
// the two names of one card may tell different amounts.
QString doughnutRepositoryAccessibleName(const GroupCard &card)
{
    return QStringLiteral("%1, %2").arg(card.title, formatBytes(detectedBytes(card)));
}

QString overviewTitle()
{
    return QStringLiteral("Overview");
}

QString visualizationPickerTitle()
{
    return QStringLiteral("View");
}

QString projectsListTitle()
{
    return QStringLiteral("Projects");
}

QString noBreakdownText()
{
    return QStringLiteral("None");
}

} // namespace tarnel
