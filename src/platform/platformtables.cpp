#include "platform/platformtables.h"

namespace tarnel::platform {

namespace {

QRegularExpression copyMarker(const char *pattern)
{
    // Unicode properties make \s and \d match beyond ASCII (a no-break space,
    // other scripts' digits), as a file manager's own copy names may use them.
    QRegularExpression marker(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption
                                                                | QRegularExpression::UseUnicodePropertiesOption);
    // Compiled now, once, rather than on a first match that scans of several
    // threads could race to.
    marker.optimize();
    return marker;
}

// "Copy of x", "x (2)", "x copy", "x - Copy", "x copy 3": the names macOS,
// the browsers and Windows give a second copy.
QList<QRegularExpression> commonCopyMarkers()
{
    return {copyMarker("^\\s*copy(?:\\s+of)?\\s+"), copyMarker("\\s+\\(\\d+\\)$"),
            copyMarker("\\s*(?:-\\s*)?copy(?:\\s+\\d+)?$")};
}

constexpr DeveloperCategory packageManagerCaches{
    true, "Package manager caches",
    "Global npm, Yarn, pnpm, pip, Gradle, Maven, cargo and CocoaPods caches shared across every project.", nullptr,
    "Package managers"};

constexpr DeveloperCategory docker{
    true, "Docker",
    "List the reclaimable Docker space Docker itself reports \u2014 build cache, images, containers and volumes. "
    "Inspection only: Docker objects aren\u2019t files, so Tarnel never moves them to Trash, and volumes stay "
    "protected. Skipped silently when Docker isn\u2019t installed or the daemon isn\u2019t running.",
    "Inspection only", "Docker inspection"};

} // namespace

const PlatformTables &macTables()
{
    static const PlatformTables tables{
        .downloads =
            {
                .installerExtensions = {QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("xip")},
                .copyMarkers = commonCopyMarkers(),
                .installerTypeNames = {QStringLiteral("DMG"), QStringLiteral("PKG"), QStringLiteral("XIP")},
                .taglineNamesInstallerTypes = false,
            },
        .developerCategories =
            {
                .xcode = {true, "Xcode data",
                          "DerivedData, ModuleCache, Archives and iOS DeviceSupport. Archives stay protected.", nullptr,
                          "Xcode"},
                .swiftPM = {true, "SwiftPM cache", "Global SwiftPM metadata and the package download cache.", nullptr,
                            "SwiftPM"},
                .packageManagerCaches = packageManagerCaches,
                .systemCaches = {true, "System caches",
                                 "Crash logs (DiagnosticReports), Xcode's own cache, and the Homebrew download cache.",
                                 nullptr, "System caches"},
                .simulators = {true, "Simulators",
                               "List simulator devices whose runtime is gone, removable via xcrun simctl.", nullptr,
                               "Simulators"},
                .docker = docker,
                .crashReportsInHome = true,
                .places =
                    {
                        .userFolders = macUserFolders(),
                        .yarnCaches = {{{&UserFolderPlaces::cache, "Yarn"}, {nullptr, ".yarn/cache"}}},
                        .pnpmStores = {{nullptr, ".pnpm-store"}},
                    },
            },
        .sampleHome = QStringLiteral("/Users/dev"),
    };
    return tables;
}

const PlatformTables &linuxTables()
{
    static const PlatformTables tables{
        .downloads =
            {
                // A Mac installer downloaded here is still an installer.
                .installerExtensions = {QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("appimage"),
                                        QStringLiteral("flatpak"), QStringLiteral("flatpakref"), QStringLiteral("snap"),
                                        QStringLiteral("run"), QStringLiteral("dmg"), QStringLiteral("pkg"),
                                        QStringLiteral("xip")},
                .copyMarkers = commonCopyMarkers()
                               // GNOME Files: "x (copy)", "x (another copy)", "x (3rd copy)", and "x (copy 2)".
                               << copyMarker("\\s*\\((?:copy(?:\\s+\\d+)?|another\\s+copy|"
                                             "\\d+(?:st|nd|rd|th)\\s+copy)\\)$")
                               // Firefox: "x(1)".
                               << copyMarker("\\(\\d+\\)$"),
                .installerTypeNames = {QStringLiteral("DEB"), QStringLiteral("RPM"), QStringLiteral("AppImage"),
                                       QStringLiteral("Flatpak"), QStringLiteral("Snap")},
                .taglineNamesInstallerTypes = true,
            },
        .developerCategories =
            {
                // Xcode keeps everything in ~/Library/Developer, on a Mac only.
                .xcode = {false, "", "", nullptr, ""},
                // Swift on Linux keeps its download cache in ~/.cache.
                .swiftPM = {true, "SwiftPM cache", "The global SwiftPM package download cache.", nullptr, "SwiftPM"},
                .packageManagerCaches = packageManagerCaches,
                // Crash reports and Xcode's cache are a Mac's; Homebrew on
                // Linux keeps its downloads in ~/.cache.
                .systemCaches = {true, "Homebrew cache",
                                 "The Homebrew download cache, when Homebrew is installed. Re-downloaded on the next "
                                 "brew install.",
                                 nullptr, "Homebrew"},
                .simulators = {false, "", "", nullptr, ""},
                .docker = docker,
                // Core dumps go to systemd-coredump's folder, which is the
                // system's and root's, not the user's to clean.
                .crashReportsInHome = false,
                .places =
                    {
                        .userFolders = linuxUserFolders(),
                        // Yarn 1 keeps its cache in the cache folder, Yarn 2
                        // and later keep their global cache in their own
                        // folder: two caches, often of one developer's, side
                        // by side.
                        .yarnCaches = {{{&UserFolderPlaces::cache, "yarn"}}, {{nullptr, ".yarn/berry/cache"}}},
                        // pnpm 7 and later keep their store in the data
                        // folder; the store of an earlier one stays where it
                        // was made.
                        .pnpmStores = {{&UserFolderPlaces::data, "pnpm/store"}, {nullptr, ".pnpm-store"}},
                    },
            },
        .sampleHome = QStringLiteral("/home/dev"),
    };
    return tables;
}

const PlatformTables &platformTables()
{
#ifdef Q_OS_MACOS
    return macTables();
#else
    return linuxTables();
#endif
}

} // namespace tarnel::platform
