#pragma once

// What the Settings screen shows, worked out from the stores it reads: the
// chosen category, the number of ignore rules beside their category and
// their summary on the Ignore Rules page. The Scan page and the ignore-rule
// sheet have presenters of their own, kept here so the screen is built
// from one object. The switch rows bind to the settings store directly
// (settingsbinding.h), as do the two stores' error banners: the view gets
// the stores from the parts, not from this presenter.

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "screens/settings/ignorerulespresenter.h"
#include "screens/settings/scansettingspresenter.h"
#include "screens/settings/settingstexts.h"

#include <QObject>

#include <optional>

#include <memory>

namespace tarnel {

class IgnoreActions;
class IgnoreRuleStore;
class ScanActions;
class ScanSessionController;
class SettingsStore;

struct SettingsScreen {
    SettingsCategory category = SettingsCategory::scan;
    // Beside "Ignore Rules" in the list; none without rules.
    std::optional<qsizetype> ignoreRuleCount;
    // The Ignore Rules page's line: "3 rules · 2 active".
    QString ignoreRulesSummary;

    bool operator==(const SettingsScreen &) const = default;
};

class SettingsPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPresenter)

public:
    SettingsPresenter(SettingsStore &settings, IgnoreRuleStore &rules, ScanSessionController &session,
                      ScanActions &scans, IgnoreActions &ignoreActions, QObject *parent = nullptr);

    const SettingsScreen &screen() const { return m_screen; }
    ScanSettingsPresenter &scanPage() { return m_scanPage; }
    IgnoreRulesPresenter &ignoreRulesSheet() { return m_rulesSheet; }

    // Shown at once: the page follows the click in the same turn.
    void selectCategory(SettingsCategory category);
    // "Reset Onboarding" confirmed: the sample data is left and the
    // first-run flow shows again; roots and settings are kept.
    void resetOnboarding();

Q_SIGNALS:
    void changed(const tarnel::SettingsScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    void deliver(ChangeCoalescer::Parts parts);

    SettingsStore &m_settings;
    IgnoreRuleStore &m_rules;
    ScanActions &m_scans;
    ScanSettingsPresenter m_scanPage;
    IgnoreRulesPresenter m_rulesSheet;
    SettingsScreen m_screen;
    ChangeCoalescer m_changes;
};

// The Settings' presenter over the application's parts; the one place its
// reading list is written, for the window and the tests alike.
std::unique_ptr<SettingsPresenter> makeSettingsPresenter(const AppParts &parts);

} // namespace tarnel
