#pragma once

#include "model/artefactitem.h"
#include "platform/cancellation.h"
#include "platform/files/filesystem.h"
#include "platform/platformtables.h"
#include "scan/foundfolder.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tarnel {

// The well-known developer folders under the home folder: Xcode, SwiftPM,
// package-manager caches and system caches. Reads metadata only and never
// reports an issue: a missing location is simply not listed.
class SystemPathsScanner final {
public:
    struct Options {
        bool includeXcode = false;
        bool includeSwiftPM = false;
        bool includePackageManagerCaches = false;
        bool includeOSCaches = false;
        bool operator==(const Options &) const = default;
    };

    // Without a home override the user's home folder ($HOME) is used. The
    // places that differ between systems (the cache and data folders, Yarn's
    // and pnpm's) are the categories' places (DeveloperPlaces). The
    // system caches look only in the places whose type these categories say
    // the system holds (canBeFound); a whole group the system does not offer
    // is switched off in the options instead (offeredScanSettings).
    explicit SystemPathsScanner(
        Options options, std::optional<QString> homeOverride = std::nullopt,
        const platform::FileSystem &fs = platform::posixFileSystem(),
        const platform::DeveloperCategories &categories = platform::platformTables().developerCategories);

    QString homeFolder() const;
    // Where a place is: inside the home folder, or inside the cache or data
    // folder, which a variable of the environment may name (on Linux
    // XDG_CACHE_HOME and XDG_DATA_HOME, when they name an absolute path). A
    // home override keeps every place inside the home it gives.
    QString placePath(const platform::ToolPlace &place) const;
    // The folder the Gradle cache lies in, Gradle's user home. What it holds
    // beside that cache no build makes again, so it is never a project's
    // ".gradle", whatever its name says.
    QString gradleUserHome() const;

    // Stops at the cancellation between locations and at every entry of a
    // listed one; what was found before is returned.
    QList<ArtefactItem> scan(const CancellationToken &cancel = CancellationToken::never()) const;

    QList<ArtefactItem> derivedDataItems(const CancellationToken &cancel = CancellationToken::never()) const;
    QList<ArtefactItem> xcodeItems() const;
    QList<ArtefactItem> swiftPMItems() const;
    QList<ArtefactItem> packageManagerCacheItems() const;
    QList<ArtefactItem> osCacheItems() const;

    // The path with its modification date and identity when a folder is there, else
    // nothing. A link is not followed: a location that is only a link would
    // be measured elsewhere and cleaned as the link alone. Links above it
    // (a cache folder that is a link to another disk) are followed, and
    // where they lead is kept for the clean; a folder whose real place
    // cannot be told is not listed, since nothing could clean it.
    std::optional<FoundFolder> existingDirectory(const QString &path) const;

    // "MyApp-<hash of 20+ lowercase letters or digits>" shows as "MyApp".
    static QString derivedDataDisplayName(const QString &folderName);

private:
    Options m_options;
    std::optional<QString> m_homeOverride;
    const platform::FileSystem *m_fs = nullptr;
    platform::DeveloperCategories m_categories;
};

// Whether a scan can find artefacts of `type` on a system that offers these
// developer categories. A type that only the locations of a category hold
// (Xcode's folders, its cache and the symbols they keep, the simulators)
// cannot be found where the category is not offered, nor crash reports where
// the system writes none into the home folder; a project's folders are found
// anywhere.
bool canBeFound(ArtefactType type,
                const platform::DeveloperCategories &categories = platform::platformTables().developerCategories);

} // namespace tarnel
