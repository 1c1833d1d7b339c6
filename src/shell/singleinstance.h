#pragma once

// One running Tarnel per user and data folder. Two processes over one data
// folder would each own stores over the same files, and each save would undo
// the other's changes, so a later start hands over to the running one:
//
//   a lock file in the data folder (QLockFile)    decides who runs; a lock
//                                                 left by a killed process is
//                                                 taken over
//   a local socket in the runtime folder          carries "bring your window
//   (per data folder, this user only)             forward" from a later start
//                                                 to the running one
//
// A later start asks, gets the running one's answer and exits with status 0
// without having written anything.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QLocalSocket;
class QWidget;

namespace tarnel {

struct InstanceNames {
    QString lockFile;   // inside the data folder
    QString serverName; // an absolute socket path

    bool operator==(const InstanceNames &) const = default;
};

// The names for a data folder: the socket lies in the runtime folder, or in
// `temporaryFolder` under a name that carries the user id when the system
// names no runtime folder; its name carries a digest of the data folder, so
// two data folders (as tests use) never meet.
InstanceNames instanceNamesFor(const QString &dataFolder, const QString &runtimeFolder, const QString &temporaryFolder,
                               uint userId);

// The names for this process's data folder and user.
InstanceNames currentInstanceNames();

// What a start found.
enum class InstanceClaim {
    running,    // this process holds the lock and runs
    handedOver, // another process runs and was asked to come forward
    unanswered, // another process holds the lock but did not answer
    unguarded,  // the lock could not be taken or read at all; runs without it
};

// What a later start sends: one line of "activate", a tab and the desktop's
// activation token (empty without one), and what the running one answers.
QByteArray activationMessage(const QString &activationToken);
inline constexpr char activationAnswer[] = "activated\n";
// The token of a received line; nothing when the line is not an activation
// message or its token is not a plain token.
std::optional<QString> activationTokenOf(const QByteArray &line);
// Desktop activation tokens are short printable ASCII without spaces; what
// else arrives is not passed on to the desktop.
bool isPlainActivationToken(const QString &token);

class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    explicit SingleInstance(InstanceNames names, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the process that holds it to come forward.
    // While the holder is still starting (the lock taken, the socket not yet
    // listening) or going away, this asks again until `patience` is spent.
    InstanceClaim claim(std::chrono::milliseconds patience = std::chrono::seconds(10));

    // Starts answering later starts; only after claim() gave `running`.
    bool listen();

    // The process that holds the lock, as its lock file says (0 when unknown).
    qint64 holderProcessId() const;

    const InstanceNames &names() const { return m_names; }

Q_SIGNALS:
    // A later start asked this process to come forward, with the desktop's
    // activation token when it had one.
    void activationRequested(const QString &activationToken);

private:
    bool askHolderToComeForward();
    bool removeUnreadableLock();
    void answer(QLocalSocket *socket);

    InstanceNames m_names;
    QLockFile m_lock;
    QLocalServer m_server;
};

// The activation token of this start, as a desktop launcher hands it over
// (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11); empty when
// there is none or it is not a plain token.
QString launchActivationToken();

// Shows the window unminimized, raises and activates it; on Wayland the
// token is what lets the compositor give it the focus.
void bringWindowForward(QWidget *window, const QString &activationToken);

} // namespace tarnel
