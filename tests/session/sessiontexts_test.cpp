// The session's sentences as they are shown: why cleaning waits for a fresh
// scan, and what failed when a result or its history was not kept.

#include "platform/locks/creationlock.h"
#include "session/sessiontexts.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace tarnel;

namespace {

struct FreshnessCase {
    StaleReason reason;
    const char *expected;
};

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

TEST(SessionTexts, freshnessTextOfEveryReason)
{
    for (const FreshnessCase &row : freshnessCases)
        EXPECT_EQ(freshnessText(row.reason), QString::fromUtf8(row.expected)) << row.expected;
}

struct ErrorCase {
    QString actual;
    const char *expected;
};

TEST(SessionTexts, failuresCarryTheErrorAsWritten)
{
    // "%1" in an error must come through untouched.
    const QString error = QStringLiteral("Disk full at %1.");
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
        {storefiles::lockFailureText({EWOULDBLOCK, QStringLiteral("/d/h.lock is held by process 7 on box")},
                                     QStringLiteral("/d")),
         "Another process is saving the file: /d/h.lock is held by process 7 on box."},
        {storefiles::lockFailureText({platform::strayLockFile, QStringLiteral("/d/h.lock does not say")},
                                     QStringLiteral("/d")),
         "/d/h.lock does not say. Remove it, and the file can be saved again."},
        {storefiles::lockFailureText({EACCES, QStringLiteral("Permission denied")}, QStringLiteral("/d")),
         "/d does not let Tarnel write in it (Permission denied): change its permissions so that you can create files in it."},
        {storefiles::lockFailureText({EROFS, QStringLiteral("Read-only file system")}, QStringLiteral("/d")),
         "/d is on a file system that is mounted read-only (Read-only file system): nothing can be saved there."},
        {storefiles::lockFailureText({ENOSPC, QStringLiteral("No space left on device")}, QStringLiteral("/d")),
         "The file could not be locked against other processes: No space left on device."},
    };
    for (const ErrorCase &row : cases)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected)) << row.expected;
}

} // namespace
