#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

// A folder the user chose to scan. Only `id` and `bookmark` are stored; `url`
// and `isStale` are found again from the bookmark at every start.
struct ScanRoot {
    QUuid id;
    QByteArray bookmark;
    // The folder's standardized path in this run; absent when the bookmark
    // could not be resolved.
    std::optional<QString> url;
    // Access should be granted again: the bookmark no longer resolves, or the
    // folder at its path is not the one that was chosen.
    bool isStale = false;

    bool operator==(const ScanRoot &) const = default;
};

} // namespace tarnel
