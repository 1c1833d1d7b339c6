#pragma once

#include "base/datetext.h"
#include "model/artefactitem.h"
#include "platform/cancellation.h"
#include "platform/files/filesystem.h"
#include "scan/artefactrules.h"
#include "scan/projectcontextresolver.h"
#include "scan/scanissue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QThreadPool;

namespace tarnel {

class ReadAhead;
struct ListingTask;
struct ListedChild;
struct FoundFolder;

// At most this many threads list folders ahead of a walk by default.
inline constexpr int maxReadAheadThreads = 7;

struct ProjectScannerOptions {
    int maxDepth = 12; // the root is level 0; artefacts are still found one level below
    bool followSymlinks = false;
    bool includeHiddenFolders = false; // hidden artefact folders are found either way
    // Threads that list folders ahead of the walk; -1: one less than the
    // cores, at most maxReadAheadThreads; fewer when the scan's threads have none free. The
    // result is the same for any number.
    int readAheadThreads = -1;
    bool operator==(const ProjectScannerOptions &) const = default;
};

// Walks the scan roots for projects and rebuildable artefact folders. Never
// measures anything and never enters a recognised artefact folder.
class ProjectScanner final {
public:
    struct Progress {
        QString currentPath;
        int directoriesVisited = 0;
        int artefactsFound = 0;
        bool operator==(const Progress &) const = default;
    };

    struct Discovery {
        QList<SharedProject> projects; // in the order first met, shared with their items
        QList<ArtefactItem> artefacts; // in walk order, each path once
        QList<ScanIssue> issues;       // in walk order
    };

    // Called on the walking thread; must not block (the pipeline only queues).
    using ProgressCallback = std::function<void(const Progress &)>;
    // Called on the walking thread for each artefact as it is found, in walk
    // order, so that its measuring can start while the walk goes on; must not
    // block. With several roots, an artefact reported may later leave the
    // discovery's list, when a folder holding an earlier root turns out to be
    // an artefact itself: the list is what counts.
    using ArtefactCallback = std::function<void(const ArtefactItem &)>;

    using Options = ProjectScannerOptions;

    explicit ProjectScanner(Options options = {}, ProjectContextResolver resolver = ProjectContextResolver(),
                            Clock clock = systemClock());

    const Options &options() const { return m_options; }
    const ProjectContextResolver &resolver() const { return m_resolver; }

    // Reports on the first folder, every 64th folder and at the end of each
    // root that could be listed. Tests `cancel` before each root, at each
    // folder and before each entry; a cancelled walk returns what it found.
    // Each folder is listed at most once, however the roots overlap or links
    // (when followed) lead back, so no artefact is listed twice; a root met
    // inside another root is walked where it is met, with a root's depth,
    // and nothing inside a listed artefact folder is listed as well. Every
    // artefact keeps where it really lies (its real place: each root is
    // resolved once, each followed link where it is entered); one whose
    // real place cannot be told is not listed, nor is a link in an
    // artefact's place, nor anything in a Trash (the home Trash known by
    // what it is, under any name). A chosen folder or followed link whose
    // real place cannot be told, and a chosen folder in a Trash, are said in
    // the issues. Helper
    // threads list folders ahead; the walk and its callback stay on the
    // calling thread. Helpers run as jobs on `threads` (null: Qt's global
    // pool).
    Discovery discover(const QStringList &roots, const ProgressCallback &onProgress,
                       const CancellationToken &cancel = CancellationToken::never(), QThreadPool *threads = nullptr,
                       const ArtefactCallback &onArtefact = {}) const;

private:
    struct WalkState;
    struct Folder;
    void walk(ReadAhead &reader, Folder folder, WalkState &state) const;
    // Where a folder reached by a name that may hold a link (a chosen folder,
    // or a link the walk follows) really lies, into `folder.realPath`, looked
    // at before it is entered. False where nothing in it could be listed: it
    // lies in a Trash, or where it lies cannot be told; the scan says why,
    // but of a Trash met on the way. A folder that is not there is entered
    // without a real place, and its listing says so.
    bool reachesRealFolder(const QString &path, bool chosen, Folder &folder, WalkState &state) const;
    // Takes the folder's listing, reports what could not be read of it, and
    // says whether the walk goes into it.
    bool enter(ReadAhead &reader, Folder &folder, WalkState &state) const;
    void listArtefact(const Folder &folder, const ListedChild &child, const SharedProject &project,
                      WalkState &state) const;
    ArtefactItem buildItem(const FoundFolder &found, const ArtefactKind &kind, const SharedProject &project,
                           bool lockfileExists) const;

    Options m_options;
    ProjectContextResolver m_resolver;
    Clock m_clock;
};

} // namespace tarnel
