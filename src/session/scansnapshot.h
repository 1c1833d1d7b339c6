#pragma once

#include "platform/files/filesystem.h"

#include "base/enumtable.h"
#include "base/result.h"
#include "model/scanresult.h"
#include "scan/scanissue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tarnel {

// The saved scan: the result on screen with what it was scanned with, kept
// in scan-snapshot.json so that the next launch shows it again.
struct ScanSnapshot {
    enum class Completion { complete, partial };

    static constexpr qint64 currentSchemaVersion = 2;

    qint64 schemaVersion = currentSchemaVersion;
    QDateTime capturedAt;
    QStringList rootPaths; // standardized, in text order
    QString configurationFingerprint;
    Completion completion = Completion::complete;
    std::optional<QUuid> historyRecordID; // only a complete scan has one
    ScanResult result;
    QList<ScanIssue> issues;
};

template <>
struct EnumTable<ScanSnapshot::Completion> {
    static constexpr const char *noun = "completion";
    static constexpr EnumRow<ScanSnapshot::Completion> rows[] = {
        {ScanSnapshot::Completion::complete, "complete"},
        {ScanSnapshot::Completion::partial, "partial"},
    };
};
static_assert(enumTableIsComplete<ScanSnapshot::Completion>(2));

// Why saved bytes could not be turned back into a snapshot.
struct ScanSnapshotDecodeError {
    enum class Kind { corrupt, unsupportedSchema };
    Kind kind = Kind::corrupt;
    QString description;    // for the user
    qint64 foundSchema = 0; // unsupportedSchema only
};

template <>
struct EnumTable<ScanSnapshotDecodeError::Kind> {
    static constexpr const char *noun = "snapshot decoding error";
    static constexpr EnumRow<ScanSnapshotDecodeError::Kind> rows[] = {
        {ScanSnapshotDecodeError::Kind::corrupt, "corrupt"},
        {ScanSnapshotDecodeError::Kind::unsupportedSchema, "unsupportedSchema"},
    };
};
static_assert(enumTableIsComplete<ScanSnapshotDecodeError::Kind>(2));

// Pretty-printed UTF-8 JSON with sorted keys, dates in whole seconds, slashes
// escaped; the schema version is written as the snapshot holds it.
QByteArray encodeScanSnapshot(const ScanSnapshot &snapshot);
// The same text handed to `sink` piece by piece: 0, or the sink's first error.
int writeScanSnapshot(const ScanSnapshot &snapshot, const platform::FileSystem::ContentSink &sink);

// Refuses a schema above 2 before reading anything else; there is no lower
// bound. Takes the bytes by value because they are parsed in place.
Result<ScanSnapshot, ScanSnapshotDecodeError> decodeScanSnapshot(QByteArray bytes);

} // namespace tarnel
