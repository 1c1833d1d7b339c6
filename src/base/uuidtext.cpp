/*
 * Writes UUIDs in one upper-case form and reads them back strictly, checking the text character by
 * character before Qt parses it.
 */
#include "base/uuidtext.h"

namespace tarnel {

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuidText(const QString &text)
{
    // Must come before the loop, which indexes 36 characters. QUuid::fromString also accepts
    // braces, so the strict form is enforced here.
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        const bool dashPosition = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPosition) {
            if (c != QLatin1Char('-'))
                return std::nullopt;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                     || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                     || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return std::nullopt;
        }
    }
    const QUuid uuid = QUuid::fromString(text);
    return uuid;
}

QUuid newUuid()
{
    return QUuid::createUuid();
}

} // namespace tarnel
