#pragma once

// A settings switch bound both ways to the store: a flip writes the setting,
// the store's signal moves the switch without writing back. The rows bind
// to SettingsStore directly (each row is its own small view of one stored
// value); their texts come from settingstexts.

#include "config/settingsstore.h"
#include "screens/settings/settingsrows.h"
#include "screens/settings/settingstexts.h"

namespace tarnel {

// The setting a switch shows: a scan setting, or a setting of the store's
// own through its getter, setter and change signal.
struct SettingSwitch {
    const char *objectName;
    bool ScanSettings::*scanSetting; // null: a setting of the store's own, below
    bool (SettingsStore::*get)() const = nullptr;
    void (SettingsStore::*set)(bool) = nullptr;
    void (SettingsStore::*changed)(bool) = nullptr;
};

inline SettingToggleRow *boundSwitchRow(SettingsStore &settings, const SettingTexts &texts, const SettingSwitch &spec)
{
    auto *row = new SettingToggleRow(texts.title, texts.detail, texts.badge, QString::fromLatin1(spec.objectName));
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
