#pragma once

#include "platform/files/filesystem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace tarnel::testing {

// The real file system with another program's step staged at the moment it
// could happen: right before or right after a chosen call on a chosen path.
// A race that timing would hit once in a million runs then happens on every
// run, between exactly the two calls the test means (an entry swapped, a
// record replaced, a folder turned into a link), and a test can show that
// the check made after that moment catches it.
//
// Paths are as FaultyFileSystem names them: the full path of the entry the
// call acts on, for the *At calls the open folder's path joined with the
// name; a rename matches by its source or its destination. Each staged step
// runs once, at the first call that matches it.
class RacingFileSystem final : public platform::PosixFileSystem {
public:
    enum class Call {
        open,          // openDirectory, openDirectoryAt, openDirectoryNoFollow, openPassageAt
        read,          // readEntries of the folder
        status,        // status, statusAt
        resolve,       // resolvedPath
        makeDirectory, // makeDirectory, makeDirectoryAt
        create,        // createExclusiveLockedAt
        lock,          // tryLockAt
        rename,        // renameAt
        unlink,        // unlinkAt
    };
    enum class Moment { before, after };

    void stage(Moment moment, Call call, const QString &path, std::function<void()> step);
    // Whether every staged step has run: a test whose moment never came
    // proves nothing.
    bool allRan() const;

    int openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const override;
    int openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                        platform::DirectoryHandle &out) const override;
    int openDirectoryNoFollow(const QByteArray &path, platform::DirectoryHandle &out) const override;
    int openPassageAt(const platform::DirectoryHandle &parent, const char *name,
                      platform::DirectoryHandle &out) const override;
    // One folder at a time, so that a step staged at any of them runs.
    int openRealFolder(const QByteArray &path, platform::DirectoryHandle &out) const override;
    int readEntries(platform::DirectoryHandle &handle, const platform::EntryCallback &onEntry) const override;
    int statusAt(const platform::DirectoryHandle &parent, const char *name, bool followLinks,
                 platform::FileStatus &out) const override;
    int status(const QByteArray &path, bool followLinks, platform::FileStatus &out) const override;
    int resolvedPath(const QByteArray &path, QByteArray &out) const override;
    int makeDirectory(const QByteArray &path, unsigned mode) const override;
    int makeDirectoryAt(const platform::DirectoryHandle &parent, const char *name, unsigned mode) const override;
    int createExclusiveLockedAt(const platform::DirectoryHandle &parent, const char *name, const QByteArray &contents,
                                unsigned mode, Durability durability, platform::LockedFile &out) const override;
    int tryLockAt(const platform::DirectoryHandle &parent, const char *name, platform::LockedFile &out) const override;
    int renameAt(const platform::DirectoryHandle &fromParent, const char *fromName,
                 const platform::DirectoryHandle &toParent, const char *toName, RenameMode mode) const override;
    int unlinkAt(const platform::DirectoryHandle &parent, const char *name) const override;

private:
    struct Staged {
        Moment moment;
        Call call;
        QByteArray path;
        std::function<void()> step;
        bool ran = false;
    };
    // Runs the steps staged at this moment of a call on one of the paths.
    void reach(Moment moment, Call call, const QByteArray &path, const QByteArray &otherPath = {}) const;
    // The call between the two moments, with the steps of both around it.
    int around(Call call, const QByteArray &path, const std::function<int()> &real,
               const QByteArray &otherPath = {}) const;

    mutable QList<Staged> m_staged;
};

} // namespace tarnel::testing
