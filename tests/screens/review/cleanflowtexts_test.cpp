/*
 * Pins the wording and the enabling rules behind the clean plan drawer, the clean alerts and the
 * results report. The functions under test are called directly with plain values or hand-filled
 * summaries, so no window, store or scan is involved. A result or summary here sets just the
 * fields its case is about, which means an expectation also fixes how the untouched defaults read.
 * Apart from one prefix check, texts are compared whole, so a changed plural, dash or full stop in
 * a screen text shows up here.
 */
#include "platform/platformwords.h"
#include "screens/review/cleanflowtexts.h"

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;
using Kind = CleanConfirmationKind;

TEST(CleanPlanDrawerTexts, CountsTitlesNotesAndEnabling)
{
    // The count chooses the noun's form, with 0 taking the plural, and the caption follows
    // unchanged, middle dot included.
    EXPECT_EQ(review::drawerCountLine(0, u"selected \u00B7 reclaimable"_s), u"0 items selected \u00B7 reclaimable"_s);
    EXPECT_EQ(review::drawerCountLine(1, u"selected"_s), u"1 item selected"_s);

    struct NoteCase {
        int count;
        QString note;
    };
    // Zero has a sentence of its own without a number. One changes the verb as well as the noun
    // ("item is"), so adding a plural "s" alone would not do.
    for (const NoteCase &c : {NoteCase{0, u"Protected items are excluded and can never be selected."_s},
                              NoteCase{1, u"1 protected item is excluded and can never be selected."_s},
                              NoteCase{3, u"3 protected items are excluded and can never be selected."_s}})
        EXPECT_EQ(review::protectedNote(c.count), c.note);

    struct TitleCase {
        bool cleaning;
        std::optional<QString> override;
        qint64 count;
        QString title;
    };
    // Three sources in order of rank: a running clean beats the override, and the override beats
    // the count. So true with "Move Group" and 3 reads "Working…", false with "Move Group" and 0
    // reads "Move Group", and the count speaks only when neither applies, with 0 naming the plan
    // instead of a number.
    for (const TitleCase &c : {TitleCase{false, std::nullopt, 0, u"Move Plan to Trash"_s},
                               TitleCase{false, std::nullopt, 1, u"Move 1 item to Trash"_s},
                               TitleCase{false, std::nullopt, 12, u"Move 12 items to Trash"_s},
                               TitleCase{false, u"Move Group"_s, 0, u"Move Group"_s},
                               TitleCase{true, u"Move Group"_s, 3, u"Working\u2026"_s},
                               TitleCase{true, std::nullopt, 0, u"Working\u2026"_s}})
        EXPECT_EQ(review::primaryTitle(c.cleaning, c.override, c.count), c.title);

    // Protected items get no safety row; the drawer tells of them through protectedNote instead.
    CleanPlanSummary protectedOnly;
    protectedOnly.protectedCount = 2;
    EXPECT_TRUE(review::drawerSafetyRows(protectedOnly).isEmpty()); // "None"
    CleanPlanSummary reviewOnly;
    reviewOnly.reviewCount = 2;
    EXPECT_EQ(review::drawerSafetyRows(reviewOnly),
              (QList<std::pair<SafetyLevel, int>>{{SafetyLevel::reviewFirst, 2}}));

    // Both flags set and both unset must each leave the button off, so a result that merely echoed
    // one of the flags would fail the first check.
    EXPECT_FALSE(review::primaryButtonEnabled(true, true));
    EXPECT_FALSE(review::primaryButtonEnabled(false, false));
    // Export needs a count above zero and its flag unset; the two refusals below each break one of
    // those conditions alone.
    EXPECT_TRUE(review::exportButtonEnabled(1, false));
    EXPECT_FALSE(review::exportButtonEnabled(0, false));
    EXPECT_FALSE(review::exportButtonEnabled(1, true));
}

TEST(CleanAlertsRules, PresentedOneAtATimeInOrderAndClosingWritesBackOnlyItsOwnKind)
{
    using review::CleanAlert;
    // The braces hold the pending clean's kind, then whether there is an export error, then
    // whether there is an export success. The rows walk down that ranking: a pending clean hides
    // both export alerts, and an error hides a success.
    EXPECT_EQ(review::alertToShow({}), std::nullopt);
    EXPECT_EQ(review::alertToShow({Kind::review, true, true}), CleanAlert::review);
    EXPECT_EQ(review::alertToShow({Kind::simulator, false, true}), CleanAlert::simulator);
    EXPECT_EQ(review::alertToShow({std::nullopt, true, true}), CleanAlert::exportError);
    EXPECT_EQ(review::alertToShow({std::nullopt, false, true}), CleanAlert::exportSuccess);
    EXPECT_FALSE(review::isPresented(CleanAlert::simulator, {Kind::review, false, false}));
    EXPECT_FALSE(review::isPresented(CleanAlert::review, {Kind::simulator, false, false}));

    // The current kind is the one pending when the alert closes, which need not be the one the
    // alert was opened for. Clearing without comparing the two would drop a request that had just
    // taken the first one's place.
    struct WriteBack {
        CleanAlert alert;
        std::optional<Kind> current;
        bool clears;
    };
    const WriteBack table[] = {
        {CleanAlert::simulator, Kind::simulator, true},
        {CleanAlert::simulator, Kind::review, false}, // replaced by the other kind: left in place
        {CleanAlert::simulator, std::nullopt, false},
        {CleanAlert::review, Kind::review, true},
        {CleanAlert::review, Kind::simulator, false},
        {CleanAlert::exportError, Kind::review, false},
    };
    for (const WriteBack &row : table)
        EXPECT_EQ(review::closingClearsPendingClean(row.alert, row.current), row.clears);
}

TEST(CleanAlertsRules, ExportTextsAndTheirFallbacks)
{
    using review::CleanAlert;
    EXPECT_EQ(review::alertMessage(CleanAlert::exportError, u""_s, std::nullopt), QString());
    EXPECT_EQ(review::alertMessage(CleanAlert::exportError, std::nullopt, std::nullopt),
              u"The file could not be saved."_s);
    EXPECT_EQ(review::alertMessage(CleanAlert::exportError, u"Disk full"_s, std::nullopt), u"Disk full"_s);
    // The file name holds a "%1" and tags. It must come out as it is, so it can't pass through a
    // later arg() substitution or be stripped as markup. The folder part of the path is left out
    // of the message.
    const ExportSuccess saved{u"Plan Exported"_s, u"/home/me/<b>%1 plan<b>.json"_s};
    EXPECT_EQ(review::alertTitle(CleanAlert::exportSuccess, saved), u"Plan Exported"_s);
    EXPECT_EQ(review::alertTitle(CleanAlert::exportSuccess, std::nullopt), u"Export Complete"_s);
    EXPECT_EQ(review::alertMessage(CleanAlert::exportSuccess, std::nullopt, saved), u"Saved as <b>%1 plan<b>.json."_s);
    // Without a saved file the sentence keeps its frame, and "JSON file" takes the place of the
    // name.
    EXPECT_EQ(review::alertMessage(CleanAlert::exportSuccess, std::nullopt, std::nullopt), u"Saved as JSON file."_s);
}

TEST(ResultsScreenTexts, StatusLinesNotesAndEnabling)
{
    // Nothing went to the Trash here, only through the command. That is still a success, but there
    // is no moved line to show and nothing to reveal. The 2'000'000 bytes read as 2 MB, so sizes
    // are told in decimal units.
    CleanResult simulatorsOnly;
    simulatorsOnly.removedViaCommandCount = 1;
    simulatorsOnly.removedViaCommandBytes = 2'000'000;
    EXPECT_FALSE(review::showsWarningStatus(simulatorsOnly));
    EXPECT_EQ(review::movedLine(simulatorsOnly), std::nullopt);
    EXPECT_EQ(review::simulatorLine(simulatorsOnly),
              u"1 unavailable simulator removed with simctl (2 MB). These are not in Trash and can\u2019t be restored "
              u"from it."_s);
    EXPECT_EQ(review::resultNotes(simulatorsOnly), QList<review::ResultNote>{review::ResultNote::removedWithSimctl});
    EXPECT_FALSE(review::revealInTrashEnabled(simulatorsOnly));

    // The platform's words are passed in, so both wordings are checked on whichever system runs
    // the tests; only the subject of the second sentence differs.
    EXPECT_EQ(review::resultNoteText(review::ResultNote::movedToTrash, platform::macWords()),
              u"Tarnel moved selected artefacts to Trash. macOS will reclaim the space after Trash is emptied."_s);
    EXPECT_EQ(review::resultNoteText(review::ResultNote::movedToTrash, platform::linuxWords()),
              u"Tarnel moved selected artefacts to Trash. The system will reclaim the space after Trash is emptied."_s);

    // Skips alone are enough for a warning, though nothing failed, and they bring no note.
    CleanResult skippedOnly;
    skippedOnly.skippedCount = 1;
    EXPECT_TRUE(review::showsWarningStatus(skippedOnly));
    EXPECT_TRUE(review::resultNotes(skippedOnly).isEmpty());

    CleanResult movedWithFailures;
    movedWithFailures.artefactCount = 2;
    movedWithFailures.failedCount = 1;
    // The last two numbers of a breakdown row are its bytes and its artefact count, so this row
    // reads "2 artefacts". The "1 project" in the moved line comes from the number of rows.
    movedWithFailures.projectBreakdown = {{QUuid::createUuid(), u"shop"_s, 10, 2}};
    // A failure beside moved items is no success: History calls the same
    // record "Needs attention".
    EXPECT_TRUE(review::showsWarningStatus(movedWithFailures));
    EXPECT_EQ(review::movedLine(movedWithFailures), u"2 artefacts across 1 project moved to Trash."_s);
    EXPECT_EQ(review::projectLineCount(movedWithFailures.projectBreakdown.first()), u"2 artefacts"_s);
    EXPECT_TRUE(review::revealInTrashEnabled(movedWithFailures));

    CleanResult one;
    one.artefactCount = 1;
    one.projectBreakdown = {{QUuid::createUuid(), u"shop"_s, 10, 1}};
    EXPECT_EQ(review::movedLine(one), u"1 artefact across 1 project moved to Trash."_s);
    // Adding command removals to the same result keeps the Trash note first and puts the simctl
    // note after it. Only the start of the simulator line is compared, since no byte count is set
    // for it.
    one.removedViaCommandCount = 2;
    EXPECT_EQ(review::resultNotes(one),
              (QList<review::ResultNote>{review::ResultNote::movedToTrash, review::ResultNote::removedWithSimctl}));
    EXPECT_TRUE(review::simulatorLine(one)->startsWith(u"2 unavailable simulators removed"_s));
}

// The errors block lists each failed item under its project with its path;
// the clean's other errors (a report that could not be saved) follow as
// they stand, and an item text is never listed twice.
TEST(ResultsScreenTexts, FailuresNameTheirProjectAndTheOtherErrorsFollow)
{
    CleanResult result;
    result.failedCount = 2;
    // The fields are project, path, item name and reason. Both failures share name and reason, so
    // their error texts are identical although they belong to different projects; the headline
    // uses the project instead of the name to tell them apart.
    result.failures = {{u"mono"_s, u"/home/you/mono/packages/ui/node_modules"_s, u"node_modules"_s, u"Busy"_s},
                       {u"shop"_s, u"/home/you/shop/node_modules"_s, u"node_modules"_s, u"Busy"_s}};
    EXPECT_EQ(review::failureHeadline(result.failures.first()), u"mono \u2014 Busy"_s);

    const QString saveFailed = u"Could not save the clean report \u2014 Disk full"_s;
    struct Case {
        const char *name;
        QStringList errors;
        QStringList others;
    };
    // Each failure accounts for one matching text, not for all equal ones. With two failures, two
    // "node_modules — Busy" texts leave nothing over, while three leave one. An empty error list
    // gives an empty answer even though the result still holds its failures.
    const Case cases[] = {
        {"item texts only", {u"node_modules \u2014 Busy"_s, u"node_modules \u2014 Busy"_s}, {}},
        {"and a save failure", {u"node_modules \u2014 Busy"_s, u"node_modules \u2014 Busy"_s, saveFailed}, {saveFailed}},
        {"an item text beyond the failures",
         {u"node_modules \u2014 Busy"_s, u"node_modules \u2014 Busy"_s, u"node_modules \u2014 Busy"_s},
         {u"node_modules \u2014 Busy"_s}},
        {"emptied by Done", {}, {}},
    };
    for (const Case &c : cases) {
        // All rows share one expectation line, so the trace is what tells which case failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(review::otherCleanErrors(c.errors, result), c.others);
    }
}
