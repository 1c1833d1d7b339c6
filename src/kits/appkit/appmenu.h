#pragma once

#include "base/enumtable.h"
#include "kits/appkit/identity.h"
#include "kits/appkit/supportactions.h"
#include "kits/appkit/updatemanager.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <set>

class QMenu;
class QMenuBar;

namespace orv {

enum class ORVAppMenuSection { about, updates, support, diagnostics };

} // namespace orv

template <>
struct tarnel::EnumTable<orv::ORVAppMenuSection> {
    static constexpr const char *noun = "menu section";
    static constexpr EnumRow<orv::ORVAppMenuSection> rows[] = {
        {orv::ORVAppMenuSection::about, "about"},
        {orv::ORVAppMenuSection::updates, "updates"},
        {orv::ORVAppMenuSection::support, "support"},
        {orv::ORVAppMenuSection::diagnostics, "diagnostics"},
    };
};
static_assert(tarnel::enumTableIsComplete<orv::ORVAppMenuSection>(4));

namespace orv {

struct ORVAppMenuSections {
    ORVAppMenuSections() = delete;
    static const std::set<ORVAppMenuSection> &defaultSections(); // about, updates, support
    static const QList<ORVAppMenuSection> &allCases();
    static QString rawValue(ORVAppMenuSection section);
    static std::optional<ORVAppMenuSection> fromRawValue(const QString &raw);
};

// The application's side of the menu: the commands that need its own
// objects. The menu holds it weakly.
class ORVCommandActions {
public:
    virtual ~ORVCommandActions() = default;
    virtual void openAbout() = 0;
    virtual void openUpdates() = 0;
    virtual void openSupport() = 0;
    virtual void copyDiagnostics() = 0;
};

// The kit's menu commands. Without a global application menu on Linux, both
// groups go into the Help menu: first About and "Check for Updates…", then
// the help item, "Contact Support", "Open Website" and "Copy Diagnostic
// Info". Actions are named "ORVAppMenu.about", ".checkForUpdates", ".help",
// ".contactSupport", ".openWebsite" and ".copyDiagnostics".
class ORVAppMenu {
public:
    ORVAppMenu(ORVAppIdentity identity, AnyORVUpdateManager *updates, std::weak_ptr<ORVCommandActions> actions,
               std::shared_ptr<ORVAppOpeningURLs> urlOpener, std::set<ORVAppMenuSection> sections);

    // Appends the commands to the given menu.
    void addTo(QMenu *menu) const;
    // Appends them to the bar's Help menu, made when there is none.
    void install(QMenuBar *menuBar) const;

private:
    ORVAppIdentity m_identity;
    QPointer<AnyORVUpdateManager> m_updates;
    std::weak_ptr<ORVCommandActions> m_actions;
    std::shared_ptr<ORVAppOpeningURLs> m_urlOpener;
    std::set<ORVAppMenuSection> m_sections;
};

} // namespace orv
