/*
 * Writes, reads and filters the scan settings by walking scanSettingFields, so that table decides
 * which members take part. Each field's type picks its JSON form at compile time.
 */
#include "config/scansettings.h"

#include <type_traits>

namespace tarnel {

namespace {

template <typename T>
Result<std::optional<T>> readScanSetting(const JsonRecord &record, const QString &key)
{
    if constexpr (std::is_same_v<T, bool>)
        return optionalBool(record, key);
    else
        return optionalEnum<T>(record, key);
}

template <typename T>
QJsonValue scanSettingJson(T value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value;
    else
        return toJson(value);
}

} // namespace

QJsonObject toJson(const ScanSettings &settings)
{
    QJsonObject object;
    forEachScanSettingField(
        [&](const auto &field) { object.insert(field.keyText(), scanSettingJson(settings.*field.member)); });
    return object;
}

Result<ScanSettings> scanSettingsFromJson(const JsonRecord &record)
{
    ScanSettings settings;
    std::optional<QString> error;
    forEachScanSettingField([&](const auto &field) {
        // This leaves the lambda for one field only; the walk goes on, but the first error stays
        // and nothing more is read.
        if (error)
            return;
        using T = std::remove_cvref_t<decltype(settings.*field.member)>;
        // The result has two layers: an error ends the reading, while an empty optional leaves the
        // member's default in place.
        const Result<std::optional<T>> value = readScanSetting<T>(record, field.keyText());
        if (!value)
            error = value.error();
        else if (*value)
            settings.*field.member = **value;
    });
    if (error)
        return fail(*error);
    return settings;
}

ScanSettings offeredScanSettings(ScanSettings settings, const platform::DeveloperCategories &categories)
{
    forEachScanSettingField([&](const auto &field) {
        // Tested at compile time, because false cannot be assigned to the window's enum. Switches
        // without a category are left alone, and no switch is ever turned on here.
        if constexpr (isScanSwitch<decltype(field)>) {
            if (field.category && !(categories.*field.category).offered)
                settings.*field.member = false;
        }
    });
    return settings;
}

} // namespace tarnel
