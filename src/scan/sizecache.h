#pragma once

#include "base/datetext.h"
#include "platform/cancellation.h"
#include "platform/files/filesystem.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarnel {

struct WalkedLevels;

// A cheap fingerprint of one folder: its own attributes plus the names and
// modification dates of its sub-folders down to `depth` levels. Files are
// never hashed; they change a stamp only through the date of their folder.
struct SizeStamp {
    std::optional<double> modified; // seconds since 2001-01-01T00:00:00Z
    // The folder's own status-change time, never its modification time: it
    // moves with every change made to the folder, one whose modification
    // time was put back afterwards (copying tools do) among them. A birth
    // time would show only that the folder was replaced, which this shows
    // too, so it is not used where the file system keeps one. Seconds since
    // 2001-01-01T00:00:00Z, as `modified`.
    std::optional<double> created;
    std::optional<quint64> inode;
    std::optional<qint64> device;
    qint64 depth = 0;
    qint64 directoryCount = 0;
    QString digest; // 64 lowercase hexadecimal digits
    bool operator==(const SizeStamp &) const = default;
};

struct SizeCacheEntry {
    SizeStamp stamp;
    qint64 bytes = 0;
    double measuredAt = 0; // seconds since 2001-01-01T00:00:00Z
    bool operator==(const SizeCacheEntry &) const = default;
};

// Keyed by the measured folder's path text exactly as the caller gave it.
using SizeCacheEntries = QHash<QString, SizeCacheEntry>;

namespace sizecache {

inline constexpr int fileVersion = 1;
inline constexpr qsizetype maximumEntries = 4096;
inline constexpr double maximumAgeSeconds = 86400;
inline constexpr int stampDepth = 2;
inline constexpr int stampBudget = 4096;

// "size-cache.json" in the folder where every store keeps its file
// (~/.local/share/Tarnel on Linux). Nothing is created here.
QString defaultCacheFile();

// A stamp made while the scan is being cancelled covers only part of the walk;
// it must neither answer from the cache nor be stored, so it says so.
struct StampOutcome {
    std::optional<SizeStamp> stamp; // absent when the folder's attributes cannot be read
    bool cutShort = false;          // the walk stopped because of cancellation
};

// Lists at most `depth` levels breadth-first and hashes at most `budget`
// sub-folders; symbolic links are never followed. Tests `cancel` before
// listing each folder and at each entry of a listing.
StampOutcome makeStamp(const platform::FileSystem &fs, const QString &folder, int depth = stampDepth,
                       int budget = stampBudget, const CancellationToken &cancel = CancellationToken::never());
// Runs job(0) … job(count - 1), possibly side by side, and returns when all
// have returned.
using ParallelFor = std::function<void(size_t count, const std::function<void(size_t)> &job)>;
StampOutcome makeStamp(const platform::FileSystem &fs, const QString &folder, int depth, int budget,
                       const std::function<bool()> &isCancelled, const ParallelFor &parallel = {});

// The same stamp made from the levels a walk of the folder kept
// (TreeMeasurer::start with keepLevels = depth) instead of listing them
// again: absent when the walk could not read the folder's own status.
std::optional<SizeStamp> stampFromWalk(const QByteArray &folderPath, const WalkedLevels &levels,
                                       int budget = stampBudget);

// The shortest text that reads back as the same double, always with a
// decimal point ("1700000000.0", "0.5"). Part of every hashed line.
QByteArray shortestDecimal(double value);

// Far above a full cache (about 1.3 MB); a larger file is not read at all.
inline constexpr qint64 maximumFileBytes = qint64(16) * 1024 * 1024;

// Any read or decode problem, or a version other than 1, gives an empty map;
// nothing is reported. An entry the cache must not serve (a negative size, a
// file number that would not survive the next save) is left out alone.
SizeCacheEntries load(const QString &file, const platform::FileSystem &fs = platform::posixFileSystem());

// Keeps the newest `maximumEntries` by measuredAt (ties: path ascending).
void prune(SizeCacheEntries &entries);

// Prunes among the entries at `paths` alone: of those, only the ones prune
// would keep if they were all there is stay, and `paths` becomes them. Each
// entry removed has `maximumEntries` newer ones above it, so the next prune
// of all entries keeps what it would have kept without this one: a run that
// measures many folders holds a bounded number of new entries, not one per
// folder.
void pruneAmong(SizeCacheEntries &entries, QStringList &paths);

// The compact JSON text of the file, slashes escaped as "\/".
QByteArray encode(const SizeCacheEntries &entries);

// Prunes `entries` in place, then writes the file atomically after creating its
// folder. Errors are ignored: the next run finds the old file or none. A file
// larger than load reads (maximumFileBytes) is not written: the old one stays.
void save(const QString &file, SizeCacheEntries &entries, const platform::FileSystem &fs = platform::posixFileSystem());

// The stamp as a JSON object, as the file holds it.
QJsonObject toJson(const SizeStamp &stamp);

} // namespace sizecache

} // namespace tarnel
