/*
 * Exercises the small conversion helpers: digests, UUIDs, dates, paths and JSON, with saturating
 * sums and the Result type besides. The rule behind many of the tests is the round trip, where
 * text that a parser accepts must be written back as text that reads as the same value. Text that
 * cannot keep that promise is refused on reading, usually by an empty optional. The tests share no
 * state and can run in any order.
 */
#include "base/datetext.h"
#include "base/digest.h"
#include "base/jsonreading.h"
#include "base/jsonwriting.h"
#include "base/paths.h"
#include "base/result.h"
#include "base/saturating.h"
#include "base/uuidtext.h"
#include <QJsonDocument>

#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

using namespace tarnel;

TEST(Digest, Sha256OfKnownInputsIsLowercaseHex)
{
    EXPECT_EQ(sha256Hex(QByteArray()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(sha256Hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // The digest comes back as one two-digit string per byte, with the leading zero kept, so the
    // byte 0a is "0a" and not "a".
    const QStringList pairs = hexEncodeDigest(QByteArray::fromHex("00ff0a"));
    EXPECT_EQ(pairs, (QStringList{QStringLiteral("00"), QStringLiteral("ff"), QStringLiteral("0a")}));
}

TEST(UuidText, WritesUpperCaseAndParsesOnlyTheStrictForm)
{
    // QUuid's own parser takes the form in braces, which parseUuidText refuses below.
    const QUuid uuid = QUuid::fromString(QStringLiteral("{6f1c2e4a-0b3d-4c5e-9f70-8a1b2c3d4e5f}"));
    EXPECT_EQ(uuidText(uuid), QStringLiteral("6F1C2E4A-0B3D-4C5E-9F70-8A1B2C3D4E5F"));
    EXPECT_EQ(parseUuidText(QStringLiteral("6F1C2E4A-0B3D-4C5E-9F70-8A1B2C3D4E5F")), uuid);
    EXPECT_EQ(parseUuidText(QStringLiteral("6f1c2e4a-0b3d-4c5e-9f70-8a1b2c3d4e5f")), uuid);
    // The refused forms have braces, no hyphens, a letter that is no hex digit, a leading space,
    // or no text at all. The one with the space lacks its last digit and is still 36 characters
    // long, so a check of the length alone would let it pass.
    for (const char *bad : {"{6F1C2E4A-0B3D-4C5E-9F70-8A1B2C3D4E5F}", "6F1C2E4A0B3D4C5E9F708A1B2C3D4E5F",
                            "6F1C2E4A-0B3D-4C5E-9F70-8A1B2C3D4E5G", " 6F1C2E4A-0B3D-4C5E-9F70-8A1B2C3D4E5", ""}) {
        EXPECT_FALSE(parseUuidText(QString::fromLatin1(bad)).has_value()) << bad;
    }
}

TEST(DateText, IsoDatesAreWholeSecondUtcAndRoundTrip)
{
    const QDateTime date(QDate(2026, 3, 1), QTime(9, 30, 15, 750), Qt::UTC);
    // The 750 milliseconds are cut off, not rounded up to second 16.
    EXPECT_EQ(isoDateText(date), QStringLiteral("2026-03-01T09:30:15Z"));
    // The offset is applied on reading: 10:30:15 one hour east of UTC is 09:30:15 UTC.
    EXPECT_EQ(parseIsoDate(QStringLiteral("2026-03-01T10:30:15+01:00")),
              QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC));
    EXPECT_EQ(parseIsoDate(QStringLiteral("2026-03-01T09:30:15.5Z")),
              QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC));
    EXPECT_FALSE(parseIsoDate(QStringLiteral("yesterday")).has_value());
    // Text without a zone is refused, because it does not say which moment it means.
    EXPECT_FALSE(parseIsoDate(QStringLiteral("2026-03-01T09:30:15")).has_value());
}

TEST(DateText, DatesFarFromTodayInAnotherZoneNoLongerWriteBackAsEmptyText)
{
    // Each text is either refused on reading or written back as text that
    // reads as the same date: an empty "createdAt" made a whole rules file
    // unreadable on the next start.
    const struct {
        // The limits apply after conversion to UTC. 23:30 at -05:00 on the last day of 9999 is
        // 04:30 on the first day of year 10000 and is refused, while 18:59:59 at -05:00 is exactly
        // the last second and is kept. Fractions are cut towards the earlier second even before
        // 1970, so half a second before the epoch is written as 23:59:59.
        const char *text;
        const char *written; // nullptr: refused
    } cases[] = {
        {"9999-12-31T23:30:00-05:00", nullptr},
        {"0001-01-01T00:30:00+01:00", nullptr},
        {"9999-12-31T24:00:00Z", nullptr},
        {"0000-06-01T00:00:00Z", nullptr},
        {"9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z"},
        {"9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59Z"},
        {"9999-12-31T18:59:59-05:00", "9999-12-31T23:59:59Z"},
        {"0001-01-01T01:00:00+01:00", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
        {"1969-12-31T23:59:59.500Z", "1969-12-31T23:59:59Z"},
        {"2026-01-01T10:00:00+14:00", "2025-12-31T20:00:00Z"},
        {"2026-12-31T24:00:00Z", "2027-01-01T00:00:00Z"},
    };
    for (const auto &c : cases) {
        const std::optional<QDateTime> date = parseIsoDate(QString::fromLatin1(c.text));
        if (!c.written) {
            EXPECT_FALSE(date.has_value()) << c.text;
            continue;
        }
        // An empty optional must not be dereferenced, so the test stops instead of going on to the
        // next lines.
        ASSERT_TRUE(date.has_value()) << c.text;
        EXPECT_EQ(isoDateText(*date), QString::fromLatin1(c.written)) << c.text;
        // The fraction is already gone after the first reading, so the second reading can be
        // compared for full equality.
        EXPECT_EQ(parseIsoDate(isoDateText(*date)), date) << c.text;
    }

    // A date that comes from elsewhere (a file's time) is written as the
    // nearer end of the range rather than as nothing.
    EXPECT_EQ(isoDateText(QDateTime(QDate(30000, 1, 1), QTime(0, 0), Qt::UTC)), QStringLiteral("9999-12-31T23:59:59Z"));
    // Qt has no year 0, so this is the last day before year 1, and it is raised to the lower end
    // of the range.
    EXPECT_EQ(isoDateText(QDateTime(QDate(-1, 12, 31), QTime(12, 0), Qt::UTC)), QStringLiteral("0001-01-01T00:00:00Z"));
}

TEST(StoredPaths, PathsThatDidNotRoundTripOrHeldANulAreRefusedAndTheRestWriteBackIdentically)
{
    const struct {
        // Percent escapes are decoded, but dots and trailing slashes stay as they are. %EF%BF%BD
        // is the valid encoding of U+FFFD and is accepted. %FF is not valid UTF-8; a lenient
        // decoder would turn it into that same U+FFFD and so name a different file, which is why
        // it is refused.
        const char *text;
        const char *path; // nullptr: refused
    } cases[] = {
        // Once read as "//host/x" and written as "file://host/x", which reads as a share.
        {"file:////host/x", "//host/x"},
        {"file://localhost/x", "/x"},
        {"file://LOCALHOST/x%20y", "/x y"},
        {"file:/a", "/a"},
        {"file:///a%2Fb", "/a/b"},
        {"file:///a/./b/", "/a/./b/"},
        {"file:///caf%C3%A9;x=1", "/caf\u00e9;x=1"},
        {"file:///%EF%BF%BD", "/\uFFFD"},
        {"docker://local/images", "docker://local/images"},
        // Every C call reads this as /tmp/a.
        {"file:///tmp/a%00b", nullptr},
        {"file:///%00", nullptr},
        {"file://host/x", nullptr},
        // Not UTF-8: no path of ours can name that file.
        {"file:///%FF", nullptr},
        {"file:///caf%E9", nullptr},
        {"file:a", nullptr},
        {"file:///a?b", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<QString> path = pathFromUrlText(QString::fromUtf8(c.text));
        if (!c.path) {
            EXPECT_FALSE(path.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(path.has_value()) << c.text;
        EXPECT_EQ(*path, QString::fromUtf8(c.path)) << c.text;
        const QString written = pathToUrlText(*path);
        // What is written may differ from the row's text, as for "file:/a" or an upper-case
        // LOCALHOST. It is therefore the path that must survive, and the check below shows that
        // the written form no longer changes.
        EXPECT_EQ(pathFromUrlText(written), path) << c.text << " written as " << written.toStdString();
        EXPECT_EQ(pathToUrlText(*pathFromUrlText(written)), written) << c.text;
    }
    // Here the NUL is a real character and not an escape. It is appended as a QChar because a C
    // string in the table would end at it.
    EXPECT_FALSE(pathFromUrlText(QStringLiteral("docker://local/a") + QChar(0)).has_value());
}

TEST(DateText, ReferenceSecondsCountFrom2001AndRejectNonsense)
{
    const QDateTime date(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
    // Midnight on 2 January is one day after the start of 2001, hence 86400 seconds.
    EXPECT_DOUBLE_EQ(secondsSinceReferenceDate(date), 86400.0);
    EXPECT_EQ(dateFromReferenceSeconds(86400.0), date);
    EXPECT_FALSE(dateFromReferenceSeconds(std::numeric_limits<double>::quiet_NaN()).isValid());
    // No qint64 can hold this many seconds, and casting such a double to an integer is undefined
    // in C++. Unlike parseIsoDate, this function reports a refusal by an invalid QDateTime.
    EXPECT_FALSE(dateFromReferenceSeconds(1e300).isValid());
}

TEST(Paths, StandardizationRemovesDotsAndTrailingSlashes)
{
    const struct {
        // A ".." removes the component before it and does nothing at the root: "/a/b/../../.."
        // drops b, then a, and stays at "/". Names that merely contain dots, such as "...", "a.."
        // and ".a", are ordinary names.
        const char *input;
        const char *expected;
    } cases[] = {
        {"/", "/"},        {"/a/b/", "/a/b"},      {"/a/./b", "/a/b"},
        {"/a/../b", "/b"}, {"/..", "/"},           {"//a//b", "/a/b"},
        {"/a/b/..", "/a"}, {"/a/b/../../..", "/"}, {"/a/.../b", "/a/.../b"},
        {"/a/.", "/a"},    {"/a/..", "/"},         {"/.", "/"},
        {"/./", "/"},      {"/.a/b.", "/.a/b."},   {"/a../..b", "/a../..b"},
        {"/a/b", "/a/b"},  {"/a//", "/a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(standardizedPath(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(Paths, ContainmentComparesWholeComponents)
{
    EXPECT_TRUE(isSameOrInside(QStringLiteral("/a/b"), QStringLiteral("/a/b/")));
    EXPECT_TRUE(isSameOrInside(QStringLiteral("/a/b/c"), QStringLiteral("/a/b")));
    // The text "/a/b" is a prefix of "/a/bc", but the component "bc" is not "b".
    EXPECT_FALSE(isSameOrInside(QStringLiteral("/a/bc"), QStringLiteral("/a/b")));
    EXPECT_FALSE(isSameOrInside(QStringLiteral("/a"), QStringLiteral("/a/b")));
    // The root already ends in a slash; adding another before comparing prefixes would make it
    // contain nothing.
    EXPECT_TRUE(isSameOrInside(QStringLiteral("/x"), QStringLiteral("/")));
    EXPECT_EQ(expandTilde(QStringLiteral("~/code"), QStringLiteral("/home/u")), QStringLiteral("/home/u/code"));
    EXPECT_EQ(expandTilde(QStringLiteral("~"), QStringLiteral("/home/u")), QStringLiteral("/home/u"));
    // "~other" means another user's home, so the given home must not be put in its place.
    EXPECT_EQ(expandTilde(QStringLiteral("~other"), QStringLiteral("/home/u")), QStringLiteral("~other"));
}

TEST(Paths, ParentPathStopsAtTheRoot)
{
    // The path is standardized first: "/a/./b/../c" becomes "/a/c", whose parent is "/a". The root
    // is its own parent, so a loop that climbs upwards has to stop there by itself.
    const struct {
        const char *input;
        const char *expected;
    } cases[] = {
        {"/a/b/c", "/a/b"}, {"/a", "/"}, {"/", "/"}, {"/a/b/", "/a"}, {"/a/./b/../c", "/a"}, {"//a", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parentPath(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(JsonWriting, SortedKeysEscapedSlashesAndExactIntegers)
{
    QJsonObject object;
    object.insert(QStringLiteral("zeta"), QStringLiteral("/tmp/a"));
    // This number is 2^53 + 1, the first whole number a double cannot hold. Passing through a
    // double anywhere would turn its last digit into 2.
    object.insert(QStringLiteral("alpha"), QJsonValue(qint64(9007199254740993LL)));
    const QByteArray compact = compactJson(object, SlashEscaping::escape);
    EXPECT_EQ(compact, QByteArray(R"({"alpha":9007199254740993,"zeta":"\/tmp\/a"})"));
    // An escaped slash is ordinary JSON, and any parser gives the plain slash back.
    const QJsonObject back = QJsonDocument::fromJson(compact).object();
    EXPECT_EQ(back.value(QStringLiteral("zeta")).toString(), QStringLiteral("/tmp/a"));
    EXPECT_EQ(exactInteger(back.value(QStringLiteral("alpha"))), 9007199254740993LL);
    // A fraction, a number beyond qint64 and a number written as a string are all refused, not
    // rounded, clamped or converted.
    EXPECT_FALSE(exactInteger(QJsonValue(1.5)).has_value());
    EXPECT_FALSE(exactInteger(QJsonValue(1e30)).has_value());
    EXPECT_FALSE(exactInteger(QJsonValue(QStringLiteral("3"))).has_value());
}

TEST(Saturating, SumsStopAtTheLimits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // The true sum would be four above the maximum. Signed overflow is undefined in C++, so the
    // limit has to be tested before adding.
    EXPECT_EQ(saturatingAdd(max - 1, 5), max);
    EXPECT_EQ(saturatingAdd(std::numeric_limits<qint64>::min(), -1), std::numeric_limits<qint64>::min());
    EXPECT_EQ(saturatingAdd(40, 2), 42);
}

TEST(Result, VoidResultCarriesOnlyTheReasonOfAFailure)
{
    // The return type is spelled out because neither branch could supply it: "return {}" has no
    // type to deduce.
    auto removeTwice = [](bool present) -> Result<void> {
        if (!present)
            return fail(QStringLiteral("No such file"));
        return {};
    };
    const Result<void> done = removeTwice(true);
    EXPECT_TRUE(done);
    const Result<void> failed = removeTwice(false);
    // A Result converts to true on success; the reason is read only once the failure is certain.
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), QStringLiteral("No such file"));
}
