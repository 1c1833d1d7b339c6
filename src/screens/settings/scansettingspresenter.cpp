/*
 * Gathers the store's scan roots, suggestions and scan settings and the session's scanning state
 * into one screen value, and announces it with the parts that were refreshed. Changes from the
 * store and session mark parts in a coalescer, which calls deliver. The user's actions write to
 * the store or start a scan and then ask for delivery at once; they don't touch m_screen
 * themselves.
 */
#include "screens/settings/scansettingspresenter.h"

#include "app/scanactions.h"
#include "config/settingsstore.h"
#include "session/scansessioncontroller.h"

namespace tarnel {

ScanSettingsPresenter::ScanSettingsPresenter(SettingsStore &settings, ScanSessionController &session,
                                             ScanActions &scans, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_session(session)
    , m_scans(scans)
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    // The suggestions leave out folders already chosen.
    m_changes.follow(&settings, &SettingsStore::scanRootsChanged, rootsPart | suggestionsPart | scanningPart);
    m_changes.follow(&settings, &SettingsStore::scanSettingsChanged, scanSettingsPart);
    m_changes.follow(&session, &ScanSessionController::isScanningChanged, scanningPart);
    // Fills m_screen during construction, so screen() is complete before a listener can connect.
    deliver(ChangeCoalescer::everything);
}

void ScanSettingsPresenter::refreshSuggestions()
{
    // No signal reports a change on disk, so the part is marked by hand.
    m_changes.mark(suggestionsPart);
    m_changes.deliverNow();
}

// Marks nothing itself: the store's scanRootsChanged does that, and the roots, suggestions and
// scan button then follow together.
void ScanSettingsPresenter::addRoot(const QString &folder)
{
    m_settings.addScanRoot(folder);
    m_changes.deliverNow();
}

void ScanSettingsPresenter::removeRoot(const QUuid &id)
{
    m_settings.removeScanRoot(id);
    m_changes.deliverNow();
}

void ScanSettingsPresenter::regrantRoot(const QUuid &id, const QString &folder)
{
    m_settings.regrantScanRoot(id, folder);
    m_changes.deliverNow();
}

void ScanSettingsPresenter::setRecentActivityWindow(RecentActivityWindow window)
{
    m_settings.setScanSetting(&ScanSettings::recentActivityWindow, window);
    m_changes.deliverNow();
}

void ScanSettingsPresenter::scanTheseFolders()
{
    m_scans.startScan();
    // The button reads "Scanning…" as the scan starts.
    m_changes.deliverNow();
}

void ScanSettingsPresenter::deliver(ChangeCoalescer::Parts parts)
{
    // Starts from the last screen, so a part that isn't marked keeps its value. A scanning change
    // alone, for example, doesn't look up the suggestions again.
    ScanSettingsScreen screen = m_screen;
    if (parts & rootsPart)
        screen.roots = m_settings.scanRoots();
    if (parts & suggestionsPart)
        screen.suggestions = m_settings.suggestedScanRoots();
    // Must come after the roots: when a root is added, parts is 1 + 2 + 4 = 7, and the button has
    // to be judged by the new list. With scanningPart alone it uses the roots kept from before.
    if (parts & scanningPart)
        screen.scanButton = scanFoldersButtonState(hasUsableRoot(screen.roots), m_session.isScanning());
    if (parts & scanSettingsPart) {
        const ScanSettings &scan = m_settings.scanSettings();
        screen.recentActivityWindow = scan.recentActivityWindow;
        screen.recentActivityEnabled = scan.protectRecentlyActive;
    }
    m_screen = screen;
    Q_EMIT changed(m_screen, parts);
}

} // namespace tarnel
