#include "shell/singleinstance.h"

#include "base/digest.h"
#include "platform/files/datafolder.h"
#include "platform/files/userfolders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <optional>

#include <unistd.h>

namespace tarnel {

struct HolderRecord {
    qint64 processId = 0;
    QString socketFolder;                // where it listens
    std::optional<QString> notListening; // why it listens nowhere
    bool holdsTheLock = false;           // the kernel says its process holds the flock
};

namespace {

bool processExists(qint64 processId)
{
    if (processId <= 0 || processId > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(processId), 0) == 0 || errno == EPERM;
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

// The process a start may name as the running Tarnel.
std::optional<qint64> namedProcess(const std::optional<HolderRecord> &holder)
{
    return holder && holder->holdsTheLock ? std::optional<qint64>(holder->processId) : std::nullopt;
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
    const QString temporaryFolder = platform::absoluteFolderOf("TMPDIR");
    return instanceNamesFor(QDir::cleanPath(platform::dataFolderPath()), platform::absoluteFolderOf("XDG_RUNTIME_DIR"),
                            temporaryFolder.isEmpty() ? QStringLiteral("/tmp") : temporaryFolder,
                            static_cast<uint>(::geteuid()));
}

SingleInstance::SingleInstance(InstanceNames names, const platform::FileSystem &fileSystem, QObject *parent)
    : QObject(parent)
    , m_names(std::move(names))
    , m_fileSystem(fileSystem)
{
    connect(&m_listener, &ActivationListener::activationRequested, this, &SingleInstance::activationRequested);
}

SingleInstance::~SingleInstance() = default;

InstanceClaim SingleInstance::claim(std::chrono::milliseconds patience)
{
    m_problem.clear();
    // Without its folder there is no lock, and a start that ran without one
    // would run beside any other start that did.
    const QString dataFolder = QFileInfo(m_names.lockFile).absolutePath();
    if (const std::optional<platform::DataFolderRefusal> refused = platform::makeDataFolder(dataFolder, m_fileSystem)) {
        m_problem = dataFolderText(dataFolder, *refused);
        return InstanceClaim::noDataFolder;
    }
    const QDeadlineTimer deadline(patience);
    bool waiting = false;
    for (;;) {
        Result<platform::FileLock, platform::FileLockRefusal> lock = platform::FileLock::acquire(m_names.lockFile);
        if (lock) {
            m_lock.emplace(std::move(*lock));
            // Only for the words of a later start (the lock is the flock), so
            // a file that takes no writing (read-only, but this user's) is no
            // reason not to run.
            if (!m_lock->writeContents(QByteArray::number(qint64(::getpid())) + '\n'))
                qCInfo(lcInstance, "Cannot write this process's id into %s", qPrintable(m_names.lockFile));
            return InstanceClaim::running;
        }
        if (lock.error().kind != platform::FileLockRefusal::Kind::held) {
            m_problem = unusableLockText(m_names.lockFile, lock.error());
            return InstanceClaim::unusableLock;
        }
        // Only a live holder's words count: a new holder has the lock a
        // moment before it has replaced those of the one before it.
        const std::optional<HolderRecord> holder = liveHolder();
        if (holder && holder->notListening) {
            m_problem = notListeningHolderText(namedProcess(holder), *holder->notListening);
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
        if (askToComeForward(m_names.socketPath(folder)))
            return Asked::answered;
    }
    if (mayListenSomewhere)
        return Asked::noAnswer;
    m_problem = unreachableText(holderProcessId(), findings);
    return Asked::noPrivateFolder;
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
            const std::optional<QString> refused = m_listener.listen(path);
            if (!refused) {
                // Said once later starts can read where: whoever waits for
                // this line finds the lock file as it stays.
                tellLaterStarts(listeningKey + QFile::encodeName(folder));
                qCInfo(lcInstance, "Listening for later starts at %s", qPrintable(path));
                return true;
            }
            finding.kind = SocketFolderFinding::Kind::listenRefused;
            finding.systemError = *refused;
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
    if (!record)
        return std::nullopt;
    // Anyone may write a process's number into the file, and a gone holder's
    // number may belong to another process by now: the words count only
    // where the kernel says that process holds the flock. Where the system
    // does not say, they count while their process lives, but the process
    // is not named.
    const std::optional<QList<qint64>> holders = platform::flockHolders(m_names.lockFile);
    record->holdsTheLock = holders && holders->contains(record->processId);
    if (holders ? !record->holdsTheLock : !processExists(record->processId))
        return std::nullopt;
    return record;
}

std::optional<qint64> SingleInstance::holderProcessId() const
{
    return namedProcess(liveHolder());
}

} // namespace tarnel
