#include "scan/sizecache.h"

#include "model/digest.h"
#include "model/jsonwriting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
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
    std::vector<QByteArray> current{folderPath};
    for (int level = 1; level <= depth && !current.empty() && !stop; ++level) {
        std::vector<QByteArray> next;
        for (const QByteArray &path : current) {
            if (isCancelled()) {
                outcome.cutShort = true;
                stop = true;
                break;
            }
            platform::DirectoryHandle handle;
            if (fs.openDirectory(path, handle) != 0)
                continue;
            platform::ScopedDirectory directory(fs, handle);
            std::vector<QByteArray> names;
            // Files never enter a stamp, so they need not even be inspected.
            const int listError = fs.readEntries(directory.handle(), [&](const char *name, platform::EntryType type) {
                if (type == platform::EntryType::directory || type == platform::EntryType::unknown)
                    names.emplace_back(name);
                return true;
            });
            if (listError != 0)
                continue;
            std::sort(names.begin(), names.end());
            for (const QByteArray &name : names) {
                platform::FileStatus status;
                if (fs.statusAt(directory.handle(), name.constData(), false, status) != 0)
                    continue;
                if (status.type != platform::EntryType::directory)
                    continue;
                if (++count > budget) {
                    stop = true;
                    break;
                }
                QByteArray childPath = platform::childPath(path, name.constData());
                QByteArray line = childPath.mid(folderPath.size());
                line.append('\x01');
                line.append(shortestDecimal(unixSeconds(status.modifiedNs)));
                line.append('\n');
                hash.addData(line);
                next.push_back(std::move(childPath));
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

QByteArray encode(const SizeCacheEntries &entries)
{
    QJsonObject entriesObject;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QJsonObject entry;
        entry.insert(QStringLiteral("stamp"), toJson(it.value().stamp));
        entry.insert(QStringLiteral("bytes"), it.value().bytes);
        entry.insert(QStringLiteral("measuredAt"), it.value().measuredAt);
        entriesObject.insert(it.key(), entry);
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), fileVersion);
    root.insert(QStringLiteral("entries"), entriesObject);
    return compactJson(root, SlashEscaping::escape);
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
