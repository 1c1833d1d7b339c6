/*
 * Turns what a start found out about its lock, data folder and socket folders into finished
 * sentences, and keeps no state of its own. Socket findings become short clauses in
 * whyFolderIsUnusable; socketFolderReasons joins them, and other texts set the result in
 * parentheses. A lock refusal goes through unusableLockText, which first settles what is known
 * about a holder and then picks the text by kind. Where advice depends on the cause, the errno
 * value chooses it, and the system's own words for that error follow in parentheses.
 */
#include "shell/instancetexts.h"

#include "platform/files/filesystem.h"

#include <QFileInfo>
#include <QStringList>

#include <cerrno>

namespace tarnel {

namespace {

// Gives a clause without a full stop, since socketFolderReasons strings several together. An empty
// result means that the finding offers no reason, and the caller drops it.
QString whyFolderIsUnusable(const SocketFolderFinding &finding)
{
    using Kind = SocketFolderFinding::Kind;
    switch (finding.kind) {
    // Neither kind counts as an obstacle, so neither adds a clause.
    case Kind::usable:
    case Kind::missing:
        return {};
    case Kind::pathTooLong:
        return QStringLiteral("%1 is too long a path for a socket").arg(finding.folder);
    case Kind::link:
        return QStringLiteral("%1 is a link").arg(finding.folder);
    case Kind::notAFolder:
        return QStringLiteral("%1 is not a folder").arg(finding.folder);
    case Kind::cannotBeMade:
        // Both values go in with one arg() call: with two chained calls, a "%2" inside the
        // folder's name would be replaced by the error text.
        return QStringLiteral("%1 cannot be made (%2)").arg(finding.folder, finding.systemError);
    case Kind::anotherUsersFolder:
        return QStringLiteral("%1 belongs to %2")
            .arg(finding.folder, finding.ownerName.isEmpty() ? unnamedUserText(finding.ownerId) : finding.ownerName);
    case Kind::notPrivate:
        // The mode is written in octal and padded to four digits: 493 becomes "755" and then
        // "0755". A longer number is not cut.
        return QStringLiteral("%1 is open to other users (mode %2)")
            .arg(finding.folder, QString::number(finding.mode, 8).rightJustified(4, QLatin1Char('0')));
    case Kind::notWritable:
        return QStringLiteral("%1 cannot be written").arg(finding.folder);
    case Kind::unreadable:
        return QStringLiteral("%1 cannot be read (%2)").arg(finding.folder, finding.systemError);
    case Kind::listenRefused:
        return QStringLiteral("no socket can listen in %1 (%2)").arg(finding.folder, finding.systemError);
    }
    // A kind that has no case above ends here and is left out of the reasons without a word.
    return {};
}

// Leaves off the full stop because callers go on with " but" or ", but". Without a process id the
// parentheses are dropped as well.
QString runningProcess(std::optional<qint64> holderProcessId)
{
    return holderProcessId ? QStringLiteral("Tarnel is already running (process %1)").arg(*holderProcessId)
                           : QStringLiteral("Tarnel is already running");
}

// What would let `made` (a file or a folder, as `what` says) be made in
// `folder`, which refused it with `error`: it is not there, so there is
// nothing to remove.
QString whyNothingCanBeMade(const QString &start, const QString &folder, int error, const QString &what)
{
    // `start` must come without a full stop, as each branch continues it. The parts are joined
    // with + and not arg(), so a "%1" in a path stays as it is.
    const QString words = QStringLiteral(" (") + platform::fileErrorText(error) + QLatin1Char(')');
    switch (error) {
    case EACCES:
        return start + QStringLiteral(", because this user may not write in the folder ") + folder + words
               + QStringLiteral("; let it write there and start Tarnel again.");
    case EROFS:
        return start + QStringLiteral(", because the folder ") + folder
               + QStringLiteral(" is on a file system mounted read-only") + words
               + QStringLiteral("; start Tarnel again once it can be written.");
    case ENOSPC:
        return start + QStringLiteral(", because the disk that holds ") + folder
               + QStringLiteral(" has no room for a new ") + what + words
               + QStringLiteral("; free some space on it and start Tarnel again.");
    case EDQUOT:
        return start + QStringLiteral(", because this user's disk quota on the disk that holds ") + folder
               + QStringLiteral(" is used up") + words + QStringLiteral("; free some of it and start Tarnel again.");
    // With no known remedy for the error, the text names the folder and the error and gives no
    // advice.
    default:
        return start + QStringLiteral(" in the folder ") + folder + words + QLatin1Char('.');
    }
}

// What the lock found at its place, said after its path: "… belongs to
// root", "… cannot be opened (Permission denied)".
QString whatStandsThere(const platform::FileLockRefusal &refusal)
{
    using Kind = platform::FileLockRefusal::Kind;
    // Answers for the two kinds unusableLockText asks about; other kinds give an empty string. The
    // text starts with a space because it is appended directly to a path.
    switch (refusal.kind) {
    case Kind::anotherUsersFile:
        return QStringLiteral(" belongs to ")
               + (refusal.ownerName.isEmpty() ? unnamedUserText(refusal.ownerId) : refusal.ownerName);
    case Kind::cannotOpen:
        return QStringLiteral(" cannot be opened (") + platform::fileErrorText(refusal.error) + QLatin1Char(')');
    default:
        return {};
    }
}

// Why a file system keeps `lockPath` from being locked, and what helps:
// removing the file is no cure, for the next one would be refused the same.
QString whyItCannotBeLocked(const QString &lockPath, int error)
{
    const QString start = QStringLiteral("Tarnel did not start: ") + lockPath + QStringLiteral(" cannot be locked");
    // The folder that holds the lock file, not the file itself: "/data/t/lock" gives "/data/t".
    const QString folder = QFileInfo(lockPath).absolutePath();
    const QString words = QStringLiteral(" (") + platform::fileErrorText(error) + QLatin1Char(')');
    // Worded to fit after both "or" and "start Tarnel" in the branches below; a change here has to
    // read well in both.
    const QString elsewhere = QStringLiteral("with its data folder on a local disk (XDG_DATA_HOME names where it is)");
    switch (error) {
    // Locks may come back on such a file system, so waiting is offered besides another data
    // folder.
    case ENOLCK:
        return start + QStringLiteral(", because the file system that holds ") + folder
               + QStringLiteral(" keeps no locks") + words
               + QStringLiteral(", as a network file system without its lock service does; start Tarnel again once "
                                "it keeps them, or ")
               + elsewhere + QLatin1Char('.');
    // Here waiting would not help, so moving the data folder is the one way offered.
    case EINVAL:
    case EOPNOTSUPP:
        return start + QStringLiteral(", because the file system that holds ") + folder
               + QStringLiteral(" does not lock files") + words + QStringLiteral("; start Tarnel ") + elsewhere
               + QLatin1Char('.');
    default:
        return start + words + QLatin1Char('.');
    }
}

// A lock file that is there but cannot be opened for writing: on a file
// system mounted read-only nothing can be removed either, and nothing but
// the mount is to blame; a refusal of this user's access is the file's.
QString whyItCannotBeOpened(const QString &lockPath, int error)
{
    const QString start = QStringLiteral("Tarnel did not start: ") + lockPath;
    const QString words = QStringLiteral(" (") + platform::fileErrorText(error) + QLatin1Char(')');
    switch (error) {
    case EROFS:
        return start + QStringLiteral(" cannot be opened for writing, because the folder ")
               + QFileInfo(lockPath).absolutePath() + QStringLiteral(" is on a file system mounted read-only") + words
               + QStringLiteral("; start Tarnel again once it can be written.");
    // The claim that nobody holds the file rests on unusableLockText, which has already returned
    // for these errors if the holders could not be read or if one was named. A new caller would
    // have to check that first.
    case EACCES:
    case EPERM:
        return start + QStringLiteral(" cannot be opened") + words
               + QStringLiteral(", and no running Tarnel holds it; remove it and start Tarnel again.");
    default:
        return start + QStringLiteral(" cannot be opened") + words + QLatin1Char('.');
    }
}

} // namespace

// Keeps the order of the findings. A link at /run/a and an open folder /tmp/b give "/run/a is a
// link; /tmp/b is open to other users (mode 0755)".
QString socketFolderReasons(const QList<SocketFolderFinding> &folders)
{
    QStringList reasons;
    for (const SocketFolderFinding &finding : folders) {
        if (const QString reason = whyFolderIsUnusable(finding); !reason.isEmpty())
            reasons << reason;
    }
    // Keeps the parentheses that callers put around the reasons from standing empty.
    if (reasons.isEmpty())
        return QStringLiteral("no folder was named for it");
    return reasons.join(QStringLiteral("; "));
}

QString unansweredText(std::optional<qint64> holderProcessId)
{
    return runningProcess(holderProcessId) + QStringLiteral(" but did not answer; it was not started again.");
}

QString unreachableText(std::optional<qint64> holderProcessId, const QList<SocketFolderFinding> &folders)
{
    // One substitution: a folder's name may itself hold "%1".
    return runningProcess(holderProcessId)
           + QStringLiteral(", but it cannot be asked to come forward: there is no private folder for its socket (")
           + socketFolderReasons(folders) + QStringLiteral("). Switch to its window.");
}

// `reasons` is already worded, so it goes in unchanged; it should have no full stop, since it
// stands inside parentheses.
QString notListeningHolderText(std::optional<qint64> holderProcessId, const QString &reasons)
{
    return runningProcess(holderProcessId)
           + QStringLiteral(", but it cannot be asked to come forward: it could not listen for later starts (")
           + reasons + QStringLiteral("). Switch to its window.");
}

// `holders` has three states: unset when the list could not be read, empty when it was read and
// names nobody, and filled when it names a process. The order of the checks matters, because the
// later texts tell the user to remove the file.
QString unusableLockText(const QString &lockPath, const platform::FileLockRefusal &refusal)
{
    using Kind = platform::FileLockRefusal::Kind;
    const QString start = QStringLiteral("Tarnel did not start: ") + lockPath;
    const QString removeIt = QStringLiteral(", and no running Tarnel holds it; remove it and start Tarnel again.");
    // A file that could not be opened is never said to be free unless the
    // kernel's list was read and names no holder.
    if (refusal.kind == Kind::cannotOpen || refusal.kind == Kind::anotherUsersFile) {
        // A known holder comes before any advice to remove the file. If several are listed, the
        // first one is named.
        if (refusal.holders && !refusal.holders->isEmpty()) {
            return runningProcess(refusal.holders->constFirst()) + QStringLiteral(", but ") + lockPath
                   + whatStandsThere(refusal)
                   + QStringLiteral(", so it was not asked to come forward. Switch to its window.");
        }
        // A cannotOpen with EROFS goes on to the switch even without the list, because the
        // read-only text says nothing about a holder.
        if (!refusal.holders && refusal.error != EROFS) {
            return start + whatStandsThere(refusal)
                   + QStringLiteral(", and whether a running Tarnel holds it cannot be told, so it was left as it "
                                    "is.");
        }
    }
    switch (refusal.kind) {
    case Kind::link:
        return start + QStringLiteral(" is a link") + removeIt;
    case Kind::folder:
        return start + QStringLiteral(" is a folder") + removeIt;
    case Kind::notARegularFile:
        return start + QStringLiteral(" is not a regular file") + removeIt;
    case Kind::anotherUsersFile:
        return start + whatStandsThere(refusal) + removeIt;
    // Nothing stands at the path in this case, so the advice is about the folder around it and not
    // about removing a file.
    case Kind::cannotMake:
        return whyNothingCanBeMade(start + QStringLiteral(" cannot be made"), QFileInfo(lockPath).absolutePath(),
                                   refusal.error, QStringLiteral("file"));
    case Kind::cannotOpen:
        return whyItCannotBeOpened(lockPath, refusal.error);
    case Kind::cannotLock:
        return whyItCannotBeLocked(lockPath, refusal.error);
    // Callers are not to pass this kind; if one does, the result is an empty string.
    case Kind::held:
        break;
    }
    return {};
}

// `stoppedAt` is the part of the path where making the folder failed, which can lie well above
// `folder`. If /home/a/x is a file and /home/a/x/tarnel is wanted, the text names /home/a/x as
// what to move.
QString dataFolderText(const QString &folder, const platform::DataFolderRefusal &refusal)
{
    const QString start = QStringLiteral("Tarnel did not start: its data folder ") + folder
                          + QStringLiteral(" cannot be made");
    // A file, or a link to one, where a folder of the path belongs; it is the
    // user's, so it is only asked to be moved.
    if (refusal.error == ENOTDIR) {
        return start + QStringLiteral(", because ") + refusal.stoppedAt + QStringLiteral(" is not a folder (")
               + platform::fileErrorText(refusal.error)
               + QStringLiteral("); move it out of the way and start Tarnel again.");
    }
    // The last argument completes the sentence for a full disk: "has no room for a new folder".
    return whyNothingCanBeMade(start, refusal.stoppedAt, refusal.error, QStringLiteral("folder"));
}

QString notListeningText(const QList<SocketFolderFinding> &folders)
{
    return QStringLiteral("Cannot listen for later starts: there is no private folder for the socket (")
           + socketFolderReasons(folders) + QStringLiteral(").");
}

QString startProblemTitle()
{
    return QStringLiteral("Tarnel");
}

QString unnamedUserText(uint userId)
{
    return QStringLiteral("user %1").arg(userId);
}

} // namespace tarnel
