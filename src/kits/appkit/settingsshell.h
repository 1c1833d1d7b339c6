#pragma once

#include "base/enumtable.h"
#include "kits/appkit/diagnostics.h"
#include "kits/appkit/identity.h"
#include "kits/appkit/updatemanager.h"

#include <QTabWidget>

#include <array>
#include <optional>
#include <set>

namespace orv {

// The panes a settings window built on the kit can show. "general" has no
// pane of the kit's own.
enum class ORVSettingsSection { general, updates, support, about, diagnostics };

} // namespace orv

// Raw value, and the tab's title and symbol for the sections that have one.
template <>
struct tarnel::EnumTable<orv::ORVSettingsSection> {
    static constexpr const char *noun = "settings section";
    static constexpr EnumRow<orv::ORVSettingsSection> rows[] = {
        {orv::ORVSettingsSection::general, "general"},
        {orv::ORVSettingsSection::updates, "updates", "Updates", "arrow.down.circle"},
        {orv::ORVSettingsSection::support, "support", "Support", "lifepreserver"},
        {orv::ORVSettingsSection::about, "about", "About", "info.circle"},
        {orv::ORVSettingsSection::diagnostics, "diagnostics", "Diagnostics", "stethoscope"},
    };
};
static_assert(tarnel::enumTableIsComplete<orv::ORVSettingsSection>(5));

namespace orv {

struct ORVSettingsSections {
    ORVSettingsSections() = delete;
    static const std::set<ORVSettingsSection> &defaultSections(); // updates, support, about
    static const QList<ORVSettingsSection> &allCases();
    static QString rawValue(ORVSettingsSection section);
    // Exactly the raw values, letter case included.
    static std::optional<ORVSettingsSection> fromRawValue(const QString &raw);
};

// The kit's panes as tabs, in a fixed order whatever order the set was built
// in: Updates, Support, About, and Diagnostics when a record was given. Tab
// pages are named "ORVAppSettingsView." + the section's raw value.
class ORVAppSettingsView final : public QTabWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVAppSettingsView)
public:
    static constexpr QSize kMinimumSize{480, 360};

    ORVAppSettingsView(const ORVAppIdentity &identity, AnyORVUpdateManager *updates,
                       const std::optional<ORVAppDiagnostics> &diagnostics,
                       const std::set<ORVSettingsSection> &sections, QWidget *parent = nullptr);
};

} // namespace orv
