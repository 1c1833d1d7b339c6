#pragma once

#include "model/modelfixtures.h" // readable QString failures

#include <QByteArray>
#include <QString>

namespace tarnel::testing {

// One <item> of a feed, written with our update namespace bound to "u".
inline QByteArray feedItemXml(const QByteArray &buildVersion, const QByteArray &displayVersion = {},
                              const QByteArray &extra = {})
{
    QByteArray xml = "<item><title>Release " + displayVersion + "</title>";
    if (!buildVersion.isNull())
        xml += "<u:version>" + buildVersion + "</u:version>";
    if (!displayVersion.isEmpty())
        xml += "<u:shortVersion>" + displayVersion + "</u:shortVersion>";
    return xml + extra + "</item>";
}

inline QByteArray feedXml(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:u=\"urn:tarnel:update-feed:1\">"
           "<channel><title>Tarnel</title>"
           + items + "</channel></rss>";
}

} // namespace tarnel::testing
