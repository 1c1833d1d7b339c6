/*
 * Checks without a window how a CommandState snapshot is turned into enabled flags, titles and
 * keys for the menu. The availability cases begin from one state in which scanning and safe
 * selection are possible, then change a field or two, so a wrong flag points at the condition that
 * was changed. An empty optional stands for having no store. The later tests compare the fixed
 * menu table with the expected rows and check how the same snapshot drives single menu items.
 */
#include "shell/commandavailability.h"

#include <QKeySequence>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// Onboarded, on Review, after a completed live scan with safe items, none selected.
CommandState ready()
{
    // isScanning, isCleaning and hasSelection are left at their defaults. The "ready" row expects
    // Clear Selection to be off, so it relies on hasSelection being false here.
    CommandState state;
    state.hasCompletedOnboarding = true;
    state.hasSavedRoots = true;
    state.hasSessionRoots = true;
    state.hasScanned = true;
    state.hasWriteAuthorization = true;
    state.selectedSection = AppSection::review;
    state.selectSafeWouldAdd = true;
    return state;
}

// The three expected flags are given in the order scan, select safe, clear selection: {true, true,
// false} means only Clear Selection is off.
struct Case {
    const char *name;
    std::optional<CommandState> state;
    CommandAvailability expected;
};

// Builds a fresh ready() state on each call, so a change made for one row cannot leak into the
// next.
CommandState with(std::function<void(CommandState &)> change)
{
    CommandState state = ready();
    change(state);
    return state;
}

TEST(CommandAvailability, Table)
{
    const Case cases[] = {
        {"no store", std::nullopt, {false, false, false}},
        {"ready", ready(), {true, true, false}},
        {"onboarding not done, something selected",
         with([](CommandState &s) {
             s.hasCompletedOnboarding = false;
             s.hasSelection = true;
         }),
         {false, false, true}},
        {"scanning", with([](CommandState &s) { s.isScanning = true; }), {false, true, false}},
        {"no saved roots, session roots", with([](CommandState &s) { s.hasSavedRoots = false; }), {true, true, false}},
        {"saved roots only", with([](CommandState &s) { s.hasSessionRoots = false; }), {true, true, false}},
        {"no roots at all",
         with([](CommandState &s) {
             // Either kind of roots is enough for a scan, so both must go before canScan turns
             // false. Select Safe does not look at roots and stays on.
             s.hasSavedRoots = false;
             s.hasSessionRoots = false;
         }),
         {false, true, false}},
        {"outside Review",
         with([](CommandState &s) { s.selectedSection = AppSection::overview; }),
         {true, false, false}},
        {"no write authorisation", with([](CommandState &s) { s.hasWriteAuthorization = false; }), {true, false, false}},
        {"cleaning, something selected",
         with([](CommandState &s) {
             // A selection is set as well, so that Clear Selection can be off only because of the
             // clean. Scan stays on meanwhile.
             s.isCleaning = true;
             s.hasSelection = true;
         }),
         {true, false, false}},
        {"nothing for Select Safe to add",
         with([](CommandState &s) { s.selectSafeWouldAdd = false; }),
         {true, false, false}},
        {"all safe items selected",
         with([](CommandState &s) {
             s.selectSafeWouldAdd = false;
             s.hasSelection = true;
         }),
         {true, false, true}},
        {"some safe items selected", with([](CommandState &s) { s.hasSelection = true; }), {true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandAvailability actual = CommandAvailability::of(c.state);
        EXPECT_EQ(actual.canScan, c.expected.canScan);
        EXPECT_EQ(actual.canSelectSafe, c.expected.canSelectSafe);
        EXPECT_EQ(actual.canClearSelection, c.expected.canClearSelection);
    }
}

TEST(MenuCommands, TitlesMenusAndKeys)
{
    struct Row {
        MenuCommand command;
        const char *menu;
        const char *title;
        const char *keys;
    };
    const Row rows[] = {
        {MenuCommand::overview, "Navigate", "Overview", "Ctrl+1"},
        {MenuCommand::review, "Navigate", "Review", "Ctrl+2"},
        {MenuCommand::history, "Navigate", "History", "Ctrl+3"},
        {MenuCommand::settings, "Navigate", "Settings", "Ctrl+4"},
        {MenuCommand::scan, "Scan", "Scan", "Ctrl+R"},
        {MenuCommand::cancelScan, "Scan", "Cancel Scan", "Ctrl+."},
        {MenuCommand::selectSafe, "Clean Plan", "Select Safe", "Ctrl+Shift+A"},
        {MenuCommand::clearSelection, "Clean Plan", "Clear Selection", "Ctrl+Alt+A"},
    };
    // Fatal on purpose: the loop below indexes both tables by the same number and would run past
    // the shorter one.
    ASSERT_EQ(menuCommandRows().size(), std::size(rows));
    for (std::size_t index = 0; index < std::size(rows); ++index) {
        const Row &row = rows[index];
        const MenuCommandRow &actual = menuCommandRows()[index];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(actual.command, row.command);
        EXPECT_STREQ(actual.menu, row.menu);
        EXPECT_EQ(menuItemState(row.command, std::nullopt).title, QString::fromLatin1(row.title));
        // Both sides are compared as key sequences, so the text form of a shortcut does not
        // matter.
        EXPECT_EQ(QKeySequence(actual.key), QKeySequence::fromString(QString::fromLatin1(row.keys)));
    }
    // Plain Ctrl+A is the usual Select All key in lists and text fields, so neither plan command
    // may take it.
    EXPECT_NE(QKeySequence(menuCommandRow(MenuCommand::selectSafe).key), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_NE(QKeySequence(menuCommandRow(MenuCommand::clearSelection).key), QKeySequence(Qt::CTRL | Qt::Key_A));
}

TEST(MenuCommands, ItemStatesFollowTheStore)
{
    // Without a focused window every item is off and the scan item reads "Scan".
    for (const MenuCommandRow &row : menuCommandRows())
        EXPECT_FALSE(menuItemState(row.command, std::nullopt).enabled) << row.title;

    // Onboarding is missing while a scan runs and something is selected, which separates the
    // commands that depend on onboarding from those that only need something to cancel or clear.
    CommandState notOnboarded = ready();
    notOnboarded.hasCompletedOnboarding = false;
    notOnboarded.isScanning = true;
    notOnboarded.hasSelection = true;
    EXPECT_FALSE(menuItemState(MenuCommand::review, notOnboarded).enabled);
    EXPECT_FALSE(menuItemState(MenuCommand::scan, notOnboarded).enabled);
    EXPECT_TRUE(menuItemState(MenuCommand::cancelScan, notOnboarded).enabled) << "needs no onboarding";
    EXPECT_TRUE(menuItemState(MenuCommand::clearSelection, notOnboarded).enabled) << "needs no onboarding";

    CommandState scanned = ready();
    EXPECT_EQ(menuItemState(MenuCommand::scan, scanned).title, QStringLiteral("Scan Again"));
    EXPECT_TRUE(menuItemState(MenuCommand::settings, scanned).enabled);
    EXPECT_FALSE(menuItemState(MenuCommand::cancelScan, scanned).enabled);
    // hasScanned changes just the title here: "Scan Again" once there is a result, "Scan" before.
    scanned.hasScanned = false;
    EXPECT_EQ(menuItemState(MenuCommand::scan, scanned).title, QStringLiteral("Scan"));
}

} // namespace
