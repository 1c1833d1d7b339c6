#pragma once

#include "model/result.h"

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

QString scanIssueKindRawValue(ScanIssue::Kind kind);
std::optional<ScanIssue::Kind> scanIssueKindFromRawValue(const QString &text);

// "path" is written as a file URL; all four keys are required on reading.
QJsonObject toJson(const ScanIssue &issue);
Result<ScanIssue> scanIssueFromJson(const QJsonObject &object);

} // namespace tarnel
