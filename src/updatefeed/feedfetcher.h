#pragma once

#include "base/enumtable.h"
#include "base/result.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace tarnel::updatefeed {

struct FetchOptions {
    QString userAgent = QStringLiteral("Tarnel");
    // Any one download ends after this long, answered or not.
    std::chrono::milliseconds timeout{30'000};
    // Tests serve feeds over plain http from 127.0.0.1; nothing else may.
    bool allowLoopbackHttp = false;
};

struct FetchError {
    enum class Kind { invalidUrl, failed };
    Kind kind = Kind::failed;
    QString message;
    bool operator==(const FetchError &) const = default;
};

using FetchResult = Result<QByteArray, FetchError>;

} // namespace tarnel::updatefeed

template <>
struct tarnel::EnumTable<tarnel::updatefeed::FetchError::Kind> {
    using Kind = tarnel::updatefeed::FetchError::Kind;
    static constexpr const char *noun = "fetch error";
    static constexpr EnumRow<Kind> rows[] = {
        {Kind::invalidUrl, "invalidUrl"},
        {Kind::failed, "failed"},
    };
};
static_assert(tarnel::enumTableIsComplete<tarnel::updatefeed::FetchError::Kind>(2));

namespace tarnel::updatefeed {

// Downloads a feed over https. It sends the address as given and a plain
// User-Agent and nothing about the user: no cookies, no language, no cache,
// no query of its own. A redirect is followed only to an address it would accept at first,
// and a body over kMaxFeedBytes is cut off and refused.
class FeedFetcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeedFetcher)
public:
    explicit FeedFetcher(FetchOptions options = {}, QObject *parent = nullptr);
    ~FeedFetcher() override;

    // `done` runs later on this object's thread, once, unless the fetcher is
    // destroyed first.
    void fetch(const QUrl &url, std::function<void(const FetchResult &)> done);

    bool isAcceptedUrl(const QUrl &url) const;

    // The message of a refused address, shared by everyone who refuses one.
    static QString invalidUrlMessage();

private:
    FetchOptions m_options;
    QNetworkAccessManager m_network;
};

} // namespace tarnel::updatefeed
