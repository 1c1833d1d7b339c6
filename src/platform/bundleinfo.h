#pragma once

#include "platform/files/filesystem.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QVariant>

#include <mutex>
#include <optional>

namespace tarnel::platform {

// The keys of the application's own description that other layers read.
namespace bundlekeys {
inline constexpr QLatin1StringView shortVersion{"CFBundleShortVersionString"};
inline constexpr QLatin1StringView buildNumber{"CFBundleVersion"};
// The address the update checker reads its feed from, when one is configured.
inline constexpr QLatin1StringView updateFeedUrl{"TarnelUpdateFeedURL"};
// The public key that release archives are signed against.
inline constexpr QLatin1StringView updatePublicKey{"TarnelUpdatePublicKey"};
} // namespace bundlekeys

// What the application says about itself: its version, build number and
// update settings. A value keeps the JSON type it was written with, so a
// build number written as a number is a number here and a reader that wants
// text can tell.
class BundleInfo {
public:
    virtual ~BundleInfo() = default;
    virtual std::optional<QVariant> value(const QString &key) const = 0;

    // The value when it is text; absent when missing or of another type.
    std::optional<QString> text(const QString &key) const;
};

// The values compiled into the program at build time, each replaced by the
// member of the same name in an optional override file (a JSON object).
// A null member in the override file removes the key. An override file that
// is missing, unreadable, not a regular file, larger than 64 KiB or not a
// JSON object changes nothing. The file is read once, through the file
// system seam, at the first look-up that can find it; look-ups after that
// (an About window on the GUI thread) read nothing.
class ResourceBundleInfo final : public BundleInfo {
public:
    // Overrides from "bundle-info.json" beside the executable, where only
    // whoever installed the program can write, like the rest of its files.
    ResourceBundleInfo();
    // Overrides from the given file; an empty path means none.
    explicit ResourceBundleInfo(QString overrideFile, const FileSystem &fileSystem = posixFileSystem());

    std::optional<QVariant> value(const QString &key) const override;
    QString overrideFile() const;

private:
    const FileSystem &m_fs;
    bool m_besideExecutable = true;
    QString m_overrideFile;
    mutable std::mutex m_mutex;
    mutable std::optional<QJsonObject> m_values;
};

// The process-wide production instance.
const BundleInfo &applicationBundleInfo();

} // namespace tarnel::platform
