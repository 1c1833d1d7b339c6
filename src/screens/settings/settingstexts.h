#pragma once

// The texts and states of the onboarding and settings screens that depend on
// the stores' values alone, so they are tested without widgets.

#include "base/enumtable.h"
#include "config/scanroot.h"
#include "config/settingdisplay.h"
#include "platform/platformtables.h"
#include "platform/platformwords.h"
#include "widgets/controltexts.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnel {

// The six pages of the Settings screen, in the order the list shows them.
enum class SettingsCategory { scan, systemPaths, otherFolders, ignoreRules, cleaning, firstRun };

struct SettingsCategoryRow {
    SettingsCategory value;
    const char *raw;
    const char *title;
    const char *symbol;
    const char *summary;         // under the title in the detail header
    const char *sectionSubtitle; // carried by the page's section
};

template <>
struct EnumTable<SettingsCategory> {
    static constexpr const char *noun = "settings category";
    static constexpr SettingsCategoryRow rows[] = {
        {SettingsCategory::scan, "scan", "Scan", "magnifyingglass",
         "Choose where Tarnel looks and how it protects active work.",
         "Which folders Tarnel maps, and how it walks them."},
        {SettingsCategory::systemPaths, "systemPaths", "System Paths", "folder",
         "Developer caches outside your project repositories.",
         "Developer caches that live outside your projects, under ~/Library."},
        {SettingsCategory::otherFolders, "otherFolders", "Other Folders", "tray",
         "Optional reports outside normal project scans.", "Optional reports outside project scans."},
        {SettingsCategory::ignoreRules, "ignoreRules", "Ignore Rules", "nosign",
         "Keep selected work out of every scan.", "Folders, projects, or artefact kinds to leave out of every scan."},
        {SettingsCategory::cleaning, "cleaning", "Cleaning", "trash",
         "Trash-first behavior and confirmation safeguards.", "How Tarnel behaves when you clean."},
        {SettingsCategory::firstRun, "firstRun", "First Run", "sparkles",
         "Replay onboarding without clearing preferences.", "Replay the welcome and folder-access screens."},
    };
};
static_assert(enumTableIsComplete<SettingsCategory>(6));

QString categorySummary(SettingsCategory category);
QString categorySectionSubtitle(SettingsCategory category);

// "No ignore rules yet", "1 rule, active", "1 rule, paused", "3 rules · 2 active".
QString ignoreRulesSummaryText(qsizetype ruleCount, qsizetype enabledCount);

// At least one root resolves to a folder, stale or not.
bool hasUsableRoot(const QList<ScanRoot> &roots);

// What a scan-root row shows: its folder, a stale bookmark that still names a
// folder, or a bookmark that resolves to nothing.
enum class ScanRootRowState { available, staleBookmark, unavailable };

struct ScanRootRowContent {
    ScanRootRowState state = ScanRootRowState::available;
    QString symbol; // "folder", or the warning triangle
    QString name;   // the folder's name, or "Unavailable folder"
    QString path;   // the full path, or "Access needs to be re-granted"
    // "Access granted" (the system's words) beside an available root; the other two offer
    // "Re-grant Access" instead.
    bool offersRegrant = false;

    bool operator==(const ScanRootRowContent &) const = default;
};

ScanRootRowContent scanRootRowContent(const ScanRoot &root);
QString regrantAccessTitle();
QString accessGrantedText(const platform::PlatformWords &words = platform::platformWords());
QString removeRootToolTip();
// "Remove folder Developer".
QString removeRootAccessibleName(const QString &folderName);

// "Start Scan" on the onboarding's folder step: enabled, tooltip and the
// accessibility hint follow one value.
struct StartScanButtonState {
    bool enabled = false;
    QString toolTip;
    QString hint;

    bool operator==(const StartScanButtonState &) const = default;
};

StartScanButtonState startScanButtonState(bool hasUsableRoot);

// "Scan These Folders" on the Scan settings page.
struct ScanFoldersButtonState {
    bool enabled = false;
    bool showsProgress = false;
    QString title;

    bool operator==(const ScanFoldersButtonState &) const = default;
};

ScanFoldersButtonState scanFoldersButtonState(bool hasUsableRoot, bool isScanning);

// The fixed sentences of the onboarding and settings screens.
QString welcomeTitle();
// Names simulator data only where the system has simulators to offer.
QString welcomeMessage(const platform::DeveloperCategories &categories = platform::platformTables().developerCategories);
// "— a demo dataset, not your Mac." beside the sample data button.
QString sampleDataNote(const platform::PlatformWords &words = platform::platformWords());
// The folder step's subtitle, suggesting two roots as given.
QString folderStepSubtitle(const QString &firstSuggestion, const QString &secondSuggestion);
QString folderStepNoRootsText();
QString folderStepPrivacyNote();
QString developerCachesNote();
QString settingsPrivacyNote(const platform::PlatformWords &words = platform::platformWords());
QString settingsFootnote();
// The scan page's empty folder list, suggesting two roots as given.
QString scanNoRootsText(const QString &firstSuggestion, const QString &secondSuggestion);
QString ignoreRulesSubtitle();
QString ignoreRulesEmptyMessage();
QString ignoreRulesPageNote();

// The rows of the settings pages that show no setting: a guarantee that is
// always on, or the first run's reset, each with its title and the sentence
// under it. A setting's row says its texts beside its key
// (scanSettingFields, generalSettingFields).
enum class SettingRow {
    repositoryGrouping,
    trashOnly,
    protectedNeverSelected,
    moveToTrash,
    neverSelectProtected,
    onboarding,
};

struct SettingRowTexts {
    SettingRow value;
    const char *raw;
    const char *title;
    const char *detail;
};

template <>
struct EnumTable<SettingRow> {
    static constexpr const char *noun = "settings row";
    static constexpr SettingRowTexts rows[] = {
        {SettingRow::repositoryGrouping, "repositoryGrouping", "Repository-root grouping",
         "Packages and generated folders are grouped under their Git repository."},
        {SettingRow::trashOnly, "trashOnly", "Trash only", "Tarnel never permanently deletes files."},
        {SettingRow::protectedNeverSelected, "protectedNeverSelected", "Protected items are never selected",
         "Archives, credentials and other protected artefacts cannot enter a clean plan."},
        {SettingRow::moveToTrash, "moveToTrash", "Move to Trash",
         "Tarnel only ever moves artefacts to Trash \u2014 it never permanently deletes, and never empties Trash for "
         "you."},
        {SettingRow::neverSelectProtected, "neverSelectProtected", "Never select Protected items",
         // The examples are the system's own (platformwords.h).
         "Protected artefacts \u2014 %1 \u2014 cannot be selected or moved by Tarnel."},
        {SettingRow::onboarding, "onboarding", "Onboarding",
         "Show the first-run flow again. Useful to re-pick folders or revisit the demo. Your scan roots and "
         "preferences are not cleared."},
    };
};
static_assert(enumTableIsComplete<SettingRow>(6));

// A row's title and the sentence under it, with the badge beside the title
// where there is one (a developer location's).
struct SettingTexts {
    QString title;
    QString detail;
    std::optional<QString> badge;

    bool operator==(const SettingTexts &) const = default;
};
SettingTexts settingTexts(SettingRow row, const platform::PlatformWords &words = platform::platformWords());
SettingTexts settingTexts(const SettingDisplay &display);
SettingTexts settingTexts(const platform::DeveloperCategory &category);

// What a guarantee that cannot be switched off shows instead of a switch.
QString alwaysOnText();

// The confirmation before "Reset Onboarding".
DestructiveConfirmationTexts resetOnboardingTexts();
QString resetOnboardingButtonTitle();

// The one-word titles of the Settings screen, its ignore-rule sheet and the
// folder step.
QString settingsTitle();
QString manageIgnoreRulesButtonTitle();
QString ignoreRulesDoneButtonTitle();
QString folderStepBackButtonTitle();

// The folder lists of the Scan page and the onboarding's folder step.
QString foldersToScanTitle();
QString addFolderButtonTitle();
QString addScanFolderAccessibleName();
QString quickAddTitle();
QString suggestedFoldersTitle();

// The ignore-rule sheet.
QString addRuleButtonTitle();
QString ignoreRulesEmptyTitle();
QString removeRuleText();
QString ruleStateToolTip(bool enabled);

// The onboarding's welcome and folder steps.
struct WelcomeActionTexts {
    QString chooseFolders;
    QString chooseFoldersAccessibleName;
    QString chooseFoldersHint;
    QString scanDeveloperLocations;
    QString exploreSampleData;
};
WelcomeActionTexts welcomeActionTexts();
QString folderStepTitle();
QString developerCachesTitle();
QString startScanButtonTitle();
QString startScanAccessibleName();

} // namespace tarnel
