#pragma once

#include "base/jsonreading.h"
#include "base/result.h"
#include "config/recentactivitywindow.h"
#include "config/settingdisplay.h"
#include "platform/platformtables.h"

#include <QJsonObject>
#include <QString>

#include <tuple>
#include <type_traits>

namespace tarnel {

// The ten settings a scan runs with, each with its one default. Settings
// keeps them, the configuration snapshot freezes them and the scan plan reads
// them; a new scan setting is a member here and a row in scanSettingFields.
struct ScanSettings {
    bool includeHiddenFolders = false;
    bool followSymlinks = false;
    bool protectRecentlyActive = true;
    RecentActivityWindow recentActivityWindow = RecentActivityWindow::h48;
    bool scanXcode = true;
    bool scanSwiftPM = true;
    bool scanPackageManagerCaches = true;
    bool scanOSCaches = true;
    bool scanSimulators = true;
    bool scanDocker = false;

    bool operator==(const ScanSettings &) const = default;
};

template <typename T>
struct ScanSettingField {
    const char *key; // in settings.json and in the configuration fingerprint
    T ScanSettings::*member;
    SettingDisplay display;
    // A developer location: the platform table's row says whether this
    // system offers it, and with which texts.
    platform::DeveloperCategory platform::DeveloperCategories::*category = nullptr;
    const char *firstRunObjectName = nullptr; // of its switch on the first run's folder step

    QString keyText() const { return QString::fromLatin1(key); }
};

// A field that Settings shows as a switch (the others are menus).
template <typename Field>
inline constexpr bool isScanSwitch = std::is_same_v<std::remove_cvref_t<Field>, ScanSettingField<bool>>;

// Every scan setting by its stored key, in the order they are read and shown.
inline constexpr std::tuple scanSettingFields{
    ScanSettingField<bool>{
        "includeHiddenFolders",
        &ScanSettings::includeHiddenFolders,
        {SettingPlace::scanWalk, "setting-include-hidden-folders", "Include hidden folders",
         "Descend into dot-folders while scanning. Generated artefacts like .next or .build are always detected "
         "regardless."}},
    ScanSettingField<bool>{
        "followSymlinks",
        &ScanSettings::followSymlinks,
        {SettingPlace::scanWalk, "setting-follow-symlinks", "Follow symbolic links",
         "Off by default to avoid scanning the same files twice or following links outside your roots."}},
    ScanSettingField<bool>{"protectRecentlyActive",
                           &ScanSettings::protectRecentlyActive,
                           {SettingPlace::scanProtection, "setting-protect-recently-active",
                            "Protect recently active projects",
                            "Leave artefacts in recently changed projects out of the safe recommendation set."}},
    ScanSettingField<RecentActivityWindow>{"recentActivityWindow",
                                           &ScanSettings::recentActivityWindow,
                                           {SettingPlace::scanProtection, "setting-recent-activity-window",
                                            "Recent activity window",
                                            "How recently a project must have changed to be protected."}},
    ScanSettingField<bool>{"scanXcode",
                           &ScanSettings::scanXcode,
                           {SettingPlace::developerLocations, "setting-scan-xcode"},
                           &platform::DeveloperCategories::xcode,
                           "folder-step-xcode"},
    ScanSettingField<bool>{"scanSwiftPM",
                           &ScanSettings::scanSwiftPM,
                           {SettingPlace::developerLocations, "setting-scan-swiftpm"},
                           &platform::DeveloperCategories::swiftPM,
                           "folder-step-swiftpm"},
    ScanSettingField<bool>{"scanPackageManagerCaches",
                           &ScanSettings::scanPackageManagerCaches,
                           {SettingPlace::developerLocations, "setting-scan-package-managers"},
                           &platform::DeveloperCategories::packageManagerCaches,
                           "folder-step-package-managers"},
    ScanSettingField<bool>{"scanOSCaches",
                           &ScanSettings::scanOSCaches,
                           {SettingPlace::developerLocations, "setting-scan-system-caches"},
                           &platform::DeveloperCategories::systemCaches,
                           "folder-step-system-caches"},
    ScanSettingField<bool>{"scanSimulators",
                           &ScanSettings::scanSimulators,
                           {SettingPlace::developerLocations, "setting-scan-simulators"},
                           &platform::DeveloperCategories::simulators,
                           "folder-step-simulators"},
    ScanSettingField<bool>{"scanDocker",
                           &ScanSettings::scanDocker,
                           {SettingPlace::developerLocations, "setting-scan-docker"},
                           &platform::DeveloperCategories::docker,
                           "folder-step-docker"},
};

template <typename F>
void forEachScanSettingField(F &&f)
{
    std::apply([&f](const auto &...field) { (f(field), ...); }, scanSettingFields);
}

// The settings a scan acts on: every category the system does not offer is
// off, whatever is stored (settings written on a Mac, or by an older version
// that offered Xcode everywhere). The stored settings themselves stay as
// they are.
ScanSettings offeredScanSettings(ScanSettings settings, const platform::DeveloperCategories &categories);

// One member per setting: a bool, or the window's raw value.
QJsonObject toJson(const ScanSettings &settings);
// Reads the settings' members out of `record`, which may hold other members
// too; a missing or null member keeps its default.
Result<ScanSettings> scanSettingsFromJson(const JsonRecord &record);

} // namespace tarnel
