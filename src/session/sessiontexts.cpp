/*
 * Turns results and errors about the saved scan, the scan history and the files that hold them
 * into sentences for the user. The functions keep no state of their own: the text follows from the
 * arguments and, for error numbers, from the platform's wording. Outer functions mostly put a
 * prefix before an error that is already worded. The storefiles ones pick the wording from an
 * errno or a lock failure, and lockFailureText hands one of its cases to writeRefusalText before
 * falling back to its own words. Size limits pass through limitText, so one limit reads the same
 * in each message.
 */
#include "session/sessiontexts.h"

#include "platform/locks/creationlock.h"

#include <QStringList>

#include <cerrno>
#include <chrono>

namespace tarnel {

// Both causes can apply to one recording, so the sentences are collected first and joined with a
// space, the set-aside file before the dropped scans.
std::optional<QString> historyUpkeepNotice(const ScanHistoryMatch &recorded, qint64 limitBytes)
{
    QStringList sentences;
    const QString limit = storefiles::limitText(limitBytes);
    if (recorded.setAsideAsTooLarge) {
        // The curly quotes lie outside ASCII, so the literal is decoded as UTF-8. Both values go
        // into one arg call: chained calls would take a "%1" or "%2" inside the file name for a
        // placeholder.
        sentences.append(QString::fromUtf8("The scan history was larger than its limit of %1, so it was moved to "
                                           "“%2” and a new one was started.")
                             .arg(limit, *recorded.setAsideAsTooLarge));
    }
    // One dropped scan gets its own wording without a number; 2 or more give the count, and 0 adds
    // no sentence.
    if (recorded.oldestDroppedForSize == 1) {
        sentences.append(
            QStringLiteral("The scan history reached its limit of %1, so its oldest scan was removed.").arg(limit));
    } else if (recorded.oldestDroppedForSize > 1) {
        sentences.append(
            QStringLiteral("The scan history reached its limit of %1, so its %2 oldest scans were removed.")
                .arg(limit, QString::number(recorded.oldestDroppedForSize)));
    }
    // No sentence means no notice at all, which callers can tell from an empty text.
    if (sentences.isEmpty())
        return std::nullopt;
    return sentences.join(QLatin1Char(' '));
}

// The switch has no default label, so a compiler that checks enum switches can warn when a new
// StaleReason is left without a text.
QString freshnessText(StaleReason reason)
{
    switch (reason) {
    case StaleReason::scanInProgress:
        return QStringLiteral("Scan in progress. Cleaning will be available when it finishes.");
    case StaleReason::scanDidNotFinish:
        return QStringLiteral("This scan did not finish. Scan again before cleaning.");
    case StaleReason::configurationChanged:
        return QStringLiteral("Scan configuration changed. Scan again before cleaning.");
    case StaleReason::savedScanOfOtherConfiguration:
        return QStringLiteral("Scan settings or folders changed. Scan again before cleaning.");
    case StaleReason::savedScanDidNotFinish:
        return QStringLiteral("This saved scan did not finish. Scan again before cleaning.");
    case StaleReason::savedScan:
        return QStringLiteral("This is a saved scan. Scan again before cleaning.");
    case StaleReason::cleanedScanNotSaved:
        return QStringLiteral("The saved scan could not be updated. Scan again before continuing.");
    case StaleReason::changedAfterCleaning:
        return QStringLiteral("The scan changed after cleaning. Scan again before continuing.");
    }
    // Reached just by a value that is none of the enumerators; the result is then an empty string.
    return {};
}

// `error` is appended as it stands, without a closing period, so it has to come as a finished
// sentence, as the storefiles functions word theirs.
QString snapshotSaveFailure(SnapshotSave which, const QString &error)
{
    switch (which) {
    case SnapshotSave::latest:
        return QStringLiteral("The latest scan could not be saved: ") + error;
    case SnapshotSave::partial:
        return QStringLiteral("The partial scan could not be saved: ") + error;
    case SnapshotSave::cleaned:
        return QStringLiteral("The cleaned scan could not be saved: ") + error;
    }
    // For a value outside the enum the cause is still passed on, without a prefix.
    return error;
}

QString growthHistorySaveFailure(const QString &error)
{
    return QStringLiteral("Scan growth history could not be saved: ") + error;
}

QString growthHistoryRestoreFailure(const QString &error)
{
    return QStringLiteral("Scan growth history could not be restored: ") + error;
}

QString snapshotReadFailure(const QString &error)
{
    return QStringLiteral("The saved scan could not be read: ") + error;
}

QString snapshotMoveAsideFailure(const QString &error)
{
    return QStringLiteral("The saved scan is invalid and could not be moved aside: ") + error;
}

// Fits only once the move has succeeded, since the text says so; snapshotMoveAsideFailure words
// the other outcome.
QString snapshotIsolatedNotice(const QString &decodeError)
{
    // A second sentence follows `decodeError` after a space, so `decodeError` must bring its own
    // closing period or the two run together.
    return QStringLiteral("The saved scan could not be restored: ") + decodeError
           + QStringLiteral(" The invalid file was moved aside.");
}

// The wording claims a newer version, so it holds only for `found` above `supported`; that is not
// checked here. With 3 and 2 it ends in "(schema 3; supported 2)."
QString unsupportedHistorySchemaText(qint64 found, qint64 supported)
{
    return QStringLiteral("The scan history was created by a newer Tarnel version (schema %1; supported %2).")
        .arg(QString::number(found), QString::number(supported));
}

QString unsupportedSnapshotSchemaText(qint64 found, qint64 supported)
{
    return QStringLiteral("The saved scan was created by a newer Tarnel version (schema %1; supported %2).")
        .arg(QString::number(found), QString::number(supported));
}

namespace storefiles {

// readWholeFile gives this text both when the size seen beforehand is over the limit and when the
// read itself stops with EFBIG.
QString tooLargeToReadText(qint64 maxBytes)
{
    return QStringLiteral("The file is larger than %1, more than it can hold, so it was not read.")
        .arg(limitText(maxBytes));
}

QString tooLargeToWriteText(qint64 maxBytes)
{
    return QStringLiteral("The file would be larger than %1, more than could be read back, so it was not written.")
        .arg(limitText(maxBytes));
}

// Each kind returns its own text except `cancelled`, which leaves the switch for the last return.
// Texts that start with `notLocked` name the failed locking first; the others start with the lock
// file or with the process that is saving.
QString lockFailureText(const platform::LockFailure &failure, const QString &folder)
{
    using Kind = platform::LockFailure::Kind;
    // Taken from the lock's own constant, so the text follows when that changes. The cast drops a
    // remainder: 90 seconds would read as 1 minute.
    const QString minutes = QString::number(
        std::chrono::duration_cast<std::chrono::minutes>(platform::CreationLock::staleAfter).count());
    // Starts with a period because it closes the sentence it is appended to.
    const QString removeIt = QStringLiteral(". Remove it, and the file can be saved again.");
    const QString notLocked = QStringLiteral("The file could not be locked against other processes: ");
    const platform::LockHolder &holder = failure.holder;
    switch (failure.kind) {
    case Kind::held:
        // Process 0 stands for a holder that is not known. This test must come before the next
        // one, which asks only for process 0 and would otherwise swallow the unreadable lock and
        // its error.
        if (holder.process == 0 && failure.error != EWOULDBLOCK)
            return QStringLiteral("Another process is saving the file: %1 is held by another process and cannot be "
                                  "read (%2). It is kept, and the file can be saved again once that process lets go "
                                  "of it.")
                .arg(failure.file, platform::fileErrorText(failure.error));
        // Only EWOULDBLOCK is left for process 0 here. Past this point there is a process number
        // to show, and the minutes are filled into their own fragment before the outer
        // placeholders are replaced.
        if (holder.process == 0)
            return QStringLiteral("Another process is saving the file: %1 is being made by another process.")
                .arg(failure.file);
        // A lock that names no host names no place to ask either.
        return QStringLiteral("Another process is saving the file: %1 is held by process %2%3; %4.")
            .arg(failure.file, QString::number(holder.process),
                 holder.host.isEmpty() ? QString() : QStringLiteral(" on ") + holder.host,
                 holder.askable ? QStringLiteral("the lock is taken over as soon as that process ends")
                                : QStringLiteral("if that process is gone, the lock is taken over once it is %1 "
                                                 "minutes old")
                                      .arg(minutes));
    case Kind::notARegularFile:
        return failure.file + QStringLiteral(" is not a regular file") + removeIt;
    case Kind::ofAnotherUser:
        return failure.file + QStringLiteral(" belongs to another user") + removeIt;
    case Kind::secondName:
        return failure.file + QStringLiteral(" is a second name of another file") + removeIt;
    // The minutes are filled into the literal alone, before the file name is joined on, so a
    // percent sign in that name stays untouched.
    case Kind::unsaid:
        return failure.file
               + QStringLiteral(" does not say which process holds it, so it is taken over only once it is %1 minutes "
                                "old")
                     .arg(minutes)
               + removeIt;
    case Kind::cannotMake:
        // Making a lock fails for the same reasons as writing a file, so a full disk (ENOSPC) gets
        // the same advice here. An empty answer means there is no special wording, and the general
        // text below is used.
        if (const QString refused = writeRefusalText(failure.error, failure.file, folder); !refused.isEmpty())
            return refused;
        return notLocked + failure.file + QStringLiteral(" cannot be made in ") + folder + QStringLiteral(" (")
               + platform::fileErrorText(failure.error) + QStringLiteral(").");
    case Kind::cannotLook:
        // The folder answered that the name is taken, while every look at it
        // found nothing there (a network mount's caches disagreeing).
        if (failure.error == ENOENT)
            return notLocked + failure.file
                   + QStringLiteral(" is taken, as its folder says, but cannot be found there. The file can be "
                                    "saved again once it can be found or is gone.");
        return notLocked + failure.file + QStringLiteral(" cannot be read (") + platform::fileErrorText(failure.error)
               + QStringLiteral("). It is kept, and the file can be saved again once it can be read.");
    case Kind::cannotRemove:
        // The last level of the lock's guards, which nothing guards the removal of.
        if (failure.error == EMLINK)
            return notLocked + failure.file
                   + QStringLiteral(" was left by a process that has ended, and Tarnel never removes it") + removeIt;
        return notLocked + failure.file
               + QStringLiteral(" was left by a process that has ended but cannot be removed (")
               + platform::fileErrorText(failure.error)
               + QStringLiteral("). It is kept, and the file can be saved again once it can be removed.");
    case Kind::heldUpByALook:
        return notLocked + QStringLiteral("the lock this process is making, ") + failure.file
               + QStringLiteral(", is held up by another process looking at it. The file can be saved again once "
                                "that look ends.");
    // Not passed to writeRefusalText as `cannotMake` is: for ENOENT that would say the folder was
    // removed, while this text says it is there.
    case Kind::cannotName:
        return notLocked + failure.file + QStringLiteral(" cannot be made in ") + folder
               + QStringLiteral(", although that folder is there (") + platform::fileErrorText(failure.error)
               + QStringLiteral("). The file can be saved again once it can be made.");
    case Kind::cancelled:
        break;
    }
    // Uses ECANCELED itself, not `failure.error`, so the reason reads the same whatever the
    // failure carries.
    return notLocked + platform::fileErrorText(ECANCELED) + QLatin1Char('.');
}

// The empty result is part of the contract: lockFailureText and the store's write path test for it
// and then use their own wording. An errno given a text here changes both.
QString writeRefusalText(int error, const QString &file, const QString &folder)
{
    const QString reason = QStringLiteral(" (") + platform::fileErrorText(error) + QStringLiteral(")");
    // Creating a file needs permission on the folder, so the folder is named here and not the
    // file.
    if (error == EACCES || error == EPERM)
        return folder + QStringLiteral(" does not let Tarnel write in it") + reason
               + QStringLiteral(": change its permissions so that you can create files in it.");
    if (error == EROFS)
        return folder + QStringLiteral(" is on a file system that is mounted read-only") + reason
               + QStringLiteral(": nothing can be saved there.");
    // Keeps what follows the last slash: "/a/b.json" has it at 2, so mid(3) gives "b.json".
    // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole name.
    const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    const QString cannot = name + QStringLiteral(" could not be written in ") + folder + reason;
    if (error == ENOSPC)
        return cannot + QStringLiteral(": make room on that disk, and the file can be saved again.");
    if (error == EDQUOT)
        return cannot + QStringLiteral(": make room within your disk quota, and the file can be saved again.");
    if (error == EIO)
        return cannot + QStringLiteral(": the disk failed to read or write, so check it before saving again.");
    // Each save makes its folder first: the folder went away during this one.
    if (error == ENOENT)
        return cannot
               + QStringLiteral(": the folder was removed while the file was saved, and the next save makes "
                                "it again.");
    if (error == ENOTDIR)
        return cannot
               + QStringLiteral(": something that is not a folder stands where a folder of that path "
                                "belongs; move it away, and the file can be saved again.");
    return QString();
}

QString limitText(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    // Only exact multiples are shown in MiB, so the text never rounds a limit: 134217728 gives
    // "128 MiB", 1572864 gives "1572864 bytes", and 0 gives "0 MiB".
    if (bytes % mebibyte == 0)
        return QString::number(bytes / mebibyte) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace storefiles

} // namespace tarnel
