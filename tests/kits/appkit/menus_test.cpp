/*
 * Checks the Help, Edit and application menus by building them on plain QMenu or QMenuBar objects
 * and triggering their actions. An identity supplies product name and links; a triggered action
 * ends at a URL opener, an update manager or a command object, and recording versions of these let
 * the tests read what arrived. Actions are found by object name and compared by title, so wording
 * and wiring are tested apart. Access keys are checked per platform, as a Mac has none.
 */
#include "appkitfixtures.h"
#include "kits/appkit/appmenu.h"
#include "kits/appkit/menus.h"
#include "kits/ui/pixels.h"
#include "support/recordingdesktop.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;
using tarnel::testing::RecordingUrlOpener;

namespace {

class Menus : public KitTest {};

QStringList titles(const QMenu &menu)
{
    QStringList result;
    const QList<QAction *> actions = menu.actions();
    for (const QAction *action : actions)
        result << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return result;
}

// Puts the object name before the title so that menus with nearly the same title can be told
// apart, such as "edit:Edit" and "ORVStandardEditMenu:&Edit".
QStringList topLevel(const QMenuBar &bar)
{
    QStringList result;
    const QList<QAction *> actions = bar.actions();
    for (const QAction *action : actions)
        result << (action->menu() ? action->menu()->objectName() + u':' + action->text() : action->text());
    return result;
}

QAction *action(const QMenu &menu, const char *name)
{
    return menu.findChild<QAction *>(QString::fromLatin1(name));
}

// Counts requests instead of checking for updates. The using declaration makes
// updateCanCheckForUpdates public on this class, so a test can change availability after the menu
// is built.
class CountingUpdateManager final : public AnyORVUpdateManager {
public:
    explicit CountingUpdateManager(bool canCheck)
        : AnyORVUpdateManager(ORVAppUpdateState::idle(), canCheck, std::nullopt)
    {
    }
    void checkForUpdates() override { ++checks; }
    using AnyORVUpdateManager::updateCanCheckForUpdates;
    int checks = 0;
};

// Logs the update and support commands as well, so a menu item wrongly routed here would appear as
// an extra entry in calls.
class CommandLog final : public ORVCommandActions {
public:
    void openAbout() override { calls << QStringLiteral("about"); }
    void openUpdates() override { calls << QStringLiteral("updates"); }
    void openSupport() override { calls << QStringLiteral("support"); }
    void copyDiagnostics() override { calls << QStringLiteral("copy"); }
    QStringList calls;
};

} // namespace

TEST_F(Menus, HelpMenuHoldsHelpWebsiteAndContactOnlyWithAnAddress)
{
    const auto opener = std::make_shared<RecordingUrlOpener>();
    QMenu without;
    ORVHelpMenu(makeIdentity(makeLinks(true)), opener).addTo(&without);
    EXPECT_EQ(titles(without), (QStringList{QStringLiteral("Tarnel Help"), QStringLiteral("Open Website")}));
    action(without, "ORVHelpMenu.help")->trigger();
    EXPECT_EQ(opener->opened, QList<QUrl>{url("https://orv.example/support")});

    QMenu with;
    ORVHelpMenu(fullIdentity(), opener).addTo(&with);
    EXPECT_EQ(titles(with), (QStringList{QStringLiteral("Tarnel Help"), QStringLiteral("Open Website"),
                                         QStringLiteral("Contact Support")}));
    action(with, "ORVHelpMenu.contact")->trigger();
    EXPECT_EQ(opener->opened.last(), url("mailto:help@orv.example"));

    // Nothing opened the link: its address is shown, to be copied.
    opener->answer = false;
    action(with, "ORVHelpMenu.website")->trigger();
    QMessageBox *notice = nullptr;
    // The test holds no pointer to the notice, so it searches the top-level windows and passes
    // over hidden ones. The trigger must return with the notice still open, which a blocking
    // dialog would not allow.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"ORVLinkNotice" && window->isVisible())
            notice = qobject_cast<QMessageBox *>(window);
    }
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().endsWith(QStringLiteral("https://orv.example/products/tarnel")));
    notice->close();
}

TEST_F(Menus, MenuBarTitlesTakeTheirFirstLetterAsTheAltKey)
{
    struct Case {
        const char *name;
        const char *title;
    };
    // In a Qt menu title "&" marks the access key and "&&" shows a real ampersand, so "R&D"
    // becomes "&R&&D".
    const Case cases[] = {{"File", "&File"}, {"Clean Plan", "&Clean Plan"}, {"R&D", "&R&&D"}};
    for (const Case &c : cases) {
#ifdef Q_OS_MACOS
        EXPECT_EQ(menuBarTitle(QString::fromLatin1(c.name)), QString::fromLatin1(c.name)) << "no mnemonics on a Mac";
#else
        EXPECT_EQ(menuBarTitle(QString::fromLatin1(c.name)), QString::fromLatin1(c.title));
#endif
    }
}

// The letter goes where a word starts with it before any earlier letter
// inside a word, and a "&" of the name stays a character.
TEST_F(Menus, MenuItemTitlesMarkTheirAccessKey)
{
    struct Case {
        const char *name;
        char key;
        const char *title;
    };
    // The key is matched without regard to case: 's' marks "Scan". 'A' skips the "a" inside "Scan"
    // for the start of "Again", while 'n' finds no word start in "Cancel Scan" and falls back to
    // the first "n". "R&&&D" is a real ampersand followed by the mark for "D". A letter the name
    // lacks, such as 'X' in "Quit", leaves the title unmarked.
    const Case cases[] = {
        {"Quit", 'Q', "&Quit"},
        {"Scan Again", 's', "&Scan Again"},
        {"Scan Again", 'A', "Scan &Again"}, // a word's first letter before one inside a word
        {"Tarnel Support", 'S', "Tarnel &Support"},
        {"Cancel Scan", 'S', "Cancel &Scan"},
        {"Cancel Scan", 'n', "Ca&ncel Scan"},
        {"Clear Selection", 'C', "&Clear Selection"},
        {"Check for Updates\u2026", 'U', "Check for &Updates\u2026"},
        {"R&D Notes", 'N', "R&&D &Notes"},
        {"R&D Notes", 'D', "R&&&D Notes"},
        {"Quit", 'X', "Quit"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString title = menuItemTitle(name, QLatin1Char(c.key));
#ifdef Q_OS_MACOS
        EXPECT_EQ(title, name) << "no mnemonics on a Mac";
#else
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.name;
#endif
    }
}

// A menu that merely has the title "Edit" does not stop the installation, whereas the standard one
// does: the second install() adds nothing. The help menu is on the bar beforehand, which shows
// that the new menu goes behind even that one. An empty bar ends up with the standard menu alone.
TEST_F(Menus, EditMenuIsInstalledOnceAfterEveryOtherMenu)
{
    QMenuBar bar;
    QMenu *file = bar.addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("file"));
    QMenu *platformEdit = bar.addMenu(QStringLiteral("Edit"));
    platformEdit->setObjectName(QStringLiteral("edit"));
    helpMenuOf(&bar);

    ORVStandardEditMenu::install(&bar);
    ORVStandardEditMenu::install(&bar);
    EXPECT_EQ(topLevel(bar), (QStringList{QStringLiteral("file:File"), QStringLiteral("edit:Edit"),
                                          QStringLiteral("help:&Help"), QStringLiteral("ORVStandardEditMenu:&Edit")}));

    const auto *edit = bar.findChild<QMenu *>(QStringLiteral("ORVStandardEditMenu"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(titles(*edit), (QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                                          QStringLiteral("--"), QStringLiteral("Select All")}));
    EXPECT_EQ(action(*edit, "ORVStandardEditMenu.cut")->shortcut(), QKeySequence(QKeySequence::Cut));
    EXPECT_EQ(action(*edit, "ORVStandardEditMenu.selectAll")->shortcut(), QKeySequence(QKeySequence::SelectAll));

    QMenuBar empty;
    ORVStandardEditMenu::install(&empty);
    EXPECT_EQ(topLevel(empty), QStringList{QStringLiteral("ORVStandardEditMenu:&Edit")});
}

TEST_F(Menus, EditCommandsGoToTheFocusWidget)
{
    QMenuBar bar;
    ORVStandardEditMenu::install(&bar);
    const auto *edit = bar.findChild<QMenu *>(QStringLiteral("ORVStandardEditMenu"));
    QLineEdit field(QStringLiteral("hello"));
    field.show();
    field.activateWindow();
    field.setFocus();
    QCoreApplication::processEvents();
    // The commands act on the focus widget, so without focus the test would fail for a reason
    // unrelated to the menu. The selection is then cleared, so that the selected text can come
    // from the command alone.
    if (QApplication::focusWidget() != &field)
        GTEST_SKIP() << "no focus on this platform";
    field.deselect();
    action(*edit, "ORVStandardEditMenu.selectAll")->trigger();
    EXPECT_EQ(field.selectedText(), QStringLiteral("hello"));
}

// Sections arrive in a std::set, so the order they are written in is lost and cannot reach the
// menu. The help item stays even when no section is chosen. The separator divides the about and
// update items from the rest and is absent in the rows that have neither.
TEST_F(Menus, AppMenuSectionsChooseItemsInAFixedOrder)
{
    CountingUpdateManager manager(true);
    const auto opener = std::make_shared<RecordingUrlOpener>();
    struct Case {
        const char *name;
        std::set<ORVAppMenuSection> sections;
        QStringList items;
    };
    using S = ORVAppMenuSection;
    const Case cases[] = {
        {"empty", {}, {QStringLiteral("Tarnel Help")}},
        {"default",
         ORVAppMenuSections::defaultSections(),
         {QStringLiteral("About Tarnel"), QStringLiteral("Check for Updates\u2026"), QStringLiteral("--"),
          QStringLiteral("Tarnel Help"), QStringLiteral("Contact Support"), QStringLiteral("Open Website")}},
        {"all, built backwards",
         {S::diagnostics, S::support, S::updates, S::about},
         {QStringLiteral("About Tarnel"), QStringLiteral("Check for Updates\u2026"), QStringLiteral("--"),
          QStringLiteral("Tarnel Help"), QStringLiteral("Contact Support"), QStringLiteral("Open Website"),
          QStringLiteral("Copy Diagnostic Info")}},
        {"diagnostics only", {S::diagnostics}, {QStringLiteral("Tarnel Help"), QStringLiteral("Copy Diagnostic Info")}},
    };
    for (const Case &c : cases) {
        QMenu menu;
        ORVAppMenu(fullIdentity(), &manager, {}, opener, c.sections).addTo(&menu);
        EXPECT_EQ(titles(menu), c.items) << c.name;
    }
    EXPECT_EQ(ORVAppMenuSections::fromRawValue(QStringLiteral("about")), S::about);
    // Raw values are matched with their exact letter case, so "About" names no section.
    EXPECT_EQ(ORVAppMenuSections::fromRawValue(QStringLiteral("About")), std::nullopt);
    EXPECT_EQ(ORVAppMenuSections::allCases(), (QList<S>{S::about, S::updates, S::support, S::diagnostics}));
}

// install() must use the bar's help menu and not add one of its own: helpMenuOf() then finds the
// application items there, and the bar holds two entries, File and Help.
TEST_F(Menus, AppMenuInstallsIntoTheHelpMenuOnLinux)
{
    CountingUpdateManager manager(true);
    QMenuBar bar;
    bar.addMenu(QStringLiteral("File"));
    ORVAppMenu(fullIdentity(), &manager, {}, std::make_shared<RecordingUrlOpener>(),
               ORVAppMenuSections::defaultSections())
        .install(&bar);
    const QMenu *help = helpMenuOf(&bar);
    EXPECT_EQ(titles(*help).first(), QStringLiteral("About Tarnel"));
    EXPECT_EQ(bar.actions().size(), 2);
}

// The menu gets a plain pointer to manager, which is declared first and so outlives it. About and
// diagnostics go to the command object, the update item to the manager, and the three link items
// to the opener in the order triggered.
TEST_F(Menus, AppMenuActionsReachTheirTargetsAndAReleasedActionObjectIsSafe)
{
    CountingUpdateManager manager(true);
    const auto opener = std::make_shared<RecordingUrlOpener>();
    auto commands = std::make_shared<CommandLog>();
    QMenu menu;
    const std::set<ORVAppMenuSection> all{ORVAppMenuSection::about, ORVAppMenuSection::updates,
                                          ORVAppMenuSection::support, ORVAppMenuSection::diagnostics};
    ORVAppMenu(fullIdentity(), &manager, commands, opener, all).addTo(&menu);

    action(menu, "ORVAppMenu.about")->trigger();
    action(menu, "ORVAppMenu.copyDiagnostics")->trigger();
    action(menu, "ORVAppMenu.checkForUpdates")->trigger();
    action(menu, "ORVAppMenu.help")->trigger();
    action(menu, "ORVAppMenu.contactSupport")->trigger();
    action(menu, "ORVAppMenu.openWebsite")->trigger();
    EXPECT_EQ(commands->calls, (QStringList{QStringLiteral("about"), QStringLiteral("copy")}));
    EXPECT_EQ(manager.checks, 1);
    EXPECT_EQ(opener->opened, (QList<QUrl>{url("https://orv.example/support"), url("mailto:help@orv.example"),
                                           url("https://orv.example/products/tarnel")}));

    // The test gives up its reference to the command log. Both triggers must still return
    // normally; nothing is compared, as commands no longer leads to the log.
    commands.reset();
    action(menu, "ORVAppMenu.about")->trigger();
    action(menu, "ORVAppMenu.copyDiagnostics")->trigger();

    // Without a contact address "Contact Support" opens the support page.
    QMenu noAddress;
    ORVAppMenu(makeIdentity(makeLinks(true)), &manager, {}, opener, all).addTo(&noAddress);
    action(noAddress, "ORVAppMenu.contactSupport")->trigger();
    EXPECT_EQ(opener->opened.last(), url("https://orv.example/support"));
}

// The existing action follows the manager both ways without the menu being built again. It must
// also have the right state at the start, before a change is announced.
TEST_F(Menus, CheckForUpdatesFollowsWhetherTheManagerCanCheck)
{
    CountingUpdateManager manager(false);
    QMenu menu;
    ORVAppMenu(fullIdentity(), &manager, {}, std::make_shared<RecordingUrlOpener>(), {ORVAppMenuSection::updates})
        .addTo(&menu);
    QAction *check = action(menu, "ORVAppMenu.checkForUpdates");
    EXPECT_FALSE(check->isEnabled());
    manager.updateCanCheckForUpdates(true);
    EXPECT_TRUE(check->isEnabled());
    manager.updateCanCheckForUpdates(false);
    EXPECT_FALSE(check->isEnabled());
}
