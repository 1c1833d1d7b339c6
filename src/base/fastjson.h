#pragma once

// RapidJSON for our large files: a saved scan holds every artefact of a scan,
// tens of megabytes, which Qt's JSON classes parse and build too slowly and
// with too much memory. These helpers keep the same value forms, the same
// strict rules and the same error texts and member paths as the Qt readers of
// the small stores (base/jsonreading.h), whose texts they use.

#include "base/enumtable.h"
#include "base/jsonreading.h"
#include "base/largebuffer.h"
#include "base/rapidjsonstack.h"
#include "base/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnel::fastjson {

// The memory of a parsed document's values: handed out in order from blocks
// that double in size, up to 32 MB, and freed all at once with the document.
// RapidJSON's own pool takes 64 KB at a time, which for a saved scan's tens of
// megabytes of values means a thousand allocations, none large enough to be
// given huge pages (base/largebuffer.h).
class DocumentPool final {
public:
    static const bool kNeedFree = false;

    DocumentPool() = default;
    DocumentPool(const DocumentPool &) = delete;
    DocumentPool &operator=(const DocumentPool &) = delete;
    ~DocumentPool();

    void *Malloc(size_t size);
    void *Realloc(void *original, size_t originalSize, size_t newSize);
    static void Free(void *) {}

private:
    std::vector<char *> m_blocks;
    char *m_next = nullptr; // the free rest of the last block
    size_t m_left = 0;
    size_t m_nextBlockSize = size_t(64) << 10;
};

using Value = rapidjson::GenericValue<rapidjson::UTF8<>, DocumentPool>;
// A document whose parse stacks are allocated from the start
// (base/rapidjsonstack.h).
using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, DocumentPool, StackAllocator>;

// The bytes a writer produces, with every "/" written as "\/": a slash only
// occurs inside strings in JSON text, so this is exact. Either gathers the
// whole text in one buffer that grows in place, or hands it on to a sink one
// piece at a time, so that a large file never needs a buffer of its size.
class EscapingOutput final {
public:
    using Ch = char;
    // The same type as platform::FileSystem::ContentSink, named here so that
    // the model does not depend on the platform layer: 0 or an error number.
    using Sink = std::function<int(const char *data, qsizetype size)>;

    explicit EscapingOutput(qsizetype expectedSize = 4096) { resize(expectedSize); }
    explicit EscapingOutput(const Sink &sink, qsizetype pieceSize = qsizetype(1) << 20) : m_sink(&sink)
    {
        resize(pieceSize);
    }

    // Called for every byte of the text, so it works on the buffer's own
    // memory: QByteArray::data() would check for sharing each time.
    void Put(char c)
    {
        if (m_size + 2 > m_capacity)
            makeRoom();
        if (c == '/')
            m_data[m_size++] = '\\';
        m_data[m_size++] = c;
    }
    void Flush() {}

    // The gathered text (without a sink).
    QByteArray take()
    {
        m_bytes.truncate(m_size);
        m_data = nullptr;
        m_capacity = 0;
        m_size = 0;
        return std::move(m_bytes);
    }
    // Hands the rest to the sink: 0, or the first error the sink returned
    // (after which nothing more was handed on).
    int finish()
    {
        handOn();
        return m_error;
    }

private:
    void resize(qsizetype size)
    {
        // Exactly this much: resize() alone rounds a new block up to the next
        // power of two, which for a large text means fresh pages to fault in.
        m_bytes.reserve(size);
        m_bytes.resize(size);
        m_data = m_bytes.data();
        m_capacity = m_bytes.size();
    }
    void makeRoom()
    {
        if (m_sink)
            handOn();
        else
            resize(std::max(m_capacity * 2, m_size + 2));
    }
    void handOn()
    {
        if (m_sink && m_error == 0 && m_size > 0)
            m_error = (*m_sink)(m_data, m_size);
        m_size = 0;
    }

    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
    const Sink *m_sink = nullptr;
    int m_error = 0;
};

using Writer = rapidjson::PrettyWriter<EscapingOutput, rapidjson::UTF8<>, rapidjson::UTF8<>, StackAllocator>;

// A pretty writer with two-space indentation.
void configure(Writer &writer);

void writeKey(Writer &writer, const char *key);
void writeString(Writer &writer, const QString &text);
void writeString(Writer &writer, const char *text);
void writeDate(Writer &writer, const QDateTime &date);
void writeUuid(Writer &writer, const QUuid &uuid);
void writePath(Writer &writer, const QString &path);

// A compact writer for a file that must hold, byte for byte, the text Qt's
// compact JSON writer gives (with slashes escaped), only without building
// Qt's objects first. Its strings and numbers go through the helpers below,
// which give Qt's forms; integers go to Int64 as they are.
using CompactWriter = rapidjson::Writer<EscapingOutput, rapidjson::UTF8<>, rapidjson::UTF8<>, StackAllocator>;

void writeKey(CompactWriter &writer, const char *key);
// Also writes an object's key where the key is data (a path), not a name.
void writeString(CompactWriter &writer, const QString &text);
// A whole number up to 2^53 as an integer, any other finite one in its
// shortest form, null for one that is not finite.
void writeNumber(CompactWriter &writer, double number);

// The value forms of our files, without the allocations of the model's
// helpers; each falls back to them for anything but the common form.
std::string dateText(const QDateTime &date);                          // isoDateText
std::optional<QDateTime> dateFromText(const char *text, size_t size); // parseIsoDate
std::string urlText(const QString &path);                             // pathToUrlText
std::optional<QString> pathFromUrl(const char *text, size_t size);    // pathFromUrlText
std::optional<QUuid> uuidFromText(const char *text, size_t size);     // parseUuidText

// Parses `bytes` in place (the buffer is changed). Fails with the parser's
// message and the byte offset.
Result<bool> parseInPlace(Document &document, QByteArray &bytes);

// The member, or nullptr when it is missing or null (both read as absent).
const Value *member(const Value &object, const char *key);

// An object of a parsed document together with its place in the document, as
// JsonRecord is for Qt's classes: errors name a member by its whole path
// ("result.artefacts[2].reason") in the wording of base/jsonreading.h. The
// place is a chain of the enclosing records on the stack, spelt out only when
// an error needs it, so reading costs nothing for it.
class Record final {
public:
    // The top of a document (or a record read on its own).
    Record(const Value &object) : m_object(object) {}
    // The object member `key` of `parent`, or element `index` of its array `key`.
    Record(const Value &object, const Record &parent, const char *key, qint64 index = -1)
        : m_object(object)
        , m_parent(&parent)
        , m_key(key)
        , m_index(index)
    {
    }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    const Value &object() const { return m_object; }
    // "" at the top, else "result.artefacts[2]".
    QString place() const;
    // The path of a member: "key" at the top, "place.key" below it.
    QString where(const char *key) const;

private:
    const Value &m_object;
    const Record *m_parent = nullptr;
    const char *m_key = nullptr;
    qint64 m_index = -1;
};

Result<QString> requiredString(const Record &record, const char *key);
Result<std::optional<QString>> optionalString(const Record &record, const char *key);
Result<bool> requiredBool(const Record &record, const char *key);
Result<qint64> requiredInteger(const Record &record, const char *key);
Result<std::optional<qint64>> optionalInteger(const Record &record, const char *key);
Result<QUuid> requiredUuid(const Record &record, const char *key);
Result<std::optional<QUuid>> optionalUuid(const Record &record, const char *key);
Result<QDateTime> requiredDate(const Record &record, const char *key);
Result<std::optional<QDateTime>> optionalDate(const Record &record, const char *key);
Result<QString> requiredPath(const Record &record, const char *key);
Result<std::optional<QString>> optionalPath(const Record &record, const char *key);
Result<const Value *> requiredArray(const Record &record, const char *key);
Result<const Value *> requiredObject(const Record &record, const char *key);

QString text(const Value &string);

// A text that is a raw value of E's table, or the invalid-value error naming
// `where`.
template <TabledEnum E>
Result<E> enumOfText(const QString &text, const QString &where)
{
    if (const std::optional<E> value = enumFromRawValue<E>(text))
        return *value;
    return fail(jsontext::invalidValue(where, text));
}

template <TabledEnum E>
Result<E> requiredEnum(const Record &record, const char *key)
{
    const Result<QString> raw = requiredString(record, key);
    if (!raw)
        return fail(raw.error());
    return enumOfText<E>(*raw, record.where(key));
}

// The array member `key` read element by element with `readElement`, each
// element an object placed at "key[i]"; the first failure is the result.
template <typename T, typename ReadElement>
Result<QList<T>> readObjectList(const Record &record, const char *key, ReadElement &&readElement)
{
    const Result<const Value *> array = requiredArray(record, key);
    if (!array)
        return fail(array.error());
    QList<T> list;
    list.reserve((*array)->Size());
    adviseLargeBuffer(list.data(), size_t(list.capacity()) * sizeof(T));
    for (rapidjson::SizeType i = 0; i < (*array)->Size(); ++i) {
        const Record element((**array)[i], record, key, i);
        if (!element.object().IsObject())
            return fail(jsontext::notAnObject(element.place()));
        Result<T> value = readElement(element);
        if (!value)
            return fail(value.error());
        list.append(std::move(*value));
    }
    return list;
}

// Hands out one shared QString per distinct text, so the texts that thousands
// of artefacts repeat (their project's paths and names, reasons and hints)
// are converted and stored once. Keys point into the parsed buffer, which
// must outlive the interner.
class Interner final {
public:
    Result<QString> requiredString(const Record &record, const char *key);
    Result<std::optional<QString>> optionalString(const Record &record, const char *key);
    Result<QString> requiredPath(const Record &record, const char *key);
    Result<std::optional<QString>> optionalPath(const Record &record, const char *key);

private:
    std::unordered_map<std::string_view, QString> m_texts;
    std::unordered_map<std::string_view, QString> m_paths;
};

} // namespace tarnel::fastjson
