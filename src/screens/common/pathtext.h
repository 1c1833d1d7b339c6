#pragma once

#include <QString>

namespace tarnel {

// A path in running text that a wrapping label may break before or after,
// never inside: a word joiner follows each "/" that has more path after it,
// where line breaking would otherwise allow a break ("~/" | "Projects").
QString unbreakablePath(const QString &path);

} // namespace tarnel
