#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace tarnel {

// The name of the extended attribute a browser leaves on what it downloaded.
// Linux lets ordinary programs write only the "user." namespace, so the same
// name lives there.
QByteArray quarantineAttributeName();

// The download date in a quarantine attribute: "flags;time;agent;uuid" with
// the time as hexadecimal seconds since 1970 (an optional "+", at most 64
// bits). Anything else (invalid UTF-8, fewer than two fields, an empty or
// malformed time) gives no date.
std::optional<QDateTime> parseQuarantineDownloadDate(const QByteArray &attribute);

} // namespace tarnel
