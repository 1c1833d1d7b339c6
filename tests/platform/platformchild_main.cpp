// A second process for the tests where another program meets the same files
// as the test process: it does one thing the test asks on its command line
// and stops where the test needs it stopped.
//
//   hold-trash HOME_TRASH PROCESS_ID ITEM...
//       moves the items to the Trash as one batch, its records marked with
//       PROCESS_ID, and waits between its records and its moves: prints
//       "recorded" and goes on once a line arrives on standard input. Prints
//       "moved" or "failed CODE" for each item at the end.
//   save-and-hang PATH anonymous|named
//       saves a file atomically, prints "writing" in the middle of its
//       contents and waits there until it is killed.

#include "platform/filesystem.h"
#include "platform/trash.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstring>

#include <unistd.h>

using namespace tarnel::platform;

namespace {

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int holdTrash(int argc, char **argv)
{
    if (argc < 5)
        return 64;
    TrashEnvironment environment;
    environment.homeTrashPath = QFile::decodeName(argv[2]);
    environment.userId = ::getuid();
    environment.processId = QByteArray(argv[3]).toLongLong();
    QList<TrashRequest> requests;
    for (int i = 4; i < argc; ++i)
        requests.append(TrashRequest{QFile::decodeName(argv[i]), std::nullopt});
    const FreedesktopTrash trash(posixFileSystem(), environment);
    bool waited = false;
    const TrashBatchResults results = trash.moveAllToTrash(requests, [&waited] {
        if (!waited) {
            waited = true;
            say("recorded");
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return false;
        }
        return true;
    });
    for (const auto &result : results) {
        if (result && *result)
            say("moved");
        else
            say(QByteArray("failed " + QByteArray::number(result ? result->error().code : 0)).constData());
    }
    return 0;
}

int saveAndHang(int argc, char **argv)
{
    if (argc < 4)
        return 64;
    const bool anonymous = std::strcmp(argv[3], "anonymous") == 0;
    const PosixFileSystem fs(anonymous ? PosixFileSystem::Temporaries::anonymousWhereAvailable
                                       : PosixFileSystem::Temporaries::named);
    const QByteArray chunk(64 * 1024, 'x');
    return fs.writeAtomicallyStreamed(argv[2], [&chunk](const FileSystem::ContentSink &sink) {
        for (int i = 0; i < 16; ++i) {
            if (int error = sink(chunk.constData(), chunk.size()))
                return error;
        }
        say("writing");
        for (;;)
            ::pause();
        return 0;
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "hold-trash") == 0)
        return holdTrash(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "save-and-hang") == 0)
        return saveAndHang(argc, argv);
    return 64;
}
