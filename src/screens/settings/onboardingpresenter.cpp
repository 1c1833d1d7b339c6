/*
 * Runs the onboarding flow: the current step, the chosen and suggested folders and the state of
 * the start button. Actions change the settings or the step and then ask the coalescer to deliver
 * at once; deliver() reads the folders again only when the roots part is marked, and emits the
 * whole screen. While the flow is being completed, m_completing keeps changes of the completion
 * setting from sending it back to the welcome step.
 */
#include "screens/settings/onboardingpresenter.h"

#include "app/scanactions.h"
#include "config/settingsstore.h"

#include <QScopedValueRollback>

namespace tarnel {

OnboardingPresenter::OnboardingPresenter(SettingsStore &settings, ScanActions &scans, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_scans(scans)
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    m_changes.follow(&settings, &SettingsStore::scanRootsChanged, rootsPart);
    // The window keeps this flow under its cover; after "Reset Onboarding"
    // it starts again from the welcome step, before the cover shows it.
    connect(&settings, &SettingsStore::hasCompletedOnboardingChanged, this, [this](bool completed) {
        if (completed || m_completing)
            return;
        setStep(OnboardingStep::welcome);
    });
    deliver(ChangeCoalescer::everything);
}

void OnboardingPresenter::refreshSuggestions()
{
    // Read here because only the step part is marked below, and deliver() looks suggestions up
    // just for the roots part.
    m_screen.suggestions = m_settings.suggestedScanRoots();
    m_changes.mark(stepPart);
    m_changes.deliverNow();
}

void OnboardingPresenter::chooseFolders()
{
    setStep(OnboardingStep::folders);
}

void OnboardingPresenter::addSuggestedLocations()
{
    for (const QString &folder : m_settings.suggestedScanRoots())
        m_settings.addScanRoot(folder);
    setStep(OnboardingStep::folders);
}

void OnboardingPresenter::exploreSampleData()
{
    const QScopedValueRollback guard(m_completing, true);
    m_scans.exploreSampleData();
}

void OnboardingPresenter::back()
{
    setStep(OnboardingStep::welcome);
}

void OnboardingPresenter::startFirstScan()
{
    bool completed = false;
    {
        // The guard covers only the completion and is restored before the scan starts. If
        // completion reports false, no scan is started and the step stays as it is.
        const QScopedValueRollback guard(m_completing, true);
        completed = m_scans.completeOnboarding();
    }
    if (completed)
        m_scans.startScan();
}

void OnboardingPresenter::addRoot(const QString &folder)
{
    m_settings.addScanRoot(folder);
    m_changes.deliverNow();
}

void OnboardingPresenter::removeRoot(const QUuid &id)
{
    m_settings.removeScanRoot(id);
    m_changes.deliverNow();
}

void OnboardingPresenter::setStep(OnboardingStep step)
{
    m_screen.step = step;
    m_changes.mark(stepPart);
    m_changes.deliverNow();
}

void OnboardingPresenter::deliver(ChangeCoalescer::Parts parts)
{
    if (parts & rootsPart) {
        m_screen.roots = m_settings.scanRoots();
        // The suggestions leave out folders already chosen: looked up again
        // whenever the roots change.
        m_screen.suggestions = m_settings.suggestedScanRoots();
        // Derived from the roots just read, so it must follow them; having roots is not enough,
        // one must be usable.
        m_screen.start = startScanButtonState(hasUsableRoot(m_screen.roots));
    }
    Q_EMIT changed(m_screen, parts);
}

std::unique_ptr<OnboardingPresenter> makeOnboardingPresenter(const AppParts &parts)
{
    return std::make_unique<OnboardingPresenter>(parts.settings, parts.scanActions);
}

} // namespace tarnel
