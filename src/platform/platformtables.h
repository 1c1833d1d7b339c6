#pragma once

#include "platform/files/userfolders.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tarnel::platform {

// What a Downloads folder holds on a system: the installers people download
// there and the names browsers and file managers give a second copy of a
// file. The report classifies and groups by this table; its texts name the
// installer types from it.
struct DownloadsTable {
    // Lower case, without the dot; matched after the in-progress endings.
    QStringList installerExtensions;
    // Copy markers, matched against the lower-case name without its
    // extension and removed round after round until none matches.
    QList<QRegularExpression> copyMarkers;
    // The installer types the report's texts name: "DMG", "PKG", "XIP".
    QStringList installerTypeNames;
    // A Mac's installers need no naming in the tagline; elsewhere it says
    // which packages count as installers.
    bool taglineNamesInstallerTypes = false;
};

// One category of developer locations (a scan setting) as a system offers
// it. A category whose locations cannot exist on the system (Xcode's folders
// and its simulators off a Mac) is not offered: neither shown nor scanned,
// whatever settings an earlier run stored.
struct DeveloperCategory {
    bool offered = true;
    const char *title = "";      // Settings → System Paths
    const char *detail = "";     // what it covers on this system
    const char *badge = nullptr; // null: none
    const char *shortTitle = ""; // the first run's switch
};

// A folder a tool keeps its files in: a path inside one of the user's
// folders of the system's table (&UserFolderPlaces::cache), or inside the
// home folder itself where `folder` is null.
struct ToolPlace {
    const UserFolderPlace UserFolderPlaces::*folder = nullptr;
    const char *path = "";
};

// Where the developer locations are that a system's tools keep in places of
// their own. Every other location has one path on every system, inside the
// home folder or the cache folder.
struct DeveloperPlaces {
    // The system's own table (macUserFolders, linuxUserFolders): where the
    // cache and data folders are that a ToolPlace can be inside.
    UserFolderPlaces userFolders;
    // Yarn's global caches, each a list of the places it can be in: the
    // first of them that is there is that cache.
    QList<QList<ToolPlace>> yarnCaches;
    // pnpm's stores: each of these that is there is a store of its own.
    QList<ToolPlace> pnpmStores;
};

struct DeveloperCategories {
    DeveloperCategory xcode;
    DeveloperCategory swiftPM;
    DeveloperCategory packageManagerCaches;
    DeveloperCategory systemCaches;
    DeveloperCategory simulators;
    DeveloperCategory docker;
    // Whether the system writes each user's crash reports into the home
    // folder, where the system caches look for them (a Mac's
    // ~/Library/Logs/DiagnosticReports).
    bool crashReportsInHome = false;
    DeveloperPlaces places;
};

// What differs between systems beyond words (platformwords.h): the Downloads
// report's file types and copy names, the developer categories offered and
// where their places are, and the home folder the sample data lies in.
struct PlatformTables {
    DownloadsTable downloads;
    DeveloperCategories developerCategories;
    QString sampleHome; // "/Users/dev"
};

const PlatformTables &macTables();
const PlatformTables &linuxTables();
// The tables of the system this build is for.
const PlatformTables &platformTables();

} // namespace tarnel::platform
