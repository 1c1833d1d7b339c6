#include "screens/settings/settingsbinding.h"

#include "widgets/apptheme.h"
#include "widgets/layoutbuilder.h"

#include <QBoxLayout>

namespace tarnel {

SettingToggleRow *boundSwitchRow(SettingsStore &settings, const ScanSettingField<bool> &field,
                                 const SettingTexts &texts)
{
    auto *row = new SettingToggleRow(texts.title, texts.detail, texts.badge,
                                     QString::fromLatin1(field.display.objectName));
    const auto member = field.member;
    row->setOn(settings.scanSettings().*member);
    QObject::connect(row, &SettingToggleRow::toggled, &settings,
                     [&settings, member](bool on) { settings.setScanSetting(member, on); });
    QObject::connect(&settings, &SettingsStore::scanSettingsChanged, row,
                     [row, member](const ScanSettings &changed) { row->setOn(changed.*member); });
    return row;
}

SettingToggleRow *boundSwitchRow(SettingsStore &settings, const GeneralSettingField &field)
{
    const SettingTexts texts = settingTexts(field.display);
    auto *row = new SettingToggleRow(texts.title, texts.detail, texts.badge,
                                     QString::fromLatin1(field.display.objectName));
    const auto member = field.member;
    row->setOn(settings.generalSettings().*member);
    QObject::connect(row, &SettingToggleRow::toggled, &settings,
                     [&settings, member](bool on) { settings.setGeneralSetting(member, on); });
    QObject::connect(&settings, &SettingsStore::generalSettingsChanged, row,
                     [row, member](const GeneralSettings &changed) { row->setOn(changed.*member); });
    return row;
}

void addSettingRows(QBoxLayout *column, SettingsStore &settings, SettingPlace place, const SettingMenuRow &menuRow,
                    const platform::DeveloperCategories &categories)
{
    forEachScanSettingField([&](const auto &field) {
        if (field.display.place != place)
            return;
        if constexpr (isScanSwitch<decltype(field)>) {
            if (!field.category)
                column->addWidget(boundSwitchRow(settings, field, settingTexts(field.display)));
            else if ((categories.*field.category).offered)
                column->addWidget(boundSwitchRow(settings, field, settingTexts(categories.*field.category)));
        } else {
            column->addWidget(menuRow(field));
        }
    });
    for (const GeneralSettingField &field : generalSettingFields) {
        if (field.display.place == place)
            column->addWidget(boundSwitchRow(settings, field));
    }
}

QBoxLayout *settingRowsColumn(SettingsStore &settings, SettingPlace place, const SettingMenuRow &menuRow)
{
    QBoxLayout *column = layouting::Column{layouting::Spacing{AppLayout::rowSpacing}}.build();
    addSettingRows(column, settings, place, menuRow);
    return column;
}

} // namespace tarnel
