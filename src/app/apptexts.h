#pragma once

// The sentences the application state hands to the screens: notices, error
// messages, the reasons a clean gives per item and the issues of a scan that
// could not start. Some end up in stored files (a clean record keeps each
// item's reason and errors, a snapshot its issues): those must not change.

#include "platform/platformwords.h"

#include <QString>
#include <QStringList>

namespace tarnel {

// Why a clean did not move an item, as its record keeps it.
namespace cleantext {
QString dockerObject();
QString protectedItem();
QString itemGone();
QString itemChanged();
QString freshScanRequired();
QString notEnoughSpace();
// "macOS will reclaim the space after Trash is emptied."
QString spaceReclaimedAfterEmptying(const platform::PlatformWords &words = platform::platformWords());
QString commandRemovalsNotRecoverable();
QString protectedDevice();
QString notADevice();
QString deviceNotRemoved();
QString scanNeededTitle();
// One of the clean's errors: its record could not be saved.
QString reportNotSaved(const QString &error);
} // namespace cleantext

// The clean history and its records on disk.
namespace recordtext {
QString notValidJson(const QString &parseError);
QString notAnObject();
QString unsupportedSchema(qint64 found, qint64 supported);
QString outsideHistoryFolder();
// "Could not write “path”: reason"; `action` is one of the actions below.
QString fileError(const QString &action, const QString &path, const QString &reason);
QString couldNotCreateFolder();
QString couldNotWrite();
QString couldNotOpen();
QString couldNotList();
QString couldNotRemove();
// Why a record was not written: "The record would be larger than 64 MiB, …".
QString recordTooLarge(qint64 limitBytes);
QString historyNotLoaded(const QString &error);
// Before the store's reason.
QString recordNotDeletedPrefix();
QString historyNotClearedPrefix();
} // namespace recordtext

// The Downloads actions' notices.
namespace downloadstext {
QString refreshNeededTitle();
QString refreshNeededMessage();
QString reportNotSavedTitle();
QString reportNotSavedMessage(const QString &error);
QString movedTitle();
QString movedMessage(qint64 moved);
QString needAttentionTitle();
QString needAttentionMessage(qint64 moved, qint64 problems);
} // namespace downloadstext

// Exports and the file manager.
namespace exporttext {
QString reportExported();
QString planExported();
QString nothingShownTitle();
// "Files could not show /a and 2 other items."
QString nothingShownMessage(const QStringList &paths, const platform::PlatformWords &words = platform::platformWords());
} // namespace exporttext

// A scan of the saved roots that could not reach a root.
namespace scantext {
QString accessNeedsRegrantingTitle();
QString accessNeedsRegrantingMessage();
QString folderNotReadable();
} // namespace scantext

// The command that starts another scan once one has run, as the Scan menu,
// the Overview, the Review, the scan-needed banner and a clean record offer it.
QString scanAgainTitle();

// The Review's focus on several folded repositories: "3 smaller repos".
QString smallerReposTitle(qsizetype count);

} // namespace tarnel
