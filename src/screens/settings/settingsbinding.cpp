/*
 * Ties toggle switches to boolean fields of the settings store and builds the rows that hold them.
 * A row is made from its field's texts, then its switch is bound by a pointer to the struct
 * member, so one template serves both the scan and the general settings. addSettingRows walks the
 * two field tables and picks the rows for a place; settingRowsColumn wraps the result in a column
 * of its own.
 */
#include "screens/settings/settingsbinding.h"

#include "widgets/apptheme.h"
#include "widgets/layoutbuilder.h"
#include "widgets/toggleswitch.h"

#include <QBoxLayout>
#include <QSignalBlocker>

namespace tarnel {

namespace {

// The first value is set before connecting, so showing it isn't taken for a flip. The switch and
// the store are the context objects of the two connections, so Qt drops a connection when either
// end is destroyed. `current` is read just once, and later values come with the signal.
template <typename Values>
void bindTo(ToggleSwitch *toggle, SettingsStore &settings, bool Values::*member, const Values &current,
            void (SettingsStore::*write)(bool Values::*, bool), void (SettingsStore::*changed)(const Values &))
{
    toggle->setChecked(current.*member);
    QObject::connect(toggle, &ToggleSwitch::toggled, &settings,
                     [&settings, member, write](bool on) { (settings.*write)(member, on); });
    QObject::connect(&settings, changed, toggle, [toggle, member](const Values &values) {
        // A flip writes the store, whose signal comes back here; blocking the switch's signals
        // ends the round instead of writing again.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(values.*member);
        toggle->update();
    });
}

} // namespace

void bindSwitch(ToggleSwitch *toggle, SettingsStore &settings, bool ScanSettings::*member)
{
    // The change signal carries the whole struct, so a switch is also set again when another field
    // of the same group changes.
    bindTo(toggle, settings, member, settings.scanSettings(), &SettingsStore::setScanSetting,
           &SettingsStore::scanSettingsChanged);
}

void bindSwitch(ToggleSwitch *toggle, SettingsStore &settings, bool GeneralSettings::*member)
{
    bindTo(toggle, settings, member, settings.generalSettings(), &SettingsStore::setGeneralSetting,
           &SettingsStore::generalSettingsChanged);
}

// The texts are passed in rather than looked up, because a developer category brings its own in
// place of the field's.
SettingToggleRow *boundSwitchRow(SettingsStore &settings, const ScanSettingField<bool> &field,
                                 const SettingTexts &texts)
{
    auto *row = new SettingToggleRow(texts.title, texts.detail, texts.badge,
                                     QString::fromLatin1(field.display.objectName));
    bindSwitch(row->toggle(), settings, field.member);
    return row;
}

SettingToggleRow *boundSwitchRow(SettingsStore &settings, const GeneralSettingField &field)
{
    const SettingTexts texts = settingTexts(field.display);
    auto *row = new SettingToggleRow(texts.title, texts.detail, texts.badge,
                                     QString::fromLatin1(field.display.objectName));
    bindSwitch(row->toggle(), settings, field.member);
    return row;
}

void addSettingRows(QBoxLayout *column, SettingsStore &settings, SettingPlace place, const SettingMenuRow &menuRow,
                    const platform::DeveloperCategories &categories)
{
    forEachScanSettingField([&](const auto &field) {
        if (field.display.place != place)
            return;
        // Decided at compile time, because the two kinds of field have different value types and
        // boundSwitchRow accepts just bool ones. A switch without a category is added
        // unconditionally; one with a category needs it offered.
        if constexpr (isScanSwitch<decltype(field)>) {
            if (!field.category)
                column->addWidget(boundSwitchRow(settings, field, settingTexts(field.display)));
            else if ((categories.*field.category).offered)
                column->addWidget(boundSwitchRow(settings, field, settingTexts(categories.*field.category)));
        } else {
            // An empty std::function throws when called, so a place that holds a menu field must
            // be given a menuRow. The empty default suits places with switches alone.
            column->addWidget(menuRow(field));
        }
    });
    for (const GeneralSettingField &field : generalSettingFields) {
        if (field.display.place == place)
            column->addWidget(boundSwitchRow(settings, field));
    }
}

// Uses the platform's own developer categories, the default of addSettingRows. The column has no
// parent yet, so the caller must put it into a layout.
QBoxLayout *settingRowsColumn(SettingsStore &settings, SettingPlace place, const SettingMenuRow &menuRow)
{
    QBoxLayout *column = layouting::Column{layouting::Spacing{AppLayout::rowSpacing}}.build();
    addSettingRows(column, settings, place, menuRow);
    return column;
}

} // namespace tarnel
