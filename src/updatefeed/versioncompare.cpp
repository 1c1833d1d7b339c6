#include "updatefeed/versioncompare.h"

#include <QList>

namespace tarnel::updatefeed {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Numbers of any length compare without overflow: leading zeros dropped,
// then the longer one is larger, then digit by digit.
std::strong_ordering compareNumbers(QStringView left, QStringView right)
{
    auto stripZeros = [](QStringView digits) {
        qsizetype first = 0;
        while (first < digits.size() - 1 && digits[first] == u'0')
            ++first;
        return digits.mid(first);
    };
    left = stripZeros(left);
    right = stripZeros(right);
    if (left.size() != right.size())
        return left.size() <=> right.size();
    return left.compare(right) <=> 0;
}

// One segment split into alternating runs of digits and of everything else.
QList<QStringView> runsOf(QStringView segment)
{
    QList<QStringView> runs;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= segment.size(); ++i) {
        if (i == segment.size() || isDigit(segment[i]) != isDigit(segment[i - 1])) {
            runs.append(segment.mid(start, i - start));
            start = i;
        }
    }
    return runs;
}

bool isNumber(QStringView run)
{
    return !run.isEmpty() && isDigit(run.front());
}

std::strong_ordering compareSegments(QStringView left, QStringView right)
{
    const QList<QStringView> leftRuns = runsOf(left.isEmpty() ? QStringView(u"0") : left);
    const QList<QStringView> rightRuns = runsOf(right.isEmpty() ? QStringView(u"0") : right);
    const qsizetype common = std::min(leftRuns.size(), rightRuns.size());
    for (qsizetype i = 0; i < common; ++i) {
        const QStringView l = leftRuns[i];
        const QStringView r = rightRuns[i];
        const bool lNumber = isNumber(l);
        const bool rNumber = isNumber(r);
        std::strong_ordering order = std::strong_ordering::equal;
        if (lNumber && rNumber)
            order = compareNumbers(l, r);
        else if (lNumber != rNumber)
            // A number where the other has letters is the release after that pre-release.
            order = lNumber ? std::strong_ordering::greater : std::strong_ordering::less;
        else
            order = l.compare(r, Qt::CaseInsensitive) <=> 0;
        if (order != 0)
            return order;
    }
    if (leftRuns.size() == rightRuns.size())
        return std::strong_ordering::equal;
    // The longer segment goes on: more digits make it later, letters make it a pre-release.
    if (leftRuns.size() > rightRuns.size())
        return isNumber(leftRuns[common]) ? std::strong_ordering::greater : std::strong_ordering::less;
    return isNumber(rightRuns[common]) ? std::strong_ordering::less : std::strong_ordering::greater;
}

} // namespace

std::strong_ordering compareVersions(QStringView left, QStringView right)
{
    const QList<QStringView> leftSegments = left.trimmed().split(u'.');
    const QList<QStringView> rightSegments = right.trimmed().split(u'.');
    const qsizetype count = std::max(leftSegments.size(), rightSegments.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView l = i < leftSegments.size() ? leftSegments[i] : QStringView(u"0");
        const QStringView r = i < rightSegments.size() ? rightSegments[i] : QStringView(u"0");
        if (const auto order = compareSegments(l, r); order != 0)
            return order;
    }
    return std::strong_ordering::equal;
}

} // namespace tarnel::updatefeed
