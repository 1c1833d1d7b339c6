#pragma once

#include "config/persistence.h"
#include "config/scanroot.h"
#include "config/scansettings.h"
#include "platform/bookmarks.h"
#include "platform/filesystem.h"

#include <QList>
#include <QObject>

namespace tarnel {

// The scan roots and options of the whole application, kept in settings.json.
// Every setter writes the file on every assignment, also of an equal value;
// the scan settings and the root operations then emit
// scanConfigurationAssigned. The other signals fire only on a real change.
// The scan settings are one ScanSettings value (config/scansettings.h); each
// other setting (key, member, default, signal) is described once, in the
// table in settingsstore.cpp.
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
    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }
    const ScanSettings &scanSettings() const { return m_scanSettings; }
    bool downloadsReportEnabled() const { return m_downloadsReportEnabled; }
    bool requireConfirmationForReviewItems() const { return m_requireConfirmationForReviewItems; }
    bool showReportAfterCleaning() const { return m_showReportAfterCleaning; }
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
    void downloadsReportEnabledChanged(bool value);
    void requireConfirmationForReviewItemsChanged(bool value);
    void showReportAfterCleaningChanged(bool value);

protected:
    Result<void> applyPayload(const QJsonObject &payload) override;
    QJsonObject makePayload() const override;

private:
    struct Table;
    template <typename T>
    void assign(T SettingsStore::*member, T value);
    template <typename T>
    void assignScanSetting(T ScanSettings::*member, T value);
    void announce();

    const platform::BookmarkService &m_bookmarks;
    QList<ScanRoot> m_scanRoots;
    // Defaults are in the settings table.
    bool m_hasCompletedOnboarding{};
    ScanSettings m_scanSettings;
    bool m_downloadsReportEnabled{};
    bool m_requireConfirmationForReviewItems{};
    bool m_showReportAfterCleaning{};
};

} // namespace tarnel
