#pragma once

#include <sys/types.h>

#include <QString>

#include <optional>

namespace tarnel::platform {

// The user id of the process at the other end of a connected local (Unix
// domain) socket, as the kernel recorded it when the connection was made;
// nothing when the system cannot tell.
std::optional<uid_t> peerUserId(int socketDescriptor);

// The login name of a user id; nothing when the system knows none.
std::optional<QString> userName(uid_t user);

} // namespace tarnel::platform
