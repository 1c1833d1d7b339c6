#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QVariant>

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
// text can tell. Nothing is cached: every call reads the source again.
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
// is missing, unreadable or not a JSON object changes nothing.
class ResourceBundleInfo final : public BundleInfo {
public:
    // Overrides from "bundle-info.json" beside the executable, where only
    // whoever installed the program can write, like the rest of its files.
    ResourceBundleInfo();
    // Overrides from the given file; an empty path means none.
    explicit ResourceBundleInfo(QString overrideFile);

    std::optional<QVariant> value(const QString &key) const override;
    QString overrideFile() const;

private:
    bool m_besideExecutable = true;
    QString m_overrideFile;
};

// The process-wide production instance.
const BundleInfo &applicationBundleInfo();

} // namespace tarnel::platform
