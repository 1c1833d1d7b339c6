#include "updatefeed/feed.h"
#include "updatefeed/feedfetcher.h"

#include "feedfixtures.h"
#include "support/loopbackresponder.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tarnel::updatefeed;
using namespace std::chrono_literals;
using tarnel::testing::LoopbackResponder;

std::optional<FetchResult> fetchNow(FeedFetcher &fetcher, const QUrl &url)
{
    std::optional<FetchResult> result;
    int calls = 0;
    fetcher.fetch(url, [&](const FetchResult &r) {
        result = r;
        ++calls;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10'000));
    QCoreApplication::processEvents(); // a second call would show up here
    EXPECT_EQ(calls, 1);
    return result;
}

FetchOptions loopbackOptions(std::chrono::milliseconds timeout = 5s)
{
    FetchOptions options;
    options.userAgent = "Tarnel/1.4";
    options.timeout = timeout;
    options.allowLoopbackHttp = true;
    return options;
}

TEST(FeedFetcher, ReturnsTheBodyAndSendsOnlyTheAddressAndAPlainUserAgent)
{
    LoopbackResponder responder;
    responder.setBody("/tarnel/appcast.xml", "<rss/>");
    FeedFetcher fetcher(loopbackOptions());

    const auto result = fetchNow(fetcher, responder.url("/tarnel/appcast.xml"));
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(result->value(), "<rss/>");
    ASSERT_EQ(responder.requests().size(), 1);
    const auto &request = responder.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/tarnel/appcast.xml");
    EXPECT_EQ(request.header("User-Agent"), "Tarnel/1.4");
    EXPECT_EQ(request.header("Accept-Language"), "*") << "the user's language stays here";
    QStringList names;
    for (const auto &header : request.headers)
        names << QString::fromLatin1(header.first).toLower();
    names.sort();
    EXPECT_EQ(names, QStringList({"accept-encoding", "accept-language", "cache-control", "connection", "host", "pragma",
                                  "user-agent"}));
}

TEST(FeedFetcher, RefusesAddressesThatAreNotHttpsWithoutConnecting)
{
    LoopbackResponder responder;
    FeedFetcher strict; // the production form: https only
    FeedFetcher loopback(loopbackOptions());
    const struct {
        FeedFetcher *fetcher;
        QUrl url;
    } cases[] = {
        {&strict, responder.url("/feed")},
        {&loopback, QUrl("http://updates.invalid/feed")},
        {&loopback, QUrl("ftp://127.0.0.1/feed")},
        {&loopback, QUrl("file:///etc/passwd")},
        {&loopback, QUrl("https://user:secret@updates.invalid/feed")},
        {&loopback, QUrl()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        const auto result = fetchNow(*c.fetcher, c.url);
        ASSERT_TRUE(result && !*result);
        EXPECT_EQ(result->error().kind, FetchError::Kind::invalidUrl);
        EXPECT_EQ(result->error().message, "The update feed URL is invalid.");
    }
    EXPECT_EQ(responder.connectionCount(), 0);
}

TEST(FeedFetcher, FollowsARedirectOnlyToAnAcceptedAddress)
{
    LoopbackResponder responder;
    responder.setBody("/final", "<rss/>");
    responder.setRedirect("/moved", responder.url("/final").toEncoded(), 301);
    responder.setRedirect("/to-http", "http://updates.invalid/appcast.xml");
    responder.setRedirect("/to-file", "file:///etc/passwd", 307);
    FeedFetcher fetcher(loopbackOptions());

    const auto followed = fetchNow(fetcher, responder.url("/moved"));
    ASSERT_TRUE(followed && *followed);
    EXPECT_EQ(followed->value(), "<rss/>");
    EXPECT_EQ(responder.requests().size(), 2);

    for (const char *path : {"/to-http", "/to-file"}) {
        SCOPED_TRACE(path);
        const auto refused = fetchNow(fetcher, responder.url(path));
        ASSERT_TRUE(refused && !*refused);
        EXPECT_EQ(refused->error().kind, FetchError::Kind::invalidUrl);
        EXPECT_EQ(refused->error().message, "The update feed URL is invalid.");
    }
    EXPECT_EQ(responder.requests().size(), 4);
}

TEST(FeedFetcher, ServerFailuresBecomeMessages)
{
    LoopbackResponder responder;
    LoopbackResponder::Answer serverError;
    serverError.status = 500;
    serverError.body = "boom";
    responder.setAnswer("/broken", serverError);
    LoopbackResponder::Answer slow;
    slow.delay = 5s;
    slow.body = "<rss/>";
    responder.setAnswer("/slow", slow);
    LoopbackResponder::Answer trickling;
    trickling.body = QByteArray(1000, 'x'); // 2 s in all
    trickling.trickleBytes = 10;
    trickling.trickleInterval = 20ms;
    responder.setAnswer("/trickle", trickling);
    LoopbackResponder::Answer oversize;
    oversize.body = QByteArray(kMaxFeedBytes + 1, ' ');
    responder.setAnswer("/oversize", oversize);
    oversize.omitContentLength = true;
    responder.setAnswer("/oversize-unannounced", oversize);
    // Only the answers that are meant to be too slow meet the short time-out,
    // so a busy machine cannot turn another case into a time-out.
    FeedFetcher patient(loopbackOptions(10s));
    FeedFetcher impatient(loopbackOptions(300ms));

    const struct {
        const char *path;
        FeedFetcher *fetcher;
        QString message;
    } cases[] = {
        {"/missing", &patient, "The update server answered with HTTP status 404."},
        {"/broken", &patient, "The update server answered with HTTP status 500."},
        {"/slow", &impatient, "The update server did not answer in time."},
        {"/trickle", &impatient, "The update server did not answer in time."},
        {"/oversize", &patient, "The update feed is larger than 1 MiB."},
        {"/oversize-unannounced", &patient, "The update feed is larger than 1 MiB."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const auto result = fetchNow(*c.fetcher, responder.url(c.path));
        ASSERT_TRUE(result && !*result);
        EXPECT_EQ(result->error().kind, FetchError::Kind::failed);
        EXPECT_EQ(result->error().message, c.message);
    }
}

TEST(FeedFetcher, ABodyOfExactlyTheSizeLimitIsAccepted)
{
    LoopbackResponder responder;
    LoopbackResponder::Answer full;
    full.body = QByteArray(kMaxFeedBytes, ' ');
    responder.setAnswer("/full", full);
    full.omitContentLength = true;
    responder.setAnswer("/full-unannounced", full);
    FeedFetcher fetcher(loopbackOptions(10s));

    for (const char *path : {"/full", "/full-unannounced"}) {
        SCOPED_TRACE(path);
        const auto result = fetchNow(fetcher, responder.url(path));
        ASSERT_TRUE(result);
        ASSERT_TRUE(*result) << result->error().message.toStdString();
        EXPECT_EQ(result->value().size(), kMaxFeedBytes);
    }
}

TEST(FeedFetcher, AClosedPortIsReportedAsUnreachable)
{
    quint16 closedPort = 0;
    {
        LoopbackResponder gone;
        closedPort = gone.port();
    }
    FeedFetcher fetcher(loopbackOptions());
    const auto result = fetchNow(fetcher, QUrl(QStringLiteral("http://127.0.0.1:%1/feed").arg(closedPort)));
    ASSERT_TRUE(result && !*result);
    EXPECT_TRUE(result->error().message.startsWith("The update server could not be reached: "))
        << result->error().message.toStdString();
}

} // namespace
