#pragma once

// The one stored form of the scan records seen through Qt's JSON objects, so
// that a test can take a member out or change one and read the result back
// with the stored form's own reader.

#include "base/fastjson.h"
#include "base/jsonreading.h"
#include "model/scanresultjson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace tarnel::testing {

template <typename T>
QByteArray storedBytes(const T &record)
{
    fastjson::EscapingOutput output;
    {
        fastjson::Writer writer(output);
        fastjson::configure(writer);
        writeJson(writer, record);
    }
    return output.take();
}

template <typename T>
QJsonObject storedObject(const T &record)
{
    return QJsonDocument::fromJson(storedBytes(record)).object();
}

// `bytes` read with `read` (readArtefactItem and its kin), as a file would be.
template <typename Read>
auto readStoredBytes(QByteArray bytes, Read read)
    -> decltype(read(std::declval<const fastjson::Record &>(), std::declval<fastjson::Interner &>()))
{
    fastjson::Document document;
    if (const Result<bool> parsed = fastjson::parseInPlace(document, bytes); !parsed)
        return fail(parsed.error());
    if (!document.IsObject())
        return fail(jsontext::notAnObject(QString()));
    fastjson::Interner strings;
    return read(fastjson::Record(document), strings);
}

template <typename Read>
auto readStored(const QJsonObject &object, Read read)
{
    return readStoredBytes(QJsonDocument(object).toJson(), read);
}

} // namespace tarnel::testing
