// The other end of the one-instance socket in the tests, as another process
// (and, run as a second user, another user's process) would be:
//
//   listen PATH
//       listens at PATH and answers every caller "activated" after whatever
//       it sent, as a stranger who swallows the request would; prints
//       "listening", then "received N" for each caller.
//   send PATH nothing|garbage|activate
//       connects and sends nothing, a line that is no request, or an
//       activation; prints "unconnected", or what came back ("answer TEXT")
//       and "closed" once the other end closed, or "open" when it kept the
//       connection open for 10 seconds without a word.
//   hold PATH
//       takes the flock of the lock file at PATH and writes its process
//       into it, as a running Tarnel does; prints "holding", then keeps it
//       until killed.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void say(const std::string &line)
{
    std::fputs((line + '\n').c_str(), stdout);
    std::fflush(stdout);
}

bool addressOf(const char *path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path);
    return true;
}

// Everything the other end sends until it closes, or until `waitMs` passes
// without a byte; `closed` says which.
std::string readUntilClosed(int fd, int waitMs, bool &closed)
{
    std::string received;
    closed = false;
    for (;;) {
        pollfd wanted{fd, POLLIN, 0};
        if (::poll(&wanted, 1, waitMs) <= 0)
            return received;
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            closed = true;
            return received;
        }
        received.append(buffer, size_t(got));
    }
}

int listenAt(const char *path)
{
    sockaddr_un address;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || !addressOf(path, address) || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, 8) != 0)
        return 1;
    say("listening");
    for (;;) {
        const int caller = ::accept(fd, nullptr, nullptr);
        if (caller < 0)
            continue;
        bool closed = false;
        const std::string received = readUntilClosed(caller, 1000, closed);
        say("received " + std::to_string(received.size()));
        const char answer[] = "activated\n";
        [[maybe_unused]] const ssize_t written = ::write(caller, answer, sizeof answer - 1);
        ::close(caller);
    }
}

int sendTo(const char *path, const std::string &what)
{
    sockaddr_un address;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || !addressOf(path, address)
        || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        say("unconnected");
        return 0;
    }
    std::string message;
    if (what == "garbage")
        message = "quit now\n";
    else if (what == "activate")
        message = "activate\t\n";
    if (!message.empty() && ::write(fd, message.data(), message.size()) != ssize_t(message.size())) {
        say("closed");
        return 0;
    }
    bool closed = false;
    const std::string answer = readUntilClosed(fd, 10000, closed);
    if (!answer.empty())
        say("answer " + answer.substr(0, answer.find('\n')));
    say(closed ? "closed" : "open");
    return 0;
}

int hold(const char *path)
{
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return 1;
    const std::string line = std::to_string(::getpid()) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::write(fd, line.data(), line.size()) != ssize_t(line.size()))
        return 1;
    say("holding");
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char **argv)
{
    // A listener that refuses a caller closes at once, maybe before the
    // caller's first write: that write then fails, which is the answer,
    // where the signal would end the caller before it could say "closed".
    std::signal(SIGPIPE, SIG_IGN);
    if (argc == 3 && std::strcmp(argv[1], "listen") == 0)
        return listenAt(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "send") == 0)
        return sendTo(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0)
        return hold(argv[2]);
    return 64;
}
