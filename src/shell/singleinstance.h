#pragma once

// One running Tarnel per user and data folder. Two processes over one data
// folder would each own stores over the same files, and each save would undo
// the other's changes, so a later start hands over to the running one:
//
//   a lock file in the data folder (flock)        decides who runs; the kernel
//                                                 lets it go when its holder
//                                                 dies, so a killed run leaves
//                                                 nothing held
//   a local socket in a folder of this user's     carries "bring your window
//   alone (the runtime folder, else one made in   forward" from a later start
//   the temporary folder)                         to the running one; each
//                                                 side checks the other's user
//
// A later start asks, gets the running one's answer and exits with status 0
// without having written anything. What goes over the socket, and both its
// ends, are shell/activation.h's.

#include "shell/activation.h"
#include "shell/instancetexts.h"

#include "platform/files/filesystem.h"
#include "platform/locks/filelock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tarnel {

struct InstanceNames {
    QString lockFile;          // inside the data folder
    QStringList socketFolders; // where the running one may listen, the first usable one first
    QString socketName;        // the socket's name inside that folder

    QString socketPath(const QString &folder) const { return folder + QLatin1Char('/') + socketName; }
    bool operator==(const InstanceNames &) const = default;
};

// The names for a data folder: the socket lies in the runtime folder, or in a
// folder of the user's own made in `temporaryFolder`; its name carries a
// digest of the data folder, so two data folders (as tests use) never meet.
InstanceNames instanceNamesFor(const QString &dataFolder, const QString &runtimeFolder, const QString &temporaryFolder,
                               uint userId);

// The names for this process's data folder and user.
InstanceNames currentInstanceNames();

// What a start found.
enum class InstanceClaim {
    running,      // this process holds the lock and runs
    handedOver,   // another process runs and was asked to come forward
    unanswered,   // another process holds the lock but did not answer
    unreachable,  // another process holds the lock, and it listens nowhere or no private folder reaches it
    unusableLock, // the lock cannot be taken, for what stands at its place or the file system it is on
    noDataFolder, // the data folder, where the lock belongs, cannot be made
};

// What the running one tells later starts in its lock file.
struct HolderRecord;

class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    // `fileSystem` makes the data folder.
    explicit SingleInstance(InstanceNames names, const platform::FileSystem &fileSystem = platform::posixFileSystem(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the process that holds it to come forward.
    // While the holder is still starting (the lock taken, the socket not yet
    // listening) or going away, this asks again until `patience` is spent.
    InstanceClaim claim(std::chrono::milliseconds patience = std::chrono::seconds(10));

    // What to tell the user after a claim that neither runs nor hands over.
    const QString &problem() const { return m_problem; }

    // Starts answering later starts, in the first folder that is this user's
    // alone (made when missing); only after claim() gave `running`.
    bool listen();

    // The process that holds the lock, as the lock file says, when the
    // kernel says that process holds the lock.
    std::optional<qint64> holderProcessId() const;

    const InstanceNames &names() const { return m_names; }

Q_SIGNALS:
    // A later start asked this process to come forward, with the desktop's
    // activation token when it had one.
    void activationRequested(const QString &activationToken);

private:
    enum class Asked { answered, noAnswer, noPrivateFolder };
    // Asks through `holdersFolder` (where the holder said it listens) first,
    // then through this start's own folders.
    Asked askHolderToComeForward(const QString &holdersFolder);
    void tellLaterStarts(const QByteArray &line);
    std::optional<HolderRecord> liveHolder() const;

    InstanceNames m_names;
    const platform::FileSystem &m_fileSystem;
    std::optional<platform::FileLock> m_lock;
    ActivationListener m_listener;
    QString m_problem;
};

} // namespace tarnel
