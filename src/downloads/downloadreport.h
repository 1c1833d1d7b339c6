#pragma once

#include "base/enumtable.h"
#include "platform/platformtables.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace tarnel {

enum class DownloadItemKind {
    installer,
    archive,
};

// The age limits offered for filtering; the raw value is a number of days.
enum class DownloadAgeThreshold {
    thirty,
    sixty,
    ninety,
};

// Which date a row shows. `accessed` is never a display date: opening a file
// is not when it arrived.
enum class DownloadDateKind {
    downloaded,
    added,
    accessed,
    created,
    modified,
};

template <>
struct EnumTable<DownloadItemKind> {
    static constexpr const char *noun = "Downloads item kind";
    static constexpr EnumRow<DownloadItemKind> rows[] = {
        {DownloadItemKind::installer, "installer"},
        {DownloadItemKind::archive, "archive"},
    };
};
static_assert(enumTableIsComplete<DownloadItemKind>(2));

struct DownloadAgeThresholdRow {
    DownloadAgeThreshold value;
    const char *raw; // the number of days, as text
    int days;
};

template <>
struct EnumTable<DownloadAgeThreshold> {
    static constexpr const char *noun = "Downloads age threshold";
    static constexpr DownloadAgeThresholdRow rows[] = {
        {DownloadAgeThreshold::thirty, "30", 30},
        {DownloadAgeThreshold::sixty, "60", 60},
        {DownloadAgeThreshold::ninety, "90", 90},
    };
};
static_assert(enumTableIsComplete<DownloadAgeThreshold>(3));

inline int days(DownloadAgeThreshold value)
{
    return enumRow(value).days;
}
// Exactly 30, 60 or 90.
std::optional<DownloadAgeThreshold> downloadAgeThresholdFromDays(int days);

template <>
struct EnumTable<DownloadDateKind> {
    static constexpr const char *noun = "Downloads date kind";
    static constexpr EnumRow<DownloadDateKind> rows[] = {
        // The title leads the date a row of the report shows.
        {DownloadDateKind::downloaded, "downloaded", "Downloaded"},
        {DownloadDateKind::added, "added", "Added to Downloads"},
        {DownloadDateKind::accessed, "accessed", "Last accessed"},
        {DownloadDateKind::created, "created", "Created"},
        {DownloadDateKind::modified, "modified", "Modified"},
    };
};
static_assert(enumTableIsComplete<DownloadDateKind>(5));

struct DownloadDisplayDate {
    DownloadDateKind kind = DownloadDateKind::modified;
    QDateTime date;
    bool operator==(const DownloadDisplayDate &) const = default;
};

// One supported file lying directly in the scanned folder. Paths are
// absolute path text, as the folder listing gave them.
struct DownloadReportItem {
    QUuid id; // fresh for every scan
    QString path;
    QString displayName;
    DownloadItemKind kind = DownloadItemKind::archive;
    QString fileExtension; // lower case, no leading dot, possibly "tar.gz"
    qint64 sizeBytes = 0;
    std::optional<QDateTime> downloadedAt;
    std::optional<QDateTime> addedAt;
    std::optional<QDateTime> accessedAt;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> modifiedAt;
    // "device:inode"; the cleaner compares it to notice a replaced file.
    std::optional<QString> resourceIdentifier;
    // Present only when another item of the same report has the same key.
    std::optional<QString> likelyCopyGroupID;

    bool operator==(const DownloadReportItem &) const = default;

    // The first known of the download, added, creation and modification dates.
    std::optional<DownloadDisplayDate> displayDate() const;
};

// A supported file whose metadata could not be read; it is not in the items.
struct DownloadReportIssue {
    QUuid id;
    std::optional<QString> filename;
    QString message;
    bool operator==(const DownloadReportIssue &) const = default;
};

using DownloadReportItems = QList<DownloadReportItem>;

// One scan of the Downloads folder. Deliberately without equality: two scans
// of an unchanged folder are still two reports.
struct DownloadReport {
    QUuid id;
    QDateTime scannedAt;
    QString root;
    DownloadReportItems items;         // sorted by display name
    QList<DownloadReportIssue> issues; // in listing order

    DownloadReportItems installers() const;
    DownloadReportItems archives() const;
    // Items whose display-date fallback lies at or before `now` minus `days`
    // whole days (no calendar arithmetic); undated items are in neither view.
    DownloadReportItems itemsOlderThan(qint64 days, const QDateTime &now) const;
    DownloadReportItems recentItems(qint64 days, const QDateTime &now) const;
    DownloadReportItems notAccessedItems(qint64 days, const QDateTime &now) const;
    // Items sharing a group id, each group in name order, groups ordered by
    // their first member's name.
    QList<DownloadReportItems> likelyCopyGroups() const;
};

struct DownloadClassification {
    DownloadItemKind kind = DownloadItemKind::archive;
    QString fileExtension;
    bool operator==(const DownloadClassification &) const = default;
};

// Installers (the system's, from `table`) and archives by the end of the
// name, in any case; absent for anything else, in-progress downloads
// included.
std::optional<DownloadClassification> classifyDownload(
    const QString &name, const platform::DownloadsTable &table = platform::platformTables().downloads);

// The name without its extension and the system's copy markers ("Copy of …",
// "… (2)", "… copy 3", and on Linux "… (another copy)"), lower case and in
// NFC, so that copies of one download agree.
QString likelyCopyBaseName(const QString &name, const QString &fileExtension,
                           const platform::DownloadsTable &table = platform::platformTables().downloads);

// "base|extension|size": files share it only when all three agree.
QString likelyCopyKey(const QString &name, const QString &fileExtension, qint64 sizeBytes,
                      const platform::DownloadsTable &table = platform::platformTables().downloads);

// The order a file manager lists names in: case-insensitive, locale-aware,
// runs of digits by value ("file2" before "file10"). Returns <0, 0 or >0.
class FileNameOrder {
public:
    FileNameOrder();
    ~FileNameOrder();
    FileNameOrder(const FileNameOrder &) = delete;
    FileNameOrder &operator=(const FileNameOrder &) = delete;

    int compare(const QString &a, const QString &b) const;
    bool operator()(const QString &a, const QString &b) const { return compare(a, b) < 0; }
    // The positions of `names` in this order; equal names keep their places.
    // Faster than sorting with compare() when there are many names.
    std::vector<qsizetype> stableOrder(const QStringList &names) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Case-insensitive order with digit runs compared by value, for where the
// collator cannot compare numbers itself.
int naturalCompare(const QString &a, const QString &b);

} // namespace tarnel
