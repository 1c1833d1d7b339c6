#pragma once

#include "base/jsonreading.h"
#include "base/result.h"
#include "config/recentactivitywindow.h"
#include "platform/platformtables.h"

#include <QJsonObject>
#include <QString>

#include <tuple>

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

    QString keyText() const { return QString::fromLatin1(key); }
};

// Every scan setting by its stored key, in the order they are read.
inline constexpr std::tuple scanSettingFields{
    ScanSettingField<bool>{"includeHiddenFolders", &ScanSettings::includeHiddenFolders},
    ScanSettingField<bool>{"followSymlinks", &ScanSettings::followSymlinks},
    ScanSettingField<bool>{"protectRecentlyActive", &ScanSettings::protectRecentlyActive},
    ScanSettingField<RecentActivityWindow>{"recentActivityWindow", &ScanSettings::recentActivityWindow},
    ScanSettingField<bool>{"scanXcode", &ScanSettings::scanXcode},
    ScanSettingField<bool>{"scanSwiftPM", &ScanSettings::scanSwiftPM},
    ScanSettingField<bool>{"scanPackageManagerCaches", &ScanSettings::scanPackageManagerCaches},
    ScanSettingField<bool>{"scanOSCaches", &ScanSettings::scanOSCaches},
    ScanSettingField<bool>{"scanSimulators", &ScanSettings::scanSimulators},
    ScanSettingField<bool>{"scanDocker", &ScanSettings::scanDocker},
};

template <typename F>
void forEachScanSettingField(F &&f)
{
    std::apply([&f](const auto &...field) { (f(field), ...); }, scanSettingFields);
}

// The categories of developer locations: each a switch of the settings and
// the platform table's row that says whether, and how, this system offers it.
struct DeveloperCategoryField {
    bool ScanSettings::*setting;
    platform::DeveloperCategory platform::DeveloperCategories::*category;
};

inline constexpr DeveloperCategoryField developerCategoryFields[] = {
    {&ScanSettings::scanXcode, &platform::DeveloperCategories::xcode},
    {&ScanSettings::scanSwiftPM, &platform::DeveloperCategories::swiftPM},
    {&ScanSettings::scanPackageManagerCaches, &platform::DeveloperCategories::packageManagerCaches},
    {&ScanSettings::scanOSCaches, &platform::DeveloperCategories::systemCaches},
    {&ScanSettings::scanSimulators, &platform::DeveloperCategories::simulators},
    {&ScanSettings::scanDocker, &platform::DeveloperCategories::docker},
};

// The table's row for a category's switch.
const platform::DeveloperCategory &developerCategory(bool ScanSettings::*setting,
                                                     const platform::DeveloperCategories &categories);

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
