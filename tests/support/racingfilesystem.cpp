/*
 * Runs test-supplied steps immediately before or after real file system calls. stage() queues a
 * step under a moment, a kind of call and a path. The overrides work out the path their call acts
 * on and pass the real PosixFileSystem call to around(), which has reach() run the matching steps
 * on either side of it. The queue is mutable because the overrides are const yet must mark steps
 * as run.
 */
#include "support/racingfilesystem.h"

#include <QFile>

namespace tarnel::testing {

using platform::childPath;

void RacingFileSystem::stage(Moment moment, Call call, const QString &path, std::function<void()> step)
{
    // The path is encoded once here, since the overrides compare raw bytes. The match is exact, so
    // a different spelling of the same place does not match.
    m_staged.append(Staged{moment, call, QFile::encodeName(path), std::move(step)});
}

bool RacingFileSystem::allRan() const
{
    // With nothing staged this returns true, so the answer only means something after stage() was
    // called.
    for (const Staged &staged : m_staged) {
        if (!staged.ran)
            return false;
    }
    return true;
}

// Runs all matching steps in the order they were staged, not just the first. With two steps staged
// before the same unlink, both run ahead of that one call.
void RacingFileSystem::reach(Moment moment, Call call, const QByteArray &path, const QByteArray &otherPath) const
{
    // Goes by index and reads the size anew each round, because a step may call stage() and grow
    // the list. A step added that way is also considered in this pass.
    for (qsizetype index = 0; index < m_staged.size(); ++index) {
        Staged &staged = m_staged[index];
        // The isEmpty() test keeps calls with a single path from matching a step staged on an
        // empty path through the unused second path.
        if (staged.ran || staged.moment != moment || staged.call != call
            || (staged.path != path && (otherPath.isEmpty() || staged.path != otherPath)))
            continue;
        // Marked first: a step may itself make a call that matches.
        staged.ran = true;
        // Runs a copy: if the step stages another one, the list may move its elements and destroy
        // the function while it is still running. For the same reason `staged` must not be used
        // after the call.
        const std::function<void()> step = staged.step;
        step();
    }
}

int RacingFileSystem::around(Call call, const QByteArray &path, const std::function<int()> &real,
                             const QByteArray &otherPath) const
{
    reach(Moment::before, call, path, otherPath);
    // The result is taken before the later steps run, so they cannot change what the caller is
    // told. Those steps run even when the call failed.
    const int error = real();
    reach(Moment::after, call, path, otherPath);
    return error;
}

int RacingFileSystem::openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const
{
    return around(Call::open, path, [&] { return PosixFileSystem::openDirectory(path, out); });
}

int RacingFileSystem::openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                                      platform::DirectoryHandle &out) const
{
    // The match uses the path the open parent carries joined with the name, although the real call
    // works from the handle itself.
    return around(Call::open, childPath(parent.path, name),
                  [&] { return PosixFileSystem::openDirectoryAt(parent, name, out); });
}

int RacingFileSystem::openDirectoryNoFollow(const QByteArray &path, platform::DirectoryHandle &out) const
{
    return around(Call::open, path, [&] { return PosixFileSystem::openDirectoryNoFollow(path, out); });
}

int RacingFileSystem::openPassageAt(const platform::DirectoryHandle &parent, const char *name,
                                    platform::DirectoryHandle &out) const
{
    // Without an open parent there is no folder path to join, so the name by itself is the path to
    // match.
    const QByteArray path = parent.isOpen() ? childPath(parent.path, name) : QByteArray(name);
    return around(Call::open, path, [&] { return PosixFileSystem::openPassageAt(parent, name, out); });
}

int RacingFileSystem::openRealFolder(const QByteArray &path, platform::DirectoryHandle &out) const
{
    // There is no around() here, so this call has no moment of its own. Staged steps run only
    // through the overridden calls that the FileSystem version makes, which is why
    // PosixFileSystem's version is passed over.
    return FileSystem::openRealFolder(path, out);
}

int RacingFileSystem::readEntries(platform::DirectoryHandle &handle, const platform::EntryCallback &onEntry) const
{
    // The two moments surround the whole listing, not each entry. To act between entries, a test
    // would have to do so from `onEntry`.
    return around(Call::read, handle.path, [&] { return PosixFileSystem::readEntries(handle, onEntry); });
}

int RacingFileSystem::statusAt(const platform::DirectoryHandle &parent, const char *name, bool followLinks,
                               platform::FileStatus &out) const
{
    // `followLinks` plays no part in the match: a step staged on a link's path runs whether the
    // call asks about the link or its target.
    return around(Call::status, childPath(parent.path, name),
                  [&] { return PosixFileSystem::statusAt(parent, name, followLinks, out); });
}

int RacingFileSystem::status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const
{
    return around(Call::status, path, [&] { return PosixFileSystem::status(path, followLinks, out); });
}

int RacingFileSystem::resolvedPath(const QByteArray &path, QByteArray &out) const
{
    return around(Call::resolve, path, [&] { return PosixFileSystem::resolvedPath(path, out); });
}

int RacingFileSystem::makeDirectory(const QByteArray &path, unsigned mode) const
{
    return around(Call::makeDirectory, path, [&] { return PosixFileSystem::makeDirectory(path, mode); });
}

int RacingFileSystem::makeDirectoryAt(const platform::DirectoryHandle &parent, const char *name, unsigned mode) const
{
    return around(Call::makeDirectory, childPath(parent.path, name),
                  [&] { return PosixFileSystem::makeDirectoryAt(parent, name, mode); });
}

int RacingFileSystem::createExclusiveLockedAt(const platform::DirectoryHandle &parent, const char *name,
                                              const QByteArray &contents, unsigned mode, Durability durability,
                                              platform::LockedFile &out) const
{
    return around(Call::create, childPath(parent.path, name), [&] {
        return PosixFileSystem::createExclusiveLockedAt(parent, name, contents, mode, durability, out);
    });
}

int RacingFileSystem::tryLockAt(const platform::DirectoryHandle &parent, const char *name,
                                platform::LockedFile &out) const
{
    return around(Call::lock, childPath(parent.path, name),
                  [&] { return PosixFileSystem::tryLockAt(parent, name, out); });
}

int RacingFileSystem::renameAt(const platform::DirectoryHandle &fromParent, const char *fromName,
                               const platform::DirectoryHandle &toParent, const char *toName, RenameMode mode) const
{
    // For a rename from /a/x to /b/y, a step staged on either path matches. The `ran` mark keeps
    // it to one run even when both paths are the same.
    return around(
        Call::rename, childPath(fromParent.path, fromName),
        [&] { return PosixFileSystem::renameAt(fromParent, fromName, toParent, toName, mode); },
        childPath(toParent.path, toName));
}

int RacingFileSystem::unlinkAt(const platform::DirectoryHandle &parent, const char *name) const
{
    return around(Call::unlink, childPath(parent.path, name), [&] { return PosixFileSystem::unlinkAt(parent, name); });
}

} // namespace tarnel::testing
