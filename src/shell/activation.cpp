#include "shell/activation.h"

#include "platform/files/files.h"
#include "platform/locks/peeruser.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnel {

// Warnings show; QT_LOGGING_RULES="tarnel.instance.info=true" shows the rest.
Q_LOGGING_CATEGORY(lcInstance, "tarnel.instance", QtWarningMsg)

namespace {

constexpr qsizetype maxMessageLength = 1024;
constexpr qsizetype maxTokenLength = 512;
constexpr int answerTimeoutMs = 3000;

// Qt words the errors it has no words of its own for (a file system out of
// room, a folder at the socket's name) as "Unknown error <errno>": the
// system's words for that errno say what happened.
QString whyNoSocketCouldListen(const QString &qtWords)
{
    static const QLatin1StringView unknown("Unknown error ");
    const qsizetype at = qtWords.lastIndexOf(unknown);
    bool isNumber = false;
    const int code = at < 0 ? 0 : qtWords.mid(at + unknown.size()).toInt(&isNumber);
    return isNumber && code > 0 ? platform::fileErrorText(code) : qtWords;
}

} // namespace

qsizetype longestSocketPath()
{
    // Qt's local server and socket keep room in the address for a leading
    // zero wherever the system has abstract socket names (Linux), also for a
    // path, besides the terminating zero.
#if defined(Q_OS_LINUX)
    return qsizetype(sizeof(sockaddr_un::sun_path)) - 2;
#else
    return qsizetype(sizeof(sockaddr_un::sun_path)) - 1;
#endif
}

QByteArray activationMessage(const QString &activationToken)
{
    const QString token = isPlainActivationToken(activationToken) ? activationToken : QString();
    return QByteArrayLiteral("activate\t") + token.toLatin1() + '\n';
}

std::optional<QString> activationTokenOf(const QByteArray &line)
{
    static const QByteArray prefix = QByteArrayLiteral("activate\t");
    if (!line.startsWith(prefix) || !line.endsWith('\n') || line.size() > maxMessageLength)
        return std::nullopt;
    const QByteArray token = line.mid(prefix.size(), line.size() - prefix.size() - 1);
    const QString text = QString::fromLatin1(token);
    if (!token.isEmpty() && !isPlainActivationToken(text))
        return std::nullopt;
    return text;
}

bool isPlainActivationToken(const QString &token)
{
    if (token.isEmpty() || token.size() > maxTokenLength)
        return false;
    return std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

namespace {

constexpr const char *launchVariables[] = {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID", "GIO_LAUNCHED_DESKTOP_FILE"};

// The launch variables as rememberLaunchEnvironment found them; until it is
// called, as the environment holds them now.
std::optional<QHash<QByteArray, QString>> &rememberedLaunchEnvironment()
{
    static std::optional<QHash<QByteArray, QString>> remembered;
    return remembered;
}

QString launchVariable(const char *name)
{
    const auto &remembered = rememberedLaunchEnvironment();
    return remembered ? remembered->value(QByteArray(name)) : qEnvironmentVariable(name);
}

} // namespace

void rememberLaunchEnvironment()
{
    QHash<QByteArray, QString> found;
    for (const char *name : launchVariables)
        found.insert(QByteArray(name), qEnvironmentVariable(name));
    rememberedLaunchEnvironment() = std::move(found);
}

QString launchActivationToken()
{
    for (const char *name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = launchVariable(name);
        if (isPlainActivationToken(token))
            return token;
    }
    return {};
}

bool askToComeForward(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(1000))
        return false;
    // Nothing is said to a listener that is not this user's: whoever else
    // listens there could swallow the request and answer it falsely.
    const std::optional<uid_t> listener = platform::peerUserId(static_cast<int>(socket.socketDescriptor()));
    if (!listener || *listener != ::geteuid()) {
        qCWarning(lcInstance, "Did not ask the listener at %s: it is not this user's", qPrintable(socketPath));
        socket.abort();
        return false;
    }
    socket.write(activationMessage(launchActivationToken()));
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return false;
    QByteArray answer;
    const QDeadlineTimer deadline(answerTimeoutMs);
    while (!answer.endsWith('\n') && answer.size() < maxMessageLength && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    return answer == QByteArray(activationAnswer);
}

ActivationListener::ActivationListener(QObject *parent) : QObject(parent)
{
    // The socket file is readable and writable by this user only.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            answer(socket);
    });
}

std::optional<QString> ActivationListener::listen(const QString &socketPath)
{
    QLocalServer::removeServer(socketPath);
    if (m_server.listen(socketPath))
        return std::nullopt;
    return whyNoSocketCouldListen(m_server.errorString());
}

void ActivationListener::answer(QLocalSocket *socket)
{
    socket->setParent(this);
    // Only this user's own processes may bring the window forward.
    const std::optional<uid_t> peer = platform::peerUserId(static_cast<int>(socket->socketDescriptor()));
    if (!peer || *peer != ::geteuid()) {
        qCWarning(lcInstance, "Refused an activation from another user");
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A peer that connects and says nothing is dropped after a while.
    QTimer::singleShot(answerTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maxMessageLength)
                socket->abort();
            return;
        }
        const std::optional<QString> token = activationTokenOf(socket->readLine(maxMessageLength + 1));
        if (!token) {
            qCInfo(lcInstance, "Refused a request that is not an activation");
            socket->abort();
            return;
        }
        socket->write(activationAnswer);
        socket->flush();
        socket->disconnectFromServer();
        qCInfo(lcInstance, "Brought forward by a later start (activation token: %s)",
               token->isEmpty() ? "none" : qPrintable(*token));
        Q_EMIT activationRequested(*token);
    });
}

bool reportsStartProblemInAWindow()
{
    if (::isatty(STDERR_FILENO))
        return false;
    for (const char *name : launchVariables) {
        if (!launchVariable(name).isEmpty())
            return true;
    }
    return false;
}

void bringWindowForward(QWidget *window, const QString &activationToken)
{
    if (!window)
        return;
    // Qt's Wayland platform reads the token when the window asks to be
    // activated.
    if (isPlainActivationToken(activationToken))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toLatin1());
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace tarnel
