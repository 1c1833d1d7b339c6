#include "kits/appkit/appmenu.h"

#include "kits/appkit/linknotice.h"
#include "kits/appkit/menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace orv {

const std::set<ORVAppMenuSection> &ORVAppMenuSections::defaultSections()
{
    static const std::set<ORVAppMenuSection> sections{ORVAppMenuSection::about, ORVAppMenuSection::updates,
                                                      ORVAppMenuSection::support};
    return sections;
}

const QList<ORVAppMenuSection> &ORVAppMenuSections::allCases()
{
    return tarnel::allCases<ORVAppMenuSection>();
}

QString ORVAppMenuSections::rawValue(ORVAppMenuSection section)
{
    return tarnel::rawValue(section);
}

std::optional<ORVAppMenuSection> ORVAppMenuSections::fromRawValue(const QString &raw)
{
    return tarnel::enumFromRawValue<ORVAppMenuSection>(raw);
}

ORVAppMenu::ORVAppMenu(ORVAppIdentity identity, AnyORVUpdateManager *updates, std::weak_ptr<ORVCommandActions> actions,
                       std::shared_ptr<ORVAppOpeningURLs> urlOpener, std::set<ORVAppMenuSection> sections)
    : m_identity(std::move(identity))
    , m_updates(updates)
    , m_actions(std::move(actions))
    , m_urlOpener(std::move(urlOpener))
    , m_sections(std::move(sections))
{
}

void ORVAppMenu::addTo(QMenu *menu) const
{
    if (!menu)
        return;
    const auto has = [this](ORVAppMenuSection section) { return m_sections.count(section) > 0; };
    const auto add = [menu](const QString &title, const char *name, auto onTrigger) {
        QAction *action = menu->addAction(title);
        action->setObjectName(QStringLiteral("ORVAppMenu.") + QLatin1StringView(name));
        QObject::connect(action, &QAction::triggered, action, onTrigger);
        return action;
    };
    const auto open = [opener = m_urlOpener](const QUrl &url) {
        if (opener && !opener->open(url))
            showLinkNotOpened(QApplication::activeWindow(), url);
    };

    bool firstGroup = false;
    if (has(ORVAppMenuSection::about)) {
        add(QStringLiteral("About ") + m_identity.productDisplayName(), "about", [weak = m_actions] {
            if (const std::shared_ptr<ORVCommandActions> actions = weak.lock())
                actions->openAbout();
        });
        firstGroup = true;
    }
    if (has(ORVAppMenuSection::updates)) {
        QPointer<AnyORVUpdateManager> updates = m_updates;
        QAction *check = add(QStringLiteral("Check for Updates\u2026"), "checkForUpdates", [updates] {
            if (updates)
                updates->checkForUpdates();
        });
        // Follows every value the manager publishes; the signal carries the
        // value before the manager stores it.
        check->setEnabled(updates && updates->canCheckForUpdates());
        if (updates)
            QObject::connect(updates, &AnyORVUpdateManager::canCheckForUpdatesChanged, check, &QAction::setEnabled);
        firstGroup = true;
    }
    if (firstGroup)
        menu->addSeparator();

    const ORVAppLinks &links = m_identity.links();
    add(m_identity.productDisplayName() + QStringLiteral(" Help"), "help",
        [open, url = links.supportURL()] { open(url); });
    if (has(ORVAppMenuSection::support)) {
        // Without an address that forms a mail link, the support page is the
        // way to reach the maker.
        const QUrl contact = links.contactEmailURL().value_or(links.supportURL());
        add(QStringLiteral("Contact Support"), "contactSupport", [open, contact] { open(contact); });
        add(QStringLiteral("Open Website"), "openWebsite", [open, url = links.websiteURL()] { open(url); });
    }
    if (has(ORVAppMenuSection::diagnostics)) {
        add(QStringLiteral("Copy Diagnostic Info"), "copyDiagnostics", [weak = m_actions] {
            if (const std::shared_ptr<ORVCommandActions> actions = weak.lock())
                actions->copyDiagnostics();
        });
    }
}

void ORVAppMenu::install(QMenuBar *menuBar) const
{
    if (menuBar)
        addTo(helpMenuOf(menuBar));
}

} // namespace orv
