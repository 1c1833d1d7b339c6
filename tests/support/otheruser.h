#pragma once

#include <QProcess>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace tarnel::testing {

// A second user of this machine, for the tests where what another user made
// or runs must not reach ours. Only root can make one (with useradd, once,
// kept for later runs) and start processes as it; elsewhere there is none and
// the test skips.
struct OtherUser {
    uid_t uid = 0;
    gid_t gid = 0;
    QString name;
};
std::optional<OtherUser> otherUser();

// Starts `process` as that user (its group too, with no supplementary ones).
void runAs(QProcess &process, const OtherUser &user);

// Hands a file or a folder with everything in it to that user.
bool giveTo(const QString &path, const OtherUser &user);

} // namespace tarnel::testing
