#pragma once

#include "config/persistence.h"
#include "config/scanroot.h"
#include "config/scansettings.h"
#include "config/settingdisplay.h"
#include "platform/files/bookmarks.h"
#include "platform/files/filesystem.h"

#include <QList>
#include <QObject>

namespace tarnel {

// The store's own settings, each with its one default; a new one is a member
// here and a row in generalSettingFields.
struct GeneralSettings {
    bool hasCompletedOnboarding = false;
    bool downloadsReportEnabled = false;
    bool requireConfirmationForReviewItems = true;
    bool showReportAfterCleaning = true;

    bool operator==(const GeneralSettings &) const = default;
};

// The scan roots and options of the whole application, kept in settings.json.
// Every setter writes the file on every assignment, also of an equal value;
// the scan settings and the root operations then emit
// scanConfigurationAssigned. The other signals fire only on a real change.
// The scan settings are one ScanSettings value (config/scansettings.h), the
// others one GeneralSettings value; each setting is described once, by its
// row in scanSettingFields or generalSettingFields.
class SettingsStore final : public PersistentStore {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsStore)

public:
    static constexpr qint64 highestSchemaVersion = 3;
    static QString defaultFileUrl();

    // An empty path chooses settings.json in the data folder.
    explicit SettingsStore(const QString &filePath = QString(),
                           const platform::BookmarkService &bookmarks = platform::platformBookmarkService(),
                           const platform::FileSystem &fileSystem = platform::posixFileSystem(),
                           QObject *parent = nullptr);

    const QList<ScanRoot> &scanRoots() const { return m_scanRoots; }
    bool hasCompletedOnboarding() const { return m_generalSettings.hasCompletedOnboarding; }
    const ScanSettings &scanSettings() const { return m_scanSettings; }
    const GeneralSettings &generalSettings() const { return m_generalSettings; }
    bool downloadsReportEnabled() const { return m_generalSettings.downloadsReportEnabled; }
    bool requireConfirmationForReviewItems() const { return m_generalSettings.requireConfirmationForReviewItems; }
    bool showReportAfterCleaning() const { return m_generalSettings.showReportAfterCleaning; }
    // Fixed guarantees, never stored: cleaning moves to the Trash, and
    // protected items are never selected.
    static constexpr bool moveToTrashByDefault() { return true; }
    static constexpr bool neverSelectProtected() { return true; }

    // Only stores the list; the root operations below persist and announce.
    void setScanRoots(const QList<ScanRoot> &roots);
    void setHasCompletedOnboarding(bool value);
    // One scan setting: `settings.setScanSetting(&ScanSettings::scanDocker, true)`.
    void setScanSetting(bool ScanSettings::*member, bool value);
    void setScanSetting(RecentActivityWindow ScanSettings::*member, RecentActivityWindow value);
    // One of the store's own: `settings.setGeneralSetting(&GeneralSettings::showReportAfterCleaning, false)`.
    void setGeneralSetting(bool GeneralSettings::*member, bool value);
    void setDownloadsReportEnabled(bool value);
    void setRequireConfirmationForReviewItems(bool value);
    void setShowReportAfterCleaning(bool value);

    // Adds a folder unless a root already has it (after standardization).
    void addScanRoot(const QString &folder);
    void removeScanRoot(const QUuid &id);
    // Points a root at a freshly chosen folder. Another root of that same
    // folder is merged into this one, so that no folder is scanned twice.
    void regrantScanRoot(const QUuid &id, const QString &folder);
    // Common development folders of the home folder that exist and are not
    // roots yet.
    QList<QString> suggestedScanRoots() const;

Q_SIGNALS:
    // After every assignment of a scan setting or operation on the roots,
    // whether or not the value changed; never while loading.
    void scanConfigurationAssigned();
    void scanRootsChanged(const QList<tarnel::ScanRoot> &roots);
    void hasCompletedOnboardingChanged(bool value);
    void scanSettingsChanged(const tarnel::ScanSettings &settings);
    // With each of the store's own settings' signals below, and for a
    // setting that has none.
    void generalSettingsChanged(const tarnel::GeneralSettings &settings);
    void downloadsReportEnabledChanged(bool value);
    void requireConfirmationForReviewItemsChanged(bool value);
    void showReportAfterCleaningChanged(bool value);

protected:
    Result<void> applyPayload(const QJsonObject &payload) override;
    QJsonObject makePayload() const override;

private:
    template <typename T>
    void assignScanSetting(T ScanSettings::*member, T value);
    void announce();

    const platform::BookmarkService &m_bookmarks;
    QList<ScanRoot> m_scanRoots;
    ScanSettings m_scanSettings;
    GeneralSettings m_generalSettings;
};

// A setting of the store's own, in the scan settings' shape, with the signal
// of its own that announces a change (null: generalSettingsChanged alone).
struct GeneralSettingField {
    const char *key; // in settings.json
    bool GeneralSettings::*member;
    SettingDisplay display;
    void (SettingsStore::*changed)(bool) = nullptr;

    QString keyText() const { return QString::fromLatin1(key); }
};

// Every setting of the store's own by its stored key, in the order they are
// read and shown.
inline constexpr GeneralSettingField generalSettingFields[] = {
    {"hasCompletedOnboarding",
     &GeneralSettings::hasCompletedOnboarding,
     {},
     &SettingsStore::hasCompletedOnboardingChanged},
    {"downloadsReportEnabled",
     &GeneralSettings::downloadsReportEnabled,
     {SettingPlace::otherFolders, "setting-downloads-report", "Downloads report",
      "Show a secondary report for installers and archives directly in Downloads. Tarnel reads file metadata only "
      "when you open the report."},
     &SettingsStore::downloadsReportEnabledChanged},
    {"requireConfirmationForReviewItems",
     &GeneralSettings::requireConfirmationForReviewItems,
     {SettingPlace::cleaningSafeguards, "setting-confirm-review", "Confirm before cleaning Needs Review items",
      "Ask once more when your selection includes items normally left for you to inspect."},
     &SettingsStore::requireConfirmationForReviewItemsChanged},
    {"showReportAfterCleaning",
     &GeneralSettings::showReportAfterCleaning,
     {SettingPlace::cleaningReport, "setting-show-report", "Show report after cleaning",
      "Show the results screen once a clean finishes. The report is always saved regardless."},
     &SettingsStore::showReportAfterCleaningChanged},
};

} // namespace tarnel
