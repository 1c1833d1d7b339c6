#include "scan/sizecache.h"

#include "model/digest.h"
#include "model/jsonwriting.h"
#include "model/paths.h"
#include "platform/datafolder.h"
#include "scan/treemeasure.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <limits>
#include <vector>

namespace tarnel::sizecache {

namespace {

// 2001-01-01T00:00:00Z in Unix seconds.
constexpr qint64 referenceEpochSeconds = 978307200;
constexpr qint64 nanosecondsPerSecond = 1000000000;

// Seconds since `epochSeconds`, built from the whole seconds and the
// nanoseconds apart: a nanosecond count since 1970 needs more bits than a
// double has, so converting it first would round x.25 to x.2499998. This way
// every time a double can hold exactly comes out exactly.
double secondsSince(qint64 nanoseconds, qint64 epochSeconds)
{
    qint64 seconds = nanoseconds / nanosecondsPerSecond;
    qint64 fraction = nanoseconds % nanosecondsPerSecond;
    if (fraction < 0) {
        fraction += nanosecondsPerSecond;
        --seconds;
    }
    return static_cast<double>(seconds - epochSeconds) + static_cast<double>(fraction) / 1e9;
}

double unixSeconds(qint64 nanoseconds)
{
    return secondsSince(nanoseconds, 0);
}

double referenceSeconds(qint64 nanoseconds)
{
    return secondsSince(nanoseconds, referenceEpochSeconds);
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

struct StampChild {
    QByteArray path;
    QByteArray nameInRoot; // set for the stamped folder's own sub-folders
    QByteArray line;
};

struct StampListing {
    std::vector<StampChild> children; // in path order
};

// One folder of a stamp walk: its sub-folders in path order, each with the
// line it adds to the hash. Files never enter a stamp, so they are not even
// inspected. A folder that cannot be opened or listed adds nothing.
StampListing listStampFolder(const platform::FileSystem &fs, const QByteArray &stampedPath,
                             platform::DirectoryHandle &handle, const QByteArray &folderPath, bool childrenOfRoot)
{
    StampListing listing;
    std::vector<QByteArray> names;
    const int listError = listEntriesOnce(fs, handle, [&](const char *name, platform::EntryType type) {
        if (type == platform::EntryType::directory || type == platform::EntryType::unknown)
            names.emplace_back(name);
        return true;
    });
    if (listError != 0)
        return listing;
    std::sort(names.begin(), names.end());
    listing.children.reserve(names.size());
    for (const QByteArray &name : names) {
        platform::FileStatus status;
        if (fs.statusAt(handle, name.constData(), false, status) != 0)
            continue;
        if (status.type != platform::EntryType::directory)
            continue; // symbolic links among them, whatever they point to
        StampChild child;
        child.path = platform::childPath(folderPath, name.constData());
        child.line = child.path.mid(stampedPath.size());
        child.line.append('\x01');
        child.line.append(shortestDecimal(unixSeconds(status.modifiedNs)));
        child.line.append('\n');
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
                StampListing listing = listStampFolder(fs, folderPath, root->handle(), folderPath, true);
                stop = !take(listing);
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
                    ? fs.openDirectoryAt(root->handle(), folderEntry.nameInRoot.constData(), handle)
                    : fs.openDirectory(folderEntry.path, handle);
                if (openError != 0)
                    return;
                platform::ScopedDirectory directory(fs, handle);
                listings[i] = listStampFolder(fs, folderPath, directory.handle(), folderEntry.path, false);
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

// A reader for exactly this file's shape. The general JSON document model
// spends most of a second scan's cache load building values that are thrown
// away at once; this one reads the text in one pass. It accepts what the JSON
// grammar accepts (any key order, unknown keys and values of any kind skipped,
// either form of slash) and fails the whole file on anything else.
class CacheReader {
public:
    explicit CacheReader(const QByteArray &text) : m_p(text.constData()), m_end(m_p + text.size()) {}

    std::optional<SizeCacheEntries> read()
    {
        SizeCacheEntries entries;
        std::optional<qint64> version;
        bool haveEntries = false;
        const bool ok = object([&](const QByteArray &key) {
            if (key == "version") {
                Number n;
                if (!number(n) || !(version = n.exactInteger()))
                    return false;
                return true;
            }
            if (key == "entries") {
                haveEntries = true;
                return entriesObject(entries);
            }
            return skipValue(0);
        });
        skipSpace();
        if (!ok || m_p != m_end || !haveEntries || !version || *version != fileVersion)
            return std::nullopt;
        return entries;
    }

private:
    struct Number {
        bool integral = false; // written without fraction or exponent, and fits 64 bits
        bool negative = false;
        quint64 magnitude = 0;
        double value = 0;

        std::optional<qint64> exactInteger() const
        {
            if (integral) {
                if (!negative && magnitude <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
                    return static_cast<qint64>(magnitude);
                if (negative && magnitude <= static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1)
                    return static_cast<qint64>(0 - magnitude);
                return std::nullopt;
            }
            if (!std::isfinite(value) || value != std::trunc(value) || value >= 9223372036854775808.0
                || value < -9223372036854775808.0)
                return std::nullopt;
            return static_cast<qint64>(value);
        }

        std::optional<quint64> exactUnsigned() const
        {
            if (integral)
                return negative && magnitude != 0 ? std::nullopt : std::optional<quint64>(magnitude);
            // Beyond 64 bits a reader only has a double; 2^64 - 1 reads as 2^64.
            constexpr double twoToThe64 = 18446744073709551616.0;
            if (!std::isfinite(value) || value < 0 || value > twoToThe64 || value != std::floor(value))
                return std::nullopt;
            if (value == twoToThe64)
                return std::numeric_limits<quint64>::max();
            return static_cast<quint64>(value);
        }
    };

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool consume(char c)
    {
        skipSpace();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    bool peekIs(char c)
    {
        skipSpace();
        return m_p < m_end && *m_p == c;
    }

    bool literal(const char *word)
    {
        const size_t length = std::strlen(word);
        if (static_cast<size_t>(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            return false;
        m_p += length;
        return true;
    }

    bool null()
    {
        skipSpace();
        return literal("null");
    }

    static void appendUtf8(QByteArray &out, char32_t code)
    {
        if (code < 0x80) {
            out.append(static_cast<char>(code));
        } else if (code < 0x800) {
            out.append(static_cast<char>(0xC0 | (code >> 6)));
            out.append(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.append(static_cast<char>(0xE0 | (code >> 12)));
            out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.append(static_cast<char>(0xF0 | (code >> 18)));
            out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    bool hex4(char32_t &out)
    {
        if (m_end - m_p < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<char32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // The string's UTF-8 bytes, escapes resolved.
    bool string(QByteArray &out)
    {
        out.clear();
        if (!consume('"'))
            return false;
        for (;;) {
            const char *run = m_p;
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            out.append(run, m_p - run);
            if (m_p >= m_end || static_cast<unsigned char>(*m_p) < 0x20)
                return false;
            if (*m_p++ == '"')
                return true;
            if (m_p >= m_end)
                return false;
            const char escape = *m_p++;
            switch (escape) {
            case '"': out.append('"'); break;
            case '\\': out.append('\\'); break;
            case '/': out.append('/'); break;
            case 'b': out.append('\b'); break;
            case 'f': out.append('\f'); break;
            case 'n': out.append('\n'); break;
            case 'r': out.append('\r'); break;
            case 't': out.append('\t'); break;
            case 'u': {
                char32_t code = 0;
                if (!hex4(code))
                    return false;
                if (code >= 0xD800 && code < 0xDC00 && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                    const char *save = m_p;
                    m_p += 2;
                    char32_t low = 0;
                    if (hex4(low) && low >= 0xDC00 && low < 0xE000)
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    else
                        m_p = save;
                }
                if (code >= 0xD800 && code < 0xE000)
                    code = 0xFFFD; // a lone surrogate
                appendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
    }

    bool number(Number &out)
    {
        skipSpace();
        const char *start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        const char *digits = m_p;
        if (m_p >= m_end || *m_p < '0' || *m_p > '9')
            return false;
        if (*m_p == '0')
            ++m_p;
        else
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        const char *integerEnd = m_p;
        bool integral = true;
        if (m_p < m_end && *m_p == '.') {
            integral = false;
            ++m_p;
            const char *fraction = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == fraction)
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            const char *exponent = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == exponent)
                return false;
        }
        out = Number();
        out.negative = *start == '-';
        if (integral) {
            const auto parsed = std::from_chars(digits, integerEnd, out.magnitude);
            out.integral = parsed.ec == std::errc();
        }
        const auto parsed = std::from_chars(start, m_p, out.value);
        if (parsed.ec == std::errc::invalid_argument)
            return false;
        if (parsed.ec == std::errc::result_out_of_range)
            out.value = out.negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }

    bool optionalNumber(std::optional<double> &out)
    {
        if (null()) {
            out.reset();
            return true;
        }
        Number n;
        if (!number(n))
            return false;
        out = n.value;
        return true;
    }

    bool integer(qint64 &out)
    {
        Number n;
        if (!number(n))
            return false;
        const std::optional<qint64> value = n.exactInteger();
        if (!value)
            return false;
        out = *value;
        return true;
    }

    template <typename OnMember>
    bool object(OnMember &&onMember)
    {
        if (!consume('{'))
            return false;
        if (consume('}'))
            return true;
        QByteArray key;
        for (;;) {
            if (!string(key) || !consume(':') || !onMember(key))
                return false;
            if (consume(','))
                continue;
            return consume('}');
        }
    }

    bool skipValue(int depth)
    {
        if (depth > 64)
            return false;
        skipSpace();
        if (m_p >= m_end)
            return false;
        QByteArray ignored;
        switch (*m_p) {
        case '{':
            return object([&](const QByteArray &) { return skipValue(depth + 1); });
        case '[':
            ++m_p;
            if (consume(']'))
                return true;
            for (;;) {
                if (!skipValue(depth + 1))
                    return false;
                if (consume(','))
                    continue;
                return consume(']');
            }
        case '"':
            return string(ignored);
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default: {
            Number n;
            return number(n);
        }
        }
    }

    bool stampObject(SizeStamp &stamp)
    {
        bool depth = false, count = false, digest = false;
        QByteArray text;
        const bool ok = object([&](const QByteArray &key) {
            if (key == "modified")
                return optionalNumber(stamp.modified);
            if (key == "created")
                return optionalNumber(stamp.created);
            if (key == "inode") {
                stamp.inode.reset();
                if (null())
                    return true;
                Number n;
                return number(n) && (stamp.inode = n.exactUnsigned()).has_value();
            }
            if (key == "device") {
                stamp.device.reset();
                if (null())
                    return true;
                Number n;
                return number(n) && (stamp.device = n.exactInteger()).has_value();
            }
            if (key == "depth")
                return depth = integer(stamp.depth);
            if (key == "directoryCount")
                return count = integer(stamp.directoryCount);
            if (key == "digest") {
                if (!string(text))
                    return false;
                stamp.digest = QString::fromUtf8(text);
                return digest = true;
            }
            return skipValue(0);
        });
        return ok && depth && count && digest;
    }

    bool entryObject(SizeCacheEntry &entry)
    {
        bool stamp = false, bytes = false, measuredAt = false;
        const bool ok = object([&](const QByteArray &key) {
            if (key == "stamp") {
                entry.stamp = SizeStamp();
                return stamp = stampObject(entry.stamp);
            }
            if (key == "bytes")
                return bytes = integer(entry.bytes);
            if (key == "measuredAt") {
                Number n;
                if (!number(n))
                    return false;
                entry.measuredAt = n.value;
                return measuredAt = true;
            }
            return skipValue(0);
        });
        return ok && stamp && bytes && measuredAt;
    }

    bool entriesObject(SizeCacheEntries &entries)
    {
        entries.clear();
        if (!peekIs('{'))
            return false;
        return object([&](const QByteArray &key) {
            SizeCacheEntry entry;
            if (!entryObject(entry))
                return false;
            entries.insert(QString::fromUtf8(key), std::move(entry));
            return true;
        });
    }

    const char *m_p;
    const char *m_end;
};

} // namespace

SizeCacheEntries load(const QString &file, const platform::FileSystem &fs)
{
    QByteArray bytes;
    if (file.isEmpty() || fs.readFile(QFile::encodeName(file), bytes) != 0)
        return {};
    // Any problem anywhere, one bad entry included, leaves the cache empty.
    return CacheReader(bytes).read().value_or(SizeCacheEntries());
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

void save(const QString &file, SizeCacheEntries &entries, const platform::FileSystem &fs)
{
    prune(entries);
    const QByteArray bytes = encode(entries);
    if (fs.makePath(QFile::encodeName(parentPath(file))) != 0)
        return;
    fs.writeAtomically(QFile::encodeName(file), bytes);
}

} // namespace tarnel::sizecache
