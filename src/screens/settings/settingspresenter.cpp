/*
 * Keeps the state of the Settings screen as a whole: the chosen category and the count and summary
 * of the ignore rules. It also owns the presenters of the Scan page and the rules sheet, which get
 * the same stores and session. Rule changes and category choices both end in deliver, which
 * rebuilds the screen and announces it.
 */
#include "screens/settings/settingspresenter.h"

#include "app/scanactions.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"

namespace tarnel {

SettingsPresenter::SettingsPresenter(SettingsStore &settings, IgnoreRuleStore &rules, ScanSessionController &session,
                                     ScanActions &scans, IgnoreActions &ignoreActions, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_rules(rules)
    , m_scans(scans)
    , m_scanPage(settings, session, scans)
    , m_rulesSheet(rules, session, ignoreActions)
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    m_changes.follow(&rules, &IgnoreRuleStore::rulesChanged);
    deliver(ChangeCoalescer::everything);
}

void SettingsPresenter::selectCategory(SettingsCategory category)
{
    // Choosing the current category again announces nothing.
    if (m_screen.category == category)
        return;
    m_screen.category = category;
    // The category lives in m_screen and not in a store, so no signal marks the change.
    m_changes.mark();
    m_changes.deliverNow();
}

void SettingsPresenter::resetOnboarding()
{
    // The demo is left before the stored flag is cleared, so listeners to the flag run after that
    // call.
    m_scans.leaveDemo();
    m_settings.setHasCompletedOnboarding(false);
}

void SettingsPresenter::deliver(ChangeCoalescer::Parts parts)
{
    SettingsScreen screen;
    // The new screen starts empty, so the category has to be carried over or it would fall back to
    // its default.
    screen.category = m_screen.category;
    const qsizetype count = m_rules.rules().size();
    // With no rules the count is absent rather than 0. With three rules, two of them enabled, it
    // is 3 and the summary is made from 3 and 2.
    screen.ignoreRuleCount = count > 0 ? std::optional<qsizetype>(count) : std::nullopt;
    screen.ignoreRulesSummary = ignoreRulesSummaryText(count, m_rules.enabledRules().size());
    m_screen = screen;
    Q_EMIT changed(m_screen, parts);
}

std::unique_ptr<SettingsPresenter> makeSettingsPresenter(const AppParts &parts)
{
    return std::make_unique<SettingsPresenter>(parts.settings, parts.ignoreRules, parts.scanSession, parts.scanActions,
                                               parts.ignoreActions);
}

} // namespace tarnel
