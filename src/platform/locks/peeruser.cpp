/*
 * Asks the kernel for the user behind a socket, and the user database for a user's name; a failed
 * lookup gives an empty optional.
 */
#include "platform/locks/peeruser.h"

#include <QByteArray>

#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnel::platform {

std::optional<uid_t> peerUserId(int socketDescriptor)
{
    if (socketDescriptor < 0)
        return std::nullopt;
#if defined(SO_PEERCRED)
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
#else
    // macOS and the BSDs.
    uid_t user = 0;
    gid_t group = 0;
    if (::getpeereid(socketDescriptor, &user, &group) != 0)
        return std::nullopt;
    return user;
#endif
}

std::optional<QString> userName(uid_t user)
{
    // Holds the strings that entry points to, so it must live until the name is copied; an entry
    // too big for it gives no name.
    QByteArray buffer(16 * 1024, Qt::Uninitialized);
    struct passwd entry {};
    struct passwd *found = nullptr;
    // An unknown id also returns 0, but leaves found null.
    if (::getpwuid_r(user, &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found || !found->pw_name)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_name);
}

} // namespace tarnel::platform
