// The session's sentences as they are shown: why cleaning waits for a fresh
// scan, and what failed when a result or its history was not kept.

#include "platform/locks/creationlock.h"
#include "session/sessiontexts.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace tarnel;

namespace {

// One reason and the sentence it must give. The text stays a plain C string because a QString
// member would keep the table below from being constexpr.
struct FreshnessCase {
    StaleReason reason;
    // Read as UTF-8 when compared, so a row may hold characters outside ASCII.
    const char *expected;
};

// The rows are written by hand and nothing ties them to the enum: a new StaleReason is tested only
// once it has a row here. The last two, about the state after a cleaning, end in "before
// continuing", while the rows that ask for a new scan before a first cleaning end in "before
// cleaning".
constexpr FreshnessCase freshnessCases[] = {
    {StaleReason::scanInProgress, "Scan in progress. Cleaning will be available when it finishes."},
    {StaleReason::scanDidNotFinish, "This scan did not finish. Scan again before cleaning."},
    {StaleReason::configurationChanged, "Scan configuration changed. Scan again before cleaning."},
    {StaleReason::savedScanOfOtherConfiguration, "Scan settings or folders changed. Scan again before cleaning."},
    {StaleReason::savedScanDidNotFinish, "This saved scan did not finish. Scan again before cleaning."},
    {StaleReason::savedScan, "This is a saved scan. Scan again before cleaning."},
    {StaleReason::cleanedScanNotSaved, "The saved scan could not be updated. Scan again before continuing."},
    {StaleReason::changedAfterCleaning, "The scan changed after cleaning. Scan again before continuing."},
};

// Compares whole sentences, so a change of wording in the session has to be made in the table too.
TEST(SessionTexts, freshnessTextOfEveryReason)
{
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // sentence tells which row failed.
    for (const FreshnessCase &row : freshnessCases)
        EXPECT_EQ(freshnessText(row.reason), QString::fromUtf8(row.expected)) << row.expected;
}

// A finished sentence beside the one wanted. The calls under test run while the table is being
// built, before the first comparison, so a crash in one of them shows up without the name of its
// row.
struct ErrorCase {
    QString actual;
    const char *expected;
};

using Kind = platform::LockFailure::Kind;

// A lock that another process has. The holder decides the sentence: {7, "box", true} gives
// "process 7 on box" and a takeover as soon as it ends, false in the last place gives the wait
// until the lock is 10 minutes old, an empty host leaves out the "on", and an empty holder reads
// as a lock still being made.
platform::LockFailure held(platform::LockHolder holder)
{
    // EWOULDBLOCK is what a non-blocking flock reports when someone else has the lock. The EIO and
    // ESTALE rows fill in a LockFailure themselves because this helper fixes the error, and those
    // errors lead to the "cannot be read" sentence.
    return {Kind::held, QStringLiteral("/d/h.lock"), EWOULDBLOCK, std::move(holder)};
}

// A lock failure with no holder to name. The error may be left out for kinds whose sentence quotes
// no system message, such as notARegularFile; kinds like cannotMake need it, since it picks both
// the bracketed message and the advice after it.
platform::LockFailure refused(Kind kind, int error = 0)
{
    return {kind, QStringLiteral("/d/h.lock"), error, {}};
}

// The sentences are built around a text that looks like a placeholder itself. QString::arg fills
// the lowest-numbered marker it finds, so an error put in first and followed by another arg()
// would have its own "%1" replaced; here "Disk full at %1." has to appear letter for letter, also
// in the middle of a sentence.
TEST(SessionTexts, failuresCarryTheErrorAsWritten)
{
    // "%1" in an error must come through untouched.
    const QString error = QStringLiteral("Disk full at %1.");
    // Rows with the same kind but another errno matter: cannotMake has advice of its own for
    // EACCES, EROFS and ENOSPC, while ENAMETOOLONG gets the general sentence. The bracketed
    // messages match glibc's English wording, so another C library or locale can break rows. Sizes
    // turn to MiB when they divide evenly, as 128 * 1024 * 1024 does, and 1000 stays in bytes. In
    // the schema rows the found number comes before the supported one. The EEXIST row expects no
    // text.
    const ErrorCase cases[] = {
        {snapshotSaveFailure(SnapshotSave::latest, error), "The latest scan could not be saved: Disk full at %1."},
        {snapshotSaveFailure(SnapshotSave::partial, error), "The partial scan could not be saved: Disk full at %1."},
        {snapshotSaveFailure(SnapshotSave::cleaned, error), "The cleaned scan could not be saved: Disk full at %1."},
        {growthHistorySaveFailure(error), "Scan growth history could not be saved: Disk full at %1."},
        {growthHistoryRestoreFailure(error), "Scan growth history could not be restored: Disk full at %1."},
        {snapshotReadFailure(error), "The saved scan could not be read: Disk full at %1."},
        {snapshotMoveAsideFailure(error), "The saved scan is invalid and could not be moved aside: Disk full at %1."},
        {snapshotIsolatedNotice(error),
         "The saved scan could not be restored: Disk full at %1. The invalid file was moved aside."},
        {unsupportedHistorySchemaText(3, 2),
         "The scan history was created by a newer Tarnel version (schema 3; supported 2)."},
        {unsupportedSnapshotSchemaText(4, 2),
         "The saved scan was created by a newer Tarnel version (schema 4; supported 2)."},
        {storefiles::limitText(128 * 1024 * 1024), "128 MiB"},
        {storefiles::limitText(1000), "1000 bytes"},
        {storefiles::tooLargeToReadText(8 * 1024 * 1024),
         "The file is larger than 8 MiB, more than it can hold, so it was not read."},
        {storefiles::tooLargeToWriteText(1000),
         "The file would be larger than 1000 bytes, more than could be read back, so it was not written."},
        {storefiles::lockFailureText(held({7, QStringLiteral("box"), true}), QStringLiteral("/d")),
         "Another process is saving the file: /d/h.lock is held by process 7 on box; the lock is taken over as soon "
         "as that process ends."},
        {storefiles::lockFailureText(held({7, QStringLiteral("far"), false}), QStringLiteral("/d")),
         "Another process is saving the file: /d/h.lock is held by process 7 on far; if that process is gone, the "
         "lock is taken over once it is 10 minutes old."},
        // A whole lock with no host line: no place is named.
        {storefiles::lockFailureText(held({7, QString(), false}), QStringLiteral("/d")),
         "Another process is saving the file: /d/h.lock is held by process 7; if that process is gone, the lock is "
         "taken over once it is 10 minutes old."},
        {storefiles::lockFailureText(held({}), QStringLiteral("/d")),
         "Another process is saving the file: /d/h.lock is being made by another process."},
        {storefiles::lockFailureText({Kind::held, QStringLiteral("/d/h.lock"), EIO, {}}, QStringLiteral("/d")),
         "Another process is saving the file: /d/h.lock is held by another process and cannot be read "
         "(Input/output error). It is kept, and the file can be saved again once that process lets go of it."},
        {storefiles::lockFailureText({Kind::held, QStringLiteral("/d/h.lock"), ESTALE, {}}, QStringLiteral("/d")),
         "Another process is saving the file: /d/h.lock is held by another process and cannot be read "
         "(Stale file handle). It is kept, and the file can be saved again once that process lets go of it."},
        {storefiles::lockFailureText(refused(Kind::notARegularFile), QStringLiteral("/d")),
         "/d/h.lock is not a regular file. Remove it, and the file can be saved again."},
        {storefiles::lockFailureText(refused(Kind::ofAnotherUser), QStringLiteral("/d")),
         "/d/h.lock belongs to another user. Remove it, and the file can be saved again."},
        {storefiles::lockFailureText(refused(Kind::secondName), QStringLiteral("/d")),
         "/d/h.lock is a second name of another file. Remove it, and the file can be saved again."},
        {storefiles::lockFailureText(refused(Kind::unsaid), QStringLiteral("/d")),
         "/d/h.lock does not say which process holds it, so it is taken over only once it is 10 minutes old. "
         "Remove it, and the file can be saved again."},
        {storefiles::lockFailureText(refused(Kind::cannotMake, EACCES), QStringLiteral("/d")),
         "/d does not let Tarnel write in it (Permission denied): change its permissions so that you can create files in it."},
        {storefiles::lockFailureText(refused(Kind::cannotMake, EROFS), QStringLiteral("/d")),
         "/d is on a file system that is mounted read-only (Read-only file system): nothing can be saved there."},
        {storefiles::lockFailureText(refused(Kind::cannotMake, ENOSPC), QStringLiteral("/d")),
         "h.lock could not be written in /d (No space left on device): make room on that disk, and the file can be "
         "saved again."},
        {storefiles::lockFailureText(refused(Kind::cannotMake, ENAMETOOLONG), QStringLiteral("/d")),
         "The file could not be locked against other processes: /d/h.lock cannot be made in /d (File name too "
         "long)."},
        {storefiles::lockFailureText(refused(Kind::cannotLook, EIO), QStringLiteral("/d")),
         "The file could not be locked against other processes: /d/h.lock cannot be read (Input/output error). It "
         "is kept, and the file can be saved again once it can be read."},
        {storefiles::lockFailureText(refused(Kind::cannotLook, ENOENT), QStringLiteral("/d")),
         "The file could not be locked against other processes: /d/h.lock is taken, as its folder says, but cannot "
         "be found there. The file can be saved again once it can be found or is gone."},
        {storefiles::lockFailureText(refused(Kind::cannotRemove, EBUSY), QStringLiteral("/d")),
         "The file could not be locked against other processes: /d/h.lock was left by a process that has ended but "
         "cannot be removed (Device or resource busy). It is kept, and the file can be saved again once it can be "
         "removed."},
        // One at the last level of guards, which Tarnel leaves to be removed by hand.
        {storefiles::lockFailureText(refused(Kind::cannotRemove, EMLINK), QStringLiteral("/d")),
         "The file could not be locked against other processes: /d/h.lock was left by a process that has ended, and "
         "Tarnel never removes it. Remove it, and the file can be saved again."},
        {storefiles::lockFailureText(refused(Kind::heldUpByALook, EWOULDBLOCK), QStringLiteral("/d")),
         "The file could not be locked against other processes: the lock this process is making, /d/h.lock, is "
         "held up by another process looking at it. The file can be saved again once that look ends."},
        {storefiles::lockFailureText(refused(Kind::cannotName, ENOENT), QStringLiteral("/d")),
         "The file could not be locked against other processes: /d/h.lock cannot be made in /d, although that "
         "folder is there (No such file or directory). The file can be saved again once it can be made."},
        {storefiles::lockFailureText(refused(Kind::cancelled, ECANCELED), QStringLiteral("/d")),
         "The file could not be locked against other processes: Operation canceled."},
        {storefiles::writeRefusalText(EDQUOT, QStringLiteral("/d/h.json"), QStringLiteral("/d")),
         "h.json could not be written in /d (Disk quota exceeded): make room within your disk quota, and the file "
         "can be saved again."},
        {storefiles::writeRefusalText(EIO, QStringLiteral("/d/h.json"), QStringLiteral("/d")),
         "h.json could not be written in /d (Input/output error): the disk failed to read or write, so check it "
         "before saving again."},
        {storefiles::writeRefusalText(ENOENT, QStringLiteral("/d/h.json"), QStringLiteral("/d")),
         "h.json could not be written in /d (No such file or directory): the folder was removed while the file was "
         "saved, and the next save makes it again."},
        {storefiles::writeRefusalText(ENOTDIR, QStringLiteral("/d/h.json"), QStringLiteral("/d")),
         "h.json could not be written in /d (Not a directory): something that is not a folder stands where a "
         "folder of that path belongs; move it away, and the file can be saved again."},
        {storefiles::writeRefusalText(EEXIST, QStringLiteral("/d/h.json"), QStringLiteral("/d")), ""},
    };
    // Qt treats a null QString and an empty one as equal, so the row that expects "" passes with
    // either. That row also streams an empty label, so a failure there is known by its missing
    // sentence.
    for (const ErrorCase &row : cases)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected)) << row.expected;
}

} // namespace
