// A second process for the tests where a user other than the test's own
// scans and cleans, so that the folders' modes bind it as they bind a user
// (the tests run as root, whom no mode stops).
//
//   scan-and-clean HOME_TRASH one-call|folder-by-folder FOLDER...
//       scans the folders for projects' artefacts as the application does,
//       cleans every artefact listed into the Trash (HOME_TRASH the home
//       Trash), as whatever user runs it, and prints a line per item:
//       "moved PATH -> TRASHED" or "stayed PATH: REASON". With
//       folder-by-folder, every way to a real place is opened one folder at
//       a time, as where the system cannot open a whole path in one call.

#include "app/trashcleaner.h"
#include "platform/files/filesystem.h"
#include "platform/trash/trash.h"
#include "scan/projectscanner.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include <unistd.h>

using namespace tarnel;

namespace {

class FolderByFolder final : public platform::PosixFileSystem {
public:
    int openRealFolder(const QByteArray &path, platform::DirectoryHandle &out) const override
    {
        return FileSystem::openRealFolder(path, out);
    }
};

int scanAndClean(int argc, char **argv)
{
    if (argc < 5)
        return 64;
    static const FolderByFolder folderByFolder;
    const platform::FileSystem &fs = std::strcmp(argv[3], "folder-by-folder") == 0 ? folderByFolder
                                                                                   : platform::posixFileSystem();
    platform::TrashEnvironment environment;
    environment.homeTrashPath = QFile::decodeName(argv[2]);
    environment.userId = ::getuid();
    environment.processId = qint64(::getpid());
    const platform::FreedesktopTrash trash(fs, environment);
    const TrashCleaner cleaner(
        fs, [&trash](const QList<platform::TrashRequest> &requests, const platform::TrashMoveGate &mayMove) {
            return trash.moveAllToTrash(requests, mayMove);
        });
    QStringList roots;
    for (int i = 4; i < argc; ++i)
        roots.append(QFile::decodeName(argv[i]));
    const QList<ArtefactItem> items = ProjectScanner().discover(roots, {}).artefacts;
    const auto results = cleaner.cleanItems(items, true, {});
    if (!results)
        return 1;
    for (const CleanItemResult &result : *results) {
        const CleanItemOutcome &outcome = result.outcome;
        const QString line =
            outcome.kind == CleanItemOutcome::Kind::movedToTrash
                ? QStringLiteral("moved %1 -> %2").arg(result.path, outcome.trashPath.value_or(QString()))
                : QStringLiteral("stayed %1: %2").arg(result.path, outcome.text);
        std::puts(line.toUtf8().constData());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "scan-and-clean") == 0)
        return scanAndClean(argc, argv);
    return 64;
}
