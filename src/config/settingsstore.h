#pragma once

#include "config/persistence.h"
#include "config/recentactivitywindow.h"
#include "config/scanroot.h"
#include "platform/bookmarks.h"
#include "platform/filesystem.h"

#include <QList>
#include <QObject>

namespace tarnel {

// The scan roots and options of the whole application, kept in settings.json.
// Every setter writes the file on every assignment, also of an equal value;
// the ten scan settings and the root operations then emit
// scanConfigurationAssigned. The other signals fire only on a real change.
// Each setting (key, member, default, signal, whether it is part of the scan
// configuration) is described once, in the table in settingsstore.cpp.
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
    bool includeHiddenFolders() const { return m_includeHiddenFolders; }
    bool followSymlinks() const { return m_followSymlinks; }
    bool protectRecentlyActive() const { return m_protectRecentlyActive; }
    RecentActivityWindow recentActivityWindow() const { return m_recentActivityWindow; }
    bool scanXcode() const { return m_scanXcode; }
    bool scanSwiftPM() const { return m_scanSwiftPM; }
    bool scanPackageManagerCaches() const { return m_scanPackageManagerCaches; }
    bool scanOSCaches() const { return m_scanOSCaches; }
    bool scanSimulators() const { return m_scanSimulators; }
    bool scanDocker() const { return m_scanDocker; }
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
    void setIncludeHiddenFolders(bool value);
    void setFollowSymlinks(bool value);
    void setProtectRecentlyActive(bool value);
    void setRecentActivityWindow(RecentActivityWindow value);
    void setScanXcode(bool value);
    void setScanSwiftPM(bool value);
    void setScanPackageManagerCaches(bool value);
    void setScanOSCaches(bool value);
    void setScanSimulators(bool value);
    void setScanDocker(bool value);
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
    void includeHiddenFoldersChanged(bool value);
    void followSymlinksChanged(bool value);
    void protectRecentlyActiveChanged(bool value);
    void recentActivityWindowChanged(tarnel::RecentActivityWindow value);
    void scanXcodeChanged(bool value);
    void scanSwiftPMChanged(bool value);
    void scanPackageManagerCachesChanged(bool value);
    void scanOSCachesChanged(bool value);
    void scanSimulatorsChanged(bool value);
    void scanDockerChanged(bool value);
    void downloadsReportEnabledChanged(bool value);
    void requireConfirmationForReviewItemsChanged(bool value);
    void showReportAfterCleaningChanged(bool value);

protected:
    std::optional<QString> applyPayload(const QJsonObject &payload) override;
    QJsonObject makePayload() const override;

private:
    struct Table;
    template <typename T>
    void assign(T SettingsStore::*member, T value);
    void announce();

    const platform::BookmarkService &m_bookmarks;
    QList<ScanRoot> m_scanRoots;
    // Defaults are in the settings table.
    bool m_hasCompletedOnboarding{};
    bool m_includeHiddenFolders{};
    bool m_followSymlinks{};
    bool m_protectRecentlyActive{};
    RecentActivityWindow m_recentActivityWindow{};
    bool m_scanXcode{};
    bool m_scanSwiftPM{};
    bool m_scanPackageManagerCaches{};
    bool m_scanOSCaches{};
    bool m_scanSimulators{};
    bool m_scanDocker{};
    bool m_downloadsReportEnabled{};
    bool m_requireConfirmationForReviewItems{};
    bool m_showReportAfterCleaning{};
};

} // namespace tarnel
