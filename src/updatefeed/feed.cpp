#include "updatefeed/feed.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace tarnel::updatefeed {

namespace {

QUrl parsedLink(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

std::optional<QString> optionalText(const QString &value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Reads the children of one <item>; the reader stands on its start element.
FeedItem readItem(QXmlStreamReader &reader)
{
    FeedItem item;
    while (reader.readNextStartElement()) {
        const bool ours = reader.namespaceUri() == kFeedNamespace;
        const QStringView name = reader.name();
        if (ours && name == u"version")
            item.buildVersion = reader.readElementText().trimmed();
        else if (ours && name == u"shortVersion")
            item.displayVersion = reader.readElementText().trimmed();
        else if (ours && name == u"channel")
            item.channel = optionalText(reader.readElementText());
        else if (ours && name == u"minimumSystemVersion")
            item.minimumSystemVersion = optionalText(reader.readElementText());
        else if (ours && name == u"releaseNotesLink")
            item.releaseNotesLink = parsedLink(reader.readElementText().trimmed());
        else if (reader.namespaceUri().isEmpty() && name == u"title")
            item.title = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else if (reader.namespaceUri().isEmpty() && name == u"link")
            item.link = parsedLink(reader.readElementText().trimmed());
        else
            reader.skipCurrentElement();
    }
    return item;
}

} // namespace

QString updateFeedText(const char *source)
{
    return QCoreApplication::translate("UpdateFeed", source);
}

std::optional<QUrl> FeedItem::releasePage() const
{
    for (const QUrl &candidate : {releaseNotesLink, link}) {
        if (candidate.isValid() && candidate.scheme() == u"https" && !candidate.host().isEmpty())
            return candidate;
    }
    return std::nullopt;
}

Result<QList<FeedItem>> parseFeed(const QByteArray &document)
{
    if (document.size() > kMaxFeedBytes)
        return fail(updateFeedText("The update feed is larger than 1 MiB."));

    if (document.trimmed().isEmpty())
        return fail(updateFeedText("The update feed is empty."));

    QXmlStreamReader reader(document);
    QList<FeedItem> items;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(updateFeedText("The update feed declares a document type, which is not accepted."));
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!sawRoot) {
            sawRoot = true;
            if (reader.name() != u"rss" || !reader.namespaceUri().isEmpty())
                return fail(updateFeedText("The update feed is not an RSS feed."));
            continue;
        }
        if (reader.name() == u"item" && reader.namespaceUri().isEmpty()) {
            FeedItem item = readItem(reader);
            if (reader.hasError())
                break;
            if (!item.buildVersion.isEmpty())
                items.append(std::move(item));
        }
    }
    if (reader.hasError()) {
        return fail(updateFeedText("The update feed is not well-formed XML (line %1: %2).")
                        .arg(QString::number(reader.lineNumber()), reader.errorString()));
    }
    if (!sawRoot)
        return fail(updateFeedText("The update feed is not an RSS feed."));
    return items;
}

} // namespace tarnel::updatefeed
