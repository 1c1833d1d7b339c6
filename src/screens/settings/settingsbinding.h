#pragma once

// The settings' switches bound both ways to the store: a flip writes the
// setting, the store's signal moves the switch without writing back. The
// switches bind to SettingsStore directly (each is its own small view of one
// stored value), in Settings and in the first run alike; what each shows,
// and where, is said by the setting's row in scanSettingFields or
// generalSettingFields.

#include "config/settingsstore.h"
#include "screens/settings/settingsrows.h"
#include "screens/settings/settingstexts.h"

#include <functional>

class QBoxLayout;

namespace tarnel {

class ToggleSwitch;

// Shows the setting's value on `toggle` and keeps the two together: the
// user's flip writes the setting, and the store's change moves the switch
// without reporting a flip.
void bindSwitch(ToggleSwitch *toggle, SettingsStore &settings, bool ScanSettings::*member);
void bindSwitch(ToggleSwitch *toggle, SettingsStore &settings, bool GeneralSettings::*member);

SettingToggleRow *boundSwitchRow(SettingsStore &settings, const ScanSettingField<bool> &field,
                                 const SettingTexts &texts);
SettingToggleRow *boundSwitchRow(SettingsStore &settings, const GeneralSettingField &field);

// Makes the row of a scan setting that is chosen from a menu.
using SettingMenuRow = std::function<QWidget *(const ScanSettingField<RecentActivityWindow> &field)>;

// Adds to `column` the row of every setting that Settings shows at `place`,
// in the order of their tables, the scan settings before the store's own. A
// developer location that `categories` does not offer is left out.
void addSettingRows(QBoxLayout *column, SettingsStore &settings, SettingPlace place, const SettingMenuRow &menuRow = {},
                    const platform::DeveloperCategories &categories = platform::platformTables().developerCategories);
// The same rows as a column of their own, spaced as a page spaces its rows,
// for a page that sets other rows between them.
QBoxLayout *settingRowsColumn(SettingsStore &settings, SettingPlace place, const SettingMenuRow &menuRow = {});

} // namespace tarnel
