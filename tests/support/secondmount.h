#pragma once

#include <QString>

#include <memory>
#include <optional>

#include <sys/types.h>

class QTemporaryDir;

namespace tarnel::testing {

// Two mounts of one folder that do not share locks, as two machines on one
// network home (NFS with local locks, sshfs) see it: FUSE pass-through
// mounts (bindfs) keep each flock to their own mount. Only where bindfs is
// installed and this process may mount FUSE file systems; elsewhere
// `isMounted` is false and says why, and the test skips. With
// `thisUserShownAs`, both show this user's files under that owner number, as
// NFS with squashed ids or sshfs without id mapping do. With `cacheSeconds`,
// each keeps what it saw of a name and its file for that long (bindfs keeps
// nothing unless told), as sshfs does for twenty.
class TwoMountsOfOneFolder {
public:
    explicit TwoMountsOfOneFolder(std::optional<uid_t> thisUserShownAs = std::nullopt, int cacheSeconds = 0);
    ~TwoMountsOfOneFolder();
    TwoMountsOfOneFolder(const TwoMountsOfOneFolder &) = delete;
    TwoMountsOfOneFolder &operator=(const TwoMountsOfOneFolder &) = delete;

    bool isMounted() const { return m_mounted == 2; }
    QString whyNot() const { return m_whyNot; }
    // The folder itself, and as each mount shows it.
    QString folder() const;
    QString first() const;
    QString second() const;

private:
    std::unique_ptr<QTemporaryDir> m_root;
    int m_mounted = 0;
    QString m_whyNot;
};

// A FAT file system made in an image file and mounted through FUSE
// (fusefat), as a USB stick is: no hard links, and an owner number made up
// by the mount. Only where mkfs.vfat and fusefat are installed and this
// process may mount FUSE file systems; elsewhere `isMounted` is false and
// says why, and the test skips.
class FatMount {
public:
    FatMount();
    ~FatMount();
    FatMount(const FatMount &) = delete;
    FatMount &operator=(const FatMount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    // Where it is mounted.
    QString folder() const;

private:
    std::unique_ptr<QTemporaryDir> m_root;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace tarnel::testing
