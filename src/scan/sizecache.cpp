#include "scan/sizecache.h"

#include "scan/treemeasure.h"

#include "base/digest.h"
#include "base/fastjson.h"
#include "base/jsonreading.h"
#include "base/jsonwriting.h"
#include "base/paths.h"
#include "platform/files/datafolder.h"
#include "platform/files/files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace tarnel::sizecache {

namespace {

// 2001-01-01T00:00:00Z in Unix seconds.
constexpr qint64 referenceEpochSeconds = 978307200;

// Seconds since `epochSeconds`, built from the whole seconds and the
// nanoseconds apart: a nanosecond count since 1970 needs more bits than a
// double has, so converting it first would round x.25 to x.2499998. This way
// every time a double can hold exactly comes out exactly, at any date.
double secondsSince(platform::FileTime time, qint64 epochSeconds)
{
    return static_cast<double>(time.seconds - epochSeconds) + static_cast<double>(time.nanoseconds) / 1e9;
}

double unixSeconds(platform::FileTime time)
{
    return secondsSince(time, 0);
}

double referenceSeconds(platform::FileTime time)
{
    return secondsSince(time, referenceEpochSeconds);
}

} // namespace

QString defaultCacheFile()
{
    return platform::dataFilePath(QStringLiteral("size-cache.json"));
}

QByteArray shortestDecimal(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QByteArray text(buffer, static_cast<qsizetype>(result.ptr - buffer));
    if (!text.contains('.') && std::isfinite(value))
        text.append(".0");
    return text;
}

StampOutcome makeStamp(const platform::FileSystem &fs, const QString &folder, int depth, int budget,
                       const CancellationToken &cancel)
{
    return makeStamp(fs, folder, depth, budget, [&cancel] { return cancel.isCancelled(); });
}

namespace {

// The hashed line of one sub-folder: its path below the stamped folder, 0x01,
// its modification time in Unix seconds, a line feed.
QByteArray stampLine(const QByteArray &path, qsizetype stampedPathLength, platform::FileTime modified)
{
    QByteArray line;
    line.reserve(path.size() - stampedPathLength + 24);
    line.append(path.constData() + stampedPathLength, path.size() - stampedPathLength);
    line.append('\x01');
    line.append(shortestDecimal(unixSeconds(modified)));
    line.append('\n');
    return line;
}

// The stamp of a folder whose own status is `own`, once its lines are hashed.
SizeStamp stampFrom(const platform::FileStatus &own, int depth, qint64 count, const QCryptographicHash &hash)
{
    SizeStamp stamp;
    stamp.modified = referenceSeconds(own.modified);
    stamp.created = referenceSeconds(own.changed);
    // JSON keeps integers exactly only up to qint64; a larger file number
    // (overlay file systems set high bits) is left out rather than written
    // as a rounded double that would never match again.
    if (own.inode <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
        stamp.inode = own.inode;
    stamp.device = static_cast<qint64>(own.device);
    stamp.depth = depth;
    stamp.directoryCount = count;
    stamp.digest = hexEncodeDigest(hash.result()).join(QString());
    return stamp;
}

struct StampChild {
    QByteArray path;
    QByteArray nameInRoot; // set for the stamped folder's own sub-folders
    QByteArray line;
};

struct StampListing {
    std::vector<StampChild> children; // in path order
    bool cutShort = false;            // cancelled while listing: the children are not all there
};

// One folder of a stamp walk: its sub-folders in path order, each with the
// line it adds to the hash. Files never enter a stamp, so they are not even
// inspected. A folder that cannot be opened or listed adds nothing. The
// cancellation is tested at every entry, as a folder can hold hundreds of
// thousands of sub-folders.
StampListing listStampFolder(const platform::FileSystem &fs, const QByteArray &stampedPath,
                             platform::DirectoryHandle &handle, const QByteArray &folderPath, bool childrenOfRoot,
                             const std::function<bool()> &isCancelled)
{
    StampListing listing;
    std::vector<QByteArray> names;
    const int listError = fs.readEntries(handle, [&](const char *name, platform::EntryType type) {
        if (isCancelled()) {
            listing.cutShort = true;
            return false;
        }
        if (type == platform::EntryType::directory || type == platform::EntryType::unknown)
            names.emplace_back(name);
        return true;
    });
    if (listError != 0 || listing.cutShort)
        return listing;
    std::sort(names.begin(), names.end());
    listing.children.reserve(names.size());
    for (const QByteArray &name : names) {
        if (isCancelled()) {
            listing.cutShort = true;
            return listing;
        }
        platform::FileStatus status;
        if (fs.statusAt(handle, name.constData(), false, status) != 0)
            continue;
        if (status.type != platform::EntryType::directory)
            continue; // symbolic links among them, whatever they point to
        StampChild child;
        child.path = platform::childPath(folderPath, name.constData());
        child.line = stampLine(child.path, stampedPath.size(), status.modified);
        if (childrenOfRoot)
            child.nameInRoot = name;
        listing.children.push_back(std::move(child));
    }
    return listing;
}

} // namespace

StampOutcome makeStamp(const platform::FileSystem &fs, const QString &folder, int depth, int budget,
                       const std::function<bool()> &isCancelled, const ParallelFor &parallel)
{
    StampOutcome outcome;
    const QByteArray folderPath = QFile::encodeName(folder);
    platform::FileStatus own;
    // The folder is measured through a link when it is one, so its stamp
    // describes the same folder.
    if (fs.status(folderPath, true, own) != 0)
        return outcome;

    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 count = 0;
    bool stop = false;
    // Feeds one folder's sub-folders to the hash in order; false once the
    // budget is spent.
    std::vector<StampChild> next;
    auto take = [&](StampListing &listing) {
        for (StampChild &child : listing.children) {
            if (++count > budget)
                return false;
            hash.addData(child.line);
            next.push_back(std::move(child));
        }
        return true;
    };

    // The stamped folder stays open so that its sub-folders (the second
    // level, all the engine ever lists) open relative to it; deeper levels,
    // only reached with a larger depth, open by path.
    std::optional<platform::ScopedDirectory> root;
    if (depth >= 1) {
        if (isCancelled()) {
            outcome.cutShort = true;
            stop = true;
        } else {
            platform::DirectoryHandle handle;
            if (fs.openDirectory(folderPath, handle) == 0) {
                root.emplace(fs, handle);
                StampListing listing = listStampFolder(fs, folderPath, root->handle(), folderPath, true, isCancelled);
                if (listing.cutShort) {
                    outcome.cutShort = true;
                    stop = true;
                } else {
                    stop = !take(listing);
                }
            }
        }
    }

    // Below the first level the folders are listed side by side when the
    // caller lends threads, a chunk at a time so that a spent budget stops
    // the listing early; they are hashed in the same order either way.
    constexpr size_t chunk = 64;
    for (int level = 2; level <= depth && !next.empty() && !stop; ++level) {
        const std::vector<StampChild> current = std::move(next);
        next.clear();
        for (size_t first = 0; first < current.size() && !stop; first += chunk) {
            const size_t size = std::min(chunk, current.size() - first);
            std::vector<StampListing> listings(size);
            std::atomic<bool> cancelled{false};
            auto listOne = [&](size_t i) {
                if (isCancelled()) {
                    cancelled.store(true);
                    return;
                }
                const StampChild &folderEntry = current[first + i];
                platform::DirectoryHandle handle;
                const int openError = !folderEntry.nameInRoot.isEmpty() && root
                                          ? fs.openDirectoryAt(root->handle(), folderEntry.nameInRoot.constData(),
                                                               handle)
                                          : fs.openDirectory(folderEntry.path, handle);
                if (openError != 0)
                    return;
                platform::ScopedDirectory directory(fs, handle);
                listings[i] = listStampFolder(fs, folderPath, directory.handle(), folderEntry.path, false, isCancelled);
                if (listings[i].cutShort)
                    cancelled.store(true);
            };
            // Handing a few folders to other threads costs more than it saves.
            if (parallel && size >= 16) {
                parallel(size, listOne);
            } else {
                for (size_t i = 0; i < size && !cancelled.load(); ++i)
                    listOne(i);
            }
            if (cancelled.load()) {
                outcome.cutShort = true;
                stop = true;
                break;
            }
            for (StampListing &listing : listings) {
                if (!take(listing)) {
                    stop = true;
                    break;
                }
            }
        }
    }

    outcome.stamp = stampFrom(own, depth, count, hash);
    return outcome;
}

std::optional<SizeStamp> stampFromWalk(const QByteArray &folderPath, const WalkedLevels &levels, int budget)
{
    if (!levels.rootStatusRead)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 count = 0;
    // Level by level, each folder's sub-folders in name order, exactly as a
    // listing of the levels would take them.
    struct Pending {
        const WalkedFolder *folder;
        QByteArray path;
    };
    std::vector<Pending> current{{&levels.root, folderPath}};
    std::vector<const WalkedFolder::SubFolder *> sorted;
    bool spent = false;
    for (int level = 1; level <= levels.depth && !current.empty() && !spent; ++level) {
        std::vector<Pending> next;
        for (const Pending &parent : current) {
            if (!parent.folder || !parent.folder->listed)
                continue;
            sorted.clear();
            for (const WalkedFolder::SubFolder &sub : parent.folder->subFolders)
                sorted.push_back(&sub);
            std::sort(sorted.begin(), sorted.end(), [](const auto *a, const auto *b) { return a->name < b->name; });
            for (const WalkedFolder::SubFolder *sub : sorted) {
                if (++count > budget) {
                    spent = true;
                    break;
                }
                QByteArray path = platform::childPath(parent.path, sub->name.constData());
                hash.addData(stampLine(path, folderPath.size(), sub->modified));
                next.push_back({sub->folder.get(), std::move(path)});
            }
            if (spent)
                break;
        }
        current = std::move(next);
    }
    return stampFrom(levels.rootStatus, levels.depth, count, hash);
}

QJsonObject toJson(const SizeStamp &stamp)
{
    QJsonObject object;
    insertOptional(object, QStringLiteral("modified"), stamp.modified, [](double v) { return QJsonValue(v); });
    insertOptional(object, QStringLiteral("created"), stamp.created, [](double v) { return QJsonValue(v); });
    // Stamps made here never hold a file number beyond qint64 (see makeStamp).
    if (stamp.inode && *stamp.inode <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
        object.insert(QStringLiteral("inode"), static_cast<qint64>(*stamp.inode));
    insertOptional(object, QStringLiteral("device"), stamp.device, [](qint64 v) { return QJsonValue(v); });
    object.insert(QStringLiteral("depth"), stamp.depth);
    object.insert(QStringLiteral("directoryCount"), stamp.directoryCount);
    object.insert(QStringLiteral("digest"), stamp.digest);
    return object;
}

namespace {

// What reading one entry came to: the file is not a cache at all (an error),
// or the entry is one the cache can serve, or one it must not serve.
using EntryRead = Result<std::optional<SizeCacheEntry>>;

EntryRead entryFromJson(const JsonRecord &record)
{
    SizeCacheEntry entry;
    JsonRecord stamp({});
    TARNEL_READ_OR_FAIL(stamp, requiredObject(record, QStringLiteral("stamp")));
    TARNEL_READ_OR_FAIL(entry.stamp.modified, optionalNumber(stamp, QStringLiteral("modified")));
    TARNEL_READ_OR_FAIL(entry.stamp.created, optionalNumber(stamp, QStringLiteral("created")));
    TARNEL_READ_OR_FAIL(entry.stamp.device, optionalInteger(stamp, QStringLiteral("device")));
    TARNEL_READ_OR_FAIL(entry.stamp.depth, requiredInteger(stamp, QStringLiteral("depth")));
    TARNEL_READ_OR_FAIL(entry.stamp.directoryCount, requiredInteger(stamp, QStringLiteral("directoryCount")));
    TARNEL_READ_OR_FAIL(entry.stamp.digest, requiredString(stamp, QStringLiteral("digest")));
    TARNEL_READ_OR_FAIL(entry.bytes, requiredInteger(record, QStringLiteral("bytes")));
    TARNEL_READ_OR_FAIL(entry.measuredAt, requiredNumber(record, QStringLiteral("measuredAt")));

    // A file number is written as an integer only up to qint64; one beyond
    // (or below zero) would come back changed after the next save, so such a
    // stamp could never match again.
    const QString inodeKey = QStringLiteral("inode");
    if (!stamp.isAbsent(inodeKey)) {
        const QJsonValue inode = stamp.value(inodeKey);
        if (!inode.isDouble())
            return fail(jsontext::wrongType(stamp.where(inodeKey), jsontext::aNumber));
        const std::optional<qint64> exact = exactInteger(inode);
        if (!exact || *exact < 0)
            return std::optional<SizeCacheEntry>();
        entry.stamp.inode = static_cast<quint64>(*exact);
    }
    // A negative size would be served as an estimate.
    if (entry.bytes < 0)
        return std::optional<SizeCacheEntry>();
    return std::optional<SizeCacheEntry>(std::move(entry));
}

} // namespace

SizeCacheEntries load(const QString &file, const platform::FileSystem &fs)
{
    if (file.isEmpty())
        return {};
    const auto bytes = platform::Files(fs).readFile(file, maximumFileBytes);
    if (!bytes)
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const JsonRecord root(document.object());
    const Result<qint64> version = requiredInteger(root, QStringLiteral("version"));
    const Result<JsonRecord> entriesRecord = requiredObject(root, QStringLiteral("entries"));
    if (!version || *version != fileVersion || !entriesRecord)
        return {};

    // A malformed entry means the file is not a cache, and leaves it empty; an
    // entry whose values the cache must not serve is only left out.
    SizeCacheEntries entries;
    const QJsonObject &members = entriesRecord->object();
    entries.reserve(members.size());
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        if (!it.value().isObject())
            return {};
        const EntryRead entry = entryFromJson(JsonRecord(it.value().toObject(), entriesRecord->where(it.key())));
        if (!entry)
            return {};
        if (*entry)
            entries.insert(it.key(), std::move(**entry));
    }
    return entries;
}

namespace {

// The entries a prune keeps come first: newest, then by path.
void sortForPruning(std::vector<std::pair<double, QString>> &order)
{
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second < b.second;
    });
}

} // namespace

void prune(SizeCacheEntries &entries)
{
    if (entries.size() <= maximumEntries)
        return;
    std::vector<std::pair<double, QString>> order;
    order.reserve(static_cast<size_t>(entries.size()));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        order.emplace_back(it.value().measuredAt, it.key());
    sortForPruning(order);
    for (size_t i = static_cast<size_t>(maximumEntries); i < order.size(); ++i)
        entries.remove(order[i].second);
}

void pruneAmong(SizeCacheEntries &entries, QStringList &paths)
{
    std::vector<std::pair<double, QString>> order;
    order.reserve(static_cast<size_t>(paths.size()));
    QSet<QString> seen;
    for (const QString &path : std::as_const(paths)) {
        const auto entry = entries.constFind(path);
        if (entry != entries.cend() && !seen.contains(path)) {
            seen.insert(path);
            order.emplace_back(entry->measuredAt, path);
        }
    }
    sortForPruning(order);
    paths.clear();
    for (size_t i = 0; i < order.size(); ++i) {
        if (i < static_cast<size_t>(maximumEntries))
            paths.append(order[i].second);
        else
            entries.remove(order[i].second);
    }
}

namespace {

// The file is written at the end of every scan. Building it from Qt's JSON
// objects takes four times as long as RapidJSON's streaming writer, which
// writes the same bytes Qt's writer gives, keys in Qt's order (UTF-16 code
// units).

void writeStamp(fastjson::CompactWriter &writer, const SizeStamp &stamp)
{
    writer.StartObject();
    if (stamp.created) {
        fastjson::writeKey(writer, "created");
        fastjson::writeNumber(writer, *stamp.created);
    }
    fastjson::writeKey(writer, "depth");
    writer.Int64(stamp.depth);
    if (stamp.device) {
        fastjson::writeKey(writer, "device");
        writer.Int64(*stamp.device);
    }
    fastjson::writeKey(writer, "digest");
    fastjson::writeString(writer, stamp.digest);
    fastjson::writeKey(writer, "directoryCount");
    writer.Int64(stamp.directoryCount);
    // As toJson: a file number beyond qint64 is left out (see makeStamp).
    if (stamp.inode && *stamp.inode <= static_cast<quint64>(std::numeric_limits<qint64>::max())) {
        fastjson::writeKey(writer, "inode");
        writer.Int64(static_cast<qint64>(*stamp.inode));
    }
    if (stamp.modified) {
        fastjson::writeKey(writer, "modified");
        fastjson::writeNumber(writer, *stamp.modified);
    }
    writer.EndObject();
}

} // namespace

QByteArray encode(const SizeCacheEntries &entries)
{
    QStringList keys = entries.keys();
    keys.sort(); // Qt's order of object keys: UTF-16 code units
    fastjson::EscapingOutput output(64 + entries.size() * 384);
    fastjson::CompactWriter writer(output);
    writer.StartObject();
    fastjson::writeKey(writer, "entries");
    writer.StartObject();
    for (const QString &key : std::as_const(keys)) {
        const SizeCacheEntry &entry = *entries.constFind(key);
        fastjson::writeString(writer, key);
        writer.StartObject();
        fastjson::writeKey(writer, "bytes");
        writer.Int64(entry.bytes);
        // Dates are always finite; a broken clock must still not break the file.
        fastjson::writeKey(writer, "measuredAt");
        fastjson::writeNumber(writer, std::isfinite(entry.measuredAt) ? entry.measuredAt : 0.0);
        fastjson::writeKey(writer, "stamp");
        writeStamp(writer, entry.stamp);
        writer.EndObject();
    }
    writer.EndObject();
    fastjson::writeKey(writer, "version");
    writer.Int(fileVersion);
    writer.EndObject();
    return output.take();
}

void save(const QString &file, SizeCacheEntries &entries, const platform::FileSystem &fs)
{
    prune(entries);
    const QByteArray bytes = encode(entries);
    // Paths thousands of bytes long can make even a full cache larger than
    // load reads; such a file would throw every entry away next time, while
    // the one there still answers for the folders it knows.
    if (bytes.size() > maximumFileBytes)
        return;
    const platform::Files files(fs);
    if (!files.makePath(parentPath(file)))
        return;
    // A cache that cannot be written is measured again next time.
    (void)files.writeAtomically(file, bytes, platform::AtomicWriteTerms::inOwnFolder());
}

} // namespace tarnel::sizecache
