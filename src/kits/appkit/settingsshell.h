#pragma once

#include "kits/appkit/diagnostics.h"
#include "kits/appkit/identity.h"
#include "kits/appkit/updatemanager.h"

#include <QPointer>
#include <QTabWidget>

#include <array>
#include <optional>
#include <set>

namespace orv {

// The panes a settings window built on the kit can show. "general" has no
// pane of the kit's own.
enum class ORVSettingsSection { general, updates, support, about, diagnostics };

struct ORVSettingsSections {
    ORVSettingsSections() = delete;
    static const std::set<ORVSettingsSection> &defaultSections(); // updates, support, about
    static const std::array<ORVSettingsSection, 5> &allCases();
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
                       const std::optional<ORVAppDiagnostics> &diagnostics, const std::set<ORVSettingsSection> &sections,
                       QWidget *parent = nullptr);

private:
    QPointer<AnyORVUpdateManager> m_updates;
};

} // namespace orv
