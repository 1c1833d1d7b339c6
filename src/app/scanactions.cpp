/*
 * Replaces the result in the session, by restoring, scanning or loading sample data, and resets
 * the state that refers to the old one. The scan entry points narrow down to scan(), which
 * prepares the selection, navigation and demo flag before the session starts. Every replacement
 * made by a scan or the sample data is announced to m_cleanRun first. The futures returned run
 * their follow-up steps on this object's thread. Separately, changes to the settings or ignore
 * rules are passed to the session as a fresh configuration.
 */
#include "app/scanactions.h"

#include "app/apptexts.h"
#include "app/cleanrun.h"
#include "app/downloadsactions.h"
#include "app/ignoreactions.h"
#include "app/navigation.h"
#include "app/selection.h"
#include "app/storeproperty.h"
#include "base/uuidtext.h"
#include "config/ignorerulestore.h"
#include "config/scanroot.h"
#include "config/settingsstore.h"
#include "model/sampledata.h"
#include "platform/files/bookmarks.h"
#include "platform/files/files.h"
#include "platform/futures.h"
#include "session/scansessioncontroller.h"

namespace tarnel {

namespace {

QStringList resolvedRootPaths(const SettingsStore &settings)
{
    QStringList roots;
    for (const ScanRoot &root : settings.scanRoots()) {
        // A root without a path is skipped silently here, and a path is not checked for being
        // readable; startScan does both through rootIssue and reports the failures.
        if (root.url)
            roots.append(*root.url);
    }
    return roots;
}

} // namespace

ScanConfigurationSnapshot savedRootsConfiguration(const SettingsStore &settings, const IgnoreRuleStore &ignoreRules)
{
    return ScanConfigurationSnapshot::capture(settings, ignoreRules, resolvedRootPaths(settings));
}

ScanActions::ScanActions(ScanSessionController &session, SettingsStore &settings, const IgnoreRuleStore &ignoreRules,
                         IgnoreActions &ignoring, Selection &selection, Navigation &navigation, CleanRun &cleanRun,
                         DownloadsActions &downloadsActions, const platform::FileSystem &fileSystem, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_settings(settings)
    , m_ignoreRules(ignoreRules)
    , m_ignoring(ignoring)
    , m_selection(selection)
    , m_navigation(navigation)
    , m_cleanRun(cleanRun)
    , m_downloadsActions(downloadsActions)
    , m_fs(fileSystem)
{
    // Both signals lead to the same slot, which captures the whole configuration again from the
    // two stores, so it doesn't matter which of them changed.
    connect(&m_settings, &SettingsStore::scanConfigurationAssigned, this, &ScanActions::configurationDidChange);
    connect(&m_ignoreRules, &IgnoreRuleStore::rulesAssigned, this, &ScanActions::configurationDidChange);
}

void ScanActions::setDemo(bool value)
{
    assignProperty(*this, m_isDemo, value, &ScanActions::isDemoChanged);
}

void ScanActions::configurationDidChange()
{
    m_session.configurationDidChange(savedRootsConfiguration(m_settings, m_ignoreRules));
}

ScanConfigurationSnapshot ScanActions::configurationFor(const QStringList &roots) const
{
    // Takes the roots as given, unlike savedRootsConfiguration: startScan has already sorted out
    // the unusable ones, and scanAgain may pass the session's own roots.
    return ScanConfigurationSnapshot::capture(m_settings, m_ignoreRules, roots);
}

// Start-up and scans ------------------------------------------------------

QFuture<void> ScanActions::start()
{
    QFuture<void> restored = m_session.restoreSavedScan(savedRootsConfiguration(m_settings, m_ignoreRules));
    // The rules can be applied only once the restored result is in the session, so this waits for
    // the restore to finish.
    return restored.then(this, [this] {
        m_selection.clearSelection();
        m_ignoring.applyIgnoreRules();
    });
}

// Returns the path of a usable root; otherwise appends one issue and returns nothing. A root
// without a path has none to show, so its issue carries a title text where the other kind carries
// the folder's path.
std::optional<QString> ScanActions::rootIssue(const ScanRoot &root, QList<ScanIssue> &issues) const
{
    if (!root.url) {
        issues.append(ScanIssue{newUuid(), scantext::accessNeedsRegrantingTitle(), ScanIssue::Kind::bookmarkAccess,
                                scantext::accessNeedsRegrantingMessage()});
        return std::nullopt;
    }
    if (!platform::Files(m_fs).probeFolder(*root.url)) {
        issues.append(ScanIssue{newUuid(), *root.url, ScanIssue::Kind::bookmarkAccess, scantext::folderNotReadable()});
        return std::nullopt;
    }
    return *root.url;
}

QFuture<void> ScanActions::startScan()
{
    QList<ScanIssue> issues;
    QStringList roots;
    for (const ScanRoot &root : m_settings.scanRoots()) {
        if (const std::optional<QString> path = rootIssue(root, issues))
            roots.append(*path);
    }
    // With no usable root, scan() is not reached: the session gets the collected issues and the
    // returned future is already finished.
    if (roots.isEmpty()) {
        m_session.finishWithoutScan(issues);
        return QtFuture::makeReadyFuture();
    }
    const platform::BookmarkService &bookmarks = platform::platformBookmarkService();
    QStringList granted;
    // A root whose access could not be started is still scanned, but is left out of the list to
    // stop. With three roots and the second refused, all three are scanned and stopAccess is
    // called for two, so each stop matches a successful start.
    for (const QString &root : roots) {
        if (bookmarks.startAccess(root))
            granted.append(root);
    }
    // Access is held until the future of scan() ends, after the session's scan and the Downloads
    // report. The list is captured by value because this function has long returned by then.
    return scan(roots, issues).then(this, [granted] {
        const platform::BookmarkService &service = platform::platformBookmarkService();
        for (const QString &root : granted)
            service.stopAccess(root);
    });
}

QFuture<void> ScanActions::scanAgain()
{
    if (m_session.isScanning())
        return QtFuture::makeReadyFuture();
    // Saved roots come first, so changes to them since the last scan count. The session's own
    // roots serve only when none are saved, and are passed on without the probing and access steps
    // of startScan.
    if (!m_settings.scanRoots().isEmpty())
        return startScan();
    if (!m_session.roots().isEmpty())
        return scan(m_session.roots(), {});
    return QtFuture::makeReadyFuture();
}

QFuture<void> ScanActions::scan(const QStringList &roots, const QList<ScanIssue> &issues)
{
    // Must come before anything below touches the result; exploreSampleData and leaveDemo keep the
    // same order.
    m_cleanRun.resultWillBeReplaced();
    if (m_isDemo) {
        m_session.resetSession(ScanResult::empty());
        setDemo(false);
    }
    m_selection.clearSelection();
    m_navigation.setOpenedGroup(std::nullopt);
    m_navigation.setDetailItemID(std::nullopt);
    // The scan ends after its result is on screen and saved. The selection is
    // emptied again then, unless the user has chosen something in the
    // meantime: that choice was made on the new result and stays.
    const quint64 clearedAt = m_selection.changeCount();
    // Files put back from the Trash, or added since, are in the Downloads
    // too: a held Downloads report is read again with the scan, and the scan
    // ends when both have.
    platform::Completion ended = platform::makeCompletion();
    // Chaining alone would not do: a then() whose function returns a future gives a future of a
    // future, finished before the report is read. The separate completion is passed inward and
    // ends only after the report.
    m_session.startScan(configurationFor(roots), issues).then(this, [this, clearedAt, done = ended.done] {
        // The count was read after the first clearing, so that clearing isn't taken for a choice.
        // If it was 7 then and the user's choice made it 8, the selection is left alone.
        if (m_selection.changeCount() == clearedAt)
            m_selection.clearSelection();
        m_downloadsActions.refreshHeldReport().then(this, done);
    });
    return ended.future;
}

QFuture<void> ScanActions::scanAgainForRecord(const std::optional<CleanHistoryEntry> &entry)
{
    // Without an entry, the scan roots are used. For a Downloads record the report is read either
    // way, but the overview is opened only while the report is enabled.
    if (entry && entry->record.source == CleanOperationRecord::Source::downloads) {
        if (m_settings.downloadsReportEnabled())
            m_navigation.setSelectedSection(AppSection::overview);
        return m_downloadsActions.showFreshReport();
    }
    // These are the two sources scanAgain draws on; with both empty it would do nothing, so the
    // settings are opened instead.
    if (m_settings.scanRoots().isEmpty() && m_session.roots().isEmpty()) {
        m_navigation.setSelectedSection(AppSection::settings);
        return QtFuture::makeReadyFuture();
    }
    m_navigation.setSelectedSection(AppSection::overview);
    return scanAgain();
}

// Onboarding and sample data ------------------------------------------------

bool ScanActions::completeOnboarding()
{
    setDemo(false);
    m_settings.setHasCompletedOnboarding(true);
    // The setter returns nothing, so failure shows only in the error message read after it. The
    // flag is then taken back, and false keeps exploreSampleData from replacing the result.
    if (!m_settings.persistenceErrorMessage())
        return true;
    m_settings.setHasCompletedOnboarding(false);
    return false;
}

void ScanActions::exploreSampleData()
{
    if (!completeOnboarding())
        return;
    m_cleanRun.resultWillBeReplaced();
    m_session.resetSession(demoScanResult());
    m_selection.clearSelection();
    // Has to follow completeOnboarding, which turns the flag off.
    setDemo(true);
    m_navigation.setSelectedSection(AppSection::overview);
    // The opened group and detail item belong to the replaced result, so neither may outlive it.
    m_navigation.setOpenedGroup(std::nullopt);
    m_navigation.setDetailItemID(std::nullopt);
}

// Leaves an empty result and does not bring back a saved scan. Nothing checks that the demo is on,
// so a call at another time would empty a real result too.
void ScanActions::leaveDemo()
{
    setDemo(false);
    m_cleanRun.resultWillBeReplaced();
    m_session.resetSession(ScanResult::empty());
    m_selection.clearSelection();
    m_navigation.setOpenedGroup(std::nullopt);
    m_navigation.setDetailItemID(std::nullopt);
    m_navigation.setSelectedSection(AppSection::overview);
}

} // namespace tarnel
