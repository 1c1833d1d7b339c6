#pragma once

// How a later start brings the running Tarnel forward: the desktop's
// activation token a start was handed, the one line that carries it over a
// local socket and the answer, both ends of that socket (each says nothing
// to a peer that is not this user), and the window brought forward. Which
// process runs, and where its socket lies, is the one-instance guard's.

#include <QByteArray>
#include <QLocalServer>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <optional>

class QLocalSocket;
class QWidget;

namespace tarnel {

// What the one-instance guard does, and a start's problems, are logged here.
Q_DECLARE_LOGGING_CATEGORY(lcInstance)

// The longest path a socket may have that Qt's local server listens at and
// its socket connects to; a folder that leaves no room for the name cannot
// hold it.
qsizetype longestSocketPath();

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

// Asks whoever listens at `socketPath` to come forward, with this start's
// activation token; whether the running one answered.
bool askToComeForward(const QString &socketPath);

// The running one's end of the socket: answers this user's requests to come
// forward.
class ActivationListener final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActivationListener)
public:
    explicit ActivationListener(QObject *parent = nullptr);

    // Listens at `socketPath`, in place of a socket file left there (only
    // the lock's holder may call it, so such a file is a killed holder's);
    // the system's words for why it cannot.
    std::optional<QString> listen(const QString &socketPath);

Q_SIGNALS:
    // A later start asked this process to come forward, with the desktop's
    // activation token when it had one.
    void activationRequested(const QString &activationToken);

private:
    void answer(QLocalSocket *socket);

    QLocalServer m_server;
};

// Keeps what the desktop's launcher handed this start in its environment.
// Called before the application object exists: Qt's platforms take the
// activation token out of the environment as they start (the X11 one
// DESKTOP_STARTUP_ID, the Wayland one XDG_ACTIVATION_TOKEN), and both
// functions below need it after that.
void rememberLaunchEnvironment();

// Whether a start's problem is also shown in a message box: when it was
// started from the desktop (the launcher handed it a token or named the
// desktop entry) and nobody reads its standard error in a terminal.
bool reportsStartProblemInAWindow();

// The activation token of this start, as a desktop launcher hands it over
// (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11); empty when
// there is none or it is not a plain token.
QString launchActivationToken();

// Shows the window unminimized, raises and activates it; on Wayland the
// token is what lets the compositor give it the focus.
void bringWindowForward(QWidget *window, const QString &activationToken);

} // namespace tarnel
