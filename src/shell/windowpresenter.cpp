/*
 * Keeps a WindowScreen value in step with the stores it is derived from. Store signals mark parts
 * in the coalescer, whose delivery rebuilds the whole value and emits it with those parts. The
 * frame's intents write to the stores and never touch the value directly, so a change comes back
 * by the same route whoever made it.
 */
#include "shell/windowpresenter.h"

#include "app/navigation.h"
#include "app/scanactions.h"
#include "config/settingsstore.h"

namespace tarnel {

WindowPresenter::WindowPresenter(const SettingsStore &settings, Navigation &navigation, CleanRun &cleanRun,
                                 ScanActions &scans, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_navigation(navigation)
    , m_cleanRun(cleanRun)
    , m_scans(scans)
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    // The detail screen is derived from the section as well as the clean result, so a section
    // change marks both parts.
    m_changes.follow(&navigation, &Navigation::selectedSectionChanged, sectionPart | detailPart);
    m_changes.follow(&cleanRun, &CleanRun::cleanResultChanged, detailPart);
    m_changes.follow(&cleanRun, &CleanRun::cleanNoticeChanged, noticePart);
    m_changes.follow(&settings, &SettingsStore::hasCompletedOnboardingChanged, onboardingPart);
    // Filled once here, so screen() is right before any signal has arrived.
    m_screen = workedOut();
}

WindowScreen WindowPresenter::workedOut() const
{
    WindowScreen screen;
    screen.section = m_navigation.selectedSection();
    screen.detail = detailScreenFor(m_cleanRun.cleanResult().has_value(), screen.section);
    screen.notice = m_cleanRun.cleanNotice();
    screen.showsOnboarding = !m_settings.hasCompletedOnboarding();
    return screen;
}

void WindowPresenter::deliver(ChangeCoalescer::Parts parts)
{
    // Stored before the signal, so a slot that calls screen() sees the value it was handed.
    m_screen = workedOut();
    Q_EMIT changed(m_screen, parts);
}

void WindowPresenter::chooseSection(AppSection section)
{
    m_navigation.setSelectedSection(section);
}

void WindowPresenter::dismissNotice()
{
    m_cleanRun.setCleanNotice(std::nullopt);
}

QFuture<void> WindowPresenter::start()
{
    return m_scans.start();
}

std::unique_ptr<WindowPresenter> makeWindowPresenter(const AppParts &parts)
{
    return std::make_unique<WindowPresenter>(parts.settings, parts.navigation, parts.cleanRun, parts.scanActions);
}

} // namespace tarnel
