/*
 * Finds or creates a second system account, then lets a test run processes and own files as it.
 * otherUser() gives the ids that runAs() and giveTo() take, and it needs root because creating the
 * account does. Nothing here removes the account, so later calls find it by name.
 */
#include "support/otheruser.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace tarnel::testing {

namespace {

const char otherUserName[] = "tarnel-test-other";

std::optional<OtherUser> lookUpOtherUser()
{
    const passwd *entry = ::getpwnam(otherUserName);
    if (!entry)
        return std::nullopt;
    return OtherUser{entry->pw_uid, entry->pw_gid, QString::fromLatin1(otherUserName)};
}

} // namespace

std::optional<OtherUser> otherUser()
{
    if (::geteuid() != 0)
        return std::nullopt;
    if (std::optional<OtherUser> found = lookUpOtherUser())
        return found;
    const QString useradd = QStandardPaths::findExecutable(QStringLiteral("useradd"),
                                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (useradd.isEmpty())
        return std::nullopt;
    // Two test programs may ask at once: the loser's useradd fails, and the
    // look-up after it finds the winner's user.
    QProcess add;
    add.start(useradd, {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                        QStringLiteral("/usr/sbin/nologin"), QString::fromLatin1(otherUserName)});
    // The result of the wait is ignored: whether useradd failed, timed out or succeeded, the
    // look-up below decides.
    add.waitForFinished(30000);
    return lookUpOtherUser();
}

void runAs(QProcess &process, const OtherUser &user)
{
    // This runs in the child between fork and exec, so it must be set before the process starts.
    // The ids are captured by value because `user` may be gone by then.
    process.setChildProcessModifier([uid = user.uid, gid = user.gid] {
        // Group first: once the user id is dropped, the group cannot be.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
}

bool giveTo(const QString &path, const OtherUser &user)
{
    bool given = ::lchown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Links are neither followed by lchown nor entered by the iterator, so their targets keep
    // their owner. `given` comes last in the && so that one failure does not stop the remaining
    // entries from being handed over.
    while (it.hasNext())
        given = ::lchown(QFile::encodeName(it.next()).constData(), user.uid, user.gid) == 0 && given;
    return given;
}

} // namespace tarnel::testing
