/*
 * Checks the wording and the row and button states of the Settings screen as plain values, with no
 * widget built. Each test calls a free function with chosen inputs and compares the returned text
 * or struct with a literal, so a changed word or field shows up here first. Where the wording
 * differs between systems, the test passes in the Mac or the Linux table or words itself, so both
 * variants are checked on whichever system runs it. The tests share no state and can run in any
 * order.
 */
#include "screens/settings/settingstexts.h"

#include <gtest/gtest.h>

using namespace tarnel;

// The summary has three shapes: no rules, one rule described as active or paused, and several
// rules with the number of active ones. The pair (4, 0) keeps the plural shape and says "0 active"
// instead of "paused".
TEST(SettingsScreenTexts, IgnoreRuleSummaryCountsRulesAndActiveOnes)
{
    struct Case {
        qsizetype rules;
        qsizetype enabled;
        QString text;
    };
    const Case cases[] = {
        {0, 0, QStringLiteral("No ignore rules yet")},
        {1, 1, QStringLiteral("1 rule, active")},
        {1, 0, QStringLiteral("1 rule, paused")},
        {4, 0, QStringLiteral("4 rules \u00B7 0 active")},
        {3, 2, QStringLiteral("3 rules \u00B7 2 active")},
        {1200, 1000, QStringLiteral("1200 rules \u00B7 1000 active")}, // plain digits, no grouping
    };
    // The counts are streamed into the message because every case fails on the same line; "3 2"
    // tells which one it was.
    for (const Case &c : cases)
        EXPECT_EQ(ignoreRulesSummaryText(c.rules, c.enabled), c.text) << c.rules << " " << c.enabled;
}

// The order of allCases is the order compared here, so moving an enumerator changes the expected
// list as well as adding one does.
TEST(SettingsScreenTexts, CategoriesInListOrderWithTheirTexts)
{
    const QList<SettingsCategory> &categories = allCases<SettingsCategory>();
    QStringList titles;
    for (SettingsCategory category : categories)
        titles.append(title(category));
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Scan"), QStringLiteral("System Paths"), QStringLiteral("Other Folders"),
                           QStringLiteral("Ignore Rules"), QStringLiteral("Cleaning"), QStringLiteral("First Run")}));
    // A category is found by its raw value, not by its title: "ignoreRules" is matched, while the
    // shown text "Ignore Rules" gives nullopt.
    EXPECT_EQ(enumFromRawValue<SettingsCategory>(QStringLiteral("ignoreRules")), SettingsCategory::ignoreRules);
    EXPECT_EQ(enumFromRawValue<SettingsCategory>(QStringLiteral("Ignore Rules")), std::nullopt);
    EXPECT_EQ(categorySummary(SettingsCategory::scan),
              QStringLiteral("Choose where Tarnel looks and how it protects active work."));
    EXPECT_EQ(categorySectionSubtitle(SettingsCategory::firstRun),
              QStringLiteral("Replay the welcome and folder-access screens."));
}

// The state comes from two fields of the root: a path that is not stale is available, a path that
// is stale is a stale bookmark, and no path at all is unavailable. The last field of the row
// content is true for the two rows that ask for access again.
TEST(SettingsScreenTexts, ScanRootRowsHaveThreeStates)
{
    const ScanRoot available{QUuid::createUuid(), {}, QStringLiteral("/home/you/Developer"), false};
    const ScanRoot stale{QUuid::createUuid(), {}, QStringLiteral("/home/you/Code"), true};
    // The path is absent and the stale flag is set too; the missing path decides, so the row reads
    // "Unavailable folder" and not as a stale bookmark.
    const ScanRoot unavailable{QUuid::createUuid(), {}, std::nullopt, true};

    EXPECT_EQ(scanRootRowContent(available),
              (ScanRootRowContent{ScanRootRowState::available, QStringLiteral("folder"), QStringLiteral("Developer"),
                                  QStringLiteral("/home/you/Developer"), false}));
    EXPECT_EQ(scanRootRowContent(stale),
              (ScanRootRowContent{ScanRootRowState::staleBookmark, QStringLiteral("exclamationmark.triangle"),
                                  QStringLiteral("Code"), QStringLiteral("/home/you/Code"), true}));
    EXPECT_EQ(scanRootRowContent(unavailable),
              (ScanRootRowContent{ScanRootRowState::unavailable, QStringLiteral("exclamationmark.triangle"),
                                  QStringLiteral("Unavailable folder"), QStringLiteral("Access needs to be re-granted"),
                                  true}));
    // The root folder has no last component; its row is not left nameless.
    EXPECT_EQ(scanRootRowContent(ScanRoot{QUuid::createUuid(), {}, QStringLiteral("/"), false}).name,
              QStringLiteral("/"));

    // A root counts as usable as long as it has a path, even a stale one. One such root among
    // unavailable ones is enough, and an empty list has none.
    EXPECT_FALSE(hasUsableRoot({}));
    EXPECT_FALSE(hasUsableRoot({unavailable, unavailable}));
    EXPECT_TRUE(hasUsableRoot({unavailable, stale}));
    EXPECT_TRUE(hasUsableRoot({available}));
}

TEST(SettingsScreenTexts, ScanButtonsFollowUsableRootsAndTheRunningScan)
{
    // The argument says whether a usable root exists. Without one the button is disabled and its
    // two texts differ; with one both texts are the same.
    EXPECT_EQ(startScanButtonState(false),
              (StartScanButtonState{false, QStringLiteral("Add at least one folder to scan"),
                                    QStringLiteral("Add at least one folder before starting a scan")}));
    EXPECT_EQ(startScanButtonState(true), (StartScanButtonState{true, QStringLiteral("Scan the selected folders"),
                                                                QStringLiteral("Scan the selected folders")}));

    // The arguments are "has a usable root" and "a scan is running"; the first two fields of the
    // result are "enabled" and "scanning". A running scan disables the button even with usable
    // roots, and changes its title.
    EXPECT_EQ(scanFoldersButtonState(false, false),
              (ScanFoldersButtonState{false, false, QStringLiteral("Scan These Folders")}));
    EXPECT_EQ(scanFoldersButtonState(true, false),
              (ScanFoldersButtonState{true, false, QStringLiteral("Scan These Folders")}));
    EXPECT_EQ(scanFoldersButtonState(true, true),
              (ScanFoldersButtonState{false, true, QStringLiteral("Scanning\u2026")}));
}

// The message is built from the categories passed in, not from the running system, so both
// sentences are compared on either one.
TEST(SettingsScreenTexts, TheWelcomeNamesSimulatorDataOnlyWhereSimulatorsAreOffered)
{
    EXPECT_EQ(
        welcomeMessage(platform::macTables().developerCategories),
        QStringLiteral("Your disk is not full of junk. It is full of old builds, dependencies, simulator data and "
                       "project history. Tarnel shows where it lives before you clean it."));
    EXPECT_EQ(welcomeMessage(platform::linuxTables().developerCategories),
              QStringLiteral("Your disk is not full of junk. It is full of old builds, dependencies and project "
                             "history. Tarnel shows where it lives before you clean it."));
}

TEST(SettingsScreenTexts, EverySettingRowHasATitleAndASentenceUnderIt)
{
    QStringList titles;
    for (SettingRow row : allCases<SettingRow>()) {
        const SettingTexts texts = settingTexts(row);
        EXPECT_FALSE(texts.title.isEmpty()) << rawValue(row).toStdString();
        EXPECT_TRUE(texts.detail.endsWith(u'.')) << rawValue(row).toStdString();
        // A badge comes only with a developer category, such as the one built at the end of this
        // test; the rows of this enum have none.
        EXPECT_FALSE(texts.badge.has_value());
        titles.append(texts.title);
    }
    // Removing duplicates leaves the size unchanged only if no two rows share a title.
    titles.removeDuplicates();
    EXPECT_EQ(titles.size(), qsizetype(allCases<SettingRow>().size()));
    EXPECT_EQ(settingTexts(SettingRow::moveToTrash).detail,
              QStringLiteral("Tarnel only ever moves artefacts to Trash \u2014 it never permanently deletes, and never "
                             "empties Trash for you."));
    EXPECT_EQ(settingTexts(SettingRow::neverSelectProtected, platform::macWords()).detail,
              QStringLiteral("Protected artefacts \u2014 archives, dSYMs, Docker volumes, .env files \u2014 cannot be "
                             "selected or moved by Tarnel."));
    EXPECT_EQ(settingTexts(SettingRow::neverSelectProtected, platform::linuxWords()).detail,
              QStringLiteral("Protected artefacts \u2014 archives, release and backup folders, Docker volumes, .env "
                             "files \u2014 cannot be selected or moved by Tarnel."))
        << "no dSYMs off a Mac";
    EXPECT_EQ(accessGrantedText(platform::macWords()), QStringLiteral("Access granted"));
    EXPECT_EQ(accessGrantedText(platform::linuxWords()), QStringLiteral("Folder found"))
        << "no sandbox to grant access";
    // A location's own title, detail and badge go into the texts unchanged. The first field says
    // whether the system offers the location.
    const platform::DeveloperCategory docker{true, "Docker", "Images and volumes.", "Inspect only", "Docker"};
    EXPECT_EQ(settingTexts(docker), (SettingTexts{QStringLiteral("Docker"), QStringLiteral("Images and volumes."),
                                                  QStringLiteral("Inspect only")}));
}

TEST(SettingsScreenTexts, everyTitleAsShown)
{
    const struct {
        QString actual;
        const char *expected;
    } cases[] = {
        {settingsTitle(), "Settings"},          {manageIgnoreRulesButtonTitle(), "Manage"},
        {ignoreRulesDoneButtonTitle(), "Done"}, {folderStepBackButtonTitle(), "Back"},
        {quickAddTitle(), "Quick add"},         {suggestedFoldersTitle(), "Suggested"},
    };
    // The expected text doubles as the failure message, since all titles are compared on one line.
    for (const auto &row : cases)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected)) << row.expected;
}
