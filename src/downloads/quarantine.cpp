#include "downloads/quarantine.h"

#include <QStringDecoder>

namespace tarnel {

QByteArray quarantineAttributeName()
{
#if defined(__APPLE__)
    return QByteArrayLiteral("com.apple.quarantine");
#else
    return QByteArrayLiteral("user.com.apple.quarantine");
#endif
}

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<quint64> parseHexadecimal(QStringView text)
{
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            return std::nullopt; // a seventeenth significant digit
        value = (value << 4) | static_cast<quint64>(digit);
    }
    return value;
}

} // namespace

std::optional<QDateTime> parseQuarantineDownloadDate(const QByteArray &attribute)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(attribute);
    if (decoder.hasError())
        return std::nullopt;

    const QList<QStringView> fields = QStringView(text).split(u';');
    if (fields.size() < 2)
        return std::nullopt;
    const auto seconds = parseHexadecimal(fields.at(1));
    if (!seconds)
        return std::nullopt;
    // Beyond what a date can hold there is no date, rather than an overflow.
    constexpr quint64 largestSeconds = std::numeric_limits<qint64>::max() / 1000;
    if (*seconds > largestSeconds)
        return std::nullopt;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*seconds) * 1000, Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace tarnel
