#pragma once

// What the first-run flow shows: its step, and on the folder step the scan
// roots, the suggested home folders and whether "Start Scan" can start,
// from the settings store. Completing onboarding, the sample data and the
// first scan go to the scan actions. The developer-location switches bind
// to the settings store directly (settingsbinding.h's pattern).

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "config/scanroot.h"
#include "screens/settings/settingstexts.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace tarnel {

class ScanActions;
class SettingsStore;

enum class OnboardingStep { welcome, folders };

struct OnboardingScreen {
    OnboardingStep step = OnboardingStep::welcome;
    QList<ScanRoot> roots;
    // The home folders offered on the folder step, as last looked up.
    QList<QString> suggestions;
    StartScanButtonState start;

    bool operator==(const OnboardingScreen &) const = default;
};

class OnboardingPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnboardingPresenter)

public:
    OnboardingPresenter(SettingsStore &settings, ScanActions &scans, QObject *parent = nullptr);

    const OnboardingScreen &screen() const { return m_screen; }

    // Looks at the suggested folders on disk again: when the folder step is
    // shown, never while painting.
    void refreshSuggestions();

    // The flow's actions, as its steps call them.
    void chooseFolders();
    void addSuggestedLocations();
    void exploreSampleData();
    void back();
    // Completing onboarding comes first: the cover goes at once while the
    // scan runs, and a settings file that cannot be written starts nothing.
    void startFirstScan();
    void addRoot(const QString &folder);
    void removeRoot(const QUuid &id);

Q_SIGNALS:
    void changed(const tarnel::OnboardingScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    enum Part : ChangeCoalescer::Parts { rootsPart = 1, stepPart = 2 };

    void setStep(OnboardingStep step);
    void deliver(ChangeCoalescer::Parts parts);

    SettingsStore &m_settings;
    ScanActions &m_scans;
    // Inside our own completion: a failed save sets the flag back at once,
    // and the flow then stays where it is, with the banner.
    bool m_completing = false;
    OnboardingScreen m_screen;
    ChangeCoalescer m_changes;
};

// The first-run flow's presenter over the application's parts; the one
// place its reading list is written, for the window and the tests alike.
std::unique_ptr<OnboardingPresenter> makeOnboardingPresenter(const AppParts &parts);

} // namespace tarnel
