/*
 * Asks the kernel which user holds the other end of a connected local socket; a negative
 * descriptor or a failed call yields no user.
 */
#include "platform/peeruser.h"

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
    // A different length would mean the struct was not filled as declared here.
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

} // namespace tarnel::platform
