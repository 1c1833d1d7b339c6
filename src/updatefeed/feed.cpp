/*
 * Turns the bytes of an update feed into a list of items, or into one message saying why the feed
 * was refused. Size, emptiness and attribute counts are checked on the raw bytes before the XML
 * reader sees them. Then parseFeed pulls tokens through a BoundedReader and hands each item
 * element to readItem, which consumes it up to its end. All of them share one reader and its
 * position. An error raised at any depth stops that reader, the inner functions simply return, and
 * parseFeed reports it after the loop.
 */
#include "updatefeed/feed.h"

#include <QXmlStreamReader>

#include <cstring>

namespace tarnel::updatefeed {

namespace {

QUrl parsedLink(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    // A malformed link becomes an empty one, so it costs the item its link but does not fail the
    // feed.
    return url.isValid() ? url : QUrl();
}

std::optional<QString> optionalText(const QString &value)
{
    const QString trimmed = value.trimmed();
    // Blank counts as absent: an empty channel element puts the item on the default channel, which
    // is open to every installation.
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Bounds that no real feed comes near and that keep a hostile one cheap:
// nesting, elements in the whole document and attributes on one element.
constexpr int kMaxDepth = 32;
constexpr qint64 kMaxElements = 100'000;
constexpr int kMaxAttributes = 64;

QString tooComplexText()
{
    return QStringLiteral("The update feed is too complex to read (nested too deeply, or too many elements or "
                          "attributes).");
}

// The reader takes time quadratic in the attributes of one element before it
// hands the element on, so attributes are counted in the bytes first: each
// "=" outside quotes inside a tag, comments, CDATA sections and processing
// instructions skipped.
bool attributesWithinBounds(const QByteArray &document)
{
    const qsizetype size = document.size();
    const auto skipPast = [&document](qsizetype from, const char *end) {
        const qsizetype found = document.indexOf(end, from);
        // An unterminated section runs to the end of the document and so ends the scan; the XML
        // reader is left to report it.
        return found < 0 ? document.size() : found + qsizetype(std::strlen(end));
    };
    qsizetype i = 0;
    while (i < size) {
        i = document.indexOf('<', i);
        if (i < 0)
            return true;
        const QByteArrayView rest = QByteArrayView(document).sliced(i);
        if (rest.startsWith("<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (rest.startsWith("<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (rest.startsWith("<?")) {
            i = skipPast(i + 2, "?>");
        } else {
            int attributes = 0;
            // Inside quotes neither "=" nor ">" has a meaning, so x="a=b>c" counts as one
            // attribute and does not end the tag.
            char quote = 0;
            for (++i; i < size; ++i) {
                const char c = document[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    // The count starts afresh for each tag: 64 attributes pass and the 65th
                    // refuses the document.
                    if (++attributes > kMaxAttributes)
                        return false;
                } else if (c == '>') {
                    break;
                }
            }
        }
    }
    return true;
}

// Reads tokens one at a time with the bounds above, never recursing: a
// document past them ends with an error of our own.
class BoundedReader {
public:
    explicit BoundedReader(const QByteArray &document) : m_reader(document) {}

    // For looking at the current token and the error state. Advancing must go through next(), or
    // the depth and element counts no longer match the position.
    QXmlStreamReader &reader() { return m_reader; }
    bool exceededBounds() const { return m_exceeded; }

    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++m_depth > kMaxDepth || ++m_elements > kMaxElements || m_reader.attributes().size() > kMaxAttributes) {
                // Kept apart from the reader's own error so that parseFeed can tell a document
                // past the bounds from one that is not well formed.
                m_exceeded = true;
                m_reader.raiseError(tooComplexText());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Only the depth goes down again; m_elements counts the whole document, so many
            // shallow elements reach their limit too.
            --m_depth;
        }
        // After a bound is exceeded this still returns the start element just read. Callers notice
        // on their next atEnd() check, which an error turns true.
        return token;
    }

    // Moves to the next child of the current element: true on its start,
    // false on the current element's end (or an error).
    bool nextChild()
    {
        // Relies on the caller having consumed the previous child up to its end; otherwise a
        // grandchild would be taken for the next child.
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::Invalid)
                return false;
        }
        return false;
    }

    // The text of the current element up to its end. Child elements are an
    // error unless `includeChildren`, when their text is taken too.
    QString elementText(bool includeChildren = false)
    {
        QString text;
        // Counts the open elements, the current one included, so the text is complete when its own
        // end brings this to 0.
        int level = 1;
        while (!m_reader.atEnd()) {
            switch (next()) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                // Text can arrive in pieces, split by a comment for instance, and is joined: "1.2"
                // and ".3" give "1.2.3".
                text += m_reader.text();
                break;
            case QXmlStreamReader::StartElement:
                if (!includeChildren) {
                    // This stops the shared reader, so a child element inside, say, a version
                    // fails the whole feed and not just the item.
                    m_reader.raiseError(QStringLiteral("Expected character data."));
                    return text;
                }
                ++level;
                break;
            case QXmlStreamReader::EndElement:
                if (--level == 0)
                    return text;
                break;
            case QXmlStreamReader::Invalid:
                return text;
            default:
                break;
            }
        }
        return text;
    }

    // Skips to the end of the current element.
    void skipElement()
    {
        int level = 1;
        while (!m_reader.atEnd() && level > 0) {
            // Skipped elements are read through next() as well, so unknown content still counts
            // against the bounds.
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement)
                ++level;
            else if (token == QXmlStreamReader::EndElement)
                --level;
            else if (token == QXmlStreamReader::Invalid)
                return;
        }
    }

private:
    QXmlStreamReader m_reader;
    int m_depth = 0;
    qint64 m_elements = 0;
    bool m_exceeded = false;
};

// Reads the children of one <item>; the reader stands on its start element.
FeedItem readItem(BoundedReader &tokens)
{
    FeedItem item;
    QXmlStreamReader &reader = tokens.reader();
    // Each branch below consumes its child completely, as nextChild() requires. An element that
    // occurs twice overwrites the earlier value, so the last one wins.
    while (tokens.nextChild()) {
        // The update fields count only in the feed's namespace, title and link only without one; a
        // plain "version" element is skipped as unknown.
        const bool ours = reader.namespaceUri() == kFeedNamespace;
        const QString name = reader.name().toString();
        const bool plain = reader.namespaceUri().isEmpty();
        if (ours && name == u"version")
            item.buildVersion = tokens.elementText().trimmed();
        else if (ours && name == u"shortVersion")
            item.displayVersion = tokens.elementText().trimmed();
        else if (ours && name == u"channel")
            item.channel = optionalText(tokens.elementText());
        else if (ours && name == u"minimumSystemVersion")
            item.minimumSystemVersion = optionalText(tokens.elementText());
        else if (ours && name == u"releaseNotesLink")
            item.releaseNotesLink = parsedLink(tokens.elementText().trimmed());
        else if (plain && name == u"title")
            item.title = tokens.elementText(true).trimmed();
        else if (plain && name == u"link")
            item.link = parsedLink(tokens.elementText().trimmed());
        else
            tokens.skipElement();
    }
    return item;
}

} // namespace

std::optional<QUrl> FeedItem::releasePage() const
{
    // The release notes come first and the item's link is the fallback: with notes on http and a
    // link on https, the link is returned.
    for (const QUrl &candidate : {releaseNotesLink, link}) {
        if (candidate.isValid() && candidate.scheme() == u"https" && !candidate.host().isEmpty())
            return candidate;
    }
    return std::nullopt;
}

Result<QList<FeedItem>> parseFeed(const QByteArray &document)
{
    if (document.size() > kMaxFeedBytes)
        return fail(QStringLiteral("The update feed is larger than 1 MiB."));

    if (document.trimmed().isEmpty())
        return fail(QStringLiteral("The update feed is empty."));

    // Has to run before the reader is fed, since the reader's cost arises before it hands out the
    // element whose attributes could be counted.
    if (!attributesWithinBounds(document))
        return fail(tooComplexText());

    BoundedReader tokens(document);
    QXmlStreamReader &reader = tokens.reader();
    QList<FeedItem> items;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = tokens.next();
        // The declaration precedes the root element, so the feed is refused before any item has
        // been read.
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("The update feed declares a document type, which is not accepted."));
        if (token != QXmlStreamReader::StartElement)
            continue;
        // The first start element is the root and is checked once; later ones are looked at only
        // for being items.
        if (!sawRoot) {
            sawRoot = true;
            if (reader.name() != u"rss" || !reader.namespaceUri().isEmpty())
                return fail(QStringLiteral("The update feed is not an RSS feed."));
            continue;
        }
        if (reader.name() == u"item" && reader.namespaceUri().isEmpty()) {
            FeedItem item = readItem(tokens);
            // After an error the item may be half read, so it is dropped and the loop left for the
            // checks below.
            if (reader.hasError())
                break;
            if (!item.buildVersion.isEmpty())
                items.append(std::move(item));
        }
    }
    // Exceeding a bound also raises a reader error, so this test comes first; otherwise the
    // message would call the feed malformed.
    if (tokens.exceededBounds())
        return fail(tooComplexText());
    if (reader.hasError()) {
        return fail(QStringLiteral("The update feed is not well-formed XML (line %1: %2).")
                        .arg(QString::number(reader.lineNumber()), reader.errorString()));
    }
    if (!sawRoot)
        return fail(QStringLiteral("The update feed is not an RSS feed."));
    return items;
}

} // namespace tarnel::updatefeed
