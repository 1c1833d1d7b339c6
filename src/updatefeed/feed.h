#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tarnel::updatefeed {

// The XML namespace of the update fields inside an RSS 2.0 item.
inline constexpr QStringView kFeedNamespace = u"urn:tarnel:update-feed:1";

// A feed is read whole into memory; anything larger is refused unread.
inline constexpr qint64 kMaxFeedBytes = 1024 * 1024;

// One release the feed announces.
struct FeedItem {
    QString title;
    QString buildVersion;                        // compared with the running build; never empty
    QString displayVersion;                      // shown to people; may be empty
    std::optional<QString> channel;              // absent: the default channel
    std::optional<QString> minimumSystemVersion; // absent: any system
    QUrl releaseNotesLink;
    QUrl link;

    // The version to show: the display version, or the build version without one.
    QString shownVersion() const { return displayVersion.isEmpty() ? buildVersion : displayVersion; }
    // The page that tells about this release, when it is an https address.
    std::optional<QUrl> releasePage() const;

    bool operator==(const FeedItem &) const = default;
};

// Reads an RSS 2.0 feed. Items without a build version are skipped and
// elements we do not know are ignored; a document type declaration, a body
// over kMaxFeedBytes, XML that is not well formed or a root other than
// <rss> fail the whole feed with a message for people.
Result<QList<FeedItem>> parseFeed(const QByteArray &document);

} // namespace tarnel::updatefeed
