#pragma once

// A settings switch described once (texts, object name, and the scan setting
// or the store's getter, setter and change signal) and bound both ways: a
// flip writes the setting, the store's signal moves the switch without
// writing back.

#include "config/settingsstore.h"
#include "screens/settings/settingsrows.h"

#include <optional>

namespace tarnel {

struct SettingSwitch {
    const char *title;
    const char *detail;
    const char *badge; // null: none
    const char *objectName;
    bool ScanSettings::*scanSetting; // null: a setting of the store's own, below
    bool (SettingsStore::*get)() const = nullptr;
    void (SettingsStore::*set)(bool) = nullptr;
    void (SettingsStore::*changed)(bool) = nullptr;
};

inline SettingToggleRow *boundSwitchRow(SettingsStore &settings, const SettingSwitch &spec)
{
    auto *row = new SettingToggleRow(QString::fromUtf8(spec.title), QString::fromUtf8(spec.detail),
                                     spec.badge ? std::optional<QString>(QString::fromUtf8(spec.badge)) : std::nullopt,
                                     QString::fromLatin1(spec.objectName));
    if (const auto member = spec.scanSetting) {
        row->setOn(settings.scanSettings().*member);
        QObject::connect(row, &SettingToggleRow::toggled, &settings,
                         [&settings, member](bool on) { settings.setScanSetting(member, on); });
        QObject::connect(&settings, &SettingsStore::scanSettingsChanged, row,
                         [row, member](const ScanSettings &changed) { row->setOn(changed.*member); });
        return row;
    }
    row->setOn((settings.*spec.get)());
    QObject::connect(row, &SettingToggleRow::toggled, &settings,
                     [&settings, set = spec.set](bool on) { (settings.*set)(on); });
    QObject::connect(&settings, spec.changed, row, &SettingToggleRow::setOn);
    return row;
}

} // namespace tarnel
