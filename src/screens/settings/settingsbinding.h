#pragma once

// A settings switch described once (texts, object name, getter, setter and
// change signal) and bound both ways: a flip writes the setting, the store's
// signal moves the switch without writing back.

#include "config/settingsstore.h"
#include "screens/settings/settingsrows.h"

#include <optional>

namespace tarnel {

struct SettingSwitch {
    const char *title;
    const char *detail;
    const char *badge; // null: none
    const char *objectName;
    bool (SettingsStore::*get)() const;
    void (SettingsStore::*set)(bool);
    void (SettingsStore::*changed)(bool);
};

inline SettingToggleRow *boundSwitchRow(SettingsStore &settings, const SettingSwitch &spec)
{
    auto *row = new SettingToggleRow(QString::fromUtf8(spec.title), QString::fromUtf8(spec.detail),
                                     spec.badge ? std::optional<QString>(QString::fromUtf8(spec.badge)) : std::nullopt,
                                     QString::fromLatin1(spec.objectName));
    row->setOn((settings.*spec.get)());
    QObject::connect(row, &SettingToggleRow::toggled, &settings,
                     [&settings, set = spec.set](bool on) { (settings.*set)(on); });
    QObject::connect(&settings, spec.changed, row, &SettingToggleRow::setOn);
    return row;
}

} // namespace tarnel
