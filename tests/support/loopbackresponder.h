#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

namespace tarnel::testing {

// An HTTP/1.1 server on 127.0.0.1 that serves canned answers by path, so a
// test can exercise network code without leaving the machine. Paths without
// an answer get 404. Every connection closes after one answer.
class LoopbackResponder final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoopbackResponder)
public:
    struct Answer {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Wait this long after the request before the status line.
        std::chrono::milliseconds delay{0};
        // When set, send the body in pieces of this size, one per interval.
        qsizetype trickleBytes = 0;
        std::chrono::milliseconds trickleInterval{0};
        // Leave Content-Length out (the client reads until the connection closes).
        bool omitContentLength = false;
    };

    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray &name) const;
    };

    explicit LoopbackResponder(QObject *parent = nullptr);
    ~LoopbackResponder() override;

    void setAnswer(const QString &path, Answer answer);
    void setBody(const QString &path, const QByteArray &body, const QByteArray &contentType = "application/xml");
    void setRedirect(const QString &path, const QByteArray &location, int status = 302);

    // http://127.0.0.1:<port><path>
    QUrl url(const QString &path) const;
    quint16 port() const;

    int connectionCount() const { return m_connections; }
    const QList<Request> &requests() const { return m_requests; }
    // Answers whose delay has passed, whether or not the client still waited.
    int answersDue() const { return m_answersDue; }

private:
    void accept();
    void answer(class QTcpSocket *socket, const Request &request);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QList<Request> m_requests;
    int m_connections = 0;
    int m_answersDue = 0;
};

} // namespace tarnel::testing
