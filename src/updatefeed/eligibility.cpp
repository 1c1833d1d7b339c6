/*
 * Checks feed items against the running installation's build, channels and system, and picks the
 * highest build among those that pass.
 */
#include "updatefeed/eligibility.h"

#include "updatefeed/versioncompare.h"

namespace tarnel::updatefeed {

bool isEligible(const FeedItem &item, const RunningInstallation &running)
{
    // An equal build is refused too, so the running version is never offered to itself.
    if (compareVersions(item.buildVersion, running.buildVersion) <= 0)
        return false;
    if (item.channel && !running.allowedChannels.contains(*item.channel))
        return false;
    // A minimum that is present but empty counts as no requirement.
    if (item.minimumSystemVersion && !item.minimumSystemVersion->isEmpty()
        && compareVersions(*item.minimumSystemVersion, running.systemVersion) > 0)
        return false;
    return true;
}

std::optional<FeedItem> newestEligibleItem(const QList<FeedItem> &items, const RunningInstallation &running)
{
    std::optional<FeedItem> newest;
    for (const FeedItem &item : items) {
        if (!isEligible(item, running))
            continue;
        // Strictly greater: builds 120, 130, 130 leave the first 130 in place.
        if (!newest || compareVersions(item.buildVersion, newest->buildVersion) > 0)
            newest = item;
    }
    return newest;
}

} // namespace tarnel::updatefeed
