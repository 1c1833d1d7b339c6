#pragma once

#include <QByteArray>
#include <QString>

namespace tarnel {

// The standardized form of an absolute path: "." and ".." components removed,
// repeated slashes collapsed, no trailing slash but for "/" itself. Symbolic
// links are not resolved. ".." above the root stays at the root.
// A relative path is first made absolute against the current folder.
QString standardizedPath(const QString &path);

// True when `path` is `folder` or lies inside it, comparing standardized
// components (so "/a/bc" is not inside "/a/b").
bool isSameOrInside(const QString &path, const QString &folder);

// "~" and "~/..." expanded against the given home folder.
QString expandTilde(const QString &path, const QString &homePath);

// The sort key of text order: the UTF-8 bytes of the composed (NFC) text,
// whose byte order is the order of Unicode code points. QString's own
// comparison is UTF-16 order, which differs beyond the BMP.
QByteArray codePointKey(const QString &text);

// The last path component ("" for "/").
QString lastPathComponent(const QString &path);

// The folder that holds the standardized path: "/a" for "/a/b", "/" for "/a"
// and for "/" itself.
QString parentPath(const QString &path);

// `relative` inside `folder`, with one "/" between them ("/" + "a" is "/a").
QString joinedPath(const QString &folder, const QString &relative);

} // namespace tarnel
