#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace tarnel::testing {

// A small file system (tmpfs) mounted over a folder for one test, for the
// states only a file system gives: a disk other than the home's (with a
// Trash of its own), mounted read-only, or out of room for one more file.
// Or another folder bound over it: one folder under two names, the same
// device and inode.
// Only root mounts, and a container may forbid even root: where
// nothing could be mounted there is none and the test skips. Unmounted when
// it goes, whatever is still open on it.
class ScratchMount final {
public:
    // Few enough files that filling it is quick.
    static constexpr const char *smallDisk = "size=1m,nr_inodes=64,mode=0755";

    // Mounts an empty, writable one over `folder` (which must exist), with
    // tmpfs's `options` (its size, inodes and top folder's mode).
    static std::unique_ptr<ScratchMount> over(const QString &folder, const char *options = smallDisk);
    // Mounts `source` over `folder` (which must exist); makeReadOnly and
    // fill are for a tmpfs, not for this.
    static std::unique_ptr<ScratchMount> bindOver(const QString &folder, const QString &source);
    ~ScratchMount();
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    // Mounts it again read-only, keeping what was made on it.
    bool makeReadOnly();
    // Makes files on it until the file system has room for no more.
    bool fill();

private:
    ScratchMount(QString folder, QByteArray options) : m_folder(std::move(folder)), m_options(std::move(options)) {}
    QString m_folder;
    QByteArray m_options;
};

} // namespace tarnel::testing
