/*
 * Turns setting tables, scan roots, rule counts and platform words into the wording and button
 * states of the settings and onboarding screens. The functions keep nothing between calls and
 * return a fresh value, so a caller asks again when its inputs change. Fixed sentences sit in the
 * functions themselves, while the texts of categories and guarantee rows come from the enum tables
 * in the header. Words that differ between systems arrive as arguments, which default to the
 * running platform's.
 */
#include "screens/settings/settingstexts.h"

#include "base/paths.h"

#include <algorithm>

namespace tarnel {

QString categorySummary(SettingsCategory category)
{
    return QString::fromUtf8(enumRow(category).summary);
}

QString categorySectionSubtitle(SettingsCategory category)
{
    return QString::fromUtf8(enumRow(category).sectionSubtitle);
}

QString ignoreRulesSummaryText(qsizetype ruleCount, qsizetype enabledCount)
{
    // Zero and anything below read as no rules, whatever enabledCount says.
    if (ruleCount <= 0)
        return QStringLiteral("No ignore rules yet");
    // A single rule has its own wording: (1, 1) reads as active, and any other enabled count, such
    // as (1, 0), as paused.
    if (ruleCount == 1)
        return enabledCount == 1 ? QStringLiteral("1 rule, active") : QStringLiteral("1 rule, paused");
    // From two rules up both numbers are shown, also when none is on: (2, 0) gives "2 rules · 0
    // active".
    return QString::number(ruleCount) + QStringLiteral(" rules \u00B7 ") + QString::number(enabledCount)
           + QStringLiteral(" active");
}

bool hasUsableRoot(const QList<ScanRoot> &roots)
{
    // Just the presence of a url counts, so one stale root is enough and an empty list gives
    // false. The folder is not looked up on disk.
    return std::any_of(roots.cbegin(), roots.cend(), [](const ScanRoot &root) { return root.url.has_value(); });
}

ScanRootRowContent scanRootRowContent(const ScanRoot &root)
{
    ScanRootRowContent content;
    // A missing url outweighs isStale: a root that is stale and has no url is shown as
    // unavailable, with fixed sentences in place of its name and path.
    if (!root.url) {
        content.state = ScanRootRowState::unavailable;
        content.name = QStringLiteral("Unavailable folder");
        content.path = QStringLiteral("Access needs to be re-granted");
    } else {
        content.state = root.isStale ? ScanRootRowState::staleBookmark : ScanRootRowState::available;
        content.name = lastPathComponent(*root.url);
        if (content.name.isEmpty())
            content.name = *root.url; // the root folder "/" has no last component
        content.path = *root.url;
    }
    // Worked out from the state so that the triangle and the re-grant offer come together: stale
    // and unavailable roots get both, an available one gets neither.
    const bool warns = content.state != ScanRootRowState::available;
    content.symbol = warns ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("folder");
    content.offersRegrant = warns;
    return content;
}

StartScanButtonState startScanButtonState(bool usable)
{
    if (usable)
        return {true, QStringLiteral("Scan the selected folders"), QStringLiteral("Scan the selected folders")};
    // Tooltip and hint both say what is needed, but they are separate strings here, so a rewording
    // has to look at each.
    return {false, QStringLiteral("Add at least one folder to scan"),
            QStringLiteral("Add at least one folder before starting a scan")};
}

ScanFoldersButtonState scanFoldersButtonState(bool usable, bool isScanning)
{
    // A running scan wins over the roots: (true, true) and (false, true) give the same disabled
    // button with progress.
    if (isScanning)
        return {false, true, QStringLiteral("Scanning\u2026")};
    return {usable, false, QStringLiteral("Scan These Folders")};
}

QString welcomeTitle()
{
    return QStringLiteral("See where your developer storage went.");
}

QString welcomeMessage(const platform::DeveloperCategories &categories)
{
    // The two versions are whole sentences that differ in the simulator data alone, so a change of
    // wording has to be made in both.
    if (!categories.simulators.offered)
        return QStringLiteral("Your disk is not full of junk. It is full of old builds, dependencies and project "
                              "history. Tarnel shows where it lives before you clean it.");
    return QStringLiteral("Your disk is not full of junk. It is full of old builds, dependencies, simulator data and "
                          "project history. Tarnel shows where it lives before you clean it.");
}

QString sampleDataNote(const platform::PlatformWords &words)
{
    return QStringLiteral("\u2014 a demo dataset, not ") + words.yourComputer + u'.';
}

QString folderStepNoRootsText()
{
    return QStringLiteral("No folders added yet. Add one above, or pick a suggested location below.");
}

QString developerCachesNote()
{
    return QStringLiteral("These categories inspect specific developer locations outside your project folders. "
                          "Filesystem results appear in the System card; Docker uses Docker\u2019s own size "
                          "reporting and remains inspection-only. Review every enabled category here before the "
                          "first scan.");
}

QString settingsPrivacyNote(const platform::PlatformWords &words)
{
    return QStringLiteral("Scans stay on ") + words.thisComputer
           + QStringLiteral(". File names, paths, and contents are never uploaded.");
}

QString settingsFootnote()
{
    return QStringLiteral("Changes apply to the next scan.");
}

QString scanNoRootsText(const QString &firstSuggestion, const QString &secondSuggestion)
{
    // Passing both suggestions to one arg call fills %1 and %2 in a single pass, so a "%2" inside
    // the first suggestion is not taken for a place marker.
    return QStringLiteral("No folders added yet. Add a development root such as %1 or %2.")
        .arg(firstSuggestion, secondSuggestion);
}

QString ignoreRulesSubtitle()
{
    return QStringLiteral("Artefacts matched by an enabled rule are left out of every scan.");
}

QString ignoreRulesPageNote()
{
    return QStringLiteral("Useful for client work, archives, or anything you never want listed.");
}

QString folderStepSubtitle(const QString &firstSuggestion, const QString &secondSuggestion)
{
    return QStringLiteral("Pick the development roots Tarnel should map \u2014 like %1 or %2. Tarnel never scans your "
                          "whole home folder.")
        .arg(firstSuggestion, secondSuggestion);
}

QString folderStepPrivacyNote()
{
    return QStringLiteral("Tarnel scans the selected project folders and enabled developer locations locally. Docker "
                          "is inspected through Docker\u2019s own reporting. No file names, paths, or contents are "
                          "uploaded.");
}

QString ignoreRulesEmptyMessage()
{
    return QStringLiteral("Ignore rules quietly leave folders, projects, or whole artefact kinds out of your scans "
                          "\u2014 useful for client work, archives, or anything you never want listed. Add one here, "
                          "or choose \u201CIgnore\u201D on any artefact.");
}

SettingTexts settingTexts(SettingRow row, const platform::PlatformWords &words)
{
    // The table holds UTF-8 bytes, and two of its rows contain a long dash, so the text has to be
    // decoded as UTF-8.
    QString detail = QString::fromUtf8(enumRow(row).detail);
    // This row alone has a %1 in its table text. The others skip arg, which warns when it finds no
    // marker to fill.
    if (row == SettingRow::neverSelectProtected)
        detail = detail.arg(words.protectedExamples);
    return {title(row), detail, std::nullopt};
}

SettingTexts settingTexts(const SettingDisplay &display)
{
    return {QString::fromUtf8(display.title), QString::fromUtf8(display.detail), std::nullopt};
}

SettingTexts settingTexts(const platform::DeveloperCategory &category)
{
    // A null badge becomes an empty optional, not an empty string: SettingToggleRow makes a badge
    // for any optional that holds a value, even an empty text.
    return {QString::fromUtf8(category.title), QString::fromUtf8(category.detail),
            category.badge ? std::optional<QString>(QString::fromUtf8(category.badge)) : std::nullopt};
}

QString alwaysOnText()
{
    return QStringLiteral("Always on");
}

DestructiveConfirmationTexts resetOnboardingTexts()
{
    // Filled by position: question, explanation, confirming button, cancelling button. All four
    // are strings, so a swapped pair would still compile.
    return {QStringLiteral("Show onboarding again?"),
            QStringLiteral("Tarnel will show the first-run welcome and folder-access screens again. Your folders and "
                           "settings are kept."),
            QStringLiteral("Reset Onboarding"), QStringLiteral("Cancel")};
}

QString resetOnboardingButtonTitle()
{
    return QStringLiteral("Reset Onboarding\u2026");
}

QString foldersToScanTitle()
{
    return QStringLiteral("Folders to scan");
}

QString addFolderButtonTitle()
{
    return QStringLiteral("Add Folder\u2026");
}

QString addScanFolderAccessibleName()
{
    return QStringLiteral("Add scan folder");
}

QString quickAddTitle()
{
    return QStringLiteral("Quick add");
}

QString suggestedFoldersTitle()
{
    return QStringLiteral("Suggested");
}

QString settingsTitle()
{
    return QStringLiteral("Settings");
}

QString manageIgnoreRulesButtonTitle()
{
    return QStringLiteral("Manage");
}

QString ignoreRulesDoneButtonTitle()
{
    return QStringLiteral("Done");
}

QString folderStepBackButtonTitle()
{
    return QStringLiteral("Back");
}

QString addRuleButtonTitle()
{
    return QStringLiteral("Add Rule");
}

QString ignoreRulesEmptyTitle()
{
    // The same words as ignoreRulesSummaryText gives for zero rules, written separately, so a
    // rewording has to touch both.
    return QStringLiteral("No ignore rules yet");
}

QString removeRuleText()
{
    return QStringLiteral("Remove this rule");
}

QString ruleStateToolTip(bool enabled)
{
    return enabled ? QStringLiteral("Rule is active") : QStringLiteral("Rule is paused");
}

WelcomeActionTexts welcomeActionTexts()
{
    // Filled by position in the order of the struct's fields; the five are all strings, so the
    // compiler would not notice two in the wrong order.
    return {QStringLiteral("Choose Folders"), QStringLiteral("Choose folders to scan"),
            QStringLiteral("Pick the development roots Tarnel should map"), QStringLiteral("Scan Developer Locations"),
            QStringLiteral("Explore with sample data")};
}

QString folderStepTitle()
{
    return QStringLiteral("Choose folders to scan");
}

QString developerCachesTitle()
{
    return QStringLiteral("Also include developer caches");
}

QString startScanButtonTitle()
{
    return QStringLiteral("Start Scan");
}

QString startScanAccessibleName()
{
    return QStringLiteral("Start scan");
}

QString regrantAccessTitle()
{
    return QStringLiteral("Re-grant Access");
}

QString accessGrantedText(const platform::PlatformWords &words)
{
    return words.usableScanRoot;
}

QString removeRootToolTip()
{
    return QStringLiteral("Remove this folder");
}

QString removeRootAccessibleName(const QString &folderName)
{
    return QStringLiteral("Remove folder ") + folderName;
}

} // namespace tarnel
