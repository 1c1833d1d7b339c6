/*
 * Makes a copy of a path for display; with its invisible joiners it no longer works as a path.
 */
#include "screens/common/pathtext.h"

namespace tarnel {

QString unbreakablePath(const QString &path)
{
    constexpr QChar wordJoiner(0x2060);
    QString text;
    // Room for the worst case, a path of slashes alone.
    text.reserve(path.size() * 2);
    for (qsizetype i = 0; i < path.size(); ++i) {
        text.append(path.at(i));
        if (path.at(i) == QLatin1Char('/') && i + 1 < path.size())
            text.append(wordJoiner);
    }
    return text;
}

} // namespace tarnel
