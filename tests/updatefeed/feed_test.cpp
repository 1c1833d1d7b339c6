#include "updatefeed/eligibility.h"
#include "updatefeed/feed.h"

#include "feedfixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace tarnel::updatefeed;
using tarnel::testing::feedItemXml;
using tarnel::testing::feedXml;

TEST(Feed, ReadsOurFieldsAndIgnoresWhatItDoesNotKnow)
{
    const QByteArray xml = feedXml("<item><title>Tarnel 1.4</title><link>https://example.com/t/1.4</link>"
                                   "<description><![CDATA[<b>notes</b>]]></description>"
                                   "<enclosure url=\"https://example.com/t.zip\" length=\"1\"/>"
                                   "<u:version> 140 </u:version><u:shortVersion>1.4</u:shortVersion>"
                                   "<u:channel>beta</u:channel><u:minimumSystemVersion>12.0</u:minimumSystemVersion>"
                                   "<u:releaseNotesLink>https://example.com/notes/1.4</u:releaseNotesLink>"
                                   "<u:somethingNew><nested>x</nested></u:somethingNew>"
                                   "<other:version xmlns:other=\"urn:other\">999</other:version></item>"
                                   + feedItemXml("", "9.9") + feedItemXml(QByteArray(), "8.8")
                                   + feedItemXml("130", "1.3"));

    const auto items = parseFeed(xml);
    ASSERT_TRUE(items) << items.error().toStdString();
    ASSERT_EQ(items->size(), 2);
    const FeedItem &first = items->at(0);
    EXPECT_EQ(first.title, "Tarnel 1.4");
    EXPECT_EQ(first.buildVersion, "140");
    EXPECT_EQ(first.displayVersion, "1.4");
    EXPECT_EQ(first.channel, std::optional<QString>("beta"));
    EXPECT_EQ(first.minimumSystemVersion, std::optional<QString>("12.0"));
    EXPECT_EQ(first.releaseNotesLink, QUrl("https://example.com/notes/1.4"));
    EXPECT_EQ(first.link, QUrl("https://example.com/t/1.4"));
    EXPECT_EQ(items->at(1).buildVersion, "130");
    EXPECT_EQ(items->at(1).channel, std::nullopt);
}

TEST(Feed, RefusesWhatIsNotAPlainRssDocument)
{
    const struct {
        const char *name;
        QByteArray document;
        QString message;
    } cases[] = {
        {"doctype", "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY big \"xxxxxxxx\">]><rss><channel/></rss>",
         "The update feed declares a document type, which is not accepted."},
        {"external entity", "<!DOCTYPE rss SYSTEM \"file:///etc/passwd\"><rss/>",
         "The update feed declares a document type, which is not accepted."},
        {"not rss", "<feed><entry/></feed>", "The update feed is not an RSS feed."},
        {"empty", "", "The update feed is empty."},
        {"oversize", feedXml(QByteArray(kMaxFeedBytes, ' ')), "The update feed is larger than 1 MiB."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = parseFeed(c.document);
        ASSERT_FALSE(items);
        EXPECT_EQ(items.error(), c.message);
    }
}

TEST(Feed, AFeedOfExactlyTheSizeLimitIsRead)
{
    const QByteArray item = feedItemXml("140", "1.4");
    const qsizetype padding = kMaxFeedBytes - feedXml(item).size();
    const QByteArray document = feedXml(item + QByteArray(padding, ' '));
    ASSERT_EQ(document.size(), kMaxFeedBytes);

    const auto items = parseFeed(document);
    ASSERT_TRUE(items) << items.error().toStdString();
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->at(0).buildVersion, "140");
}

TEST(Feed, MalformedXmlFailsWithoutAPartialResult)
{
    const QByteArray cases[] = {
        feedXml(feedItemXml("140", "1.4") + "<item><u:version>150</item>"),
        feedXml(feedItemXml("140", "1.4")).chopped(8),
        feedXml("<item><u:version>&undeclared;</u:version></item>"),
        feedXml(feedItemXml("140")) + "<rss/>",
    };
    for (const QByteArray &document : cases) {
        SCOPED_TRACE(document.toStdString());
        const auto items = parseFeed(document);
        ASSERT_FALSE(items);
        EXPECT_TRUE(items.error().startsWith("The update feed is not well-formed XML (line "))
            << items.error().toStdString();
    }
}

TEST(Feed, AFeedPastTheBoundsIsRefusedAsTooComplexNotReadDeeplyOrSlowly)
{
    QByteArray attributes;
    for (int i = 0; i < 100'000; ++i)
        attributes += " a" + QByteArray::number(i, 36) + "=''";
    QByteArray flat;
    for (int i = 0; i < 100'001; ++i)
        flat += "<x/>";
    const struct {
        const char *name;
        QByteArray document;
    } cases[] = {
        {"a title nested 150,000 deep", feedXml("<item><title>" + QByteArray(150'000 * 3, 'x').replace("xxx", "<a>"))},
        {"nested deep outside an item",
         feedXml(QByteArray(40 * 3, 'x').replace("xxx", "<a>") + QByteArray(40 * 4, 'x').replace("xxxx", "</a>"))},
        {"100,000 attributes on one element", feedXml("<item" + attributes + "/>")},
        {"more than 100,000 elements", feedXml("<item>" + flat + "</item>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.document.size(), kMaxFeedBytes);
        const auto items = parseFeed(c.document);
        ASSERT_FALSE(items);
        EXPECT_EQ(items.error(), "The update feed is too complex to read (nested too deeply, or too many elements "
                                 "or attributes).");
    }
    // Quotes, comments and CDATA may hold "=" freely.
    const QByteArray equalsInText = feedXml("<!-- " + QByteArray(200, '=') + " --><item><title><![CDATA["
                                            + QByteArray(200, '=')
                                            + "]]></title>"
                                              "<enclosure url=\"https://x.org/?"
                                            + QByteArray(200, '=') + "\"/><u:version>2</u:version></item>");
    const auto items = parseFeed(equalsInText);
    ASSERT_TRUE(items) << items.error().toStdString();
    EXPECT_EQ(items->size(), 1);
}

TEST(Feed, ReleasePageIsTheFirstHttpsLink)
{
    FeedItem item;
    EXPECT_EQ(item.releasePage(), std::nullopt);
    item.link = QUrl("http://example.com/plain");
    EXPECT_EQ(item.releasePage(), std::nullopt);
    item.link = QUrl("https://example.com/page");
    EXPECT_EQ(item.releasePage(), QUrl("https://example.com/page"));
    item.releaseNotesLink = QUrl("javascript:alert(1)");
    EXPECT_EQ(item.releasePage(), QUrl("https://example.com/page"));
    item.releaseNotesLink = QUrl("https://example.com/notes");
    EXPECT_EQ(item.releasePage(), QUrl("https://example.com/notes"));
}

FeedItem item(const QString &build, std::optional<QString> channel = {}, std::optional<QString> minimumSystem = {})
{
    FeedItem result;
    result.buildVersion = build;
    result.channel = std::move(channel);
    result.minimumSystemVersion = std::move(minimumSystem);
    return result;
}

TEST(Eligibility, AnItemMustBeNewerAllowedAndRunnable)
{
    const RunningInstallation running{"1.4", "6.1.0", {"beta"}};
    const struct {
        const char *name;
        FeedItem item;
        bool eligible;
    } cases[] = {
        {"newer", item("1.10"), true},
        {"same", item("1.4.0"), false},
        {"older", item("1.3.9"), false},
        {"allowed channel", item("2", "beta"), true},
        {"other channel", item("2", "prerelease"), false},
        {"system high enough", item("2", {}, "6.1"), true},
        {"system too old", item("2", {}, "6.2"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isEligible(c.item, running), c.eligible);
    }
}

TEST(Eligibility, NewestEligibleItemWinsWhateverTheOrder)
{
    const RunningInstallation running{"100", "6.1", {}};
    const QList<FeedItem> items{item("120"), item("300", "beta"), item("150"), item("200", {}, "7.0"), item("150")};
    const auto newest = newestEligibleItem(items, running);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->buildVersion, "150");
    EXPECT_EQ(newestEligibleItem({item("90"), item("300", "beta")}, running), std::nullopt);
}

} // namespace
