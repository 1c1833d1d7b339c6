/*
 * Builds the sentences shown in notices, errors and reports, grouped into one namespace per area.
 * Fixed sentences come straight from literals, while others take a count, a path or an error text
 * and put it in place. Wording that depends on the platform comes in through PlatformWords, so
 * callers can pass their own words. The functions keep no state of their own and can be called in
 * any order.
 */
#include "app/apptexts.h"

namespace tarnel {

namespace cleantext {
QString dockerObject()
{
    return QStringLiteral("Docker object \u2014 inspection only, never moved to Trash.");
}
QString protectedItem()
{
    return QStringLiteral("Protected item \u2014 never moved to Trash.");
}
QString itemGone()
{
    return QStringLiteral("The item changed or disappeared since the scan. Scan again before cleaning.");
}
QString itemChanged()
{
    return QStringLiteral("The item changed since the scan. Scan again before cleaning.");
}
QString freshScanRequired()
{
    return QStringLiteral("Run a fresh scan before moving anything to Trash.");
}
QString notEnoughSpace()
{
    return QStringLiteral(
        "There is not enough free disk space to move this item to Trash. Free some space and try again.");
}
QString spaceReclaimedAfterEmptying(const platform::PlatformWords &words)
{
    // The sentence opens with the system's name, so systemSubject has to be in a form that can
    // start one.
    return words.systemSubject + QStringLiteral(" will reclaim the space after Trash is emptied.");
}
QString commandRemovalsNotRecoverable()
{
    return QStringLiteral("Command removals are not recoverable from Trash.");
}
QString protectedDevice()
{
    // Says "removed" where protectedItem says "moved to Trash", because devices do not go through
    // Trash.
    return QStringLiteral("Protected item \u2014 never removed.");
}
QString notADevice()
{
    return QStringLiteral("Not an unavailable simulator device \u2014 skipped.");
}
QString deviceNotRemoved()
{
    return QStringLiteral("simctl could not remove this simulator device.");
}
QString scanNeededTitle()
{
    return QStringLiteral("Scan Needed");
}
QString reportNotSaved(const QString &error)
{
    // The error is appended unchanged, so it supplies the end of the sentence, including any full
    // stop.
    return QStringLiteral("Could not save the clean report \u2014 ") + error;
}
} // namespace cleantext

namespace recordtext {
QString notValidJson(const QString &parseError)
{
    return QStringLiteral("The clean record is not valid JSON: %1.").arg(parseError);
}
QString notAnObject()
{
    return QStringLiteral("The clean record is not a JSON object.");
}
QString unsupportedSchema(qint64 found, qint64 supported)
{
    // The found version comes first and the supported one second. Swapping them would still
    // compile, as both have the same type.
    return QStringLiteral("This clean record uses schema %1, but this Tarnel version supports up to %2.")
        .arg(QString::number(found), QString::number(supported));
}
QString outsideHistoryFolder()
{
    return QStringLiteral("Tarnel refused to modify a record outside its clean-history folder.");
}
QString fileError(const QString &action, const QString &path, const QString &reason)
{
    // All three values go into one arg call, which replaces the markers in a single pass. With
    // chained calls, a path such as "/a/%3" would have its own "%3" replaced by the reason.
    return QStringLiteral("%1 \u201C%2\u201D: %3").arg(action, path, reason);
}
QString couldNotCreateFolder()
{
    return QStringLiteral("Could not create the folder");
}
QString couldNotWrite()
{
    return QStringLiteral("Could not write");
}
QString couldNotOpen()
{
    return QStringLiteral("Could not open");
}
QString couldNotList()
{
    return QStringLiteral("Could not list");
}
QString couldNotRemove()
{
    return QStringLiteral("Could not remove");
}
QString recordTooLarge(qint64 limitBytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    // Whole mebibytes are shown in MiB, other limits in exact bytes, so the text does not round.
    // 67108864 divides evenly by 1048576 and gives "64 MiB", while 1500000 gives "1500000 bytes".
    const QString limit = limitBytes % mebibyte == 0 ? QString::number(limitBytes / mebibyte) + QStringLiteral(" MiB")
                                                     : QString::number(limitBytes) + QStringLiteral(" bytes");
    return QStringLiteral("The record would be larger than %1, more than the history could read back").arg(limit);
}
QString historyNotLoaded(const QString &error)
{
    return QStringLiteral("Clean history could not be loaded: ") + error;
}
QString recordNotDeletedPrefix()
{
    // Ends in a colon and a space so the reason can be appended directly; the same holds for the
    // prefix below.
    return QStringLiteral("The history record could not be deleted: ");
}
QString historyNotClearedPrefix()
{
    return QStringLiteral("Clean history could not be cleared: ");
}
} // namespace recordtext

namespace downloadstext {
QString refreshNeededTitle()
{
    return QStringLiteral("Downloads Refresh Needed");
}
QString refreshNeededMessage()
{
    return QStringLiteral("Refresh the Downloads report before moving anything to Trash.");
}
QString reportNotSavedTitle()
{
    return QStringLiteral("Downloads Report Not Saved");
}
QString reportNotSavedMessage(const QString &error)
{
    return QStringLiteral("Files were processed, but the History record could not be saved: ") + error;
}
QString movedTitle()
{
    return QStringLiteral("Moved to Trash");
}
QString movedMessage(qint64 moved)
{
    // Only exactly one takes the singular: 1 gives "1 Downloads item moved to Trash.", while 0 and
    // 2 give "items".
    return QString::number(moved) + QStringLiteral(" Downloads ")
           + (moved == 1 ? QStringLiteral("item") : QStringLiteral("items")) + QStringLiteral(" moved to Trash.");
}
QString needAttentionTitle()
{
    return QStringLiteral("Downloads Need Attention");
}
QString needAttentionMessage(qint64 moved, qint64 problems)
{
    // The first number is the files moved, the second those that were not, whatever the cause.
    return QStringLiteral("Moved %1; %2 could not be moved. Refresh the report before trying again.")
        .arg(QString::number(moved), QString::number(problems));
}
} // namespace downloadstext

namespace exporttext {
QString reportExported()
{
    return QStringLiteral("Report Exported");
}
QString planExported()
{
    return QStringLiteral("Plan Exported");
}
QString nothingShownTitle()
{
    return QStringLiteral("Nothing Was Shown");
}
QString nothingShownMessage(const QStringList &paths, const platform::PlatformWords &words)
{
    // Calling first() on an empty list is not allowed, hence the check.
    const QString first = paths.isEmpty() ? QString() : paths.first();
    QString message = words.fileManagerSubject + QStringLiteral(" could not show ") + first;
    // Only the first path is named and the rest are counted. One path adds nothing, two add "and 1
    // other item", and four add "and 3 other items".
    if (paths.size() == 2)
        message += QStringLiteral(" and 1 other item");
    else if (paths.size() > 2)
        message += QStringLiteral(" and %1 other items").arg(paths.size() - 1);
    return message + u'.';
}
} // namespace exporttext

namespace scantext {
QString accessNeedsRegrantingTitle()
{
    return QStringLiteral("Access needs to be re-granted");
}
QString accessNeedsRegrantingMessage()
{
    return QStringLiteral("The saved folder permission could not be restored. Add the folder again in Settings.");
}
QString folderNotReadable()
{
    return QStringLiteral("This folder is not currently readable.");
}
} // namespace scantext

QString scanAgainTitle()
{
    return QStringLiteral("Scan Again");
}

QString smallerReposTitle(qsizetype count)
{
    // There is no singular form, so the text suits counts above one.
    return QString::number(count) + QStringLiteral(" smaller repos");
}

} // namespace tarnel
