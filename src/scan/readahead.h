#pragma once

#include "platform/cancellation.h"
#include "platform/files/filesystem.h"
#include "scan/artefactrules.h"
#include "scan/projectscanner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThreadPool;

namespace tarnel {

// --- What discovery does with one entry -------------------------------------

enum class EntryAction : quint8 {
    readType,            // the listing gave no type: read the entry's status, then ask again
    followLink,          // a link that is followed: read its target's status, then ask again
    skipNotFolder,       // files, devices, sockets: never artefacts
    skipLink,            // a link that is not followed (or leads nowhere, or stands in an artefact's place)
    skipUndecodableName, // the name does not survive decoding, so no path can name it
    artefact,            // a recognised artefact folder: listed, never entered
    skipNeverDescend,    // .git, DerivedData and the like
    skipHidden,          // a hidden folder while hidden folders are not entered
    descend,             // a folder the walk enters (depth allowing, see entersAt)
};

// One entry as the listing gives it. After followLink, `type` is the
// target's and `throughLink` is set.
struct ListedEntry {
    QByteArrayView name;
    platform::EntryType type = platform::EntryType::unknown;
    bool throughLink = false;
};

struct EntryClass {
    EntryAction action = EntryAction::skipNotFolder;
    std::optional<ArtefactKind> kind; // for artefact
    bool operator==(const EntryClass &) const = default;
};

// Decides from the name and type alone; reads nothing. `folderName` is the
// last component of the listed folder (some rules look at the parent).
// Artefact rules come before the never-descend and hidden tests, so hidden
// artefact folders (.venv, .next) are found even when hidden folders are not
// entered.
EntryClass classifyEntry(const ListedEntry &entry, QByteArrayView folderName, const ProjectScannerOptions &options);

// Whether a folder classified `descend` below a folder at `depth` is entered.
inline bool entersAt(int depth, const ProjectScannerOptions &options)
{
    return depth + 1 <= options.maxDepth;
}

// --- One folder's listing -----------------------------------------------------

// A folder below the listed one that discovery acts on: an artefact or one
// to descend into. Everything else is dropped while listing.
struct ListedChild {
    QByteArray name;
    bool throughLink = false;
    std::optional<ArtefactKind> kind; // set: an artefact, else a folder to descend into
    bool statusRead = false;          // for an artefact
    platform::FileStatus status;
};

// Everything the walk needs from one folder, read in one go so that it can be
// read ahead on another thread.
struct FolderListing {
    platform::DirectoryHandle handle; // open until the walk leaves the folder
    int error = 0;                    // of opening or listing
    bool skipped = false;             // the scan was cancelled before or while it was listed
    std::optional<platform::FileStatus> self;
    QStringList markers;
    QStringList lockfiles; // listed lockfile names that exist
    bool holdsGit = false;
    bool podfileLockExists = false;
    std::vector<ListedChild> children;    // in listing order
    QList<QByteArray> undecodableFolders; // left out: their names do not survive decoding
};

// A folder to list, by the walk or ahead of it.
struct ListingTask {
    enum class State { pending, running, done, abandoned };

    ListingTask() { s_alive.fetch_add(1, std::memory_order_relaxed); }
    ~ListingTask() { s_alive.fetch_sub(1, std::memory_order_relaxed); }
    ListingTask(const ListingTask &) = delete;
    ListingTask &operator=(const ListingTask &) = delete;

    State state = State::pending; // guarded by the scheduler's mutex
    bool readAhead = false;       // listed by a helper and not yet taken
    bool released = false;
    const platform::DirectoryHandle *parent = nullptr; // null: opened by its path, following a link
    QByteArray path;
    QByteArray name;
    int depth = 0; // as far as the lister knows; the walk may give a nested root a fresh depth
    FolderListing listing;
    // One per child, for the children to be entered: made by whoever lists
    // this folder, or by the walk when the lister could not know.
    std::vector<std::shared_ptr<ListingTask>> childTasks;

    static std::shared_ptr<ListingTask> make(const platform::DirectoryHandle *parent, QByteArray path, QByteArray name,
                                             int depth);

    // How many tasks exist in the process. A walk lets go of each subtree it
    // is done with, so it holds the folders on its way down and those beside
    // them, not every folder of the tree.
    static qsizetype alive() { return s_alive.load(std::memory_order_relaxed); }

private:
    inline static std::atomic<qsizetype> s_alive{0};
};

// Opens and lists one folder into its task's listing: its entries through
// classifyEntry, its project markers and lockfiles, and, when asked for or
// when it is a project, its own status (asked for and not read, its error
// is the listing's). The cancellation is tested at every
// entry, so a folder of hundreds of thousands of entries does not hold a
// cancelled scan; a listing cut short is marked skipped.
void listFolder(const platform::FileSystem &fs, const ProjectScannerOptions &options, bool wantIdentity,
                ListingTask &task, const CancellationToken &cancel = CancellationToken::never());

// --- The scheduler ------------------------------------------------------------

// The walk stays on its own thread, in order; what costs time is listing
// folders, so helpers on the scan's threads list ahead, deeper and deeper,
// the folders the walk will enter while it works through the ones before.
// The walk lists a folder itself when no helper has started on it. Links are
// never listed ahead, so a link loop cannot run away from the walk.
//
// Helpers take the newest folder first (the first child of the deepest folder
// listed, which is what the walk reaches next), and stop while too many
// listings wait for the walk: each holds a descriptor open. That order and
// that bound are why this is not a plain queue.
class ReadAhead final {
public:
    // Helpers run as jobs on `threads` (none when it is null), as many as it
    // has free threads for, up to options.readAheadThreads; the result is the
    // same for any number.
    ReadAhead(const platform::FileSystem &fs, const ProjectScannerOptions &options, bool wantIdentity,
              const CancellationToken &cancel, QThreadPool *threads);
    ~ReadAhead(); // stops the helpers and waits for them to return
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    int helperCount() const { return m_helpers; }

    // Tasks the walk made itself; it lists the first one at once.
    void offer(const std::vector<std::shared_ptr<ListingTask>> &tasks);

    // The task's listing, listed now unless a helper has.
    ListingTask &take(ListingTask &task);

    // The walk is done with the folder (or never got to it). Everything read
    // ahead below it is released too; a helper still listing is waited for,
    // and only then are the descriptors closed.
    void release(ListingTask &task);

    // Whether the walk enters `child` of a folder at `depth`.
    bool entersChild(const ListedChild &child, int depth) const { return !child.kind && entersAt(depth, m_options); }

private:
    void push(const std::vector<std::shared_ptr<ListingTask>> &tasks, size_t skipFirst);
    void waitWhileRunning(std::unique_lock<std::mutex> &lock, ListingTask &task);
    void settle(ListingTask &task);
    void helperLoop();
    void list(ListingTask &task, bool byWalk);

    const platform::FileSystem &m_fs;
    const ProjectScannerOptions m_options;
    const bool m_wantIdentity;
    const CancellationToken m_cancel;

    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_taskDone;
    std::condition_variable m_helperReturned;
    std::vector<std::shared_ptr<ListingTask>> m_stack;
    int m_listedAhead = 0;
    bool m_walkWaits = false;
    bool m_stopping = false;
    int m_helpers = 0;        // started
    int m_helpersRunning = 0; // not yet returned
};

} // namespace tarnel
