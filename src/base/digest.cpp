/*
 * Turns bytes into lowercase hexadecimal text, one two-digit string per byte, and makes the
 * SHA-256 text by joining those strings.
 */
#include "base/digest.h"

#include <QCryptographicHash>

namespace tarnel {

QStringList hexEncodeDigest(const QByteArray &digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    QStringList bytes;
    bytes.reserve(digest.size());
    for (const char c : digest) {
        // Where char is signed, 0xF0 would shift as a negative number and index before the table.
        const auto byte = static_cast<unsigned char>(c);
        const QChar pair[2] = {QLatin1Char(digits[byte >> 4]), QLatin1Char(digits[byte & 0xF])};
        bytes.append(QString(pair, 2));
    }
    return bytes;
}

QString sha256Hex(const QByteArray &bytes)
{
    return hexEncodeDigest(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)).join(QString());
}

} // namespace tarnel
