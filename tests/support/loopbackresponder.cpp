/*
 * Reads each connection up to the end of the request headers, records the request and replies from
 * a table keyed by path. accept() wires up each socket, its readyRead handler parses and calls
 * answer(), and a timer there sends the reply, whole or through sendTrickle. Everything runs on
 * the event loop of the responder's thread, so a test that blocks that thread gets no reply.
 */
#include "support/loopbackresponder.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace tarnel::testing {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Sends one piece, then schedules itself for the rest. A body of 10 bytes in pieces of 4 goes out
// as 4, 4 and 2; a fourth turn finds nothing left and closes, one interval after the last bytes.
// The piece size must be above zero, or the rest would never shrink.
void sendTrickle(QPointer<QTcpSocket> socket, QByteArray rest, qsizetype piece, std::chrono::milliseconds interval)
{
    if (!socket)
        return;
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(piece));
    rest.remove(0, piece);
    QTimer::singleShot(interval, socket,
                       [socket, rest, piece, interval] { sendTrickle(socket, rest, piece, interval); });
}

} // namespace

// The first match wins. An absent header and an empty one both give an empty array.
QByteArray LoopbackResponder::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

LoopbackResponder::LoopbackResponder(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("LoopbackResponder: cannot listen on 127.0.0.1");
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackResponder::accept);
}

LoopbackResponder::~LoopbackResponder() = default;

void LoopbackResponder::setAnswer(const QString &path, Answer answer)
{
    m_answers.insert(path, std::move(answer));
}

void LoopbackResponder::setBody(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    Answer answer;
    answer.body = body;
    answer.headers = {{"Content-Type", contentType}};
    setAnswer(path, std::move(answer));
}

void LoopbackResponder::setRedirect(const QString &path, const QByteArray &location, int status)
{
    Answer answer;
    answer.status = status;
    answer.headers = {{"Location", location}};
    setAnswer(path, std::move(answer));
}

QUrl LoopbackResponder::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(QString::number(port()), path));
}

quint16 LoopbackResponder::port() const
{
    return m_server.serverPort();
}

void LoopbackResponder::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Headers may arrive over several reads, so each connection keeps its own buffer, owned by
        // the handler's capture.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            // Bytes after the blank line, such as a request body, are dropped here and not
            // recorded.
            buffer->clear();
            Request request;
            // value() gives an empty array for a missing part, so a malformed request line yields
            // an empty method or target instead of an out-of-range access.
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // Skips lines without a colon or with nothing before it. Only the first colon
                // splits, so "Host: a:80" gives "Host" and "a:80".
                if (colon > 0)
                    request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            m_requests.append(request);
            // One request per connection: later bytes on this socket must not be parsed as
            // another.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            answer(socket, request);
        });
    }
}

void LoopbackResponder::answer(QTcpSocket *socket, const Request &request)
{
    // The query is cut off for the lookup: "/feed?page=2" is answered as "/feed", while the
    // recorded target keeps it.
    const QString path = QString::fromUtf8(
        request.target.left(request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?')));
    const Answer answer = m_answers.value(path, Answer{404, {}, "not found", {}, 0, {}, false});
    QPointer<QTcpSocket> guarded(socket);
    // The answer is captured by value, so a setAnswer during the delay affects only later
    // requests. The timer belongs to this, not to the socket, so answersDue() rises even when the
    // client has gone.
    QTimer::singleShot(answer.delay, this, [this, guarded, answer] {
        ++m_answersDue;
        if (!guarded)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status)
                          + "\r\nConnection: close\r\n";
        for (const auto &[name, value] : answer.headers)
            head += name + ": " + value + "\r\n";
        if (!answer.omitContentLength)
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        head += "\r\n";
        guarded->write(head);
        if (answer.trickleBytes > 0) {
            sendTrickle(guarded, answer.body, answer.trickleBytes, answer.trickleInterval);
            return;
        }
        guarded->write(answer.body);
        // Qt sends pending bytes before it closes, so the body is not cut short.
        guarded->disconnectFromHost();
    });
}

} // namespace tarnel::testing
