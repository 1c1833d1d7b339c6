// The application state's sentences. Those a clean record or a saved scan
// keeps (an item's reason, a clean's errors, a scan's issues) are pinned
// byte for byte: records written by earlier versions show them as stored.

#include "app/apptexts.h"

#include <gtest/gtest.h>

using namespace tarnel;

// Each row calls one function as the table is built and sets its text against a literal written
// out here. The expected words are not taken from the code under test, so a changed dash or full
// stop fails the row. A row that fails here means that new records would read differently from the
// ones already stored.
TEST(AppTexts, StoredSentencesStayAsEarlierVersionsWroteThem)
{
    const struct {
        const char *name;
        QString text;
        const char16_t *expected;
    } cases[] = {
        {"docker", cleantext::dockerObject(), u"Docker object \u2014 inspection only, never moved to Trash."},
        {"protected", cleantext::protectedItem(), u"Protected item \u2014 never moved to Trash."},
        {"gone", cleantext::itemGone(), u"The item changed or disappeared since the scan. Scan again before cleaning."},
        {"changed", cleantext::itemChanged(), u"The item changed since the scan. Scan again before cleaning."},
        {"fresh scan", cleantext::freshScanRequired(), u"Run a fresh scan before moving anything to Trash."},
        {"no space", cleantext::notEnoughSpace(),
         u"There is not enough free disk space to move this item to Trash. Free some space and try again."},
        {"protected device", cleantext::protectedDevice(), u"Protected item \u2014 never removed."},
        {"not a device", cleantext::notADevice(), u"Not an unavailable simulator device \u2014 skipped."},
        {"device kept", cleantext::deviceNotRemoved(), u"simctl could not remove this simulator device."},
        {"report not saved", cleantext::reportNotSaved(QStringLiteral("disk full")),
         u"Could not save the clean report \u2014 disk full"},
        {"access title", scantext::accessNeedsRegrantingTitle(), u"Access needs to be re-granted"},
        {"access message", scantext::accessNeedsRegrantingMessage(),
         u"The saved folder permission could not be restored. Add the folder again in Settings."},
        {"unreadable root", scantext::folderNotReadable(), u"This folder is not currently readable."},
    };
    // EXPECT rather than ASSERT: one run reports every sentence that differs, each by the name of
    // its row.
    for (const auto &c : cases)
        EXPECT_EQ(c.text, QString::fromUtf16(c.expected)) << c.name;
}

// Pins how numbers change the words. One path is named and the others are counted, so four paths
// give "/a and 3 other items" and two give the singular "1 other item". A size limit is told in
// MiB where it comes to whole ones, as 64 * 1024 * 1024 bytes does, and the limit of 1000 in
// bytes.
TEST(AppTexts, CountsAndPathsAreWrittenIntoTheSentences)
{
    // The Linux words are asked for by name, so the rows read the same on whatever platform the
    // test runs.
    const platform::PlatformWords &words = platform::linuxWords();
    // The file manager's name is taken from the words rather than written here: these rows pin the
    // sentence around it and not the name.
    const QString manager = words.fileManagerSubject;
    const struct {
        const char *name;
        QString text;
        // A QString, unlike in the table above, because some of the expected texts are joined with
        // `manager` at run time.
        QString expected;
    } cases[] = {
        {"one path", exporttext::nothingShownMessage({QStringLiteral("/a")}, words),
         manager + QStringLiteral(" could not show /a.")},
        {"two paths", exporttext::nothingShownMessage({QStringLiteral("/a"), QStringLiteral("/b")}, words),
         manager + QStringLiteral(" could not show /a and 1 other item.")},
        {"four paths",
         exporttext::nothingShownMessage(
             {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c"), QStringLiteral("/d")}, words),
         manager + QStringLiteral(" could not show /a and 3 other items.")},
        {"one moved", downloadstext::movedMessage(1), QStringLiteral("1 Downloads item moved to Trash.")},
        {"two moved", downloadstext::movedMessage(2), QStringLiteral("2 Downloads items moved to Trash.")},
        {"attention", downloadstext::needAttentionMessage(3, 1),
         QStringLiteral("Moved 3; 1 could not be moved. Refresh the report before trying again.")},
        {"schema", recordtext::unsupportedSchema(3, 2),
         QStringLiteral("This clean record uses schema 3, but this Tarnel version supports up to 2.")},
        {"file error",
         recordtext::fileError(recordtext::couldNotWrite(), QStringLiteral("/r/x.json"), QStringLiteral("No space")),
         QStringLiteral("Could not write \u201C/r/x.json\u201D: No space")},
        {"record over the limit, in MiB", recordtext::recordTooLarge(qint64(64) * 1024 * 1024),
         QStringLiteral("The record would be larger than 64 MiB, more than the history could read back")},
        {"record over a limit of bytes", recordtext::recordTooLarge(1000),
         QStringLiteral("The record would be larger than 1000 bytes, more than the history could read back")},
        {"smaller repos", smallerReposTitle(3), QStringLiteral("3 smaller repos")},
        // Also the title of the Scan menu's item, the Overview's and the Review's
        // button, the scan-needed banner's and a clean record's.
        {"scan again", scanAgainTitle(), QStringLiteral("Scan Again")},
        // The clean's notice, as opposed to the banner's "Scan needed".
        {"scan needed notice", cleantext::scanNeededTitle(), QStringLiteral("Scan Needed")},
    };
    // The comparison is of whole sentences, so a wrong plural, a missing full stop or a different
    // quotation mark fails its row as surely as a wrong number.
    for (const auto &c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}
