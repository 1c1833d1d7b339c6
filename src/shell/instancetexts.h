#pragma once

// What a start says when it neither runs nor hands over to the running
// Tarnel, as plain values from what it found.

#include "platform/files/datafolder.h"
#include "platform/locks/filelock.h"
#include "platform/locks/socketfolder.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnel {

// Why a folder cannot hold the socket a later start reaches the running one
// through.
using SocketFolderFinding = platform::SocketFolderFinding;

// The running one holds the lock but no answer came. The process is named
// only when it exists.
QString unansweredText(std::optional<qint64> holderProcessId);
// The running one holds the lock, and no folder can hold a socket of this
// user's alone, so it cannot be asked.
QString unreachableText(std::optional<qint64> holderProcessId, const QList<SocketFolderFinding> &folders);
// The running one holds the lock and said it listens nowhere, for
// `reasons` (as socketFolderReasons words them).
QString notListeningHolderText(std::optional<qint64> holderProcessId, const QString &reasons);
// The lock could not be taken, for what the lock found at its place (any
// kind but `held`): why, and what helps; a running Tarnel the kernel names
// as holding a file that could not be opened is named instead.
QString unusableLockText(const QString &lockPath, const platform::FileLockRefusal &refusal);
// The data folder, where the lock belongs, cannot be made: why, and what
// would let it be made.
QString dataFolderText(const QString &folder, const platform::DataFolderRefusal &refusal);
// What the running one logs when no folder can hold its socket.
QString notListeningText(const QList<SocketFolderFinding> &folders);
// Why each of the folders that stand in the way cannot hold the socket.
QString socketFolderReasons(const QList<SocketFolderFinding> &folders);
// A user the system has no name for: "user 1001".
QString unnamedUserText(uint userId);
// The title of the message box a start from the desktop shows.
QString startProblemTitle();

} // namespace tarnel
