#include "scan/sizecache.h"

#include "model/digest.h"
#include "model/jsonwriting.h"
#include "scan/treemeasure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>
#include <vector>

namespace tarnel::sizecache {

namespace {

// 2001-01-01T00:00:00Z in Unix seconds.
constexpr qint64 referenceEpochSeconds = 978307200;
constexpr qint64 nanosecondsPerSecond = 1000000000;

double unixSeconds(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e9;
}

double referenceSeconds(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds - referenceEpochSeconds * nanosecondsPerSecond) / 1e9;
}

} // namespace

QString defaultCacheFile()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/Library/Application Support");
    return base + QStringLiteral("/Tarnel/size-cache.json");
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

StampOutcome makeStamp(const platform::FileSystem &fs, const QString &folder, int depth, int budget,
                       const std::function<bool()> &isCancelled)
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
    // The stamped folder stays open so that its sub-folders (the second
    // level, all the engine ever lists) open relative to it; deeper levels,
    // only reached with a larger depth, open by path.
    std::optional<platform::ScopedDirectory> root;
    struct Folder {
        QByteArray path;
        QByteArray nameInRoot; // set for the stamped folder's own sub-folders
    };
    std::vector<Folder> current{{folderPath, {}}};
    for (int level = 1; level <= depth && !current.empty() && !stop; ++level) {
        std::vector<Folder> next;
        for (const Folder &folder : current) {
            if (isCancelled()) {
                outcome.cutShort = true;
                stop = true;
                break;
            }
            platform::DirectoryHandle handle;
            int openError = 0;
            if (level == 1)
                openError = fs.openDirectory(folder.path, handle);
            else if (!folder.nameInRoot.isEmpty() && root)
                openError = fs.openDirectoryAt(root->handle(), folder.nameInRoot.constData(), handle);
            else
                openError = fs.openDirectory(folder.path, handle);
            if (openError != 0)
                continue;
            std::optional<platform::ScopedDirectory> ownedHere;
            platform::DirectoryHandle *listed = nullptr;
            if (level == 1) {
                root.emplace(fs, handle);
                listed = &root->handle();
            } else {
                ownedHere.emplace(fs, handle);
                listed = &ownedHere->handle();
            }
            std::vector<QByteArray> names;
            // Files never enter a stamp, so they need not even be inspected.
            const int listError = listEntriesOnce(fs, *listed, [&](const char *name, platform::EntryType type) {
                if (type == platform::EntryType::directory || type == platform::EntryType::unknown)
                    names.emplace_back(name);
                return true;
            });
            if (listError != 0)
                continue;
            std::sort(names.begin(), names.end());
            for (const QByteArray &name : names) {
                platform::FileStatus status;
                if (fs.statusAt(*listed, name.constData(), false, status) != 0)
                    continue;
                if (status.type != platform::EntryType::directory)
                    continue;
                if (++count > budget) {
                    stop = true;
                    break;
                }
                QByteArray childPath = platform::childPath(folder.path, name.constData());
                QByteArray line = childPath.mid(folderPath.size());
                line.append('\x01');
                line.append(shortestDecimal(unixSeconds(status.modifiedNs)));
                line.append('\n');
                hash.addData(line);
                next.push_back({std::move(childPath), level == 1 ? name : QByteArray()});
            }
            if (stop)
                break;
        }
        current = std::move(next);
    }

    SizeStamp stamp;
    stamp.modified = referenceSeconds(own.modifiedNs);
    stamp.created = referenceSeconds(own.changedNs);
    // JSON keeps integers exactly only up to qint64; a larger file number
    // (overlay file systems set high bits) is left out rather than written
    // as a rounded double that would never match again.
    if (own.inode <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
        stamp.inode = own.inode;
    stamp.device = static_cast<qint64>(own.device);
    stamp.depth = depth;
    stamp.directoryCount = count;
    stamp.digest = hexEncodeDigest(hash.result()).join(QString());
    outcome.stamp = std::move(stamp);
    return outcome;
}

QJsonObject toJson(const SizeStamp &stamp)
{
    QJsonObject object;
    insertOptional(object, QStringLiteral("modified"), stamp.modified, [](double v) { return QJsonValue(v); });
    insertOptional(object, QStringLiteral("created"), stamp.created, [](double v) { return QJsonValue(v); });
    insertOptional(object, QStringLiteral("inode"), stamp.inode, [](quint64 v) {
        // Stamps made here never hold more than qint64; one read from an
        // older file may, and then goes out as the double it came in as.
        if (v <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return QJsonValue(static_cast<qint64>(v));
        return QJsonValue(static_cast<double>(v));
    });
    insertOptional(object, QStringLiteral("device"), stamp.device, [](qint64 v) { return QJsonValue(v); });
    object.insert(QStringLiteral("depth"), stamp.depth);
    object.insert(QStringLiteral("directoryCount"), stamp.directoryCount);
    object.insert(QStringLiteral("digest"), stamp.digest);
    return object;
}

namespace {

// Absent or null reads as absent; anything else must be a number.
bool readOptionalNumber(const QJsonObject &object, const QString &key, std::optional<double> &out)
{
    if (isAbsent(object, key))
        return true;
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return false;
    out = value.toDouble();
    return true;
}

bool readRequiredInteger(const QJsonObject &object, const QString &key, qint64 &out)
{
    const std::optional<qint64> value = exactInteger(object.value(key));
    if (!value)
        return false;
    out = *value;
    return true;
}

std::optional<quint64> unsignedInteger(const QJsonValue &value)
{
    if (const std::optional<qint64> exact = exactInteger(value)) {
        if (*exact < 0)
            return std::nullopt;
        return static_cast<quint64>(*exact);
    }
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The reader keeps integers beyond qint64 only as doubles, and 2^64 - 1
    // itself reads as 2^64: accept up to there, clamped.
    constexpr double twoToThe64 = 18446744073709551616.0;
    if (!std::isfinite(d) || d < 0 || d > twoToThe64 || d != std::floor(d))
        return std::nullopt;
    if (d == twoToThe64)
        return std::numeric_limits<quint64>::max();
    return static_cast<quint64>(d);
}

std::optional<SizeCacheEntry> entryFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue stampValue = object.value(QStringLiteral("stamp"));
    if (!stampValue.isObject())
        return std::nullopt;
    std::optional<SizeStamp> stamp = stampFromJson(stampValue.toObject());
    if (!stamp)
        return std::nullopt;
    SizeCacheEntry entry;
    entry.stamp = std::move(*stamp);
    if (!readRequiredInteger(object, QStringLiteral("bytes"), entry.bytes))
        return std::nullopt;
    const QJsonValue measuredAt = object.value(QStringLiteral("measuredAt"));
    if (!measuredAt.isDouble())
        return std::nullopt;
    entry.measuredAt = measuredAt.toDouble();
    return entry;
}

} // namespace

std::optional<SizeStamp> stampFromJson(const QJsonObject &object)
{
    SizeStamp stamp;
    if (!readOptionalNumber(object, QStringLiteral("modified"), stamp.modified)
        || !readOptionalNumber(object, QStringLiteral("created"), stamp.created))
        return std::nullopt;
    if (!isAbsent(object, QStringLiteral("inode"))) {
        stamp.inode = unsignedInteger(object.value(QStringLiteral("inode")));
        if (!stamp.inode)
            return std::nullopt;
    }
    if (!isAbsent(object, QStringLiteral("device"))) {
        stamp.device = exactInteger(object.value(QStringLiteral("device")));
        if (!stamp.device)
            return std::nullopt;
    }
    if (!readRequiredInteger(object, QStringLiteral("depth"), stamp.depth)
        || !readRequiredInteger(object, QStringLiteral("directoryCount"), stamp.directoryCount))
        return std::nullopt;
    const QJsonValue digest = object.value(QStringLiteral("digest"));
    if (!digest.isString())
        return std::nullopt;
    stamp.digest = digest.toString();
    return stamp;
}

SizeCacheEntries load(const QString &file)
{
    QFile input(file);
    if (file.isEmpty() || !input.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject root = document.object();
    const std::optional<qint64> version = exactInteger(root.value(QStringLiteral("version")));
    if (!version || *version != fileVersion)
        return {};
    const QJsonValue entriesValue = root.value(QStringLiteral("entries"));
    if (!entriesValue.isObject())
        return {};
    const QJsonObject entriesObject = entriesValue.toObject();
    SizeCacheEntries entries;
    entries.reserve(entriesObject.size());
    for (auto it = entriesObject.begin(); it != entriesObject.end(); ++it) {
        std::optional<SizeCacheEntry> entry = entryFromJson(it.value());
        // One bad entry makes the whole file unreadable, like any decoding error.
        if (!entry)
            return {};
        entries.insert(it.key(), std::move(*entry));
    }
    return entries;
}

void prune(SizeCacheEntries &entries)
{
    if (entries.size() <= maximumEntries)
        return;
    std::vector<std::pair<double, QString>> order;
    order.reserve(static_cast<size_t>(entries.size()));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        order.emplace_back(it.value().measuredAt, it.key());
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second < b.second;
    });
    for (size_t i = static_cast<size_t>(maximumEntries); i < order.size(); ++i)
        entries.remove(order[i].second);
}

namespace {

// The file is written by hand: a QJsonObject keeps its keys in one sorted
// array, so filling one with thousands of entries moves memory quadratically,
// and the cache is written at the end of every scan.

void appendJsonString(QByteArray &out, const QString &text)
{
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out.append(escaped);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void appendNumber(QByteArray &out, double value)
{
    // Dates are always finite; a broken clock must still not break the file.
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

template <typename Integer>
void appendInteger(QByteArray &out, Integer value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

void appendStamp(QByteArray &out, const SizeStamp &stamp)
{
    // Keys in ascending order, as the JSON writer would put them.
    out.append('{');
    if (stamp.created) {
        out.append("\"created\":");
        appendNumber(out, *stamp.created);
        out.append(',');
    }
    out.append("\"depth\":");
    appendInteger(out, stamp.depth);
    if (stamp.device) {
        out.append(",\"device\":");
        appendInteger(out, *stamp.device);
    }
    out.append(",\"digest\":");
    appendJsonString(out, stamp.digest);
    out.append(",\"directoryCount\":");
    appendInteger(out, stamp.directoryCount);
    if (stamp.inode) {
        out.append(",\"inode\":");
        // Stamps made here never hold more than qint64; one read from an
        // older file may, and goes out as the double it came in as.
        if (*stamp.inode <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
            appendInteger(out, *stamp.inode);
        else
            appendNumber(out, static_cast<double>(*stamp.inode));
    }
    if (stamp.modified) {
        out.append(",\"modified\":");
        appendNumber(out, *stamp.modified);
    }
    out.append('}');
}

} // namespace

QByteArray encode(const SizeCacheEntries &entries)
{
    QStringList keys = entries.keys();
    keys.sort();
    QByteArray out;
    out.reserve(64 + entries.size() * 320);
    out.append("{\"entries\":{");
    bool first = true;
    for (const QString &key : std::as_const(keys)) {
        const SizeCacheEntry &entry = *entries.constFind(key);
        if (!first)
            out.append(',');
        first = false;
        appendJsonString(out, key);
        out.append(":{\"bytes\":");
        appendInteger(out, entry.bytes);
        out.append(",\"measuredAt\":");
        appendNumber(out, entry.measuredAt);
        out.append(",\"stamp\":");
        appendStamp(out, entry.stamp);
        out.append('}');
    }
    out.append("},\"version\":");
    appendInteger(out, fileVersion);
    out.append('}');
    return out;
}

void save(const QString &file, SizeCacheEntries &entries)
{
    prune(entries);
    const QByteArray bytes = encode(entries);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile output(file);
    if (!output.open(QIODevice::WriteOnly))
        return;
    if (output.write(bytes) != bytes.size()) {
        output.cancelWriting();
        return;
    }
    output.commit();
}

} // namespace tarnel::sizecache
