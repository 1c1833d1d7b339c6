/*
 * Turns stored issue text into a path; the slash and colon test sees only text that
 * pathFromUrlText rejected.
 */
#include "scan/scanissue.h"

#include "base/jsonreading.h"

namespace tarnel {

std::optional<QString> scanIssuePathFromText(const QString &text)
{
    if (std::optional<QString> path = pathFromUrlText(text))
        return path;
    if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char(':')))
        return std::nullopt;
    return text;
}

} // namespace tarnel
