/*
 * Checks how bundle values are looked up by key when a JSON override file lies over values built
 * into the program. Each override test writes its file in a TreeBuilder of its own, builds a
 * ResourceBundleInfo on that path and compares the answers with TARNEL_PROJECT_VERSION or with the
 * file's values. An override that cannot be used must leave the built-in values showing, and one
 * that can is kept as first read. The fake used in place of the real look-up is held to the same
 * rule about text and numbers.
 */
#include "platform/bundleinfo.h"
#include "support/fakebundleinfo.h"
#include "support/treebuilder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using platform::ResourceBundleInfo;
using tarnel::testing::FakeBundleInfo;
using tarnel::testing::TreeBuilder;
namespace keys = platform::bundlekeys;

TEST(BundleInfo, BuiltInValuesCarryTheProjectVersionAsText)
{
    // Braces are needed here: with parentheses this line would declare a function instead of an
    // object.
    const ResourceBundleInfo info{QString()};
    EXPECT_EQ(info.text(keys::shortVersion), QStringLiteral(TARNEL_PROJECT_VERSION));
    const std::optional<QString> build = info.text(keys::buildNumber);
    ASSERT_TRUE(build.has_value());
    EXPECT_FALSE(build->isEmpty());
    EXPECT_FALSE(info.value(QStringLiteral("NoSuchKey")).has_value());
}

TEST(BundleInfo, OverrideFileReplacesAddsAndRemovesValuesAndIsReadOnce)
{
    TreeBuilder tree;
    const QString path = tree.path(QStringLiteral("bundle-info.json"));
    tree.file(QStringLiteral("bundle-info.json"),
              QByteArray(R"({"CFBundleVersion": 412, "TarnelUpdateFeedURL": "https://example.org/feed.xml",
                             "CFBundleShortVersionString": null})"));
    const ResourceBundleInfo info(path);

    EXPECT_EQ(info.value(keys::buildNumber), QVariant(412.0));
    // A number where text is wanted counts as absent to text readers.
    EXPECT_FALSE(info.text(keys::buildNumber).has_value());
    EXPECT_EQ(info.text(keys::updateFeedUrl), QStringLiteral("https://example.org/feed.xml"));
    // A null in the file hides the built-in version, which a key merely left out would not do.
    EXPECT_FALSE(info.value(keys::shortVersion).has_value());

    // Read once: a later change of the file is not read on every look-up.
    tree.file(QStringLiteral("bundle-info.json"), QByteArray(R"({"CFBundleVersion": "413"})"));
    // Reading the file again would show here twice: the build number would become the text 413,
    // and the version, no longer null in the file, would come back.
    EXPECT_EQ(info.value(keys::buildNumber), QVariant(412.0));
    EXPECT_FALSE(info.value(keys::shortVersion).has_value());
}

TEST(BundleInfo, AnOverrideThatIsAFifoIsPassedOverWithoutBlocking)
{
    TreeBuilder tree;
    const QByteArray fifo = QFile::encodeName(tree.path(QStringLiteral("bundle-info.json")));
    // With no writer, a plain blocking open of a fifo for reading does not return, which is the
    // wait this test looks for.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const ResourceBundleInfo info(QFile::decodeName(fifo));

    // Runs on a thread of its own so that a blocked look-up can be timed out.
    auto lookUp = std::async(std::launch::async, [&info] { return info.text(keys::shortVersion); });
    const bool answered = lookUp.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // This must come before the assertion below: a failed assertion returns, and the future's
    // destructor then waits for the look-up to end.
    if (!answered) {
        // Unblock the reader so the test can end.
        const int writer = ::open(fifo.constData(), O_WRONLY);
        if (writer >= 0)
            ::close(writer);
    }
    ASSERT_TRUE(answered) << "reading the override blocked";
    EXPECT_EQ(lookUp.get(), QStringLiteral(TARNEL_PROJECT_VERSION));
}

TEST(BundleInfo, UnusableOverrideFileLeavesTheBuiltInValues)
{
    struct Case {
        const char *name;
        QByteArray contents;
    };
    // The last case is a well-formed object of more than 70 KiB, so only its size can rule it out.
    const Case cases[] = {
        {"not JSON", QByteArray("{\"CFBundleShortVersionString\": ")},
        {"an array", QByteArray("[\"9.9.9\"]")},
        {"too big", "{\"CFBundleShortVersionString\": \"9.9.9\", \"padding\": \"" + QByteArray(70 * 1024, 'x') + "\"}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeBuilder tree;
        tree.file(QStringLiteral("bundle-info.json"), c.contents);
        const ResourceBundleInfo info(tree.path(QStringLiteral("bundle-info.json")));
        EXPECT_EQ(info.text(keys::shortVersion), QStringLiteral(TARNEL_PROJECT_VERSION));
    }
    const ResourceBundleInfo missing(QStringLiteral("/nonexistent/bundle-info.json"));
    EXPECT_EQ(missing.text(keys::shortVersion), QStringLiteral(TARNEL_PROJECT_VERSION));
}

TEST(BundleInfo, FakeAnswersWhatItWasLastGiven)
{
    // The number 7 is present yet is no text, so the text look-up finds nothing until a string
    // replaces it.
    FakeBundleInfo fake({{QStringLiteral("CFBundleVersion"), QVariant(7)}});
    EXPECT_FALSE(fake.text(QStringLiteral("CFBundleVersion")).has_value());
    fake.set(QStringLiteral("CFBundleVersion"), QStringLiteral("8"));
    EXPECT_EQ(fake.text(QStringLiteral("CFBundleVersion")), QStringLiteral("8"));
    fake.remove(QStringLiteral("CFBundleVersion"));
    EXPECT_FALSE(fake.value(QStringLiteral("CFBundleVersion")).has_value());
}

TEST(BundleInfo, AnOverrideFileIsReadUpToExactly64KiBAndNotAByteMore)
{
    constexpr qsizetype readLimit = 64 * 1024;
    const auto overrideOf = [](qsizetype size) {
        QByteArray bytes = "{\"CFBundleShortVersionString\": \"9.9.9\", \"padding\": \"";
        // The 2 leaves room for the closing quote and brace. For 65536 bytes, the opening takes
        // 52, so 65482 bytes of padding follow.
        bytes.append(QByteArray(size - bytes.size() - 2, 'x'));
        bytes.append("\"}");
        return bytes;
    };
    struct Case {
        qsizetype size;
        bool applied;
    };
    // All three sizes are valid JSON, so the change at 65537 comes from the limit alone.
    for (const Case c : {Case{readLimit - 1, true}, Case{readLimit, true}, Case{readLimit + 1, false}}) {
        SCOPED_TRACE(c.size);
        TreeBuilder tree;
        const QByteArray contents = overrideOf(c.size);
        ASSERT_EQ(contents.size(), c.size);
        tree.file(QStringLiteral("bundle-info.json"), contents);
        const ResourceBundleInfo info(tree.path(QStringLiteral("bundle-info.json")));
        EXPECT_EQ(info.text(keys::shortVersion),
                  c.applied ? QStringLiteral("9.9.9") : QStringLiteral(TARNEL_PROJECT_VERSION));
    }
}
