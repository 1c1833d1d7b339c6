#pragma once

#include "platform/files/files.h"
#include "platform/locks/creationlock.h"
#include "session/scangrowth.h"

#include <QString>

#include <optional>

namespace tarnel {

// What the user is told after a recording into the scan history kept within
// its size limit of `limitBytes` only by leaving records out, or none when it
// needed nothing of the kind: "The scan history reached its limit of
// 128 MiB, so its 2 oldest scans were removed."
std::optional<QString> historyUpkeepNotice(const ScanHistoryMatch &recorded, qint64 limitBytes);

// Why the result on screen may no longer be current, so cleaning waits for a
// fresh scan.
enum class StaleReason {
    scanInProgress,
    scanDidNotFinish,
    configurationChanged,
    savedScanOfOtherConfiguration,
    savedScanDidNotFinish,
    savedScan,
    cleanedScanNotSaved,
    changedAfterCleaning,
};
QString freshnessText(StaleReason reason);

// Which result the scan snapshot failed to keep.
enum class SnapshotSave { latest, partial, cleaned };
QString snapshotSaveFailure(SnapshotSave which, const QString &error);
QString growthHistorySaveFailure(const QString &error);
QString growthHistoryRestoreFailure(const QString &error);

// Restoring the saved scan at start.
QString snapshotReadFailure(const QString &error);
QString snapshotMoveAsideFailure(const QString &error);
QString snapshotIsolatedNotice(const QString &decodeError);

// A file written by a newer version, which this one leaves alone.
QString unsupportedHistorySchemaText(qint64 found, qint64 supported);
QString unsupportedSnapshotSchemaText(qint64 found, qint64 supported);

namespace storefiles {

QString tooLargeToReadText(qint64 maxBytes);
QString tooLargeToWriteText(qint64 maxBytes);
// Why the lock of a file in `folder` could not be taken, with what helps and
// when the lock would be taken over.
QString lockFailureText(const platform::LockFailure &failure, const QString &folder);
// Why `file` could not be written in `folder`, with what helps: the folder
// refuses it (EACCES, EPERM, EROFS), its disk has no room (ENOSPC, EDQUOT)
// or fails (EIO), or the folder went away (ENOENT) or a file took a folder's
// place in its path (ENOTDIR). Empty for any other error.
QString writeRefusalText(int error, const QString &file, const QString &folder);
// "128 MiB", or the bytes when the limit is not a whole number of MiB.
QString limitText(qint64 bytes);

} // namespace storefiles

} // namespace tarnel
