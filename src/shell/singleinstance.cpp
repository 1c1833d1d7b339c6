#include "shell/singleinstance.h"

#include "base/digest.h"
#include "platform/files/datafolder.h"
#include "platform/files/files.h"
#include "platform/locks/peeruser.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnel {

// Warnings show; QT_LOGGING_RULES="tarnel.instance.info=true" shows the rest.
Q_LOGGING_CATEGORY(lcInstance, "tarnel.instance", QtWarningMsg)

struct HolderRecord {
    qint64 processId = 0;
    QString socketFolder;                // where it listens
    std::optional<QString> notListening; // why it listens nowhere
};

namespace {

constexpr qsizetype maxMessageLength = 1024;
constexpr qsizetype maxTokenLength = 512;
constexpr int answerTimeoutMs = 3000;

LockFileFinding lockFileFinding(const QString &lockPath, const platform::FileError &error)
{
    using Kind = LockFileFinding::Kind;
    const platform::FileResult<platform::FileStatus> found = platform::Files().status(lockPath, false);
    if (!found)
        return {
            Kind::cannotBeMade, {}, platform::fileErrorText(error.code), QFileInfo(lockPath).absolutePath(), error.code};
    switch (found->type) {
    case platform::EntryType::symlink:
        return {Kind::link, {}, {}, {}, 0};
    case platform::EntryType::directory:
        return {Kind::folder, {}, {}, {}, 0};
    case platform::EntryType::regular:
        break;
    case platform::EntryType::other:
    case platform::EntryType::unknown:
        return {Kind::notARegularFile, {}, {}, {}, 0};
    }
    if (found->ownerId != ::geteuid()) {
        const std::optional<QString> owner = platform::userName(found->ownerId);
        return {Kind::anotherUsersFile, owner ? *owner : unnamedUserText(found->ownerId), {}, {}, 0};
    }
    return {Kind::unopenable, {}, platform::fileErrorText(error.code), QFileInfo(lockPath).absolutePath(), error.code};
}

// A folder an environment variable names, when it names one: the XDG Base
// Directory rules count a relative path as no path at all, since it would
// mean another folder for every working folder a start is made from.
QString absoluteFolderOf(const char *variable)
{
    const QString folder = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : QString();
}

bool processExists(qint64 processId)
{
    if (processId <= 0 || processId > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(processId), 0) == 0 || errno == EPERM;
}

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

// What the running one writes into its lock file for later starts: its
// process on the first line and, once it has tried to listen, where it
// listens or why it listens nowhere. Which process runs is the flock's
// alone; these words spare a later start configured otherwise (another
// temporary folder, no runtime folder) a search that finds nothing, and
// every later start a wait for an answer that cannot come.
constexpr char listeningKey[] = "listening\t";
constexpr char notListeningKey[] = "not listening\t";
// Room for reasons that name two folders at the longest path there is.
constexpr qint64 maxRecordBytes = 64 * 1024;

std::optional<HolderRecord> holderRecordOf(const QByteArray &contents)
{
    const qsizetype firstLineEnd = contents.indexOf('\n');
    bool isNumber = false;
    HolderRecord record;
    record.processId = contents.left(firstLineEnd).trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    // A folder's name, and so a reason, may hold line breaks of its own: the
    // value runs to the line break that ends the file, and a file cut short
    // by a write still under way says nothing more than the process.
    const QByteArray rest = firstLineEnd < 0 ? QByteArray() : contents.mid(firstLineEnd + 1);
    if (!rest.endsWith('\n'))
        return record;
    if (rest.startsWith(listeningKey))
        record.socketFolder = QFile::decodeName(rest.chopped(1).mid(qsizetype(std::strlen(listeningKey))));
    else if (rest.startsWith(notListeningKey))
        record.notListening = QString::fromUtf8(rest.chopped(1).mid(qsizetype(std::strlen(notListeningKey))));
    return record;
}

} // namespace

InstanceNames instanceNamesFor(const QString &dataFolder, const QString &runtimeFolder, const QString &temporaryFolder,
                               uint userId)
{
    // Sixteen hex digits keep the path well inside a socket address's 108
    // bytes and still tell data folders apart.
    InstanceNames names;
    names.lockFile = dataFolder + QStringLiteral("/instance.lock");
    names.socketName = QStringLiteral("tarnel-") + sha256Hex(dataFolder.toUtf8()).left(16);
    // The runtime folder is the user's alone by its definition; the
    // temporary folder is everyone's, so the socket goes into a folder of
    // the user's own there.
    if (!runtimeFolder.isEmpty())
        names.socketFolders << runtimeFolder;
    names.socketFolders << QStringLiteral("%1/tarnel-%2").arg(temporaryFolder, QString::number(userId));
    return names;
}

InstanceNames currentInstanceNames()
{
    // The variables themselves, not Qt's locations: its runtime location
    // makes a folder of its own choosing when the variable is unset, and its
    // temporary folder takes a relative TMPDIR against the working folder
    // (and is empty when that is missing).
    const QString temporaryFolder = absoluteFolderOf("TMPDIR");
    return instanceNamesFor(QDir::cleanPath(platform::dataFolderPath()), absoluteFolderOf("XDG_RUNTIME_DIR"),
                            temporaryFolder.isEmpty() ? QStringLiteral("/tmp") : temporaryFolder,
                            static_cast<uint>(::geteuid()));
}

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

SingleInstance::SingleInstance(InstanceNames names, QObject *parent) : QObject(parent), m_names(std::move(names))
{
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
    m_problem.clear();
    if (!QDir().mkpath(QFileInfo(m_names.lockFile).absolutePath())) {
        qCWarning(lcInstance, "Cannot create %s; running without the one-instance lock",
                  qPrintable(QFileInfo(m_names.lockFile).absolutePath()));
        return InstanceClaim::unguarded;
    }
    const QDeadlineTimer deadline(patience);
    bool waiting = false;
    for (;;) {
        platform::FileResult<platform::FileLock> lock = platform::FileLock::acquire(m_names.lockFile,
                                                                                    std::chrono::milliseconds(0));
        if (lock) {
            m_lock.emplace(std::move(*lock));
            // Only for the words of a later start (the lock is the flock), so
            // a file that takes no writing (read-only, but this user's) is no
            // reason not to run.
            if (!m_lock->writeContents(QByteArray::number(qint64(::getpid())) + '\n'))
                qCInfo(lcInstance, "Cannot write this process's id into %s", qPrintable(m_names.lockFile));
            return InstanceClaim::running;
        }
        if (lock.error().code != EWOULDBLOCK) {
            m_problem = unusableLockText(m_names.lockFile, lockFileFinding(m_names.lockFile, lock.error()));
            return InstanceClaim::unusableLock;
        }
        // Only a live holder's words count: a new holder has the lock a
        // moment before it has replaced those of the one before it.
        const std::optional<HolderRecord> holder = liveHolder();
        if (holder && holder->notListening) {
            m_problem = notListeningHolderText(holder->processId, *holder->notListening);
            return InstanceClaim::unreachable;
        }
        switch (askHolderToComeForward(holder ? holder->socketFolder : QString())) {
        case Asked::answered:
            return InstanceClaim::handedOver;
        case Asked::noPrivateFolder:
            return InstanceClaim::unreachable;
        case Asked::noAnswer:
            break;
        }
        if (deadline.hasExpired()) {
            m_problem = unansweredText(holderProcessId());
            return InstanceClaim::unanswered;
        }
        if (!waiting) {
            waiting = true;
            qCInfo(lcInstance, "%s is held, and its holder has not answered yet; asking again for up to %lld ms",
                   qPrintable(m_names.lockFile), qint64(patience.count()));
        }
        QThread::msleep(100);
    }
}

SingleInstance::Asked SingleInstance::askHolderToComeForward(const QString &holdersFolder)
{
    QStringList folders = m_names.socketFolders;
    if (!holdersFolder.isEmpty() && !folders.contains(holdersFolder))
        folders.prepend(holdersFolder);
    QList<SocketFolderFinding> findings;
    bool mayListenSomewhere = false;
    for (const QString &folder : std::as_const(folders)) {
        const SocketFolderFinding finding = platform::checkSocketFolder(folder, m_names.socketName, uint(::geteuid()),
                                                                        longestSocketPath());
        findings << finding;
        // A missing folder is one the holder may still make; one that cannot
        // be made is not, for the holder is this user too.
        mayListenSomewhere = mayListenSomewhere || finding.kind == SocketFolderFinding::Kind::missing;
        if (finding.kind != SocketFolderFinding::Kind::usable)
            continue;
        mayListenSomewhere = true;
        if (askThrough(m_names.socketPath(folder)))
            return Asked::answered;
    }
    if (mayListenSomewhere)
        return Asked::noAnswer;
    m_problem = unreachableText(holderProcessId(), findings);
    return Asked::noPrivateFolder;
}

bool SingleInstance::askThrough(const QString &socketPath)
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

bool SingleInstance::listen()
{
    QList<SocketFolderFinding> findings;
    for (const QString &folder : std::as_const(m_names.socketFolders)) {
        SocketFolderFinding finding = platform::makeSocketFolder(folder, m_names.socketName, uint(::geteuid()),
                                                                 longestSocketPath());
        if (finding.kind == SocketFolderFinding::Kind::usable) {
            // This process holds the lock, so a socket file left at the name
            // belongs to a holder that was killed.
            const QString path = m_names.socketPath(folder);
            QLocalServer::removeServer(path);
            if (m_server.listen(path)) {
                qCInfo(lcInstance, "Listening for later starts at %s", qPrintable(path));
                tellLaterStarts(listeningKey + QFile::encodeName(folder));
                return true;
            }
            finding.kind = SocketFolderFinding::Kind::listenRefused;
            finding.systemError = whyNoSocketCouldListen(m_server.errorString());
        }
        findings << finding;
    }
    qCWarning(lcInstance, "%s", qPrintable(notListeningText(findings)));
    tellLaterStarts(notListeningKey + socketFolderReasons(findings).toUtf8());
    return false;
}

void SingleInstance::tellLaterStarts(const QByteArray &line)
{
    // A lock file that takes no writing leaves later starts to search and
    // wait, as for a holder that has not said where it listens yet.
    if (m_lock && !m_lock->writeContents(QByteArray::number(qint64(::getpid())) + '\n' + line + '\n'))
        qCInfo(lcInstance, "Cannot tell later starts in %s where this process listens", qPrintable(m_names.lockFile));
}

std::optional<HolderRecord> SingleInstance::liveHolder() const
{
    std::optional<HolderRecord> record = holderRecordOf(platform::lockFileContents(m_names.lockFile, maxRecordBytes));
    if (!record || !processExists(record->processId))
        return std::nullopt;
    return record;
}

std::optional<qint64> SingleInstance::holderProcessId() const
{
    const std::optional<HolderRecord> holder = liveHolder();
    return holder ? std::optional<qint64>(holder->processId) : std::nullopt;
}

void SingleInstance::answer(QLocalSocket *socket)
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
