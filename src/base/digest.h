#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarnel {

// One text per digest byte, each exactly two lowercase hexadecimal digits.
QStringList hexEncodeDigest(const QByteArray &digest);

// Lowercase hexadecimal SHA-256 of the bytes (64 digits).
QString sha256Hex(const QByteArray &bytes);

} // namespace tarnel
