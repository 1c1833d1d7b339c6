#pragma once

namespace tarnel {

// Where Settings shows a setting. A page whose switches sit between fixed
// rows or dividers has a place for each gap, so a new switch names its gap
// and its page needs no edit; the rows of one place show in the order of
// their table.
enum class SettingPlace {
    none,               // stored, never shown as a row of Settings
    scanWalk,           // Scan: how the folders are walked
    scanProtection,     // Scan: what keeps active work out of the safe set
    developerLocations, // System Paths, where this system offers the location
    otherFolders,       // Other Folders: the optional reports
    cleaningSafeguards, // Cleaning, after "Move to Trash"
    cleaningReport,     // Cleaning, after "Never select Protected items"
};

// What Settings shows for a setting, said once beside its key: the object
// name of its row and its texts (UTF-8). Only names and plain texts, so the
// settings stay free of widgets. A developer location leaves its texts null:
// they are the platform table's.
struct SettingDisplay {
    SettingPlace place = SettingPlace::none;
    const char *objectName = nullptr;
    const char *title = nullptr;
    const char *detail = nullptr;
};

} // namespace tarnel
