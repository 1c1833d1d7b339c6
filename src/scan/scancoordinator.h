#pragma once

#include "config/ignorerule.h"
#include "config/scansettings.h"
#include "model/scanresult.h"
#include "platform/cancellation.h"
#include "platform/toolpaths.h"
#include "scan/projectscanner.h"
#include "scan/scanissue.h"
#include "scan/sizeengine.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QThreadPool;

namespace tarnel {

// What the scan session shows while a scan runs.
struct ScanProgress {
    QString phase;
    std::optional<QString> currentPath;
    qint64 artefactsFound = 0;
    qint64 measuredBytes = 0;

    bool operator==(const ScanProgress &) const = default;
};

// One update handed to the caller: a progress value or a complete interim
// result of the scan so far.
struct ScanUpdate {
    std::variant<ScanProgress, ScanResult> value;

    const ScanProgress *progress() const { return std::get_if<ScanProgress>(&value); }
    const ScanResult *interimResult() const { return std::get_if<ScanResult>(&value); }
};

struct ScanOutcome {
    ScanResult result;
    QList<ScanIssue> issues; // the issues given to run(), then the walk's
    bool wasCancelled = false;
};

// Where the further sources and the size engine of a scan look. A scan of
// the application uses the defaults; tests and the benchmark point them at
// fixtures.
struct ScanEnvironment {
    // For the developer locations (and the Gradle user home, which the walk
    // leaves to them) and the simulator folders.
    std::optional<QString> homeOverride;
    QString simulatorTool = platform::simulatorToolPath();
    platform::DockerToolPaths dockerPaths = platform::dockerToolPaths();
    // Empty: SizeEngine::scanOptions(). Read as the scan starts: the engine
    // is built, and its cache file read, while discovery walks.
    std::function<SizeEngine::Options()> sizeEngineOptions;
    // The threads the scan runs on, owned by whoever owns the coordinator
    // (see makeScanThreadPool). Null: Qt's global pool, which the application
    // waits for as it ends; good enough for tools and tests.
    QThreadPool *threads = nullptr;
    // Every update reaches the receiver, the scan waiting for one that is
    // behind (see UpdateCallback); for tests and tools that check each step.
    // Off, the receiver gets the latest of each kind and the scan never waits.
    bool deliverEveryUpdate = false;
    // The developer categories this system offers; a category it does not
    // offer is not scanned, whatever the settings say.
    platform::DeveloperCategories developerCategories = platform::platformTables().developerCategories;
};

// Scans block on the file system and on tools for a long time, so the owner
// of the coordinators gives them threads of their own: the one pool every
// part of a scan runs on. The owner cancels its scans before it lets the pool
// go: the pool's destructor waits for them. A scan takes one thread; while
// discovering, its walk takes another, the size engine's run a third (it
// reads the size cache, then measures the folders discovery has found so
// far), and the walk's read-ahead and the engine's walkers share the rest.
// Threads are started as they are needed and kept a while for the next scan.
int scanThreadCount();
std::unique_ptr<QThreadPool> makeScanThreadPool();

// One scan, from roots to a ScanResult: discovery, the enabled further
// sources (developer locations, unavailable simulators, Docker), the ignore
// rules, and the size engine. Gradle's user home is never listed as a
// project's ".gradle" (SystemPathsScanner::gradleUserHome), whether or not
// the developer locations are scanned. A value built once per scan; it
// keeps no state between runs.
class ScanCoordinator final {
public:
    using Environment = ScanEnvironment;

    // Receives each update of a running scan on the context's thread.
    //
    // The scan never waits for its receiver: a progress or interim result
    // that the callback has not taken yet is replaced by the next one of its
    // kind, so a receiver that is behind takes the latest of each (with
    // deliverEveryUpdate, the scan instead runs at most 64 updates ahead and
    // a slow callback slows the scan itself). Keep the callback O(1): store
    // the latest progress and the latest interim result, each replacing the
    // one before, and leave heavier work to a coalescing timer.
    //
    // An interim result's item list is shared with the scan, which writes
    // the next measurements into a list once the receiver has let go of it.
    // Keep no older interim result: while older ones are held the scan has
    // no list to write and leaves interim results out (with
    // deliverEveryUpdate it copies every item instead). Never modify the one
    // you keep in place (that copies every item on the receiver's thread);
    // read it, or replace it whole.
    using UpdateCallback = std::function<void(const ScanUpdate &)>;

    // `settings` chooses the further sources (scanXcode … scanDocker) among
    // those the environment's system offers; the walk's own settings are
    // already in `scanner`.
    ScanCoordinator(ProjectScanner scanner, ScanSettings settings, QList<IgnoreRule> ignoreRules,
                    Environment environment = Environment());

    const ProjectScanner &scanner() const { return m_scanner; }
    // The settings as the scan acts on them (see offeredScanSettings).
    const ScanSettings &settings() const { return m_settings; }
    const QList<IgnoreRule> &ignoreRules() const { return m_ignoreRules; }

    // Starts the scan on a worker thread and returns at once. Every update
    // reaches `onUpdate` on `context`'s thread, in order, one at a time;
    // updates stop when `context` is destroyed. The future ends with the
    // outcome after the last update was handed on.
    //
    // Cancelling `cancellation` stops the scan at the next directory, source
    // or item (and kills a running docker or xcrun); the outcome then says
    // wasCancelled and no further update is delivered. The worker never waits
    // on `context`'s thread once cancelled, so cancelling and then waiting
    // for the future on that thread cannot deadlock. Waiting there without
    // cancelling can: the scan paces itself by the updates its receiver has
    // taken, so that thread must keep its event loop running.
    QFuture<ScanOutcome> run(const QStringList &roots, const QList<ScanIssue> &issues, QObject *context,
                             UpdateCallback onUpdate, CancellationToken cancellation = CancellationToken()) const;

    // The items no rule matches, in order.
    QList<ArtefactItem> applyIgnoreRules(QList<ArtefactItem> items) const;

    // Totals by the totals rule; the project count over the given projects
    // and the projects of the items.
    static ScanResult buildResult(const QList<SharedProject> &projects, const QList<ArtefactItem> &items,
                                  qint64 measuredBytes);

    // Items in order, without those at or below a path already kept, and
    // without earlier kept items that a later one contains: one folder's
    // bytes are never listed twice, and a clean never meets a folder that an
    // earlier move already took away.
    static QList<ArtefactItem> withoutOverlaps(const QList<ArtefactItem> &items);

private:
    class Run;

    ProjectScanner m_scanner;
    ScanSettings m_settings;
    QList<IgnoreRule> m_ignoreRules;
    Environment m_environment;
};

} // namespace tarnel
