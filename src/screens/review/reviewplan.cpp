#include "screens/review/reviewplan.h"

#include "model/paths.h"

using namespace Qt::StringLiterals;

namespace tarnel::review {

QString locationText(const ArtefactItem &item)
{
    const std::optional<QString> root = item.projectRoot();
    if (!root)
        return item.path;
    // The root is standardized: it ends in "/" only when it is "/" itself.
    const QString prefix = root->endsWith(u'/') ? *root : *root + u'/';
    if (item.path != *root && !item.path.startsWith(prefix))
        return lastPathComponent(item.path);
    qsizetype start = root->size();
    while (start < item.path.size() && item.path.at(start) == u'/')
        ++start;
    const QString remainder = item.path.mid(start);
    return remainder.isEmpty() ? lastPathComponent(item.path) : remainder;
}

QString projectFolderName(const ArtefactItem &item)
{
    const std::optional<QString> root = item.projectRoot();
    return root ? lastPathComponent(*root) : QString();
}

} // namespace tarnel::review
