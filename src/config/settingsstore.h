#pragma once

#include "config/persistence.h"
#include "config/recentactivitywindow.h"
#include "config/scanroot.h"
#include "platform/bookmarks.h"
#include "platform/filesystem.h"

#include <QList>
#include <QObject>

#include <functional>

namespace tarnel {

// The scan roots and options of the whole application, kept in settings.json.
// Every setter writes the file on every assignment, also of an equal value;
// the ten scan settings and the root operations then call
// onScanConfigurationChange. Signals fire only on a real change.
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

    // Installed by the application state; never called while loading.
    std::function<void()> onScanConfigurationChange;

Q_SIGNALS:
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
    enum class Announce { no, yes };
    template <typename T>
    void assign(T &field, T value, void (SettingsStore::*changed)(T), Announce announce);
    void announce();

    const platform::BookmarkService &m_bookmarks;
    QList<ScanRoot> m_scanRoots;
    bool m_hasCompletedOnboarding = false;
    bool m_includeHiddenFolders = false;
    bool m_followSymlinks = false;
    bool m_protectRecentlyActive = true;
    RecentActivityWindow m_recentActivityWindow = RecentActivityWindow::h48;
    bool m_scanXcode = true;
    bool m_scanSwiftPM = true;
    bool m_scanPackageManagerCaches = true;
    bool m_scanOSCaches = true;
    bool m_scanSimulators = true;
    bool m_scanDocker = false;
    bool m_downloadsReportEnabled = false;
    bool m_requireConfirmationForReviewItems = true;
    bool m_showReportAfterCleaning = true;
};

} // namespace tarnel
