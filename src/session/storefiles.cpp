#include "session/storefiles.h"

#include "base/paths.h"
#include "base/uuidtext.h"
#include "platform/files/files.h"
#include "session/sessiontexts.h"

#include <cerrno>

namespace tarnel::storefiles {

namespace {

// The error's text as a sentence.
QString describe(const platform::FileError &error)
{
    return error.description + QLatin1Char('.');
}

Result<void> succeeded(const platform::FileResult<void> &done)
{
    if (!done)
        return fail(describe(done.error()));
    return {};
}

} // namespace

Presence presence(const platform::FileSystem &fs, const QString &path)
{
    const auto status = platform::Files(fs).status(path, false);
    if (status)
        return Presence::present;
    return status.error().code == ENOENT || status.error().code == ENOTDIR ? Presence::missing : Presence::unknown;
}

Result<QByteArray> readWholeFile(const platform::FileSystem &fs, const QString &path, qint64 maxBytes)
{
    const platform::Files files(fs);
    // The size first: a file far over the limit (a sparse one costs nothing
    // to make) is refused without being opened. The read checks it again.
    if (const auto status = files.status(path, true);
        status && status->type == platform::EntryType::regular && status->size > maxBytes)
        return fail(tooLargeToReadText(maxBytes));
    auto bytes = files.readFile(path, maxBytes);
    if (!bytes && bytes.error().code == EFBIG)
        return fail(tooLargeToReadText(maxBytes));
    if (!bytes)
        return fail(describe(bytes.error()));
    return std::move(*bytes);
}

Result<void> makeFolders(const platform::FileSystem &fs, const QString &folder)
{
    return succeeded(platform::Files(fs).makePath(folder));
}

namespace {

Result<void> written(const platform::FileResult<void> &done, const QString &path)
{
    if (done)
        return {};
    if (const QString refused = writeRefusalText(done.error().code, path, parentPath(path)); !refused.isEmpty())
        return fail(refused);
    return fail(describe(done.error()));
}

} // namespace

Result<void> writeAtomicallyStreamed(const platform::FileSystem &fs, const QString &path, qint64 maxBytes,
                                     const platform::FileSystem::ContentProducer &produce)
{
    qint64 total = 0;
    bool overLimit = false;
    const auto limited = [&](const platform::FileSystem::ContentSink &sink) {
        return produce([&](const char *data, qsizetype size) {
            total += size;
            if (total > maxBytes) {
                overLimit = true;
                return EFBIG;
            }
            return sink(data, size);
        });
    };
    const auto done = platform::Files(fs).writeAtomicallyStreamed(path, limited,
                                                                  platform::AtomicWriteTerms::inOwnFolder());
    if (overLimit)
        return fail(tooLargeToWriteText(maxBytes));
    return written(done, path);
}

Result<void> moveAside(const platform::FileSystem &fs, const QString &from, const QString &to)
{
    const platform::Files files(fs);
    const auto moved = files.rename(from, to, platform::FileSystem::RenameMode::noReplace);
    // A FUSE mount (sshfs, a network home) may have no rename that refuses to
    // replace, and says EINVAL. The destination's name is new, made of a
    // fresh UUID: that nothing is there yet is as good as the refusal.
    if (!moved && moved.error().code == EINVAL) {
        const auto there = files.status(to, false);
        if (there)
            return fail(describe(platform::fileError(EEXIST)));
        if (there.error().code != ENOENT)
            return fail(describe(there.error()));
        return succeeded(files.rename(from, to, platform::FileSystem::RenameMode::replace));
    }
    return succeeded(moved);
}

QString asidePath(const QString &path, const QString &prefix)
{
    return parentPath(path) + QLatin1Char('/') + prefix + uuidText(QUuid::createUuid()) + QStringLiteral(".json");
}

} // namespace tarnel::storefiles
