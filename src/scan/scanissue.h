#pragma once

#include "base/enumtable.h"
#include "base/jsonreading.h"
#include "base/result.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

// A folder that could not be read. It never stops a scan; the overview lists it.
struct ScanIssue {
    enum class Kind { bookmarkAccess, unreadableRoot, unreadableDirectory };

    QUuid id;
    QString path; // absolute file-system path
    Kind kind = Kind::unreadableDirectory;
    QString message;

    bool operator==(const ScanIssue &) const = default;
};

template <>
struct EnumTable<ScanIssue::Kind> {
    static constexpr const char *noun = "kind of scan issue";
    static constexpr EnumRow<ScanIssue::Kind> rows[] = {
        {ScanIssue::Kind::bookmarkAccess, "bookmarkAccess"},
        {ScanIssue::Kind::unreadableRoot, "unreadableRoot"},
        {ScanIssue::Kind::unreadableDirectory, "unreadableDirectory"},
    };
};
static_assert(enumTableIsComplete<ScanIssue::Kind>(3));

// The path of an issue as stored: a file URL, or the plain label that stands
// in for a root whose folder could not be found again ("Access needs to be
// re-granted"), which holds neither "/" nor ":" and so names no location.
std::optional<QString> scanIssuePathFromText(const QString &text);

} // namespace tarnel
