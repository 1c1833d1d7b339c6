/*
 * Runs the same input through the fast JSON helpers and through the Qt-based ones and compares the
 * outcomes, so most expected values come from the other implementation and not from literals.
 * Paths, dates and UUIDs come first, then the bytes of the compact writer. Two tests then exercise
 * the memory underneath, the stacks and the document pool, both directly and through a real parse.
 * The last test feeds faulty members to both reader families and compares their error texts. A
 * deliberate change of format or wording therefore has to be made on both sides.
 */
#include "base/datetext.h"
#include "base/fastjson.h"
#include "base/jsonreading.h"
#include "base/jsonwriting.h"
#include "base/uuidtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace tarnel;

// The fast value forms must mean exactly what the model's helpers mean: a
// file written by one is read by the other.

TEST(FastJsonTest, PathsRoundTripAndAgreeWithTheModelsUrlReader)
{
    // Each path holds something a URL could misread. The name %41 must come back as those three
    // characters and not as A, ? and # must not start a query or fragment, and the double slash
    // must not turn host into a URL host.
    const char *paths[] = {
        "/",
        "/Users/dev/shop",
        "/Users/dev/a b/c",
        "/tmp/100%/x",
        "/tmp/what?#now",
        "/tmp/caf\u00e9/\u65e5\u672c",
        "/tmp/emoji \U0001F600",
        "/tmp/semi;colon=eq&amp+plus",
        "/tmp/back\\slash",
        "/tmp/%41",
        "/a/b/",
        "//host/x",
    };
    for (const char *raw : paths) {
        const QString path = QString::fromUtf8(raw);
        // Three crossings are checked: fast text read by the model, fast text read by the fast
        // reader, and model text read by the fast reader.
        const std::string url = fastjson::urlText(path);
        EXPECT_EQ(pathFromUrlText(QString::fromStdString(url)), path) << raw;
        EXPECT_EQ(fastjson::pathFromUrl(url.data(), url.size()), path) << raw;
        const QByteArray modelUrl = pathToUrlText(path).toUtf8();
        EXPECT_EQ(fastjson::pathFromUrl(modelUrl.constData(), static_cast<size_t>(modelUrl.size())), path) << raw;
    }
    // What the model refuses stays refused.
    for (const char *url : {"file://host/x", "http://x/y", "file:///a?q", "file:///a#f", "relative/x", "file:///%zz"}) {
        // Asks only that both readers give the same outcome. If the model began to accept one of
        // these, the fast reader would have to follow.
        EXPECT_EQ(fastjson::pathFromUrl(url, std::strlen(url)), pathFromUrlText(QString::fromUtf8(url))) << url;
    }
    // The zero is written as an escape, so the C string has no real NUL in it and strlen counts
    // all 13 characters.
    const char *nul = "file:///a%00b";
    EXPECT_EQ(fastjson::pathFromUrl(nul, std::strlen(nul)), pathFromUrlText(QString::fromUtf8(nul)));
    // Percent escapes that are not UTF-8 are left to the model's reader.
    const char *latin1 = "file:///caf%E9";
    EXPECT_EQ(fastjson::pathFromUrl(latin1, std::strlen(latin1)), pathFromUrlText(QString::fromUtf8(latin1)));
}

TEST(FastJsonTest, DatesAgreeWithTheModelsIsoForms)
{
    // The 1969 date lies 500 ms before the epoch. Dividing -500 by 1000 with truncation gives
    // second 0, which is 1970, while rounding down gives -1 and the right 23:59:59. The dates at
    // the end leave the four-digit years 1 to 9999, and the one with an offset of 7200 seconds is
    // midnight in UTC.
    const QDateTime dates[] = {
        QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 999), Qt::UTC),
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC),
        QDateTime(QDate(2000, 2, 29), QTime(12, 0), Qt::UTC),
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(2026, 7, 1), QTime(2, 0), QTimeZone(7200)),
        QDateTime(QDate(-1, 12, 31), QTime(23, 0), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(4, 30), Qt::UTC),
    };
    for (const QDateTime &date : dates) {
        const std::string text = fastjson::dateText(date);
        EXPECT_EQ(QString::fromStdString(text), isoDateText(date)) << text;
        // The expected value is the date after the model's own round trip, not the original, so
        // whatever the model's text leaves out is not counted as a difference.
        EXPECT_EQ(fastjson::dateFromText(text.data(), text.size()), parseIsoDate(isoDateText(date))) << text;
    }
    // Impossible days and months, hour 24, an offset, a fraction and a missing zone: forms where
    // two parsers easily differ. Only agreement is required, whichever way the model decides.
    for (const char *text : {"2026-02-30T00:00:00Z", "2026-13-01T00:00:00Z", "2026-01-01T24:00:00Z",
                             "2026-03-01T09:30:00+02:00", "2026-03-01T09:30:00.250Z", "2026-03-01T09:30:00", "x"}) {
        EXPECT_EQ(fastjson::dateFromText(text, std::strlen(text)), parseIsoDate(QString::fromUtf8(text))) << text;
    }
}

TEST(FastJsonTest, UuidsAreStrictLikeTheModels)
{
    // Covers both letter cases, braces, missing hyphens, a last digit that is not hexadecimal, and
    // empty text.
    for (const char *text : {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",
                             "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", "0F1E2D3C4B5A69788796A5B4C3D2E1F0",
                             "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG", ""}) {
        EXPECT_EQ(fastjson::uuidFromText(text, std::strlen(text)), parseUuidText(QString::fromUtf8(text))) << text;
    }
}

// A file written with the compact writer must hold what Qt's compact writer
// gives for the same values, so that either can write it.
TEST(FastJsonTest, CompactWriterGivesTheBytesOfQtsCompactWriter)
{
    // Wraps one value as the member k of an object, as the Qt side below does too, so that the two
    // outputs can be compared whole. The object must be closed before the output is taken.
    auto compact = [](auto write) {
        fastjson::EscapingOutput output(8);
        fastjson::CompactWriter writer(output);
        writer.StartObject();
        fastjson::writeKey(writer, "k");
        write(writer);
        writer.EndObject();
        return output.take();
    };
    auto qt = [](const QJsonValue &value) {
        return compactJson(QJsonObject{{QStringLiteral("k"), value}}, SlashEscaping::escape);
    };

    QString controls;
    for (char16_t c = 1; c < 0x20; ++c)
        controls.append(QChar(c));
    const QString texts[] = {
        QString(),
        QStringLiteral("/home/dev/app/node_modules"),
        QStringLiteral("a \"b\" c\\d"),
        controls,
        QStringLiteral("del\u007f \u00e9\u2028\uFEFF\U0001F600"),
        QStringLiteral("lone high ") + QChar(0xD83D),
        QChar(0xDE00) + QStringLiteral(" lone low"),
        QString(QChar(0xDE00)) + QChar(0xD83D), // a pair in the wrong order
    };
    for (const QString &text : texts) {
        EXPECT_EQ(compact([&](auto &writer) { fastjson::writeString(writer, text); }), qt(text)) << text.toStdString();
    }

    // From here on a double cannot hold every integer: limit + 1 would round back to limit, so
    // limit + 2 is the next value that differs.
    constexpr double limit = 9007199254740992.0; // 2^53
    // JSON has no form for infinity or NaN, so for those the expected bytes are simply what Qt
    // writes, as they are for negative zero.
    const double numbers[] = {
        0.0,
        -0.0,
        0.1,
        -1.5e-7,
        787000100.125,
        1e15 + 0.5,
        limit,
        -limit,
        limit + 2,
        1e21,
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    for (const double number : numbers) {
        EXPECT_EQ(compact([&](auto &writer) { fastjson::writeNumber(writer, number); }), qt(number)) << number;
    }
}

TEST(FastJsonTest, OurStacksHaveMemoryBeforeTheFirstPushAndKeepIt)
{
    // RapidJSON's own stack starts at null and offsets it on the first push.
    rapidjson::internal::Stack<fastjson::StackAllocator> stack(nullptr, 0);
    EXPECT_NE(stack.Bottom<char>(), nullptr);
    *stack.Push<int>(3) = 7;
    EXPECT_EQ(stack.GetSize(), 3 * sizeof(int));
    // An emptied stack that is shrunk could give up its buffer altogether; the next check requires
    // that memory is still there.
    stack.Pop<int>(3);
    stack.ShrinkToFit();
    EXPECT_NE(stack.Bottom<char>(), nullptr);
    // Enough pushes to make the stack grow repeatedly, so the last value also shows that growth
    // keeps it usable.
    for (int i = 0; i < 10'000; ++i)
        *stack.Push<int>() = i;
    EXPECT_EQ(*stack.Top<int>(), 9'999);

    // A reader and a writer through those stacks.
    QByteArray text = "{\"a\": [1, [2, [3]]], \"b\": \"x/y\"}";
    fastjson::Document document;
    ASSERT_TRUE(fastjson::parseInPlace(document, text));
    // Steps inward: index 1 of a is [2,[3]], index 1 of that is [3], and index 0 of that is 3.
    EXPECT_EQ(document["a"][1][1][0].GetInt(), 3);
    fastjson::EscapingOutput output;
    fastjson::CompactWriter writer(output);
    document.Accept(writer);
    // The spaces are gone and the slash comes out as \/, since the output escapes it even though
    // the input did not.
    EXPECT_EQ(output.take(), QByteArray("{\"a\":[1,[2,[3]]],\"b\":\"x\\/y\"}"));
}

TEST(FastJsonTest, TheDocumentPoolGivesDisjointAlignedPiecesThatKeepTheirBytes)
{
    // Small pieces fill a block, then one larger than any block so far, then
    // enough for several doubled blocks; each is filled with its own byte.
    fastjson::DocumentPool pool;
    struct Piece {
        char *data;
        size_t size;
    };
    std::vector<Piece> pieces;
    // Fills each piece with its index modulo 251, which fits a byte and differs between
    // neighbours. The check further down recomputes the value from the index, so pieces must stay
    // in the order they were taken.
    const auto take = [&](size_t size) {
        auto *data = static_cast<char *>(pool.Malloc(size));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 8, 0u) << size;
        std::memset(data, int(pieces.size() % 251), size);
        pieces.push_back({data, size});
    };
    // Sizes run from 1 to 61 bytes, so most are not multiples of 8 and the alignment check has
    // something to catch.
    for (int i = 0; i < 3000; ++i)
        take(size_t(1 + i % 61));
    take(size_t(5) << 20);
    for (int i = 0; i < 200; ++i)
        take(size_t(20) << 10);
    EXPECT_EQ(pool.Malloc(0), nullptr);

    // The last piece grows in place; an earlier one moves and keeps its bytes.
    char *last = pieces.back().data;
    EXPECT_EQ(pool.Realloc(last, pieces.back().size, pieces.back().size + 64), last);
    pieces.back().size += 64;
    // The grown piece is filled again over its new length, so that the final check also covers the
    // 64 added bytes. It has index 3200, and 3200 modulo 251 is 188.
    std::memset(last, int((pieces.size() - 1) % 251), pieces.back().size);
    const Piece first = pieces.front();
    // The first piece is one byte long and has others after it, so it cannot grow where it is. Its
    // fill value was 0, which must be found at the new place. Shrinking it afterwards keeps the
    // address.
    auto *moved = static_cast<char *>(pool.Realloc(first.data, first.size, 4096));
    ASSERT_NE(moved, first.data);
    EXPECT_EQ(moved[0], char(0));
    EXPECT_EQ(pool.Realloc(moved, 4096, 16), moved);

    // Starts at 1 because piece 0 was moved above and its old place no longer belongs to it.
    for (size_t i = 1; i < pieces.size(); ++i) {
        const Piece &piece = pieces[i];
        const bool kept = std::all_of(piece.data, piece.data + piece.size, [&](char c) { return c == char(i % 251); });
        ASSERT_TRUE(kept) << "piece " << i << " of " << piece.size << " bytes was overwritten";
    }

    // A document of many blocks' worth of values reads back whole.
    QByteArray text = "[";
    // Each element looks like {"n":7,"t":"x\/7"}. The escaped slash makes the parser decode every
    // string, so x/7 is expected back.
    for (int i = 0; i < 50'000; ++i)
        text += (i ? ",{\"n\":" : "{\"n\":") + QByteArray::number(i) + ",\"t\":\"x\\/" + QByteArray::number(i) + "\"}";
    text += "]";
    fastjson::Document document;
    ASSERT_TRUE(fastjson::parseInPlace(document, text));
    ASSERT_EQ(document.Size(), 50'000u);
    // A step of 997 samples 51 elements, from 0 to 49,850, spread over the whole document.
    for (rapidjson::SizeType i = 0; i < document.Size(); i += 997) {
        EXPECT_EQ(document[i]["n"].GetInt(), int(i));
        EXPECT_EQ(fastjson::text(document[i]["t"]), QStringLiteral("x/%1").arg(i));
    }
}

namespace {

enum class Fruit { apple, pear };

} // namespace

// Has to stand before the first use of requiredEnum with Fruit. Neither row matches the text Safe
// that the test below stores under kind.
template <>
struct tarnel::EnumTable<Fruit> {
    static constexpr const char *noun = "fruit";
    static constexpr EnumRow<Fruit> rows[] = {{Fruit::apple, "apple"}, {Fruit::pear, "pear"}};
};

// Both reader families give one error text, naming the member by one path
// form, for the same fault in the same place.
TEST(FastJsonTest, ReadersWordEveryErrorAsTheQtReadersDo)
{
    // The third element holds one fault for each reader. The two empty objects before it give it
    // index 2, so a path that dropped or miscounted the index would show.
    const QByteArray text = R"({"list": [{}, {}, {
        "text": 3, "flag": "yes", "count": 1.5, "date": "yesterday", "path": "http://example.com/x",
        "id": "not-a-uuid", "items": {}, "child": [], "kind": "Safe"
    }]})";
    // The fast reader gets a copy because it parses inside the buffer it is given, while Qt reads
    // the untouched text below.
    QByteArray buffer = text;
    fastjson::Document document;
    ASSERT_TRUE(fastjson::parseInPlace(document, buffer));
    const fastjson::Record top(document);
    const fastjson::Value &list = document["list"];
    // Here the record is built from its parent, the member name and the index, while the Qt record
    // is handed the finished path list[2]. Both must produce the same text.
    const fastjson::Record fast(list[2], top, "list", 2);
    const JsonRecord qt(QJsonDocument::fromJson(text).object().value(QStringLiteral("list")).toArray().at(2).toObject(),
                        QStringLiteral("list[2]"));
    fastjson::Interner strings;

    // Success is turned into a marker text. Without the check for it in the loop, a case that both
    // readers wrongly accept would pass as two equal strings.
    const auto error = [](const auto &result) { return result ? QStringLiteral("(no error)") : result.error(); };
    const struct {
        const char *key;
        QString fastError;
        QString qtError;
    } cases[] = {
        {"missing", error(fastjson::requiredString(fast, "missing")),
         error(requiredString(qt, QStringLiteral("missing")))},
        {"text", error(fastjson::requiredString(fast, "text")), error(requiredString(qt, QStringLiteral("text")))},
        {"text", error(strings.requiredString(fast, "text")), error(requiredString(qt, QStringLiteral("text")))},
        {"flag", error(fastjson::requiredBool(fast, "flag")), error(requiredBool(qt, QStringLiteral("flag")))},
        {"count", error(fastjson::optionalInteger(fast, "count")), error(optionalInteger(qt, QStringLiteral("count")))},
        {"date", error(fastjson::optionalDate(fast, "date")), error(optionalDate(qt, QStringLiteral("date")))},
        {"path", error(fastjson::requiredPath(fast, "path")), error(requiredPath(qt, QStringLiteral("path")))},
        {"path", error(strings.optionalPath(fast, "path")), error(optionalPath(qt, QStringLiteral("path")))},
        {"id", error(fastjson::requiredUuid(fast, "id")), error(requiredUuid(qt, QStringLiteral("id")))},
        {"items", error(fastjson::requiredArray(fast, "items")), error(requiredArray(qt, QStringLiteral("items")))},
        {"child", error(fastjson::requiredObject(fast, "child")), error(requiredObject(qt, QStringLiteral("child")))},
        {"kind", error(fastjson::requiredEnum<Fruit>(fast, "kind")),
         error(requiredEnum<Fruit>(qt, QStringLiteral("kind")))},
    };
    for (const auto &c : cases) {
        EXPECT_NE(c.fastError, QStringLiteral("(no error)")) << c.key;
        EXPECT_EQ(c.fastError, c.qtError) << c.key;
        EXPECT_TRUE(c.fastError.contains(QStringLiteral("\u201Clist[2].%1\u201D").arg(QLatin1String(c.key))))
            << c.fastError.toStdString();
    }
    // A member of the top record is named without any prefix.
    EXPECT_EQ(error(fastjson::requiredBool(top, "none")),
              QStringLiteral("The required value \u201Cnone\u201D is missing."));

    // An element that is no object is named by its own place.
    const Result<QList<int>> elements = fastjson::readObjectList<int>(
        fast, "child", [](const fastjson::Record &) { return Result<int>(1); });
    // The member child is an empty array: refused above where an object was required, but a valid
    // list here, with no element to read.
    ASSERT_TRUE(elements);
    QByteArray numbers = R"({"list": [{}, 4]})";
    fastjson::Document withNumber;
    ASSERT_TRUE(fastjson::parseInPlace(withNumber, numbers));
    const Result<QList<int>> refused = fastjson::readObjectList<int>(
        fastjson::Record(withNumber), "list", [](const fastjson::Record &) { return Result<int>(1); });
    ASSERT_FALSE(refused);
    // The first element is an object and passes; the 4 at index 1 is refused before the callback
    // could see it, and the error names list[1].
    EXPECT_EQ(refused.error(), jsontext::notAnObject(QStringLiteral("list[1]")));
    EXPECT_EQ(refused.error(),
              readObjectList<int>(JsonRecord(QJsonDocument::fromJson(R"({"list": [{}, 4]})").object()),
                                  QStringLiteral("list"), [](const JsonRecord &) { return Result<int>(1); })
                  .error());
}
