#include "screens/history/footprint.h"

#include "base/formatting.h"
#include "base/saturating.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

struct KindRow {
    FootprintKind kind;
    const char16_t *id;
    const char16_t *title;
};
constexpr std::array<KindRow, 3> kindRows = {{
    {FootprintKind::trash, u"trash", u"Moved to Trash"},
    {FootprintKind::command, u"command", u"Command removed"},
    {FootprintKind::left, u"left", u"Left in place"},
}};

double fraction(qint64 part, qint64 total)
{
    if (total < 1)
        return 0;
    return std::clamp(double(part) / double(total), 0.0, 1.0);
}

QList<FootprintSegment> segments(const FootprintAmounts &amounts, const QList<std::pair<FootprintKind, qint64>> &parts)
{
    QList<FootprintSegment> result;
    qint64 prefix = 0;
    for (const auto &[kind, bytes] : parts) {
        // A stretch of no bytes, or of a negative amount from a damaged
        // record, is not drawn and does not move the ones after it.
        if (bytes < 1)
            continue;
        result.append({kind, bytes, fraction(prefix, amounts.total), fraction(bytes, amounts.total)});
        prefix = saturatingAdd(prefix, bytes);
    }
    return result;
}

} // namespace

FootprintAmounts footprintAmounts(const CleanOperationRecord &record)
{
    FootprintAmounts amounts;
    amounts.moved = record.movedBytes;
    amounts.command = record.removedBytes;
    amounts.left = record.problemBytes();
    amounts.total = saturatingAdd(saturatingAdd(amounts.moved, amounts.command), amounts.left);
    amounts.unmeasured = record.unmeasuredItemCount();
    return amounts;
}

QList<FootprintSegment> beforeSegments(const FootprintAmounts &amounts)
{
    return segments(amounts, {{FootprintKind::trash, amounts.moved},
                              {FootprintKind::command, amounts.command},
                              {FootprintKind::left, amounts.left}});
}

QList<FootprintSegment> afterSegments(const FootprintAmounts &amounts)
{
    return segments(amounts, {{FootprintKind::left, amounts.left}});
}

QString footprintSegmentID(FootprintKind kind)
{
    return QString::fromUtf16(kindRows.at(std::size_t(kind)).id);
}

QString footprintLegendTitle(FootprintKind kind)
{
    return QString::fromUtf16(kindRows.at(std::size_t(kind)).title);
}

QList<FootprintKind> footprintLegend(const FootprintAmounts &amounts)
{
    QList<FootprintKind> kinds{FootprintKind::trash};
    if (amounts.command >= 1)
        kinds.append(FootprintKind::command);
    if (amounts.left >= 1)
        kinds.append(FootprintKind::left);
    return kinds;
}

QString footprintFootnote(const FootprintAmounts &amounts)
{
    QString text = u"Moved-to-Trash items remain recoverable and may still occupy disk space until Trash is emptied."_s;
    if (amounts.unmeasured >= 1) {
        text += u' ' + QString::number(amounts.unmeasured) + (amounts.unmeasured == 1 ? u" item"_s : u" items"_s)
                + u" had no recorded size and is omitted from the bars."_s;
    }
    return text;
}

QString footprintBarAccessibleText(const QString &title, qint64 bytes)
{
    return title + u", "_s + formatBytes(bytes);
}

QString footprintComparisonSubtitle()
{
    return u"Known-size items in this operation, measured at their original locations."_s;
}

} // namespace tarnel
