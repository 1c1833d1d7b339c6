#pragma once

#include <QString>

#include <memory>

namespace tarnel::testing {

// A small file system (tmpfs) mounted over a folder for one test, for the
// states only a file system gives: mounted read-only, or out of room for one
// more file. Only root mounts, and a container may forbid even root: where
// nothing could be mounted there is none and the test skips. Unmounted when
// it goes, whatever is still open on it.
class ScratchMount final {
public:
    // Mounts an empty, writable one over `folder` (which must exist).
    static std::unique_ptr<ScratchMount> over(const QString &folder);
    ~ScratchMount();
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    // Mounts it again read-only, keeping what was made on it.
    bool makeReadOnly();
    // Makes files on it until the file system has room for no more.
    bool fill();

private:
    explicit ScratchMount(QString folder) : m_folder(std::move(folder)) {}
    QString m_folder;
};

} // namespace tarnel::testing
