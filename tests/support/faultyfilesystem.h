#pragma once

#include "platform/files/filesystem.h"

#include <QByteArray>
#include <QHash>

#include <atomic>

namespace tarnel::testing {

// The real file system with errors injected by operation and path. CI runs
// as root, where modes cannot make a folder unreadable or a write fail, so
// this is how tests get folders that cannot be opened or read, files that
// cannot be inspected, and writes, moves and removals that fail with a
// chosen errno (EXDEV, EACCES, EPERM, ENOSPC, EEXIST, ENOENT, ...).
//
// A path is the full path of the entry the operation acts on: for the *At
// calls the opened folder's path joined with the name; a rename fails when
// either its source or its destination is the chosen path.
class FaultyFileSystem final : public platform::PosixFileSystem {
public:
    enum class Operation {
        open,          // openDirectory, openDirectoryAt, openDirectoryNoFollow, openPassageAt
        read,          // readEntries of the folder
        status,        // status, statusAt, entryTimes
        resolve,       // resolvedPath
        readFile,      // readFile
        readAttribute, // readExtendedAttribute
        makeDirectory, // makeDirectory, makeDirectoryAt (and so each step of makePath)
        rename,        // rename, renameAt
        create,        // createExclusive, createExclusiveAt, createExclusiveLockedAt
        write,         // writeAtomically
        unlink,        // unlink, unlinkAt
        sync,          // syncFileSystem, by the path of the folder it was given
        lock,          // tryLockAt
    };

    explicit FaultyFileSystem(Temporaries temporaries = Temporaries::anonymousWhereAvailable)
        : PosixFileSystem(temporaries)
    {
    }

    void fail(Operation operation, const QString &path, int error);

    // How many directories were opened, to check that work was skipped.
    int openCount() const { return m_opens.load(); }

    int openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const override;
    int openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                        platform::DirectoryHandle &out) const override;
    int readEntries(platform::DirectoryHandle &handle, const platform::EntryCallback &onEntry) const override;
    int statusAt(const platform::DirectoryHandle &parent, const char *name, bool followLinks,
                 platform::FileStatus &out) const override;
    int status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const override;
    int entryTimes(const QByteArray &path, platform::EntryTimes &out) const override;
    int resolvedPath(const QByteArray &path, QByteArray &out) const override;
    int openDirectoryNoFollow(const QByteArray &path, platform::DirectoryHandle &out) const override;
    int openPassageAt(const platform::DirectoryHandle &parent, const char *name,
                      platform::DirectoryHandle &out) const override;
    // One folder at a time, so that a fault injected into any of them shows.
    int openRealFolder(const QByteArray &path, platform::DirectoryHandle &out) const override;
    int readFile(const QByteArray &path, QByteArray &out, qint64 maxBytes = defaultReadLimit) const override;
    int readExtendedAttribute(const QByteArray &path, const QByteArray &name, QByteArray &out) const override;
    int makeDirectory(const QByteArray &path, unsigned mode) const override;
    int makeDirectoryAt(const platform::DirectoryHandle &parent, const char *name, unsigned mode) const override;
    int rename(const QByteArray &from, const QByteArray &to, RenameMode mode) const override;
    int renameAt(const platform::DirectoryHandle &fromParent, const char *fromName,
                 const platform::DirectoryHandle &toParent, const char *toName, RenameMode mode) const override;
    int createExclusive(const QByteArray &path, const QByteArray &contents, unsigned mode = 0666) const override;
    int createExclusiveAt(const platform::DirectoryHandle &parent, const char *name, const QByteArray &contents,
                          unsigned mode = 0666) const override;
    int createExclusiveLockedAt(const platform::DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                unsigned mode, Durability durability, platform::LockedFile &out) const override;
    int tryLockAt(const platform::DirectoryHandle &parent, const char *name, platform::LockedFile &out) const override;
    int syncFileSystem(const platform::DirectoryHandle &onFileSystem) const override;
    int writeAtomically(const QByteArray &path, const QByteArray &contents,
                        const platform::AtomicWriteTerms &terms = {}) const override;
    int writeAtomicallyStreamed(const QByteArray &path, const ContentProducer &produce,
                                const platform::AtomicWriteTerms &terms = {}) const override;
    int unlink(const QByteArray &path) const override;
    int unlinkAt(const platform::DirectoryHandle &parent, const char *name) const override;

    // Fails one step of the real atomic write of `path` (or of any file in
    // `path`, for a store that names its files as it writes them) with the
    // chosen errno, where `write` above fails the whole write before it starts.
    void failAtomicWriteStep(AtomicWriteStep step, const QString &path, int error);
    // Whether any atomic write got as far as asking for the step: a write
    // to a file system without unnamed files never links.
    bool reachedAtomicWriteStep(AtomicWriteStep step) const;

protected:
    int beforeAtomicWriteStep(AtomicWriteStep step, const QByteArray &path) const override;

private:
    static constexpr int operationCount = static_cast<int>(Operation::lock) + 1;
    int injected(Operation operation, const QByteArray &path) const;
    QHash<QByteArray, int> m_failures[operationCount];
    mutable std::atomic<int> m_opens{0};
    static constexpr int atomicWriteStepCount = static_cast<int>(AtomicWriteStep::syncFolder) + 1;
    QHash<QByteArray, int> m_stepFailures[atomicWriteStepCount];
    mutable std::atomic<unsigned> m_stepsReached{0};
};

} // namespace tarnel::testing
