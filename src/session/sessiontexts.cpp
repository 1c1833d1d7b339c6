#include "session/sessiontexts.h"

#include "platform/locks/creationlock.h"

#include <QStringList>

#include <cerrno>

namespace tarnel {

std::optional<QString> historyUpkeepNotice(const ScanHistoryMatch &recorded, qint64 limitBytes)
{
    QStringList sentences;
    const QString limit = storefiles::limitText(limitBytes);
    if (recorded.setAsideAsTooLarge) {
        sentences.append(QString::fromUtf8("The scan history was larger than its limit of %1, so it was moved to "
                                           "“%2” and a new one was started.")
                             .arg(limit, *recorded.setAsideAsTooLarge));
    }
    if (recorded.oldestDroppedForSize == 1) {
        sentences.append(
            QStringLiteral("The scan history reached its limit of %1, so its oldest scan was removed.").arg(limit));
    } else if (recorded.oldestDroppedForSize > 1) {
        sentences.append(
            QStringLiteral("The scan history reached its limit of %1, so its %2 oldest scans were removed.")
                .arg(limit, QString::number(recorded.oldestDroppedForSize)));
    }
    if (sentences.isEmpty())
        return std::nullopt;
    return sentences.join(QLatin1Char(' '));
}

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
    return {};
}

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

QString snapshotIsolatedNotice(const QString &decodeError)
{
    return QStringLiteral("The saved scan could not be restored: ") + decodeError
           + QStringLiteral(" The invalid file was moved aside.");
}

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

QString lockFailureText(const platform::FileError &error, const QString &folder)
{
    if (const QString refused = folderRefusalText(error.code, folder); !refused.isEmpty())
        return refused;
    switch (error.code) {
    case EWOULDBLOCK:
        return QStringLiteral("Another process is saving the file: ") + error.description + QLatin1Char('.');
    case platform::notARegularFile:
    case platform::lockFileOfAnotherUser:
    case platform::strayLockFile:
        return error.description + QStringLiteral(". Remove it, and the file can be saved again.");
    default:
        return QStringLiteral("The file could not be locked against other processes: ") + error.description
               + QLatin1Char('.');
    }
}

QString folderRefusalText(int error, const QString &folder)
{
    const QString reason = QStringLiteral(" (") + platform::fileErrorText(error) + QStringLiteral(")");
    if (error == EACCES || error == EPERM)
        return folder + QStringLiteral(" does not let Tarnel write in it") + reason
               + QStringLiteral(": change its permissions so that you can create files in it.");
    if (error == EROFS)
        return folder + QStringLiteral(" is on a file system that is mounted read-only") + reason
               + QStringLiteral(": nothing can be saved there.");
    return QString();
}

QString limitText(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    if (bytes % mebibyte == 0)
        return QString::number(bytes / mebibyte) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace storefiles

} // namespace tarnel
