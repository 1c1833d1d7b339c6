/*
 * Builds the kit's Help commands and Edit menu on Qt menus and places the access-key markers in
 * their titles. Help entries carry their link and a share of the opener, so they keep working
 * after the ORVHelpMenu that added them is gone. Edit entries hold just a slot name and look up
 * the focus widget when triggered. Both the Edit menu and the Help menu are recognised later by
 * object name, so changing those names changes whether a second menu is added.
 */
#include "kits/appkit/menus.h"

#include "kits/appkit/linknotice.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace orv {

namespace {

QString helpMenuText(const char *text)
{
    return QString::fromUtf8(text);
}

// Sends an editing command to the focus widget when it has the slot (line
// and text editors, spin boxes); anything else ignores it.
void sendToFocusWidget(const char *slot)
{
    if (QWidget *focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, slot);
}

} // namespace

ORVHelpMenu::ORVHelpMenu(ORVAppIdentity identity, std::shared_ptr<ORVAppOpeningURLs> urlOpener)
    : m_identity(std::move(identity))
    , m_urlOpener(std::move(urlOpener))
{
}

void ORVHelpMenu::addTo(QMenu *menu) const
{
    if (!menu)
        return;
    const auto add = [&](const QString &title, const QUrl &url, const char *name) {
        QAction *action = menu->addAction(title);
        action->setObjectName(QStringLiteral("ORVHelpMenu.") + QLatin1StringView(name));
        // The action is also the context object, so the connection ends when the action is
        // deleted. Without an opener the entry does nothing; the notice appears only after an
        // opener was tried and returned false.
        QObject::connect(action, &QAction::triggered, action, [opener = m_urlOpener, url] {
            if (opener && !opener->open(url))
                showLinkNotOpened(QApplication::activeWindow(), url);
        });
    };
    const ORVAppLinks &links = m_identity.links();
    add(helpMenuText("%1 Help").arg(m_identity.productDisplayName()), links.supportURL(), "help");
    add(helpMenuText("Open Website"), links.websiteURL(), "website");
    if (const std::optional<QUrl> mail = links.contactEmailURL())
        add(helpMenuText("Contact Support"), *mail, "contact");
}

QMenu *helpMenuOf(QMenuBar *menuBar)
{
    const QList<QAction *> actions = menuBar->actions();
    for (QAction *action : actions) {
        QMenu *menu = action->menu();
        // Markers are stripped before comparing, so a menu titled "&Help" that was made elsewhere
        // without the object name is reused instead of being doubled.
        if (menu && (menu->objectName() == u"help" || QString(menu->title()).remove(u'&') == u"Help"))
            return menu;
    }
    QMenu *help = menuBar->addMenu(menuBarTitle(QStringLiteral("Help")));
    help->setObjectName(QStringLiteral("help"));
    return help;
}

QString menuBarTitle(const QString &name)
{
#ifdef Q_OS_MACOS
    // Qt's Cocoa menus drop the marker too; without it the title is the
    // name as it stands, whatever a Qt version does with it.
    return name;
#else
    // The name's own ampersands are doubled before the marker goes in front; the other order would
    // double the marker as well. "R&D" becomes "&R&&D".
    QString escaped = name;
    escaped.replace(u'&', QStringLiteral("&&"));
    return u'&' + escaped;
#endif
}

QString menuItemTitle(const QString &name, QChar accessKey)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(accessKey);
    return name;
#else
    // Finds the marked position, -1 while there is none. A match inside a word is kept only as a
    // fallback, and the first match at a word start ends the search: for "Save As" and 'a', index
    // 1 is noted, then index 5 replaces it, giving "Save &As".
    qsizetype at = -1;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i).toCaseFolded() != accessKey.toCaseFolded())
            continue;
        if (i == 0 || !name.at(i - 1).isLetterOrNumber()) {
            at = i;
            break;
        }
        if (at < 0)
            at = i;
    }
    QString title;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // An index of -1 never equals i, so a name without the letter gets no marker. The marker
        // goes before its character, and an ampersand of the name is doubled after it: "R&D" with
        // 'd' becomes "R&&&D".
        if (i == at)
            title += u'&';
        title += name.at(i);
        if (name.at(i) == u'&')
            title += u'&';
    }
    return title;
#endif
}

void ORVStandardEditMenu::install(QMenuBar *menuBar)
{
    if (!menuBar)
        return;
    const QList<QAction *> actions = menuBar->actions();
    for (QAction *action : actions) {
        if (action->menu() && action->menu()->objectName() == itemIdentifier())
            return;
    }
    // Adding an existing QMenu to a bar does not transfer ownership, so the bar is made its parent
    // here and deletes it.
    auto *edit = new QMenu(menuBarTitle(QStringLiteral("Edit")), menuBar);
    edit->setObjectName(itemIdentifier());
    struct Command {
        const char *title;
        QKeySequence::StandardKey key;
        const char *slot;
    };
    // The entry with a null title stands for the separator and has no slot.
    const Command commands[] = {
        {"Cut", QKeySequence::Cut, "cut"},
        {"Copy", QKeySequence::Copy, "copy"},
        {"Paste", QKeySequence::Paste, "paste"},
        {nullptr, QKeySequence::UnknownKey, nullptr},
        {"Select All", QKeySequence::SelectAll, "selectAll"},
    };
    for (const Command &command : commands) {
        if (!command.title) {
            edit->addSeparator();
            continue;
        }
        QAction *action = edit->addAction(QString::fromLatin1(command.title));
        action->setObjectName(QStringLiteral("ORVStandardEditMenu.") + QLatin1StringView(command.slot));
        action->setShortcut(QKeySequence(command.key));
        // Capturing the bare pointer is enough: it points to a string literal, which outlives the
        // local table.
        QObject::connect(action, &QAction::triggered, action, [slot = command.slot] { sendToFocusWidget(slot); });
    }
    menuBar->addMenu(edit);
}

} // namespace orv
