/*
 * Decides from a file name whether a download is an installer or an archive, derives the key that
 * ties copies together, and offers filtered and grouped views of a report's items.
 * classifyDownload() yields the extension that likelyCopyKey() takes; likelyCopyGroups() collects
 * items by the group id they carry. The views return new lists and leave the report as it is.
 * FileNameOrder compares names through Qt's collator where that orders numbers by value, and
 * through naturalCompare() where it does not.
 */
#include "downloads/downloadreport.h"

#include <QCollator>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace tarnel {

std::optional<DownloadAgeThreshold> downloadAgeThresholdFromDays(int days)
{
    for (const auto &row : EnumTable<DownloadAgeThreshold>::rows) {
        if (row.days == days)
            return row.value;
    }
    return std::nullopt;
}

namespace {

// The date the age views and the display date fall back through, with its kind.
std::optional<DownloadDisplayDate> referenceDate(const DownloadReportItem &item)
{
    // The first known date wins, not the latest: an item added on 3 March and modified on 10 March
    // is dated 3 March.
    if (item.downloadedAt)
        return DownloadDisplayDate{DownloadDateKind::downloaded, *item.downloadedAt};
    if (item.addedAt)
        return DownloadDisplayDate{DownloadDateKind::added, *item.addedAt};
    if (item.createdAt)
        return DownloadDisplayDate{DownloadDateKind::created, *item.createdAt};
    if (item.modifiedAt)
        return DownloadDisplayDate{DownloadDateKind::modified, *item.modifiedAt};
    return std::nullopt;
}

QDateTime ageCutoff(qint64 days, const QDateTime &now)
{
    constexpr qint64 millisecondsPerDay = 86'400'000;
    // Clamped so that an absurd number of days cannot overflow the product.
    const qint64 clamped = std::clamp<qint64>(days, -100'000'000, 100'000'000);
    // Thirty days are 2,592,000,000 ms, more than a 32-bit int holds, hence the 64-bit arithmetic.
    // At the clamp the product is 8.64e15, far inside the qint64 range. A negative count puts the
    // cutoff after now.
    return now.addMSecs(-clamped * millisecondsPerDay);
}

template <typename Keep>
DownloadReportItems filtered(const DownloadReportItems &items, Keep keep)
{
    DownloadReportItems kept;
    for (const auto &item : items) {
        if (keep(item))
            kept.append(item);
    }
    return kept;
}

} // namespace

std::optional<DownloadDisplayDate> DownloadReportItem::displayDate() const
{
    return referenceDate(*this);
}

DownloadReportItems DownloadReport::installers() const
{
    return filtered(items, [](const auto &item) { return item.kind == DownloadItemKind::installer; });
}

DownloadReportItems DownloadReport::archives() const
{
    return filtered(items, [](const auto &item) { return item.kind == DownloadItemKind::archive; });
}

DownloadReportItems DownloadReport::itemsOlderThan(qint64 days, const QDateTime &now) const
{
    // With 30 days and now at 31 March 12:00 UTC the cutoff is 1 March 12:00 UTC; an item dated at
    // that very moment counts as older.
    const QDateTime cutoff = ageCutoff(days, now);
    return filtered(items, [&](const auto &item) {
        const auto date = referenceDate(item);
        return date && date->date <= cutoff;
    });
}

DownloadReportItems DownloadReport::recentItems(qint64 days, const QDateTime &now) const
{
    const QDateTime cutoff = ageCutoff(days, now);
    return filtered(items, [&](const auto &item) {
        const auto date = referenceDate(item);
        // Strictly later, the exact opposite of the test in itemsOlderThan(), so for the same
        // arguments a dated item falls in one of the two views and never in both.
        return date && date->date > cutoff;
    });
}

DownloadReportItems DownloadReport::notAccessedItems(qint64 days, const QDateTime &now) const
{
    const QDateTime cutoff = ageCutoff(days, now);
    // Looks at the access date alone, with no fallback: an item whose access date is unknown is
    // left out rather than taken as unused.
    return filtered(items, [&](const auto &item) { return item.accessedAt && *item.accessedAt <= cutoff; });
}

QList<DownloadReportItems> DownloadReport::likelyCopyGroups() const
{
    QList<QString> keys; // first-seen order, so the result never depends on hashing
    QHash<QString, DownloadReportItems> byKey;
    for (const auto &item : items) {
        if (!item.likelyCopyGroupID)
            continue;
        auto &group = byKey[*item.likelyCopyGroupID];
        if (group.isEmpty())
            keys.append(*item.likelyCopyGroupID);
        group.append(item);
    }

    const FileNameOrder order;
    QList<std::pair<QString, DownloadReportItems>> groups;
    for (const auto &key : keys) {
        auto group = byKey.take(key);
        // A lone item has no copy to be shown with, even if it carries a group id.
        if (group.size() < 2)
            continue;
        std::stable_sort(group.begin(), group.end(),
                         [&](const auto &a, const auto &b) { return order(a.displayName, b.displayName); });
        groups.append({key, std::move(group)});
    }
    // Groups whose first names compare equal are ordered by their key.
    std::stable_sort(groups.begin(), groups.end(), [&](const auto &a, const auto &b) {
        const int byName = order.compare(a.second.first().displayName, b.second.first().displayName);
        return byName != 0 ? byName < 0 : a.first < b.first;
    });

    QList<DownloadReportItems> result;
    result.reserve(groups.size());
    for (auto &group : groups)
        result.append(std::move(group.second));
    return result;
}

namespace {

// Downloads still being written: whatever precedes these, the file is not done.
constexpr std::array inProgressExtensions = {"download", "crdownload", "part"};
// Two-part extensions come before their one-part tails.
constexpr std::array archiveExtensions = {"tar.gz", "tar.bz2", "tar.xz", "zip", "tar", "tgz",
                                          "7z",     "rar",     "gz",     "bz2", "xz"};

template <typename Extension>
bool endsWithExtension(const QString &lowerName, const Extension &ext)
{
    // The length test comes first and keeps the index from going below zero. For "backup.zip" the
    // index is 10 - 3 - 1 = 6, the dot; "myzip" has a letter there, and a bare "zip" is too short.
    return lowerName.size() > ext.size() && lowerName.endsWith(ext)
           && lowerName.at(lowerName.size() - ext.size() - 1) == u'.';
}

} // namespace

std::optional<DownloadClassification> classifyDownload(const QString &name, const platform::DownloadsTable &table)
{
    const QString lower = name.toLower();
    for (const char *extension : inProgressExtensions) {
        if (endsWithExtension(lower, QLatin1String(extension)))
            return std::nullopt;
    }
    // Matching is case-sensitive against the lowered name, so the table's extensions must be lower
    // case. Installers are tried first and win an extension that both lists hold.
    for (const QString &extension : table.installerExtensions) {
        if (endsWithExtension(lower, extension))
            return DownloadClassification{DownloadItemKind::installer, extension};
    }
    for (const char *extension : archiveExtensions) {
        if (endsWithExtension(lower, QLatin1String(extension)))
            return DownloadClassification{DownloadItemKind::archive, QLatin1String(extension)};
    }
    return std::nullopt;
}

QString likelyCopyBaseName(const QString &name, const QString &fileExtension, const platform::DownloadsTable &table)
{
    QString base = name.toLower();
    // fileExtension must be in lower case; otherwise it does not match the lowered name and stays
    // in the base.
    const QString suffix = u'.' + fileExtension;
    if (base.endsWith(suffix))
        base.chop(suffix.size());

    // "Copy of copy of x (1) (2)" needs several rounds; each round shortens
    // the text or ends the loop.
    while (true) {
        QString next = base;
        for (const QRegularExpression &marker : table.copyMarkers)
            next.remove(marker);
        next = next.trimmed();
        if (next == base)
            break;
        base = std::move(next);
    }
    // Composed last, so that an accented letter stored as one character or as letter plus mark
    // gives the same base.
    return base.normalized(QString::NormalizationForm_C);
}

QString likelyCopyKey(const QString &name, const QString &fileExtension, qint64 sizeBytes,
                      const platform::DownloadsTable &table)
{
    // "Report (1).zip" of 2048 bytes gives "report|zip|2048", the same as "Report.zip" of that
    // size; one byte more gives another key.
    return likelyCopyBaseName(name, fileExtension, table) + u'|' + fileExtension.toLower() + u'|'
           + QString::number(sizeBytes);
}

// A result of 0 does not mean equal text: "file7" and "File007" compare as 0, so a sort must be
// stable to keep their order.
int naturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            // Compare the digit runs by value: skip leading zeros, then the
            // longer run is larger, then the first differing digit decides.
            qsizetype startA = i;
            qsizetype startB = j;
            while (startA < a.size() && a.at(startA).digitValue() == 0)
                ++startA;
            while (startB < b.size() && b.at(startB).digitValue() == 0)
                ++startB;
            qsizetype endA = startA;
            qsizetype endB = startB;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            // A run of zeros only leaves start past its end; clamp back.
            if (startA > endA)
                startA = endA;
            if (startB > endB)
                startB = endB;
            // Leading zeros are gone, so length decides: "2" against "10" is 1 against 2. A run of
            // zeros has length 0, which makes "0" equal to "00" and smaller than "1".
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (qsizetype k = 0; k < lengthA; ++k) {
                const int da = a.at(startA + k).digitValue();
                const int db = b.at(startB + k).digitValue();
                if (da != db)
                    return da < db ? -1 : 1;
            }
            i = endA;
            j = endB;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded();
        const QChar cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // Everything compared so far was equal, so the name with text left over comes second: "file"
    // before "file1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

struct FileNameOrder::Private {
    QCollator collator;
    bool comparesNumbers = false;
};

FileNameOrder::FileNameOrder() : d(std::make_unique<Private>())
{
    d->collator.setCaseSensitivity(Qt::CaseInsensitive);
    d->collator.setNumericMode(true);
    // A collator without numeric support (Qt's POSIX backend) would put
    // "file10" before "file2"; fall back to our own comparison then.
    d->comparesNumbers = d->collator.compare(QStringLiteral("file2"), QStringLiteral("file10")) < 0;
}

// Defined here, where Private is complete; unique_ptr cannot delete an incomplete type.
FileNameOrder::~FileNameOrder() = default;

int FileNameOrder::compare(const QString &a, const QString &b) const
{
    return d->comparesNumbers ? d->collator.compare(a, b) : naturalCompare(a, b);
}

std::vector<qsizetype> FileNameOrder::stableOrder(const QStringList &names) const
{
    // Positions are sorted, not names: {"b10", "a", "b2"} gives {1, 2, 0}.
    std::vector<qsizetype> order(static_cast<size_t>(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        order[static_cast<size_t>(i)] = i;
    // Sort keys come from the same collator and would not order numbers by value either, so this
    // case compares the names in pairs.
    if (!d->comparesNumbers) {
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return naturalCompare(names.at(a), names.at(b)) < 0; });
        return order;
    }
    // A sort key per name costs one pass of the collator; comparing keys is
    // then a byte comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(order.size());
    for (const QString &name : names)
        keys.push_back(d->collator.sortKey(name));
    // The keys stay in the order of names while only the positions move, so a position finds its
    // own key throughout the sort.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
    });
    return order;
}

} // namespace tarnel
