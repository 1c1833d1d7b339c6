/*
 * Handles paths as text; only the current folder, needed for relative input, comes from outside.
 * Standardizing is the shared first step: containment, last component and parent are worked out on
 * its result, so they can rely on a leading slash, no empty or dot segments and no trailing slash
 * except for the root.
 */
#include "base/paths.h"

#include <QDir>
#include <QStringList>

namespace tarnel {

namespace {

// Most paths handed around are standardized already; recognising them in one
// pass spares the split and join, which dominate grouping thousands of items.
bool isStandardized(const QString &path)
{
    const qsizetype size = path.size();
    if (size == 0 || path.at(0) != QLatin1Char('/'))
        return false;
    if (size == 1)
        return true;
    if (path.at(size - 1) == QLatin1Char('/'))
        return false;
    qsizetype segmentStart = 1;
    // Runs one step past the last character, so that the end of the text closes the final segment
    // just as a slash does. Without it the ".." in "/a/.." would go unnoticed.
    for (qsizetype i = 1; i <= size; ++i) {
        if (i < size && path.at(i) != QLatin1Char('/'))
            continue;
        const qsizetype length = i - segmentStart;
        if (length == 0)
            return false;
        if (path.at(segmentStart) == QLatin1Char('.')
            && (length == 1 || (length == 2 && path.at(segmentStart + 1) == QLatin1Char('.'))))
            return false;
        segmentStart = i + 1;
    }
    return true;
}

} // namespace

QString standardizedPath(const QString &path)
{
    if (isStandardized(path))
        return path;
    QString absolute = path;
    if (!absolute.startsWith(QLatin1Char('/')))
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;

    QStringList kept;
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        // Drops the segment kept before it: "/a/b/../c" keeps a and b, loses b, then adds c,
        // giving "/a/c". With nothing kept, the path stays at the root.
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

bool isSameOrInside(const QString &path, const QString &folder)
{
    const QString p = standardizedPath(path);
    const QString f = standardizedPath(folder);
    if (p == f)
        return true;
    if (f == QLatin1String("/"))
        return true;
    // Equal paths have returned above, so a prefix match means p is longer than f and the index is
    // in range.
    return p.startsWith(f) && p.at(f.size()) == QLatin1Char('/');
}

QString expandTilde(const QString &path, const QString &homePath)
{
    if (path == QLatin1String("~"))
        return homePath;
    // The home folder is standardized first, so "/home/u/" and "~/x" join as "/home/u/x" without a
    // doubled slash.
    if (path.startsWith(QLatin1String("~/")))
        return standardizedPath(homePath) + path.mid(1);
    return path;
}

QByteArray codePointKey(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toUtf8();
}

QString lastPathComponent(const QString &path)
{
    const QString standardized = standardizedPath(path);
    return standardized.mid(standardized.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentPath(const QString &path)
{
    const QString standardized = standardizedPath(path);
    const qsizetype slash = standardized.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : standardized.left(slash);
}

QString joinedPath(const QString &folder, const QString &relative)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + relative;
    return folder + QLatin1Char('/') + relative;
}

} // namespace tarnel
