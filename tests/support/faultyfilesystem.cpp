/*
 * Puts a table lookup in front of real file system calls. A fault is stored under an operation and
 * an encoded path; the overrides look up the path they act on and return the stored errno, or else
 * pass the call to PosixFileSystem. Steps inside an atomic write have a second table, consulted
 * from beforeAtomicWriteStep. The counters are atomic but the tables are plain hashes, so set
 * faults before other threads use the object.
 */
#include "faultyfilesystem.h"

#include "platform/files/entrytimes.h"

#include <QFile>

namespace tarnel::testing {

using platform::childPath;

// The fault stays for every later call, and a second one for the same operation and path replaces
// it. An error of 0 lifts it, since the overrides read 0 as no fault. Paths match byte for byte: a
// fault on "/a/b/" does not apply to "/a/b".
void FaultyFileSystem::fail(Operation operation, const QString &path, int error)
{
    m_failures[static_cast<int>(operation)].insert(QFile::encodeName(path), error);
}

int FaultyFileSystem::injected(Operation operation, const QByteArray &path) const
{
    return m_failures[static_cast<int>(operation)].value(path, 0);
}

int FaultyFileSystem::openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const
{
    // Counted before the lookup, so an open that fails by injection counts too.
    ++m_opens;
    if (const int error = injected(Operation::open, path))
        return error;
    return PosixFileSystem::openDirectory(path, out);
}

int FaultyFileSystem::openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                                      platform::DirectoryHandle &out) const
{
    ++m_opens;
    if (const int error = injected(Operation::open, childPath(parent.path, name)))
        return error;
    return PosixFileSystem::openDirectoryAt(parent, name, out);
}

// An injected error returns before onEntry is called at all, which gives a folder that opens but
// cannot be listed.
int FaultyFileSystem::readEntries(platform::DirectoryHandle &handle, const platform::EntryCallback &onEntry) const
{
    if (const int error = injected(Operation::read, handle.path))
        return error;
    return PosixFileSystem::readEntries(handle, onEntry);
}

// followLinks plays no part in the lookup: a fault on a link's own path applies either way, and
// one on its target's path is not found through the link.
int FaultyFileSystem::statusAt(const platform::DirectoryHandle &parent, const char *name, bool followLinks,
                               platform::FileStatus &out) const
{
    if (const int error = injected(Operation::status, childPath(parent.path, name)))
        return error;
    return PosixFileSystem::statusAt(parent, name, followLinks, out);
}

int FaultyFileSystem::status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const
{
    if (const int error = injected(Operation::status, path))
        return error;
    return PosixFileSystem::status(path, followLinks, out);
}

// Shares the status faults, so one fault makes a path fail here as well as in status and statusAt.
int FaultyFileSystem::entryTimes(const QByteArray &path, platform::EntryTimes &out) const
{
    if (const int error = injected(Operation::status, path))
        return error;
    return PosixFileSystem::entryTimes(path, out);
}

int FaultyFileSystem::resolvedPath(const QByteArray &path, QByteArray &out) const
{
    if (const int error = injected(Operation::resolve, path))
        return error;
    return PosixFileSystem::resolvedPath(path, out);
}

int FaultyFileSystem::openDirectoryNoFollow(const QByteArray &path, platform::DirectoryHandle &out) const
{
    ++m_opens;
    if (const int error = injected(Operation::open, path))
        return error;
    return PosixFileSystem::openDirectoryNoFollow(path, out);
}

int FaultyFileSystem::openPassageAt(const platform::DirectoryHandle &parent, const char *name,
                                    platform::DirectoryHandle &out) const
{
    ++m_opens;
    // Without an open parent the name stands as the whole path, so the fault is looked up under
    // "/srv" when the name is "/srv".
    const QByteArray path = parent.isOpen() ? childPath(parent.path, name) : QByteArray(name);
    if (const int error = injected(Operation::open, path))
        return error;
    return PosixFileSystem::openPassageAt(parent, name, out);
}

int FaultyFileSystem::openRealFolder(const QByteArray &path, platform::DirectoryHandle &out) const
{
    // Calls FileSystem's version, not PosixFileSystem's as the other overrides do. There is no
    // lookup or count here: faults and openCount come in through the overrides that the walk calls
    // for each folder.
    return FileSystem::openRealFolder(path, out);
}

int FaultyFileSystem::readFile(const QByteArray &path, QByteArray &out, qint64 maxBytes) const
{
    if (const int error = injected(Operation::readFile, path))
        return error;
    return PosixFileSystem::readFile(path, out, maxBytes);
}

int FaultyFileSystem::readExtendedAttribute(const QByteArray &path, const QByteArray &name, QByteArray &out) const
{
    if (const int error = injected(Operation::readAttribute, path))
        return error;
    return PosixFileSystem::readExtendedAttribute(path, name, out);
}

int FaultyFileSystem::makeDirectory(const QByteArray &path, unsigned mode) const
{
    if (const int error = injected(Operation::makeDirectory, path))
        return error;
    return PosixFileSystem::makeDirectory(path, mode);
}

int FaultyFileSystem::makeDirectoryAt(const platform::DirectoryHandle &parent, const char *name, unsigned mode) const
{
    if (const int error = injected(Operation::makeDirectory, childPath(parent.path, name)))
        return error;
    return PosixFileSystem::makeDirectoryAt(parent, name, mode);
}

int FaultyFileSystem::rename(const QByteArray &from, const QByteArray &to, RenameMode mode) const
{
    // The source is looked up first, so its errno wins when both paths have a fault. Either way
    // nothing has been moved yet.
    if (const int error = injected(Operation::rename, from))
        return error;
    if (const int error = injected(Operation::rename, to))
        return error;
    return PosixFileSystem::rename(from, to, mode);
}

int FaultyFileSystem::renameAt(const platform::DirectoryHandle &fromParent, const char *fromName,
                               const platform::DirectoryHandle &toParent, const char *toName, RenameMode mode) const
{
    if (const int error = injected(Operation::rename, childPath(fromParent.path, fromName)))
        return error;
    // A move from "/a/x" to "/b/x" with EXDEV set on "/b/x" passes the first lookup and fails
    // here.
    if (const int error = injected(Operation::rename, childPath(toParent.path, toName)))
        return error;
    return PosixFileSystem::renameAt(fromParent, fromName, toParent, toName, mode);
}

int FaultyFileSystem::createExclusive(const QByteArray &path, const QByteArray &contents, unsigned mode) const
{
    if (const int error = injected(Operation::create, path))
        return error;
    return PosixFileSystem::createExclusive(path, contents, mode);
}

int FaultyFileSystem::createExclusiveAt(const platform::DirectoryHandle &parent, const char *name,
                                        const QByteArray &contents, unsigned mode) const
{
    if (const int error = injected(Operation::create, childPath(parent.path, name)))
        return error;
    return PosixFileSystem::createExclusiveAt(parent, name, contents, mode);
}

// Asks for create faults only. A lock fault on the same path leaves this call alone and shows in
// tryLockAt. On an injected error out is left untouched.
int FaultyFileSystem::createExclusiveLockedAt(const platform::DirectoryHandle &parent, const char *name,
                                              const QByteArray &contents, unsigned mode, Durability durability,
                                              platform::LockedFile &out) const
{
    if (const int error = injected(Operation::create, childPath(parent.path, name)))
        return error;
    return PosixFileSystem::createExclusiveLockedAt(parent, name, contents, mode, durability, out);
}

int FaultyFileSystem::tryLockAt(const platform::DirectoryHandle &parent, const char *name,
                                platform::LockedFile &out) const
{
    if (const int error = injected(Operation::lock, childPath(parent.path, name)))
        return error;
    return PosixFileSystem::tryLockAt(parent, name, out);
}

int FaultyFileSystem::syncFileSystem(const platform::DirectoryHandle &onFileSystem) const
{
    // The key is the path of the folder handed in, not the file system it lies on, so a fault on
    // one folder does not affect a sync asked through another.
    if (const int error = injected(Operation::sync, onFileSystem.path))
        return error;
    return PosixFileSystem::syncFileSystem(onFileSystem);
}

int FaultyFileSystem::writeAtomically(const QByteArray &path, const QByteArray &contents,
                                      const platform::AtomicWriteTerms &terms) const
{
    if (const int error = injected(Operation::write, path))
        return error;
    return PosixFileSystem::writeAtomically(path, contents, terms);
}

// Shares the write faults with writeAtomically. An injected error returns before produce is
// called, so a test can also check that no content was generated.
int FaultyFileSystem::writeAtomicallyStreamed(const QByteArray &path, const ContentProducer &produce,
                                              const platform::AtomicWriteTerms &terms) const
{
    if (const int error = injected(Operation::write, path))
        return error;
    return PosixFileSystem::writeAtomicallyStreamed(path, produce, terms);
}

int FaultyFileSystem::unlink(const QByteArray &path) const
{
    if (const int error = injected(Operation::unlink, path))
        return error;
    return PosixFileSystem::unlink(path);
}

int FaultyFileSystem::unlinkAt(const platform::DirectoryHandle &parent, const char *name) const
{
    if (const int error = injected(Operation::unlink, childPath(parent.path, name)))
        return error;
    return PosixFileSystem::unlinkAt(parent, name);
}

// The path may name the file or the folder directly holding it; beforeAtomicWriteStep tries both.
// The same rules hold as for fail(): the fault stays, and a later one for the same step and path
// replaces it.
void FaultyFileSystem::failAtomicWriteStep(AtomicWriteStep step, const QString &path, int error)
{
    m_stepFailures[static_cast<int>(step)].insert(QFile::encodeName(path), error);
}

bool FaultyFileSystem::reachedAtomicWriteStep(AtomicWriteStep step) const
{
    // Each step has one bit, numbered by its enum value: step 2 is tested with 1u << 2, which is
    // 4. Bits are not cleared, so the answer covers all writes since construction.
    return (m_stepsReached.load() & (1u << static_cast<int>(step))) != 0;
}

int FaultyFileSystem::beforeAtomicWriteStep(AtomicWriteStep step, const QByteArray &path) const
{
    // Marked before the lookup, so a step that is made to fail still counts as reached.
    m_stepsReached |= 1u << static_cast<int>(step);
    const QHash<QByteArray, int> &failures = m_stepFailures[static_cast<int>(step)];
    // The file's own fault comes before its folder's, so one file can fail with a different errno
    // from its neighbours.
    if (const int error = failures.value(path, 0))
        return error;
    // For "/data/store/ab.json" the last slash is at index 11, so this looks up "/data/store".
    // Only the immediate folder is tried: a fault on "/data" does not match.
    return failures.value(path.left(path.lastIndexOf('/')), 0);
}

} // namespace tarnel::testing
