#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace tarnel::testing {

// Two mounts of one folder that do not share locks, as two machines on one
// network home (NFS with local locks, sshfs) see it: FUSE pass-through
// mounts (bindfs) keep each flock to their own mount. Only where bindfs is
// installed and this process may mount FUSE file systems; elsewhere
// `isMounted` is false and says why, and the test skips.
class TwoMountsOfOneFolder {
public:
    TwoMountsOfOneFolder();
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

} // namespace tarnel::testing
