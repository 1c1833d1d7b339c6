#pragma once

#include <QChar>
#include <QString>

namespace tarnel {

// The blanks a typed value is trimmed of: the tab and the Unicode space
// separators. Line breaks are not among them (QString::trimmed would strip
// them too), so a value that holds one keeps it.
inline bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

inline QString trimmedHorizontalSpace(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace tarnel
