#pragma once

#include "kits/appkit/identity.h"
#include "kits/appkit/supportactions.h"

#include <QString>

#include <memory>

class QMenu;
class QMenuBar;

namespace orv {

// The product's help commands: its help (the support page), its website and,
// with a contact address, a support e-mail. Actions are named
// "ORVHelpMenu.help", ".website" and ".contact".
class ORVHelpMenu {
public:
    ORVHelpMenu(ORVAppIdentity identity, std::shared_ptr<ORVAppOpeningURLs> urlOpener);

    // Appends the commands to the given menu, usually the Help menu.
    void addTo(QMenu *menu) const;

private:
    ORVAppIdentity m_identity;
    std::shared_ptr<ORVAppOpeningURLs> m_urlOpener;
};

// A standard Edit menu (Cut, Copy, Paste, Select All) with the standard key
// sequences, whose commands go to the widget that has the keyboard focus.
struct ORVStandardEditMenu {
    ORVStandardEditMenu() = delete;

    // The object name that marks the kit's Edit menu.
    static QString itemIdentifier() { return QStringLiteral("ORVStandardEditMenu"); }

    // Appends the Edit menu after every menu already in the bar, once: a bar
    // that already holds the marked menu is left as it is.
    static void install(QMenuBar *menuBar);
};

// The menu bar's Help menu, made when the bar has none.
QMenu *helpMenuOf(QMenuBar *menuBar);

// A menu's title in the bar, its first letter the Alt key that opens it, as
// Linux and Windows desktops expect; the bar's menus start with different
// letters. A macOS menu bar has no mnemonics: there the title is the name.
QString menuBarTitle(const QString &name);

// A menu item's title with `accessKey` as its access key, the letter that
// picks the item in its open menu, as GNOME and KDE menus have: marked where
// a word of the name starts with it, else where the name first has it; a
// name without the letter has none. Any "&" of the name stays a character.
// Like the bar's titles, a macOS item keeps its name as it stands.
QString menuItemTitle(const QString &name, QChar accessKey);

} // namespace orv
