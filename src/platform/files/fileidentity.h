#pragma once

#include <QHashFunctions>
#include <QtGlobal>

namespace tarnel::platform {

// Which file a look saw. A path can be given a new file between two looks;
// the pair cannot, so a second look compares it (a move to the Trash, one
// folder reached by two names).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

inline size_t qHash(const FileIdentity &identity, size_t seed = 0) noexcept
{
    return qHashMulti(seed, identity.device, identity.inode);
}

} // namespace tarnel::platform
