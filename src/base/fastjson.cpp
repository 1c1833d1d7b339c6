/*
 * Reads and writes JSON with RapidJSON, converting between its values and Qt strings, dates,
 * UUIDs, integers and file paths. Reading starts with parseInPlace; the typed readers then look
 * members up through a Record, whose chain of parents gives the place named in an error, and an
 * Interner replaces the text and path readers where values repeat. Common date and path forms are
 * converted by hand, the rest by the base helpers. Several text conversions share one buffer per
 * thread, so its contents last only until the next of them. DocumentPool hands out memory from
 * blocks it frees together.
 */
#include "base/fastjson.h"

#include "base/datetext.h"
#include "base/jsonreading.h"
#include "base/jsonwriting.h"
#include "base/largebuffer.h"
#include "base/uuidtext.h"

#include <rapidjson/error/en.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tarnel::fastjson {

namespace {

std::optional<qint64> exactInteger(const Value &value)
{
    if (value.IsInt64())
        return value.GetInt64();
    // An unsigned value above the qint64 range, such as 9223372036854775808, is neither Int64 nor
    // Double and is refused here instead of wrapping to a negative number.
    if (!value.IsDouble())
        return std::nullopt;
    return exactIntegerOfDouble(value.GetDouble());
}

// Text conversions of the hot loop. Each handles the common form itself and
// leaves anything unusual to the model's own helper, so both always agree on
// what a value means.

std::string &scratch()
{
    // Clearing keeps the capacity, so a long run of conversions soon stops allocating. A caller
    // must be done with the reference before anything else on the thread calls scratch().
    thread_local std::string buffer;
    buffer.clear();
    return buffer;
}

// Appends without clearing. ASCII units are copied one to one; from the first other unit on, Qt
// converts the whole rest. Surrogates are above 0x80, so the split never separates a pair.
void appendUtf8(std::string &out, const QString &text)
{
    const QChar *data = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 0x80)
            break;
        out.push_back(static_cast<char>(c));
    }
    if (i < size) {
        const QByteArray rest = QStringView(data + i, size - i).toUtf8();
        out.append(rest.constData(), static_cast<size_t>(rest.size()));
    }
}

// Both urlText and pathFromUrl ask this, so what the writer leaves bare is what the fast reader
// accepts bare. The slash is included because it separates the parts of a path.
bool isUnreservedPathByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~' || c == '/';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// civil calendar algorithms).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February therefore belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted by 399 first to round down:
    // year -1 gives -400 / 400, era -1.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March as 0: 1 April has month index 1, and (153 + 2) / 5 + 1
    // - 1 is 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
    // 0000-03-01. That date has era 4 and day 135080 within it, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

void civilFromDays(qint64 z, qint64 &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. For the last day of an era, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // Undoes the March-based year: January and February go back to the following calendar year.
    y += m <= 2;
}

// Fills from the right and pads with zeros, so 7 at width 2 gives "07". The value must not be
// negative, the width must not exceed the buffer of 8, and digits beyond the width are dropped.
void appendDigits(std::string &out, qint64 value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<size_t>(width));
}

} // namespace

// Blocks are released only here, so no value allocated from the pool may be used after it is gone.
DocumentPool::~DocumentPool()
{
    for (char *block : m_blocks)
        std::free(block);
}

void *DocumentPool::Malloc(size_t size)
{
    if (size == 0)
        return nullptr;
    // Rounding each size up to a multiple of 8 keeps the next piece aligned too: 13 bytes take 16.
    size = RAPIDJSON_ALIGN(size);
    if (size > m_left) {
        constexpr size_t largestBlock = size_t(32) << 20;
        // A request larger than the usual block gets a block of its own size. Whatever was left in
        // the previous block is not handed out any more.
        const size_t blockSize = std::max(size, m_nextBlockSize);
        auto *block = static_cast<char *>(std::malloc(blockSize));
        if (!block)
            return nullptr;
        adviseLargeBuffer(block, blockSize);
        m_blocks.push_back(block);
        m_next = block;
        m_left = blockSize;
        // Doubling keeps the number of blocks small for a large document, and the 32 MiB cap
        // limits how much the last one can leave unused.
        m_nextBlockSize = std::min(m_nextBlockSize * 2, largestBlock);
    }
    void *given = m_next;
    m_next += size;
    m_left -= size;
    return given;
}

void *DocumentPool::Realloc(void *original, size_t originalSize, size_t newSize)
{
    if (!original)
        return Malloc(newSize);
    // The old piece is not given back; it stays in its block until the pool is destroyed.
    if (newSize == 0)
        return nullptr;
    originalSize = RAPIDJSON_ALIGN(originalSize);
    newSize = RAPIDJSON_ALIGN(newSize);
    if (originalSize >= newSize)
        return original;
    // The last piece handed out grows in place while its block has room.
    if (static_cast<char *>(original) + originalSize == m_next && newSize - originalSize <= m_left) {
        m_next += newSize - originalSize;
        m_left -= newSize - originalSize;
        return original;
    }
    // A moved piece leaves its old bytes in the pool. When no memory is left the result is null
    // and the original is still intact.
    void *moved = Malloc(newSize);
    if (moved)
        std::memcpy(moved, original, originalSize);
    return moved;
}

void configure(Writer &writer)
{
    writer.SetIndent(' ', 2);
}

void writeKey(Writer &writer, const char *key)
{
    writer.Key(key);
}

namespace {

// Serves both writers. The length is passed explicitly, so a U+0000 inside the text does not cut
// it short.
template <typename AnyWriter>
void writeUtf8String(AnyWriter &writer, const QString &text)
{
    std::string &utf8 = scratch();
    appendUtf8(utf8, text);
    writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

} // namespace

void writeString(Writer &writer, const QString &text)
{
    writeUtf8String(writer, text);
}

void writeString(Writer &writer, const char *text)
{
    writer.String(text);
}

// An invalid date is written as the empty string, not as null, because dateText leaves it to
// isoDateText.
void writeDate(Writer &writer, const QDateTime &date)
{
    const std::string text = dateText(date);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void writeUuid(Writer &writer, const QUuid &uuid)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = uuid.toRfc4122();
    char text[36];
    int at = 0;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where
        // uuidFromText expects them; 32 digits and 4 dashes fill the 36 characters exactly.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[at++] = '-';
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        text[at++] = digits[byte >> 4];
        text[at++] = digits[byte & 0xF];
    }
    writer.String(text, 36);
}

void writePath(Writer &writer, const QString &path)
{
    const std::string text = urlText(path);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void writeKey(CompactWriter &writer, const char *key)
{
    writer.Key(key);
}

void writeString(CompactWriter &writer, const QString &text)
{
    // RapidJSON writes a control character with upper-case hexadecimal
    // digits where Qt writes lower-case ones, and Qt writes a lone surrogate
    // as an escape that UTF-8 cannot carry; such text (a path hardly ever
    // holds any) goes through Qt's writer itself.
    const bool plain = std::none_of(text.cbegin(), text.cend(),
                                    [](QChar c) { return c.unicode() < 0x20 || c.isSurrogate(); });
    if (plain) {
        writeUtf8String(writer, text);
        return;
    }
    // QJsonDocument takes only an array or an object at the top, so the text is wrapped in an
    // array and the brackets are cut off again.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    const QByteArrayView quoted = QByteArrayView(array).sliced(1, array.size() - 2); // without [ and ]
    // RawValue writes the bytes as they are; String would escape the quotes and backslashes a
    // second time.
    writer.RawValue(quoted.data(), static_cast<size_t>(quoted.size()), rapidjson::kStringType);
}

// JSON has no infinity or NaN, so those become null. Whole numbers up to 2^53, where a double
// still holds every integer exactly, are written without a fraction (3.0 as 3); others get the
// shortest text that reads back as the same double.
void writeNumber(CompactWriter &writer, double number)
{
    if (!std::isfinite(number)) {
        writer.Null();
    } else if (number == std::trunc(number) && std::fabs(number) <= 9007199254740992.0) {
        writer.Int64(static_cast<qint64>(number));
    } else {
        const QByteArray text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        writer.RawValue(text.constData(), static_cast<size_t>(text.size()), rapidjson::kNumberType);
    }
}

// Gives the text isoDateText would give, worked out by integer arithmetic. Invalid dates and years
// outside 1 to 9999 go to that helper, which writes "" or the nearer end of the range.
std::string dateText(const QDateTime &date)
{
    if (!date.isValid())
        return isoDateText(date).toStdString();
    // Whole seconds, rounded down like the model's helper (also before 1970).
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    // Plain division would round toward zero and move a date before 1970 forward. For -1 ms this
    // gives second -1, then day -1 and second of day 86399: 1969-12-31T23:59:59Z.
    const qint64 seconds = milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const qint64 secondOfDay = seconds - days * 86400;
    qint64 year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days, year, month, day);
    // This also keeps the year within the four digits appendDigits is asked for below.
    if (year < 1 || year > 9999)
        return isoDateText(date).toStdString();
    std::string out;
    out.reserve(20);
    appendDigits(out, year, 4);
    out.push_back('-');
    appendDigits(out, month, 2);
    out.push_back('-');
    appendDigits(out, day, 2);
    out.push_back('T');
    appendDigits(out, secondOfDay / 3600, 2);
    out.push_back(':');
    appendDigits(out, secondOfDay / 60 % 60, 2);
    out.push_back(':');
    appendDigits(out, secondOfDay % 60, 2);
    out.push_back('Z');
    return out;
}

// Reads the common form by position and hands anything that does not fit it, such as fractional
// seconds or a numeric offset, to parseIsoDate. A failed check here is therefore not yet a
// refusal.
std::optional<QDateTime> dateFromText(const char *text, size_t size)
{
    // "YYYY-MM-DDTHH:MM:SSZ", the form every file of ours holds.
    auto number = [&](size_t at, size_t width) {
        // A character that is not a digit makes the result -1, which fails the range checks below.
        int value = 0;
        for (size_t i = at; i < at + width; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // The size is tested first, so the fixed positions are read only when all 20 bytes are there.
    if (size == 20 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' && text[16] == ':'
        && text[19] == 'Z') {
        const int year = number(0, 4);
        const int month = number(5, 2);
        const int day = number(8, 2);
        const int hour = number(11, 2);
        const int minute = number(14, 2);
        const int second = number(17, 2);
        // QDate::isValid turns away days such as 30 February, and also year 0, which QDate does
        // not have.
        if (year >= 0 && month >= 1 && month <= 12 && day >= 1 && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59
            && second >= 0 && second <= 59 && QDate::isValid(year, month, day)) {
            const qint64 days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
            // The day count is a qint64, so the product is too; in 32 bits it would overflow for
            // dates after January 2038. 2001-01-01T00:00:00Z is day 11323, second 978307200.
            return QDateTime::fromSecsSinceEpoch(days * 86400 + hour * 3600 + minute * 60 + second, Qt::UTC);
        }
    }
    return parseIsoDate(QString::fromUtf8(text, static_cast<qsizetype>(size)));
}

std::string urlText(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return pathToUrlText(path).toStdString();
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string &utf8 = scratch();
    appendUtf8(utf8, path);
    std::string out = "file://";
    out.reserve(utf8.size() + 16);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreservedPathByte(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 0xF]);
        }
    }
    return out;
}

std::optional<QString> pathFromUrl(const char *text, size_t size)
{
    // file:///path with percent escapes and nothing a URL reader would treat
    // specially; anything else goes to the model's reader.
    static constexpr char prefix[] = "file:///";
    const size_t prefixSize = sizeof(prefix) - 1;
    if (size >= prefixSize && std::char_traits<char>::compare(text, prefix, prefixSize) == 0) {
        std::string &decoded = scratch();
        bool plain = true;
        // Starts on the last slash of the prefix, which is also the first character of the path.
        for (size_t i = prefixSize - 1; i < size && plain; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (isUnreservedPathByte(byte)) {
                // The bound keeps a cut-off escape such as "%4" at the end from reading past the
                // text; it ends the fast path instead.
                decoded.push_back(text[i]);
            } else if (byte == '%' && i + 2 < size && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
                const char value = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
                // An escaped NUL is left to the model's reader to judge.
                plain = value != '\0';
                decoded.push_back(value);
                i += 2;
            } else {
                plain = false;
            }
        }
        if (plain) {
            // Stateless makes an incomplete sequence at the end, such as a lone "%C3", count as an
            // error instead of being kept for a next call.
            QStringDecoder toUtf16(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // The decoder converts when its result is assigned to a QString, so hasError() means
            // something only after this line.
            QString path = toUtf16(QByteArrayView(decoded.data(), static_cast<qsizetype>(decoded.size())));
            if (!toUtf16.hasError())
                return path;
        }
    }
    return pathFromUrlText(QString::fromUtf8(text, static_cast<qsizetype>(size)));
}

// Accepts exactly 36 characters without braces, in either letter case. The form is checked first
// because QUuid::fromString reports bad text only by returning a null UUID.
std::optional<QUuid> uuidFromText(const char *text, size_t size)
{
    if (size != 36)
        return std::nullopt;
    for (size_t i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : hexValue(text[i]) < 0)
            return std::nullopt;
    }
    return QUuid::fromString(QLatin1StringView(text, 36));
}

// The parser decodes strings inside `bytes` and the document's values point into that buffer, so
// it must outlive the document and stay unchanged. Taking data() detaches a shared QByteArray, so
// other copies keep the original text.
Result<bool> parseInPlace(Document &document, QByteArray &bytes)
{
    // Iterative: a file nested a million levels deep is an error, not a stack
    // overflow.
    document.ParseInsitu<rapidjson::kParseIterativeFlag>(bytes.data());
    if (document.HasParseError()) {
        return fail(jsontext::notJson(QString::fromUtf8(rapidjson::GetParseError_En(document.GetParseError())),
                                      static_cast<qint64>(document.GetErrorOffset())));
    }
    return true;
}

// An absent member and one that is null both give nullptr, so the required readers report null as
// missing. The value must be an object, since FindMember needs one.
const Value *member(const Value &object, const char *key)
{
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd() || found->value.IsNull())
        return nullptr;
    return &found->value;
}

// Uses the stored length, not the terminating NUL, so a U+0000 within the string survives.
QString text(const Value &string)
{
    return QString::fromUtf8(string.GetString(), static_cast<qsizetype>(string.GetStringLength()));
}

// Works up through the parents: a record at index 3 of the root's "items" gives "items[3]", and
// where("path") on it gives "items[3].path". The root gives the empty text. The readers here ask
// for it only when they report an error.
QString Record::place() const
{
    if (!m_parent)
        return QString();
    QString path = m_parent->where(m_key);
    // A negative index marks a record that is not an element of an array.
    if (m_index >= 0)
        path += QLatin1Char('[') + QString::number(m_index) + QLatin1Char(']');
    return path;
}

QString Record::where(const char *key) const
{
    const QString here = place();
    return here.isEmpty() ? QString::fromUtf8(key) : here + QLatin1Char('.') + QString::fromUtf8(key);
}

namespace {

// The member when it is present and of the kind `is` accepts; otherwise the
// one error every reader gives for a missing member or one of another kind.
Result<const Value *> typedMember(const Record &record, const char *key, bool (Value::*is)() const,
                                  QLatin1String expected)
{
    const Value *value = member(record.object(), key);
    if (!value)
        return fail(jsontext::missing(record.where(key)));
    if (!(value->*is)())
        return fail(jsontext::wrongType(record.where(key), expected));
    return value;
}

Result<const Value *> stringMember(const Record &record, const char *key)
{
    return typedMember(record, key, &Value::IsString, jsontext::aString);
}

// A text member that `parse` turns into a value, or the error `refused` gives
// for its place and text.
template <typename T, typename Parse, typename Refused>
Result<T> parsedString(const Record &record, const char *key, Parse &&parse, Refused &&refused)
{
    // A member that is missing or not a string fails here with the usual error; `refused` is asked
    // only about a string that `parse` turned down.
    const Result<const Value *> textValue = stringMember(record, key);
    if (!textValue)
        return fail(textValue.error());
    std::optional<T> parsed = parse((*textValue)->GetString(), (*textValue)->GetStringLength());
    if (!parsed)
        return fail(refused(record.where(key), text(**textValue)));
    return std::move(*parsed);
}

// The error of a text that is not of the expected form.
auto notA(QLatin1String expected)
{
    // Ignores the refused text, so the error names only the place and the expected form;
    // requiredUuid passes invalidValue instead, which is given the text as well.
    return [expected](const QString &where, const QString &) { return jsontext::wrongType(where, expected); };
}

// A member that may be absent: missing or null reads as nothing, anything
// else as `required` reads it.
template <typename T, typename Required>
Result<std::optional<T>> optionalMember(const Record &record, const char *key, Required &&required)
{
    // Only absence or null reads as nothing. A member of the wrong kind still goes to `required`
    // and comes back as its error, so bad data is not mistaken for a missing value.
    if (!member(record.object(), key))
        return std::optional<T>();
    Result<T> value = required(record, key);
    if (!value)
        return fail(value.error());
    return std::optional<T>(std::move(*value));
}

} // namespace

Result<QString> requiredString(const Record &record, const char *key)
{
    const Result<const Value *> value = stringMember(record, key);
    if (!value)
        return fail(value.error());
    return text(**value);
}

Result<std::optional<QString>> optionalString(const Record &record, const char *key)
{
    return optionalMember<QString>(record, key, &requiredString);
}

Result<bool> requiredBool(const Record &record, const char *key)
{
    const Result<const Value *> value = typedMember(record, key, &Value::IsBool, jsontext::aBoolean);
    if (!value)
        return fail(value.error());
    return (*value)->GetBool();
}

// Does not use typedMember because the kind alone does not decide: a number stored as a double may
// still be an exact integer, which exactInteger finds out.
Result<qint64> requiredInteger(const Record &record, const char *key)
{
    const Value *value = member(record.object(), key);
    if (!value)
        return fail(jsontext::missing(record.where(key)));
    const std::optional<qint64> number = exactInteger(*value);
    if (!number)
        return fail(jsontext::wrongType(record.where(key), jsontext::anInteger));
    return *number;
}

Result<std::optional<qint64>> optionalInteger(const Record &record, const char *key)
{
    return optionalMember<qint64>(record, key, &requiredInteger);
}

Result<QUuid> requiredUuid(const Record &record, const char *key)
{
    return parsedString<QUuid>(record, key, &uuidFromText, &jsontext::invalidValue);
}

Result<std::optional<QUuid>> optionalUuid(const Record &record, const char *key)
{
    return optionalMember<QUuid>(record, key, &requiredUuid);
}

Result<QDateTime> requiredDate(const Record &record, const char *key)
{
    return parsedString<QDateTime>(record, key, &dateFromText, notA(jsontext::aDate));
}

Result<std::optional<QDateTime>> optionalDate(const Record &record, const char *key)
{
    return optionalMember<QDateTime>(record, key, &requiredDate);
}

Result<QString> requiredPath(const Record &record, const char *key)
{
    return parsedString<QString>(record, key, &pathFromUrl, notA(jsontext::aFileUrl));
}

Result<std::optional<QString>> optionalPath(const Record &record, const char *key)
{
    return optionalMember<QString>(record, key, &requiredPath);
}

Result<const Value *> requiredArray(const Record &record, const char *key)
{
    return typedMember(record, key, &Value::IsArray, jsontext::anArray);
}

// Written out apart from typedMember because a value of another kind gets the notAnObject error
// here.
Result<const Value *> requiredObject(const Record &record, const char *key)
{
    const Value *value = member(record.object(), key);
    if (!value)
        return fail(jsontext::missing(record.where(key)));
    if (!value->IsObject())
        return fail(jsontext::notAnObject(record.where(key)));
    return value;
}

// Looks the raw UTF-8 bytes up first, so a repeated text is converted once and later results share
// the data of one QString.
Result<QString> Interner::requiredString(const Record &record, const char *key)
{
    const Result<const Value *> textValue = stringMember(record, key);
    if (!textValue)
        return fail(textValue.error());
    const Value *value = *textValue;
    const std::string_view bytes(value->GetString(), value->GetStringLength());
    auto found = m_texts.find(bytes);
    if (found == m_texts.end())
        found = m_texts.emplace(bytes, text(*value)).first;
    return found->second;
}

Result<std::optional<QString>> Interner::optionalString(const Record &record, const char *key)
{
    return optionalMember<QString>(record, key,
                                   [this](const Record &r, const char *k) { return requiredString(r, k); });
}

Result<QString> Interner::requiredPath(const Record &record, const char *key)
{
    const Result<const Value *> textValue = stringMember(record, key);
    if (!textValue)
        return fail(textValue.error());
    const Value *value = *textValue;
    const std::string_view bytes(value->GetString(), value->GetStringLength());
    auto found = m_paths.find(bytes);
    if (found == m_paths.end()) {
        std::optional<QString> path = pathFromUrl(bytes.data(), bytes.size());
        // A refused text is not stored, so each occurrence is parsed again and reports its own
        // place.
        if (!path)
            return fail(jsontext::wrongType(record.where(key), jsontext::aFileUrl));
        found = m_paths.emplace(bytes, std::move(*path)).first;
    }
    return found->second;
}

Result<std::optional<QString>> Interner::optionalPath(const Record &record, const char *key)
{
    return optionalMember<QString>(record, key, [this](const Record &r, const char *k) { return requiredPath(r, k); });
}

} // namespace tarnel::fastjson
