#pragma once

#include "platform/files/filesystem.h"

#include <QByteArray>
#include <QString>

namespace tarnel::platform {

// What a bookmark gives back: the folder it names in this run, and whether
// access should be granted again (the folder at that path is no longer the
// one that was chosen).
struct ResolvedBookmark {
    QString path;
    bool isStale = false;
    bool operator==(const ResolvedBookmark &) const = default;
};

// A persistent reference to a folder the user chose. On a sandboxed platform
// this is a security-scoped bookmark that carries the access right across
// runs; elsewhere it only has to find the folder again and notice when it was
// replaced. Every call returns 0 or an errno value, like FileSystem.
class BookmarkService {
public:
    virtual ~BookmarkService() = default;

    virtual int create(const QString &path, QByteArray &bookmark) const = 0;
    virtual int resolve(const QByteArray &bookmark, ResolvedBookmark &out) const = 0;
    // Taking up and giving back the access a bookmark carries. True when the
    // folder may be read until the matching stopAccess.
    virtual bool startAccess(const QString &path) const = 0;
    virtual void stopAccess(const QString &path) const = 0;
};

// Without a sandbox there is no access right to carry: the bookmark is a small
// JSON document naming the folder's path and its device and inode, so that a
// folder deleted and created again under the same name is reported stale.
class LocalBookmarkService final : public BookmarkService {
public:
    explicit LocalBookmarkService(const FileSystem &fileSystem = posixFileSystem());

    int create(const QString &path, QByteArray &bookmark) const override;
    int resolve(const QByteArray &bookmark, ResolvedBookmark &out) const override;
    bool startAccess(const QString &path) const override;
    void stopAccess(const QString &path) const override;

private:
    const FileSystem &m_fileSystem;
};

// The bookmark service of this platform.
const BookmarkService &platformBookmarkService();

} // namespace tarnel::platform
