#pragma once

// What the Scan page of Settings shows: the scan roots, the quick-add
// suggestions, "Scan These Folders" and the recent-activity menu, from the
// settings store and the scan session. The page's switches bind to the
// store directly (settingsbinding.h).

#include "app/changecoalescer.h"
#include "config/scanroot.h"
#include "config/scansettings.h"
#include "screens/settings/settingstexts.h"

#include <QList>
#include <QObject>
#include <QString>

namespace tarnel {

class ScanActions;
class ScanSessionController;
class SettingsStore;

struct ScanSettingsScreen {
    QList<ScanRoot> roots;
    // The home folders offered as quick adds, as last looked up.
    QList<QString> suggestions;
    ScanFoldersButtonState scanButton;
    RecentActivityWindow recentActivityWindow = RecentActivityWindow::h24;
    // Off: the menu is disabled and dimmed, its value kept.
    bool recentActivityEnabled = true;

    bool operator==(const ScanSettingsScreen &) const = default;
};

class ScanSettingsPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanSettingsPresenter)

public:
    // What each delivery changed.
    enum Part : ChangeCoalescer::Parts { rootsPart = 1, suggestionsPart = 2, scanningPart = 4, scanSettingsPart = 8 };

    ScanSettingsPresenter(SettingsStore &settings, ScanSessionController &session, ScanActions &scans,
                          QObject *parent = nullptr);

    const ScanSettingsScreen &screen() const { return m_screen; }

    // Looks at the suggested folders on disk again: when the page is shown,
    // never while painting.
    void refreshSuggestions();

    void addRoot(const QString &folder);
    void removeRoot(const QUuid &id);
    void regrantRoot(const QUuid &id, const QString &folder);
    void setRecentActivityWindow(RecentActivityWindow window);
    void scanTheseFolders();

Q_SIGNALS:
    void changed(const tarnel::ScanSettingsScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    void deliver(ChangeCoalescer::Parts parts);

    SettingsStore &m_settings;
    ScanSessionController &m_session;
    ScanActions &m_scans;
    ScanSettingsScreen m_screen;
    ChangeCoalescer m_changes;
};

} // namespace tarnel
