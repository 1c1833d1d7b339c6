#pragma once

#include "app/cleanhistory.h"
#include "scan/scanissue.h"
#include "session/scanconfiguration.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

namespace tarnel {

class CleanRun;
class DownloadsActions;
class IgnoreActions;
class IgnoreRuleStore;
class Navigation;
class ScanSessionController;
class Selection;
class SettingsStore;
struct ScanRoot;

namespace platform {
class FileSystem;
}

// The configuration a scan of the saved roots runs with: the roots that
// resolve to a folder, the settings and the enabled ignore rules.
ScanConfigurationSnapshot savedRootsConfiguration(const SettingsStore &settings, const IgnoreRuleStore &ignoreRules);

// What starts and replaces the result on screen: the start-up restore, the
// scans, the sample data and leaving it, finishing the onboarding. It keeps
// the session told of every change of the scan configuration. Lives on the
// GUI thread; every property signals only on a real change.
class ScanActions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanActions)

public:
    ScanActions(ScanSessionController &session, SettingsStore &settings, const IgnoreRuleStore &ignoreRules,
                IgnoreActions &ignoring, Selection &selection, Navigation &navigation, CleanRun &cleanRun,
                DownloadsActions &downloadsActions, const platform::FileSystem &fileSystem, QObject *parent = nullptr);

    // Whether the result on screen is the sample data.
    bool isDemo() const { return m_isDemo; }

    // Restores the saved scan of the last run, less what the enabled ignore
    // rules match: the file keeps what the scan found, and a rule added since
    // only took it off the screen.
    QFuture<void> start();
    // Scans the saved roots; the ones that cannot be read become issues.
    QFuture<void> startScan();
    // "Scan Again": nothing while a scan runs, which a new one would cancel
    // and start over (cancelling is its own action).
    QFuture<void> scanAgain();
    QFuture<void> scan(const QStringList &roots, const QList<ScanIssue> &issues);
    // Scans again for a record of the clean history: the Downloads report
    // for a Downloads move, the scan roots otherwise.
    QFuture<void> scanAgainForRecord(const std::optional<CleanHistoryEntry> &entry);

    // False, with the onboarding still to do, when the settings could not
    // be saved.
    bool completeOnboarding();
    void exploreSampleData();
    void leaveDemo();

Q_SIGNALS:
    void isDemoChanged(bool value);

private:
    void setDemo(bool value);
    void configurationDidChange();
    ScanConfigurationSnapshot configurationFor(const QStringList &roots) const;
    std::optional<QString> rootIssue(const ScanRoot &root, QList<ScanIssue> &issues) const;

    ScanSessionController &m_session;
    SettingsStore &m_settings;
    const IgnoreRuleStore &m_ignoreRules;
    IgnoreActions &m_ignoring;
    Selection &m_selection;
    Navigation &m_navigation;
    CleanRun &m_cleanRun;
    DownloadsActions &m_downloadsActions;
    const platform::FileSystem &m_fs;
    bool m_isDemo = false;
};

} // namespace tarnel
