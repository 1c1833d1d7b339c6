/*
 * Downloads one document per fetch call and hands the callback either its bytes or one error. An
 * unacceptable address is refused without touching the network; otherwise handlers on the reply
 * gather the body, vet redirects and enforce the size and time limits. They share one Transfer,
 * where a broken limit records its failure before the reply is aborted. Unless the fetcher is
 * destroyed first, a started download ends in the finished handler, which settles the result and
 * calls back.
 */
#include "updatefeed/feedfetcher.h"

#include "updatefeed/feed.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace tarnel::updatefeed {

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// What one download has gathered so far.
struct Transfer {
    // Grows to at most one byte over kMaxFeedBytes, enough to tell that a feed is too large.
    QByteArray body;
    // Once set, it decides the outcome and the gathered body is dropped.
    std::optional<FetchError> failure;
};

} // namespace

FeedFetcher::FeedFetcher(FetchOptions options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    m_network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

FeedFetcher::~FeedFetcher()
{
    // The access manager outlives this body; a download it aborts while it
    // goes must not call back into an owner that is being destroyed.
    for (QNetworkReply *reply : m_network.findChildren<QNetworkReply *>()) {
        // Disconnecting must come first: abort() emits finished, which would otherwise run the
        // handler from fetch and call done.
        reply->disconnect();
        reply->abort();
    }
}

QString FeedFetcher::invalidUrlMessage()
{
    return QStringLiteral("The update feed URL is invalid.");
}

bool FeedFetcher::isAcceptedUrl(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    return m_options.allowLoopbackHttp && url.scheme() == u"http" && isLoopbackHost(url.host());
}

void FeedFetcher::fetch(const QUrl &url, std::function<void(const FetchResult &)> done)
{
    if (!isAcceptedUrl(url)) {
        // Deferred so that done never runs inside fetch; with this as context, the call is dropped
        // if the fetcher is destroyed first.
        QTimer::singleShot(0, this, [done = std::move(done)] {
            done(FetchResult::failure({FetchError::Kind::invalidUrl, invalidUrlMessage()}));
        });
        return;
    }

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", m_options.userAgent.toUtf8());
    // Qt would send the system's language otherwise; the feed is the same for everyone.
    request.setRawHeader("Accept-Language", "*");
    // Redirects are checked one by one against the same rule as the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(int(m_options.timeout.count()));
    // All downloads share m_network and its cookie jar, so without these two settings a cookie
    // from one fetch could go out with the next.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply *reply = m_network.get(request);
    auto transfer = std::make_shared<Transfer>();
    // The first failure wins. It has to be stored before abort(), which emits finished at once;
    // the handler there would otherwise find no failure and report the cancelled reply as a
    // time-out.
    auto failWith = [reply, transfer](FetchError::Kind kind, const QString &message) {
        if (!transfer->failure)
            transfer->failure = FetchError{kind, message};
        reply->abort();
    };

    // Under this policy Qt holds each redirect until redirectAllowed is emitted, so both branches
    // must act: one lets it go on, the other aborts.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, failWith](const QUrl &target) {
        if (isAcceptedUrl(target))
            Q_EMIT reply->redirectAllowed();
        else
            failWith(FetchError::Kind::invalidUrl, invalidUrlMessage());
    });
    // Refuses an oversized feed before its body arrives. The length may be absent, so the count
    // kept in readyRead still has to enforce the limit.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, failWith] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > kMaxFeedBytes)
            failWith(FetchError::Kind::failed, QStringLiteral("The update feed is larger than 1 MiB."));
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, failWith] {
        if (transfer->failure)
            return;
        // Asks for one byte more than may still be accepted: with 1000 bytes gathered, at most
        // kMaxFeedBytes - 999. A body of exactly kMaxFeedBytes passes and one more byte fails.
        transfer->body += reply->read(kMaxFeedBytes + 1 - transfer->body.size());
        if (transfer->body.size() > kMaxFeedBytes)
            failWith(FetchError::Kind::failed, QStringLiteral("The update feed is larger than 1 MiB."));
    });

    // The transfer time-out only fires when no data moves; this one also ends
    // a server that trickles.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [failWith] {
        failWith(FetchError::Kind::failed, QStringLiteral("The update server did not answer in time."));
    });
    deadline->start(m_options.timeout);

    connect(reply, &QNetworkReply::finished, this, [reply, transfer, deadline, done = std::move(done)] {
        // deleteLater keeps the reply and its timer alive until control returns to the event loop,
        // so the deadline is stopped by hand.
        deadline->stop();
        reply->deleteLater();
        if (!transfer->failure) {
            // Zero means that no HTTP status arrived. Status is tested before the general error
            // because Qt also reports a 404 as an error, and the message should name the status.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::OperationCanceledError) {
                // Qt aborts a transfer that stalls for the transfer time-out this way.
                transfer->failure = FetchError{FetchError::Kind::failed,
                                               QStringLiteral("The update server did not answer in time.")};
            } else if (status >= 300 && status <= 399) {
                // A redirect Qt would not follow (another scheme, too many hops).
                transfer->failure = FetchError{FetchError::Kind::invalidUrl, invalidUrlMessage()};
            } else if (status != 0 && (status < 200 || status > 299)) {
                transfer->failure = FetchError{
                    FetchError::Kind::failed,
                    QStringLiteral("The update server answered with HTTP status %1.").arg(status)};
            } else if (reply->error() != QNetworkReply::NoError) {
                transfer->failure = FetchError{
                    FetchError::Kind::failed,
                    QStringLiteral("The update server could not be reached: %1").arg(reply->errorString())};
            } else {
                // Picks up bytes still buffered in the reply, under the same limit as readyRead.
                transfer->body += reply->read(kMaxFeedBytes + 1 - transfer->body.size());
                if (transfer->body.size() > kMaxFeedBytes) {
                    transfer->failure = FetchError{FetchError::Kind::failed,
                                                   QStringLiteral("The update feed is larger than 1 MiB.")};
                }
            }
        }
        if (transfer->failure)
            done(FetchResult::failure(*transfer->failure));
        else
            done(FetchResult(transfer->body));
    });
}

} // namespace tarnel::updatefeed
