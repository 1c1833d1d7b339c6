// The process ends as soon as the application object is destroyed, before
// the object's later `destroyed` listeners (Qt's host-name lookup pool, which
// waits for a lookup in flight) can hold it. A child process destroys its
// application with such a listener behind the hook; the parent checks the
// child's exit code and that the listener never ran.

#include "shell/application.h"

#include <QApplication>

#include <cstdio>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void runChild(int argc, char **argv, int reportFd)
{
    static int exitCode = 0;
    auto app = std::make_unique<QApplication>(argc, argv);
    tarnel::endProcessWhenApplicationGoes(*app, &exitCode);
    // Stands for a listener that would wait: it reports that it ran.
    QObject::connect(
        app.get(), &QObject::destroyed, app.get(),
        [reportFd] {
            const char ran = 'x';
            (void)::write(reportFd, &ran, 1);
        },
        Qt::DirectConnection);
    exitCode = 7;
    app.reset();
    std::_Exit(1); // the hook did not end the process
}

} // namespace

int main(int argc, char **argv)
{
    int report[2];
    if (::pipe(report) != 0)
        return 2;
    const pid_t child = ::fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        ::close(report[0]);
        runChild(argc, argv, report[1]);
    }
    ::close(report[1]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return 2;
    char ran = 0;
    const bool listenerRan = ::read(report[0], &ran, 1) == 1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 7) {
        std::fprintf(stderr, "the child ended with status %d, not with exit code 7\n", status);
        return 1;
    }
    if (listenerRan) {
        std::fputs("a later listener of the application's destruction ran\n", stderr);
        return 1;
    }
    return 0;
}
