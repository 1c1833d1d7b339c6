#pragma once

#include "updatefeed/feed.h"

#include <QSet>
#include <QString>

#include <optional>

namespace tarnel::updatefeed {

// What decides whether a feed item is an update for this installation.
struct RunningInstallation {
    QString buildVersion;
    QString systemVersion;
    QSet<QString> allowedChannels; // items without a channel are always allowed
};

bool isEligible(const FeedItem &item, const RunningInstallation &running);

// The newest eligible item by build version; the first of equals wins.
std::optional<FeedItem> newestEligibleItem(const QList<FeedItem> &items, const RunningInstallation &running);

} // namespace tarnel::updatefeed
