#include "shell/singleinstance.h"

#include "base/digest.h"
#include "platform/datafolder.h"
#include "platform/peeruser.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include <unistd.h>

namespace tarnel {

namespace {

// What the guard does is logged under "tarnel.instance"; warnings show,
// QT_LOGGING_RULES="tarnel.instance.info=true" shows the rest.
Q_LOGGING_CATEGORY(lcInstance, "tarnel.instance", QtWarningMsg)

constexpr qsizetype maxMessageLength = 1024;
constexpr qsizetype maxTokenLength = 512;
constexpr int answerTimeoutMs = 3000;

} // namespace

InstanceNames instanceNamesFor(const QString &dataFolder, const QString &runtimeFolder, const QString &temporaryFolder,
                               uint userId)
{
    // Sixteen hex digits keep the path well inside a socket address's 108
    // bytes and still tell data folders apart.
    const QString digest = sha256Hex(dataFolder.toUtf8()).left(16);
    InstanceNames names;
    names.lockFile = dataFolder + QStringLiteral("/instance.lock");
    names.serverName = runtimeFolder.isEmpty()
                           ? QStringLiteral("%1/tarnel-%2-%3").arg(temporaryFolder, QString::number(userId), digest)
                           : QStringLiteral("%1/tarnel-%2").arg(runtimeFolder, digest);
    return names;
}

InstanceNames currentInstanceNames()
{
    return instanceNamesFor(QDir::cleanPath(platform::dataFolderPath()),
                            QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                            QDir::cleanPath(QDir::tempPath()), static_cast<uint>(::getuid()));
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

QString launchActivationToken()
{
    for (const char *name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(name);
        if (isPlainActivationToken(token))
            return token;
    }
    return {};
}

SingleInstance::SingleInstance(InstanceNames names, QObject *parent)
    : QObject(parent)
    , m_names(std::move(names))
    , m_lock(m_names.lockFile)
{
    // Held for the whole run: by age alone a lock is never stale. A killed
    // holder's lock is still taken over, since its process is gone (and its
    // flock with it).
    m_lock.setStaleLockTime(0);
    // The socket file is readable and writable by this user only.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            answer(socket);
    });
}

SingleInstance::~SingleInstance() = default;

InstanceClaim SingleInstance::claim(std::chrono::milliseconds patience)
{
    if (!QDir().mkpath(QFileInfo(m_names.lockFile).absolutePath())) {
        qCWarning(lcInstance, "Cannot create %s; running without the one-instance lock",
                  qPrintable(QFileInfo(m_names.lockFile).absolutePath()));
        return InstanceClaim::unguarded;
    }
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (m_lock.tryLock(0))
            return InstanceClaim::running;
        if (m_lock.error() != QLockFile::LockFailedError) {
            qCWarning(lcInstance, "Cannot take %s; running without the one-instance lock",
                      qPrintable(m_names.lockFile));
            return InstanceClaim::unguarded;
        }
        if (askHolderToComeForward())
            return InstanceClaim::handedOver;
        if (removeUnreadableLock())
            continue;
        if (deadline.hasExpired())
            return InstanceClaim::unanswered;
        QThread::msleep(100);
    }
}

bool SingleInstance::askHolderToComeForward()
{
    QLocalSocket socket;
    socket.connectToServer(m_names.serverName);
    if (!socket.waitForConnected(1000))
        return false;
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

bool SingleInstance::listen()
{
    // This process holds the lock, so a socket file left at the name belongs
    // to a holder that was killed.
    QLocalServer::removeServer(m_names.serverName);
    if (!m_server.listen(m_names.serverName)) {
        qCWarning(lcInstance, "Cannot listen at %s: %s", qPrintable(m_names.serverName),
                  qPrintable(m_server.errorString()));
        return false;
    }
    qCInfo(lcInstance, "Listening for later starts at %s", qPrintable(m_names.serverName));
    return true;
}

bool SingleInstance::removeUnreadableLock()
{
    // A lock file without its holder's record (a crash between its creation
    // and the write) is never stale to QLockFile, whose staleness needs the
    // record once age is off. The file is removed only when old enough that
    // its creator cannot still be writing it, and QLockFile removes it only
    // when no live process holds its flock.
    qint64 pid = 0;
    QString host, application;
    if (m_lock.getLockInfo(&pid, &host, &application))
        return false;
    const QDateTime modified = QFileInfo(m_names.lockFile).lastModified();
    if (!modified.isValid() || modified.secsTo(QDateTime::currentDateTime()) < 5)
        return false;
    return m_lock.removeStaleLockFile();
}

qint64 SingleInstance::holderProcessId() const
{
    qint64 pid = 0;
    QString host, application;
    return m_lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}

void SingleInstance::answer(QLocalSocket *socket)
{
    socket->setParent(this);
    // Only this user's own processes may bring the window forward.
    const std::optional<uid_t> peer = platform::peerUserId(static_cast<int>(socket->socketDescriptor()));
    if (!peer || *peer != ::getuid()) {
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
            socket->abort();
            return;
        }
        socket->write(activationAnswer);
        socket->flush();
        socket->disconnectFromServer();
        qCInfo(lcInstance, "Brought forward by a later start");
        Q_EMIT activationRequested(*token);
    });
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
