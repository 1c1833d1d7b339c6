#include "scan/scancoordinator.h"

#include "support/fakeexecutable.h"
#include "support/fakehome.h"
#include "support/faultyfilesystem.h"
#include "support/scratchmount.h"
#include "support/treebuilder.h"
#include "support/waituntil.h"
#include "support/walkonlysettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

struct Collected {
    QList<ScanUpdate> updates;
    ScanOutcome outcome;

    QList<ScanProgress> progress() const
    {
        QList<ScanProgress> list;
        for (const ScanUpdate &update : updates) {
            if (update.progress())
                list.append(*update.progress());
        }
        return list;
    }
    QList<ScanResult> interimResults() const
    {
        QList<ScanResult> list;
        for (const ScanUpdate &update : updates) {
            if (update.interimResult())
                list.append(*update.interimResult());
        }
        return list;
    }
    // "p" for a progress value and "r" for an interim result, in order.
    QString shape() const
    {
        QString text;
        for (const ScanUpdate &update : updates)
            text += update.progress() ? QLatin1Char('p') : QLatin1Char('r');
        return text;
    }
};

void drainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs a scan the way the session does: updates arrive on this (the GUI)
// thread while its event loop runs.
Collected runToEnd(const ScanCoordinator &coordinator, const QStringList &roots, const QList<ScanIssue> &issues = {},
                   CancellationToken token = CancellationToken(),
                   const std::function<void(const ScanUpdate &)> &onEach = {})
{
    Collected collected;
    QObject context;
    QFuture<ScanOutcome> future = coordinator.run(
        roots, issues, &context,
        [&](const ScanUpdate &update) {
            collected.updates.append(update);
            if (onEach)
                onEach(update);
        },
        token);
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(future.isFinished());
    future.waitForFinished();
    drainEvents();
    collected.outcome = future.result();
    return collected;
}

const QByteArray dockerDf = "{\"Type\":\"Images\",\"TotalCount\":\"4\",\"Reclaimable\":\"1.5kB (10%)\"}\n"
                            "{\"Type\":\"Local Volumes\",\"Reclaimable\":\"500B\"}\n";

class ScanCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_tree.folder(QStringLiteral("app"))
            .file(QStringLiteral("app/package.json"), QByteArray("{}"))
            .file(QStringLiteral("app/node_modules/a/index.js"), 40000)
            .file(QStringLiteral("lib/Cargo.toml"), QByteArray("[package]"))
            .file(QStringLiteral("lib/target/debug/app"), 80000)
            .file(QStringLiteral("site/package.json"), QByteArray("{}"))
            .file(QStringLiteral("site/dist/main.js"), 4000);
    }

    ScanEnvironment environment(MeasureFunction measure = {}) const
    {
        ScanEnvironment environment;
        environment.homeOverride = m_home.root();
        environment.threads = m_threads.get();
        // These tests follow every step; the scan's own hand-off of only the
        // latest is tested on its own.
        environment.deliverEveryUpdate = true;
        environment.simulatorTool = m_tools.filePath(QStringLiteral("xcrun"));
        environment.dockerPaths = platform::DockerToolPaths{{m_tools.filePath(QStringLiteral("docker"))}, QString()};
        // The fake home plays a Mac's (Library/Developer, xcrun), so the scans
        // offer every category; the Linux table is tested on its own.
        environment.developerCategories = platform::macTables().developerCategories;
        const QString cacheFile = m_tools.filePath(QStringLiteral("size-cache.json"));
        environment.sizeEngineOptions = [measure, cacheFile] {
            SizeEngine::Options options;
            options.maxConcurrent = 8;
            options.cacheFile = cacheFile;
            options.measure = measure;
            return options;
        };
        return environment;
    }

    ScanCoordinator coordinator(ScanSettings options = walkOnlySettings(), QList<IgnoreRule> rules = {},
                                MeasureFunction measure = {}) const
    {
        return ScanCoordinator(ProjectScanner(), options, std::move(rules), environment(std::move(measure)));
    }

    void installDocker(const QByteArray &df = dockerDf) const
    {
        writeFakeExecutable(m_tools.filePath(QStringLiteral("docker")),
                            {{QStringLiteral("version --format {{.Server.Version}}"), printing("24.0\n")},
                             {QStringLiteral("system df --format {{json .}}"), printing(df)}});
    }

    static const ArtefactItem *find(const QList<ArtefactItem> &items, const QString &path)
    {
        for (const ArtefactItem &item : items) {
            if (item.path == path)
                return &item;
        }
        return nullptr;
    }

    TreeBuilder m_tree;
    TreeBuilder m_home;
    QTemporaryDir m_tools;
    // Last, so it is drained before the trees the scans walk go.
    std::unique_ptr<QThreadPool> m_threads = makeScanThreadPool();
};

// Opening one folder waits until the scan is cancelled.
class StallingFileSystem final : public platform::PosixFileSystem {
public:
    StallingFileSystem(const QString &folder, CancellationToken token)
        : m_folder(folder.toUtf8())
        , m_token(std::move(token))
    {
    }
    int openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                        platform::DirectoryHandle &out) const override
    {
        stallAt(platform::childPath(parent.path, name));
        return PosixFileSystem::openDirectoryAt(parent, name, out);
    }
    int openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const override
    {
        stallAt(path);
        return PosixFileSystem::openDirectory(path, out);
    }

private:
    void stallAt(const QByteArray &path) const
    {
        if (path == m_folder) {
            EXPECT_TRUE(waitUntil([this] { return m_token.isCancelled(); }));
        }
    }
    QByteArray m_folder;
    CancellationToken m_token;
};

ScanIssue givenIssue()
{
    return ScanIssue{QUuid::createUuid(), QStringLiteral("/gone"), ScanIssue::Kind::bookmarkAccess,
                     QStringLiteral("The folder could not be opened.")};
}

} // namespace

TEST_F(ScanCoordinatorTest, EndToEndUpdatesComeInOrderAndDockerIsNeverMeasured)
{
    installDocker();
    ScanSettings options = walkOnlySettings();
    options.scanDocker = true;
    const ScanIssue issue = givenIssue();
    const Collected run = runToEnd(coordinator(options), {m_tree.root()}, {issue});

    // Discovery progress first, then the start of measuring and the first
    // interim result, a progress and a result per item, and a last progress.
    const QString shape = run.shape();
    const qsizetype discoveryCount = shape.indexOf(QLatin1Char('r')) - 1;
    ASSERT_GE(discoveryCount, 1);
    EXPECT_EQ(shape, QString(discoveryCount, QLatin1Char('p')) + QStringLiteral("pr") + QStringLiteral("prprpr")
                         + QStringLiteral("p"));

    const QList<ScanProgress> progress = run.progress();
    for (qsizetype i = 0; i < discoveryCount; ++i) {
        EXPECT_EQ(progress.at(i).phase, QStringLiteral("Discovering projects\u2026"));
        EXPECT_TRUE(progress.at(i).currentPath.has_value());
        EXPECT_EQ(progress.at(i).measuredBytes, 0);
    }
    EXPECT_EQ(progress.at(discoveryCount - 1).artefactsFound, 3);
    const QList<ScanProgress> measuring = progress.mid(discoveryCount);
    ASSERT_EQ(measuring.size(), 5);
    EXPECT_EQ(measuring.first(), (ScanProgress{QStringLiteral("Measuring artefacts\u2026"), std::nullopt, 5, 0}));

    // Docker's bytes: in every interim result, never in the progress while
    // measuring, and in the last progress.
    const qint64 dockerBytes = 1500 + 500;
    const QList<ScanResult> interim = run.interimResults();
    ASSERT_EQ(interim.size(), 4);
    EXPECT_EQ(interim.first().measuredBytes, dockerBytes);
    EXPECT_EQ(interim.first().artefacts.size(), 5);
    for (qsizetype i = 1; i < interim.size(); ++i) {
        EXPECT_EQ(interim.at(i).measuredBytes, measuring.at(i).measuredBytes + dockerBytes);
        // Each interim result is a value of its own: the i-th shows exactly
        // i measured items even though later ones were measured since.
        qsizetype measuredItems = 0;
        for (const ArtefactItem &item : interim.at(i).artefacts)
            measuredItems += item.measurementStatus == MeasurementStatus::calculated && !item.isDockerObject();
        EXPECT_EQ(measuredItems, i);
        EXPECT_EQ(interim.at(i).safeBytes, ScanTotals::of(interim.at(i).artefacts).safeBytes);
        EXPECT_EQ(interim.at(i).reviewBytes, ScanTotals::of(interim.at(i).artefacts).reviewBytes);
    }
    EXPECT_EQ(interim.first().protectedBytes, 500);

    const ScanOutcome &outcome = run.outcome;
    EXPECT_FALSE(outcome.wasCancelled);
    ASSERT_FALSE(outcome.issues.isEmpty());
    EXPECT_EQ(outcome.issues.first(), issue);
    const ScanResult &result = outcome.result;
    ASSERT_EQ(result.artefacts.size(), 5);
    EXPECT_EQ(result.artefacts.at(3).path, QStringLiteral("docker://local/images"));
    EXPECT_EQ(result.artefacts.at(4).path, QStringLiteral("docker://local/volumes"));
    qint64 diskBytes = 0;
    for (const ArtefactItem &item : result.artefacts.mid(0, 3)) {
        EXPECT_EQ(item.measurementStatus, MeasurementStatus::calculated) << item.path.toStdString();
        ASSERT_TRUE(item.sizeBytes.has_value());
        EXPECT_GT(*item.sizeBytes, 0);
        diskBytes += *item.sizeBytes;
    }
    EXPECT_EQ(result.measuredBytes, diskBytes + dockerBytes);
    EXPECT_EQ(measuring.last().measuredBytes, diskBytes + dockerBytes);
    EXPECT_EQ(measuring.at(3).measuredBytes, diskBytes);
    EXPECT_EQ(result.totalProjectCount, 3);
    EXPECT_EQ(result.projects.size(), 3);
    EXPECT_EQ(result.totals(), ScanTotals::of(result.artefacts));
}

TEST_F(ScanCoordinatorTest, NoRootsAndNoSourcesGiveAnEmptyCompleteScan)
{
    const Collected run = runToEnd(coordinator(), {});
    EXPECT_EQ(run.shape(), QStringLiteral("prp"));
    const ScanProgress empty{QStringLiteral("Measuring artefacts\u2026"), std::nullopt, 0, 0};
    EXPECT_EQ(run.progress(), (QList<ScanProgress>{empty, empty}));
    EXPECT_TRUE(run.interimResults().first().artefacts.isEmpty());
    EXPECT_FALSE(run.outcome.wasCancelled);
    EXPECT_TRUE(run.outcome.result.artefacts.isEmpty());
    EXPECT_EQ(run.outcome.result.measuredBytes, 0);
}

TEST_F(ScanCoordinatorTest, DockerMissingOrFailingAddsNothing)
{
    ScanSettings options = walkOnlySettings();
    options.scanDocker = true;
    // No docker at all.
    EXPECT_EQ(runToEnd(coordinator(options), {m_tree.root()}).outcome.result.artefacts.size(), 3);

    // The daemon does not answer: version fails.
    writeFakeExecutable(m_tools.filePath(QStringLiteral("docker")), printing("", 1));
    EXPECT_EQ(runToEnd(coordinator(options), {m_tree.root()}).outcome.result.artefacts.size(), 3);

    // Output that is not UTF-8.
    installDocker(QByteArray("{\"Type\":\"Images\",\"Reclaimable\":\"1GB\"}\n\xff\xfe"));
    EXPECT_EQ(runToEnd(coordinator(options), {m_tree.root()}).outcome.result.artefacts.size(), 3);
}

TEST_F(ScanCoordinatorTest, IgnoredArtefactLeavesItsProjectCounted)
{
    const QList<IgnoreRule> rules = {IgnoreRule(IgnoreRule::Kind::artefactType, QStringLiteral("rustTarget")),
                                     IgnoreRule(IgnoreRule::Kind::pathPattern, QStringLiteral("images"))};
    installDocker();
    ScanSettings options = walkOnlySettings();
    options.scanDocker = true;
    const ScanResult result = runToEnd(coordinator(options, rules), {m_tree.root()}).outcome.result;
    EXPECT_EQ(find(result.artefacts, m_tree.path(QStringLiteral("lib/target"))), nullptr);
    EXPECT_EQ(find(result.artefacts, QStringLiteral("docker://local/images")), nullptr);
    EXPECT_NE(find(result.artefacts, QStringLiteral("docker://local/volumes")), nullptr);
    EXPECT_EQ(result.artefacts.size(), 3);
    EXPECT_EQ(result.projects.size(), 3);
    EXPECT_EQ(result.totalProjectCount, 3);
}

TEST_F(ScanCoordinatorTest, OverlappingRootsAndLocationsListEachFolderOnce)
{
    // A root at the home folder finds a node_modules in Yarn's cache (a
    // Mac's, as the fixture's home plays one); the developer locations then
    // add the cache, which holds it.
    m_home.file(QStringLiteral("Library/Caches/Yarn/v6/npm-left-pad-1.3.0/node_modules/left-pad/index.js"), 30000)
        .file(QStringLiteral(".npm/_cacache/index"), 2000)
        .file(QStringLiteral("app/package.json"), QByteArray("{}"))
        .file(QStringLiteral("app/node_modules/x.js"), 1000);
    ScanSettings options = walkOnlySettings();
    options.scanPackageManagerCaches = true;
    const Collected run = runToEnd(coordinator(options), {m_home.root(), m_home.path(QStringLiteral("app"))});
    const ScanResult &result = run.outcome.result;

    QStringList paths;
    for (const ArtefactItem &item : result.artefacts) {
        paths.append(item.path);
        EXPECT_EQ(item.measurementStatus, MeasurementStatus::calculated) << item.path.toStdString();
    }
    // Discovery's items in walk order, then the developer locations.
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths.first(), m_home.path(QStringLiteral("app/node_modules")));
    paths.sort();
    EXPECT_EQ(paths.join(QLatin1Char('\n')).toStdString(),
              (QStringList{m_home.path(QStringLiteral(".npm")), m_home.path(QStringLiteral("Library/Caches/Yarn")),
                           m_home.path(QStringLiteral("app/node_modules"))})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(run.progress().last().artefactsFound, 3);
    EXPECT_EQ(result.safeBytes + result.reviewBytes + result.protectedBytes, result.measuredBytes);
}

// With the home folder chosen, Gradle's user home was listed as a project's
// ".gradle" ("Gradle build", rebuilt on the next build), though it holds the
// user's gradle.properties, init scripts and the wrapper's JDKs, which no
// build makes again; and the "Gradle cache" row for its caches was dropped as
// lying inside it. Under any name the walk meets it by, it is left to that
// row; a project's own ".gradle" is still listed.
TEST_F(ScanCoordinatorTest, TheGradleUserHomeUnderAnyNameIsNoProjectsGradleAndKeepsItsCacheRow)
{
    FakeHome fake;
    TreeBuilder tree;
    tree.file(QStringLiteral("users/me/build.gradle"), QByteArray("//"))
        .file(QStringLiteral("users/me/.gradle/gradle.properties"), QByteArray("signing.password=secret\n"))
        .file(QStringLiteral("users/me/.gradle/caches/modules-2/files-2.1/lib.jar"), 3000)
        .file(QStringLiteral("users/me/proj/settings.gradle"), QByteArray("//"))
        .file(QStringLiteral("users/me/proj/.gradle/8.5/checksums.bin"), 1000)
        .symlink(QStringLiteral("homelink"), tree.path(QStringLiteral("users/me")))
        .symlink(QStringLiteral("linkedhome"), tree.path(QStringLiteral("users/me")))
        .folder(QStringLiteral("shared/me"));
    const std::unique_ptr<ScratchMount> bound = ScratchMount::bindOver(tree.path(QStringLiteral("shared/me")),
                                                                       tree.path(QStringLiteral("users/me")));
    const struct {
        const char *what;
        const char *home; // HOME
        const char *root; // the folder chosen
        const char *projectGradle;
        const char *gradleCache;
    } cases[] = {
        {"the home chosen", "users/me", "users/me", "users/me/proj/.gradle", "users/me/.gradle/caches"},
        {"a folder above the home chosen", "users/me", "users", "users/me/proj/.gradle", "users/me/.gradle/caches"},
        {"the home chosen through a link", "users/me", "homelink", "homelink/proj/.gradle", "users/me/.gradle/caches"},
        {"a home that is itself a link", "linkedhome", "users/me", "users/me/proj/.gradle",
         "linkedhome/.gradle/caches"},
        {"the home bound under a chosen folder", "users/me", "shared", "shared/me/proj/.gradle",
         "users/me/.gradle/caches"},
    };
    ScanSettings options = walkOnlySettings();
    options.scanPackageManagerCaches = true;
    // The user's own home, as the application scans it.
    ScanEnvironment users = environment();
    users.homeOverride = std::nullopt;
    for (const auto &c : cases) {
        // Only where something can be mounted (as root, outside some containers).
        if (!bound && QByteArrayView(c.root) == "shared")
            continue;
        fake.setVariable("HOME", QFile::encodeName(tree.path(QString::fromUtf8(c.home))));
        for (const bool hidden : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (hidden ? ", hidden folders on" : ", hidden folders off"));
            const ScanCoordinator scan(ProjectScanner(ProjectScanner::Options{.includeHiddenFolders = hidden}), options,
                                       {}, users);
            const ScanResult result = runToEnd(scan, {tree.path(QString::fromUtf8(c.root))}).outcome.result;
            QStringList listed;
            for (const ArtefactItem &item : result.artefacts)
                listed.append(item.displayName + QStringLiteral(": ") + item.path);
            listed.sort();
            EXPECT_EQ(listed.join(QLatin1Char('\n')).toStdString(),
                      (QStringList{QStringLiteral("Gradle build: ") + tree.path(QString::fromUtf8(c.projectGradle)),
                                   QStringLiteral("Gradle cache: ") + tree.path(QString::fromUtf8(c.gradleCache))})
                          .join(QLatin1Char('\n'))
                          .toStdString());
        }
    }
}

TEST(ScanOverlaps, LaterItemsInsideOrAroundKeptOnesAreDropped)
{
    // "shown=>real" for an item the scan found behind a link.
    auto item = [](const QString &text) {
        ArtefactItem i;
        i.path = text.section(QStringLiteral("=>"), 0, 0);
        if (text.contains(QStringLiteral("=>")))
            i.realPlace = RealPlace{text.section(QStringLiteral("=>"), 1), {}};
        return i;
    };
    struct Case {
        const char *name;
        QStringList input;
        QStringList kept;
    };
    const Case cases[] = {
        {"disjoint", {"/a/x", "/a/y", "/b"}, {"/a/x", "/a/y", "/b"}},
        {"inside an earlier one", {"/p/build", "/p/build/cache"}, {"/p/build"}},
        {"the same folder twice", {"/a/node_modules", "/a/node_modules/", "/a/./node_modules"}, {"/a/node_modules"}},
        {"a sibling sharing a prefix", {"/a/b", "/a/b-c", "/a/bc"}, {"/a/b", "/a/b-c", "/a/bc"}},
        {"around earlier ones",
         {"/c/Yarn/v6/p/node_modules", "/c/Yarn/v6/q/node_modules", "/c/x", "/c/Yarn"},
         {"/c/x", "/c/Yarn"}},
        {"the root covers all", {"/a", "/", "/b"}, {"/"}},
        // Compared where each really lies: a followed link into a listed cache.
        {"one folder by two names", {"/h/code/yc=>/h/.cache/yarn", "/h/.cache/yarn"}, {"/h/code/yc"}},
        {"inside a later one by a link",
         {"/h/code/yc/v6/p/node_modules=>/h/.cache/yarn/v6/p/node_modules", "/h/.cache/yarn"},
         {"/h/.cache/yarn"}},
        {"shown one inside the other, lying apart", {"/c/a=>/d/a", "/c/a/b=>/e/b"}, {"/c/a", "/c/a/b"}},
    };
    for (const Case &c : cases) {
        QList<ArtefactItem> items;
        for (const QString &path : c.input)
            items.append(item(path));
        QStringList kept;
        for (const ArtefactItem &i : ScanCoordinator::withoutOverlaps(items))
            kept.append(i.path);
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

TEST_F(ScanCoordinatorTest, CancelledDuringDiscoveryGivesTheEmptyResult)
{
    CancellationToken token;
    token.cancel();
    const ScanIssue issue = givenIssue();
    const Collected run = runToEnd(coordinator(), {m_tree.root()}, {issue}, token);
    EXPECT_TRUE(run.outcome.wasCancelled);
    EXPECT_TRUE(run.outcome.result.artefacts.isEmpty());
    EXPECT_TRUE(run.outcome.result.projects.isEmpty());
    EXPECT_EQ(run.outcome.issues, QList<ScanIssue>{issue});
    EXPECT_TRUE(run.updates.isEmpty());
}

TEST_F(ScanCoordinatorTest, WalkIssuesFollowTheGivenOnes)
{
    m_tree.file(QStringLiteral("locked/package.json"), QByteArray("{}"));
    FaultyFileSystem fs;
    fs.fail(FaultyFileSystem::Operation::open, m_tree.path(QStringLiteral("locked")), EACCES);
    const ScanCoordinator scan(ProjectScanner(ProjectScanner::Options{}, ProjectContextResolver(0, fs)),
                               walkOnlySettings(), {}, environment());
    const ScanIssue given = givenIssue();
    const ScanOutcome outcome = runToEnd(scan, {m_tree.root()}, {given}).outcome;
    ASSERT_EQ(outcome.issues.size(), 2);
    EXPECT_EQ(outcome.issues.at(0), given);
    EXPECT_EQ(outcome.issues.at(1).path, m_tree.path(QStringLiteral("locked")));
    EXPECT_EQ(outcome.issues.at(1).kind, ScanIssue::Kind::unreadableDirectory);
    EXPECT_EQ(outcome.result.artefacts.size(), 3);

    // Cancelled at the first progress of the walk, which then stalls until
    // it sees the cancel: nothing found is kept.
    CancellationToken token;
    const StallingFileSystem stalling(m_tree.path(QStringLiteral("site")), token);
    const ScanCoordinator stalled(ProjectScanner(ProjectScanner::Options{}, ProjectContextResolver(0, stalling)),
                                  walkOnlySettings(), {}, environment());
    const Collected cancelled = runToEnd(stalled, {m_tree.root()}, {given}, token,
                                         [token](const ScanUpdate &) { token.cancel(); });
    EXPECT_TRUE(cancelled.outcome.wasCancelled);
    EXPECT_TRUE(cancelled.outcome.result.artefacts.isEmpty());
    EXPECT_TRUE(cancelled.outcome.result.projects.isEmpty());
    EXPECT_EQ(cancelled.outcome.issues.first(), given);
    EXPECT_EQ(cancelled.shape(), QStringLiteral("p"));
}

TEST_F(ScanCoordinatorTest, CancelledWhileMeasuringMarksTheRestCancelled)
{
    installDocker();
    const QString quick = m_tree.path(QStringLiteral("lib/target"));
    // One folder answers at once; the others only give up when cancelled.
    MeasureFunction measure = [quick](const QString &path, const RunCancellation &cancel) {
        if (path == quick)
            return Measurement::ofBytes(1234);
        EXPECT_TRUE(waitUntil([&cancel] { return cancel.isCancelled(); }));
        return Measurement::ofCancelled();
    };
    ScanSettings options = walkOnlySettings();
    options.scanDocker = true;
    CancellationToken token;
    qsizetype seen = 0;
    qsizetype cancelledAt = -1;
    const Collected run = runToEnd(coordinator(options, {}, measure), {m_tree.root()}, {}, token,
                                   [&](const ScanUpdate &update) {
                                       ++seen;
                                       const ScanResult *result = update.interimResult();
                                       if (result && result->measuredBytes > 2000 && cancelledAt < 0) {
                                           token.cancel();
                                           cancelledAt = seen;
                                       }
                                   });
    const ScanOutcome &outcome = run.outcome;
    EXPECT_TRUE(outcome.wasCancelled);
    ASSERT_EQ(outcome.result.artefacts.size(), 5);
    for (const ArtefactItem &item : outcome.result.artefacts) {
        if (item.isDockerObject()) {
            EXPECT_EQ(item.measurementStatus, MeasurementStatus::calculated);
        } else if (item.path == quick) {
            EXPECT_EQ(item.measurementStatus, MeasurementStatus::calculated);
            EXPECT_EQ(item.sizeBytes, 1234);
        } else {
            EXPECT_EQ(item.measurementStatus, MeasurementStatus::cancelled) << item.path.toStdString();
            EXPECT_FALSE(item.sizeBytes.has_value());
        }
    }
    EXPECT_EQ(outcome.result.measuredBytes, 1234 + 2000);
    // Nothing arrives after the update during which the cancel came.
    EXPECT_EQ(seen, cancelledAt);
}

TEST_F(ScanCoordinatorTest, CancelThenWaitOnTheGuiThreadDoesNotDeadlock)
{
    // Many quick items: the worker soon has more updates in flight than the
    // receiver, whose thread is blocked here, will ever take.
    for (int i = 0; i < 200; ++i)
        m_tree.file(QStringLiteral("many/p%1/package.json").arg(i), QByteArray("{}"))
            .folder(QStringLiteral("many/p%1/node_modules").arg(i));
    std::atomic_int measured = 0;
    MeasureFunction measure = [&measured](const QString &, const RunCancellation &) {
        ++measured;
        return Measurement::ofBytes(1);
    };
    QObject context;
    int delivered = 0;
    CancellationToken token;
    QFuture<ScanOutcome> future = coordinator(walkOnlySettings(), {}, measure)
                                      .run(
                                          {m_tree.root()}, {}, &context,
                                          [&delivered](const ScanUpdate &) { ++delivered; }, token);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(waitUntil([&measured] { return measured.load() >= 80; }));
    token.cancel();
    future.waitForFinished();
    EXPECT_TRUE(future.result().wasCancelled);
    EXPECT_LT(timer.elapsed(), 20000);
    drainEvents();
    // What was queued before the cancel is dropped, not handed on late.
    EXPECT_EQ(delivered, 0);

    // Cancelled while the receiver's thread waits for a hung docker client.
    FakeBehaviour hang;
    hang.hang = true;
    writeFakeExecutable(m_tools.filePath(QStringLiteral("docker")), hang);
    ScanSettings options = walkOnlySettings();
    options.scanDocker = true;
    CancellationToken second;
    QFuture<ScanOutcome> hung = coordinator(options).run({m_tree.root()}, {}, &context, {}, second);
    // Cancelled once the client has started (it records its call first).
    EXPECT_TRUE(waitUntil([this] { return !recordedCalls(m_tools.filePath(QStringLiteral("docker"))).isEmpty(); }));
    second.cancel();
    hung.waitForFinished();
    EXPECT_TRUE(hung.result().wasCancelled);
    drainEvents();
}

TEST_F(ScanCoordinatorTest, UpdatesStopWhenTheReceiverIsGone)
{
    auto context = std::make_unique<QObject>();
    int delivered = 0;
    QFuture<ScanOutcome> future = coordinator().run({m_tree.root()}, {}, context.get(),
                                                    [&delivered](const ScanUpdate &) { ++delivered; });
    context.reset();
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    drainEvents();
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(future.result().wasCancelled);
    EXPECT_EQ(future.result().result.artefacts.size(), 3);
}

TEST_F(ScanCoordinatorTest, TheOutcomeArrivesAfterTheLastUpdate)
{
    // As the session consumes it: the outcome through a continuation on the
    // GUI thread, which must find every update already handed on.
    for (int i = 0; i < 40; ++i)
        m_tree.file(QStringLiteral("more/p%1/package.json").arg(i), QByteArray("{}"))
            .file(QStringLiteral("more/p%1/node_modules/x.js").arg(i), 100);
    QObject context;
    qsizetype updates = 0;
    qsizetype updatesAtOutcome = -1;
    std::optional<ScanProgress> lastProgress;
    // Kept like the session keeps it: only the latest, so the pipeline
    // updates its item lists in place; each result must still be exact.
    ScanResult latest;
    qsizetype interimCount = 0;
    qsizetype wrongResults = 0;
    coordinator()
        .run({m_tree.root()}, {}, &context,
             [&](const ScanUpdate &update) {
                 ++updates;
                 if (update.progress())
                     lastProgress = *update.progress();
                 if (const ScanResult *result = update.interimResult()) {
                     latest = *result;
                     qsizetype measured = 0;
                     for (const ArtefactItem &item : latest.artefacts)
                         measured += item.measurementStatus == MeasurementStatus::calculated;
                     wrongResults += measured != interimCount || latest.totals() != ScanTotals::of(latest.artefacts);
                     ++interimCount;
                 }
             })
        .then(&context, [&](const ScanOutcome &outcome) {
            updatesAtOutcome = updates;
            EXPECT_EQ(lastProgress->measuredBytes, outcome.result.measuredBytes);
        });
    QElapsedTimer timer;
    timer.start();
    while (updatesAtOutcome < 0 && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    drainEvents();
    EXPECT_EQ(updatesAtOutcome, updates);
    EXPECT_GT(updates, 80);
    EXPECT_EQ(interimCount, 44);
    EXPECT_EQ(wrongResults, 0);
}

// A receiver that is behind takes the latest progress and the latest interim
// result, not every one queued: the scan replaces what the receiver has not
// taken, so it never waits for it. The results it takes are still exact.
TEST_F(ScanCoordinatorTest, AReceiverThatIsBehindTakesOnlyTheLatestUpdates)
{
    constexpr int projects = 40;
    for (int i = 0; i < projects; ++i)
        m_tree.file(QStringLiteral("more/p%1/package.json").arg(i), QByteArray("{}"))
            .file(QStringLiteral("more/p%1/node_modules/x.js").arg(i), 100);
    std::atomic<int> measured{0};
    const MeasureFunction measure = [&measured](const QString &, const RunCancellation &) {
        ++measured;
        return Measurement::ofBytes(100);
    };
    ScanEnvironment latestOnly = environment(measure);
    latestOnly.deliverEveryUpdate = false;
    const ScanCoordinator scan(ProjectScanner(), {}, {}, latestOnly);

    const int items = projects + 3;
    qsizetype afterStall = -1;
    qsizetype inexact = 0;
    ScanResult latest;
    const Collected run = runToEnd(scan, {m_tree.root()}, {}, CancellationToken(), [&](const ScanUpdate &update) {
        if (afterStall >= 0)
            ++afterStall;
        const ScanResult *result = update.interimResult();
        if (!result)
            return;
        latest = *result;
        inexact += latest.totals() != ScanTotals::of(latest.artefacts);
        if (afterStall < 0) {
            // The receiver is busy until every item was measured, and a while
            // longer for the scan to hand on what it has.
            QElapsedTimer timer;
            timer.start();
            while (measured.load() < items && timer.elapsed() < 20000)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            afterStall = 0;
        }
    });
    EXPECT_EQ(measured.load(), items);
    EXPECT_FALSE(run.outcome.wasCancelled);
    EXPECT_EQ(run.outcome.result.artefacts.size(), items);
    // The one progress and the one result waiting, not one per item (a scan
    // that lags behind its measurements on a busy machine may add a few; on
    // one slow to wake the receiver, the first update it takes may already
    // be the last, and none waits).
    EXPECT_GE(afterStall, 0);
    EXPECT_LE(afterStall, 8);
    EXPECT_EQ(inexact, 0);
    qsizetype measuredInLatest = 0;
    for (const ArtefactItem &item : latest.artefacts)
        measuredInLatest += item.measurementStatus == MeasurementStatus::calculated;
    EXPECT_EQ(measuredInLatest, items) << "the last interim result holds every measurement";
}

// Interim results share their item lists with the scan, which goes on
// writing measurements into the lists its receiver lets go of. A receiver
// that holds the last result it took (as a screen does), or the last two,
// must find each exact when it arrives and unchanged while it holds it; the
// items of every interim result live in two lists taking turns: the scan
// copies no list per result. The outcome is whole however many lists the
// receiver still holds as the scan ends.
TEST_F(ScanCoordinatorTest, InterimResultsShareAFewListsAndStayExact)
{
    constexpr int projects = 60;
    for (int i = 0; i < projects; ++i)
        m_tree.file(QStringLiteral("more/p%1/package.json").arg(i), QByteArray("{}"))
            .file(QStringLiteral("more/p%1/node_modules/x.js").arg(i), 100);
    const auto sizeOf = [](const QString &path) { return qint64(1 + qHash(path) % 100000); };
    const MeasureFunction measure = [sizeOf](const QString &path, const RunCancellation &) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        return Measurement::ofBytes(sizeOf(path));
    };
    ScanEnvironment latestOnly = environment(measure);
    latestOnly.deliverEveryUpdate = false;
    const ScanCoordinator scan(ProjectScanner(), {}, {}, latestOnly);

    for (const size_t kept : {size_t(1), size_t(2)}) {
        SCOPED_TRACE(::testing::Message() << "the receiver keeps its last " << kept);
        // Each scan measures afresh rather than answer from the last one's cache.
        QFile::remove(m_tools.filePath(QStringLiteral("size-cache.json")));

        struct Held {
            ScanResult result;
            QList<ArtefactItem> copy; // a deep copy made as it arrived
        };
        std::deque<Held> held;
        QSet<const ArtefactItem *> storages;
        QSet<QString> measuredBefore;
        qsizetype received = 0;
        qsizetype inexact = 0;
        qsizetype changedWhileHeld = 0;
        // Every list holds the project contexts the walk made, shared, not a
        // copy of each per item and list.
        QHash<QString, SharedProject> firstProject;
        qsizetype projectsNotShared = 0;
        const auto checkProjects = [&](const QList<ArtefactItem> &items) {
            for (const ArtefactItem &item : items) {
                if (!item.project)
                    continue;
                const auto first = firstProject.constFind(item.path);
                if (first == firstProject.cend())
                    firstProject.insert(item.path, item.project);
                else
                    projectsNotShared += !item.project.sharesWith(*first);
            }
        };
        const auto checkHeld = [&] {
            for (const Held &each : held)
                changedWhileHeld += each.result.artefacts != each.copy;
        };
        // Not through runToEnd, which keeps every update.
        QObject context;
        QFuture<ScanOutcome> future = scan.run({m_tree.root()}, {}, &context, [&](const ScanUpdate &update) {
            const ScanResult *result = update.interimResult();
            if (!result)
                return;
            ++received;
            checkHeld();
            storages.insert(result->artefacts.constData());
            checkProjects(result->artefacts);
            QSet<QString> measured;
            for (const ArtefactItem &item : result->artefacts) {
                if (item.measurementStatus == MeasurementStatus::calculated) {
                    inexact += item.sizeBytes != sizeOf(item.path);
                    measured.insert(item.path);
                } else {
                    inexact += item.measurementStatus != MeasurementStatus::pending || item.sizeBytes.has_value();
                }
            }
            inexact += result->totals() != ScanTotals::of(result->artefacts);
            inexact += !measured.contains(measuredBefore); // a measurement never goes missing again
            measuredBefore = measured;
            Held taken{*result, result->artefacts};
            taken.copy.detach();
            held.push_back(std::move(taken));
            if (held.size() > kept)
                held.pop_front();
            // Now and then the receiver is slow, so that results wait for it
            // and are replaced while it holds the ones before.
            if (received % 4 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return future.isFinished();
        }));
        drainEvents();
        checkHeld();
        const ScanResult outcome = future.result().result;
        const int items = projects + 3;
        ASSERT_EQ(outcome.artefacts.size(), items);
        for (const ArtefactItem &item : outcome.artefacts)
            EXPECT_EQ(item.sizeBytes, sizeOf(item.path)) << item.path.toStdString();
        checkProjects(outcome.artefacts);
        EXPECT_GE(firstProject.size(), projects);
        EXPECT_EQ(projectsNotShared, 0);
        // How many interim results arrive depends on how fast this thread takes
        // them (a loaded machine may take only the last); every one must hold.
        EXPECT_GE(received, 1);
        EXPECT_EQ(inexact, 0);
        EXPECT_EQ(changedWhileHeld, 0);
        EXPECT_LE(storages.size(), 2) << "interim results in " << storages.size() << " lists";
        // The last interim result may be passed over for the outcome, which is
        // checked above; what did arrive never lost a measurement.
    }
}

TEST_F(ScanCoordinatorTest, MeasurementsBecomeStatusesAndOnlySizesCount)
{
    const QString failed = m_tree.path(QStringLiteral("app/node_modules"));
    const QString denied = m_tree.path(QStringLiteral("site/dist"));
    MeasureFunction measure = [failed, denied](const QString &path, const RunCancellation &) {
        if (path == failed)
            return Measurement::ofFailed();
        if (path == denied)
            return Measurement::ofPermissionDenied();
        return Measurement::ofBytes(700);
    };
    const ScanResult result = runToEnd(coordinator(walkOnlySettings(), {}, measure), {m_tree.root()}).outcome.result;
    ASSERT_EQ(result.artefacts.size(), 3);
    EXPECT_EQ(find(result.artefacts, failed)->measurementStatus, MeasurementStatus::failed);
    EXPECT_FALSE(find(result.artefacts, failed)->sizeBytes.has_value());
    EXPECT_EQ(find(result.artefacts, denied)->measurementStatus, MeasurementStatus::permissionDenied);
    EXPECT_EQ(find(result.artefacts, m_tree.path(QStringLiteral("lib/target")))->sizeBytes, 700);
    EXPECT_EQ(result.measuredBytes, 700);
    EXPECT_EQ(result.totals(), ScanTotals::of(result.artefacts));

    // A second scan of the unchanged tree answers from the size cache.
    const ScanResult first = runToEnd(coordinator(), {m_tree.root()}).outcome.result;
    const ScanResult second = runToEnd(coordinator(), {m_tree.root()}).outcome.result;
    ASSERT_EQ(second.artefacts.size(), 3);
    for (const ArtefactItem &item : second.artefacts) {
        EXPECT_EQ(item.measurementStatus, MeasurementStatus::estimated) << item.path.toStdString();
        EXPECT_EQ(item.sizeBytes, find(first.artefacts, item.path)->sizeBytes);
    }
    EXPECT_EQ(second.measuredBytes, first.measuredBytes);
}

TEST_F(ScanCoordinatorTest, UnavailableSimulatorsAreMeasuredLikeFolders)
{
    const QString udid = QStringLiteral("0D1C2B3A-0000-4000-8000-000000000001");
    m_home.file(QStringLiteral("Library/Developer/CoreSimulator/Devices/%1/data/disk.img").arg(udid), 9000);
    writeFakeExecutable(
        m_tools.filePath(QStringLiteral("xcrun")),
        {{QStringLiteral("--find simctl"), printing("/bin/simctl")},
         {QStringLiteral("simctl list devices --json"),
          printing(QStringLiteral(R"({"devices": {"r": [{"name": "Old", "udid": "%1", "isAvailable": false}]}})")
                       .arg(udid)
                       .toUtf8())}});
    ScanSettings options = walkOnlySettings();
    options.scanSimulators = true;
    const ScanResult result = runToEnd(coordinator(options), {}).outcome.result;
    ASSERT_EQ(result.artefacts.size(), 1);
    const ArtefactItem &device = result.artefacts.first();
    EXPECT_EQ(device.path, m_home.path(QStringLiteral("Library/Developer/CoreSimulator/Devices/") + udid));
    EXPECT_EQ(device.measurementStatus, MeasurementStatus::calculated);
    EXPECT_GE(device.sizeBytes.value_or(0), 9000);
    EXPECT_EQ(result.safeBytes, device.sizeBytes.value_or(-1));
}

TEST_F(ScanCoordinatorTest, CategoriesTheSystemDoesNotOfferAreNotScannedWhateverTheSettingsSay)
{
    const QString udid = QStringLiteral("0D1C2B3A-0000-4000-8000-000000000002");
    m_home.file(QStringLiteral("Library/Developer/CoreSimulator/Devices/%1/data/disk.img").arg(udid), 9000)
        .file(QStringLiteral("Library/Developer/Xcode/DerivedData/App-abcdefghijklmnopqrstu/x.o"), 100)
        .file(QStringLiteral(".npm/_cacache/index"), 100)
        .file(QStringLiteral("Library/Logs/DiagnosticReports/App.ips"), 100);
    // Each system's cache folder.
    for (const char *caches : {"Library/Caches", ".cache"}) {
        m_home.file(QLatin1String(caches) + QStringLiteral("/Homebrew/bottle.tar.gz"), 100)
            .file(QLatin1String(caches) + QStringLiteral("/com.apple.dt.Xcode/cache.db"), 100);
    }
    writeFakeExecutable(
        m_tools.filePath(QStringLiteral("xcrun")),
        {{QStringLiteral("--find simctl"), printing("/bin/simctl")},
         {QStringLiteral("simctl list devices --json"),
          printing(QStringLiteral(R"({"devices": {"r": [{"name": "Old", "udid": "%1", "isAvailable": false}]}})")
                       .arg(udid)
                       .toUtf8())}});
    // As an older version stored them: every category on.
    const ScanSettings stored;
    ASSERT_TRUE(stored.scanXcode && stored.scanSimulators);

    ScanEnvironment onLinux = environment();
    onLinux.developerCategories = platform::linuxTables().developerCategories;
    const ScanCoordinator linuxScan(ProjectScanner(), stored, {}, onLinux);
    EXPECT_FALSE(linuxScan.settings().scanXcode);
    EXPECT_FALSE(linuxScan.settings().scanSimulators);
    EXPECT_TRUE(linuxScan.settings().scanPackageManagerCaches);
    std::set<ArtefactType> linuxTypes;
    for (const ArtefactItem &item : runToEnd(linuxScan, {}).outcome.result.artefacts)
        linuxTypes.insert(item.artefactType);
    EXPECT_EQ(linuxTypes, (std::set<ArtefactType>{ArtefactType::npmCache, ArtefactType::homebrewCache}));

    std::set<ArtefactType> macTypes;
    for (const ArtefactItem &item : runToEnd(coordinator(stored), {}).outcome.result.artefacts)
        macTypes.insert(item.artefactType);
    EXPECT_EQ(macTypes, (std::set<ArtefactType>{ArtefactType::npmCache, ArtefactType::homebrewCache,
                                                ArtefactType::derivedData, ArtefactType::coreSimulatorUnavailableDevice,
                                                ArtefactType::diagnosticReports, ArtefactType::xcodeCache}));
}

// A Linux scan looked for Yarn's and pnpm's caches only where a Mac keeps
// them and listed none of a Linux home's, and then Yarn 2's global cache only
// where Yarn 1's was not. Each is listed where Linux keeps it, measured:
// Yarn 1's cache and Yarn 2's global cache, and every pnpm store.
TEST_F(ScanCoordinatorTest, ALinuxScanListsYarnAndPnpmCachesWhereLinuxKeepsThemWithTheirSizes)
{
    struct Cache {
        const char *file;
        qint64 bytes;
        const char *listedAs; // null: not listed
        ArtefactType type;
    };
    const struct {
        const char *home;
        QList<Cache> caches;
    } cases[] = {
        {"both Yarns and both pnpm stores",
         {{".cache/yarn/v6/npm-left-pad/package.tgz", 3000, ".cache/yarn", ArtefactType::yarnCache},
          {".yarn/berry/cache/left-pad.zip", 4000, ".yarn/berry/cache", ArtefactType::yarnCache},
          {".local/share/pnpm/store/v3/files/00/abc", 5000, ".local/share/pnpm/store", ArtefactType::pnpmStore},
          {".pnpm-store/v3/files/01/def", 7000, ".pnpm-store", ArtefactType::pnpmStore}}},
        {"Yarn 2, and Yarn's place on a Mac",
         {{".yarn/berry/cache/left-pad.zip", 4000, ".yarn/berry/cache", ArtefactType::yarnCache},
          {".yarn/cache/left-pad.zip", 2000, nullptr, ArtefactType::yarnCache},
          {".local/share/pnpm/store/v3/files/00/abc", 5000, ".local/share/pnpm/store", ArtefactType::pnpmStore}}},
    };
    ScanSettings options = walkOnlySettings();
    options.scanPackageManagerCaches = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.home);
        TreeBuilder home;
        for (const Cache &cache : c.caches)
            home.file(QString::fromUtf8(cache.file), cache.bytes);
        ScanEnvironment onLinux = environment();
        onLinux.homeOverride = home.root();
        onLinux.developerCategories = platform::linuxTables().developerCategories;
        const ScanResult result = runToEnd(ScanCoordinator(ProjectScanner(), options, {}, onLinux), {}).outcome.result;
        qsizetype listed = 0;
        for (const Cache &cache : c.caches) {
            if (!cache.listedAs)
                continue;
            SCOPED_TRACE(cache.listedAs);
            ++listed;
            const ArtefactItem *item = find(result.artefacts, home.path(QString::fromUtf8(cache.listedAs)));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->artefactType, cache.type);
            EXPECT_EQ(item->measurementStatus, MeasurementStatus::calculated);
            EXPECT_GE(item->sizeBytes.value_or(0), cache.bytes);
        }
        EXPECT_EQ(result.artefacts.size(), listed);
    }
}

// ~/.pnpm-store a bind mount of the data folder's store: the one store was
// listed under both names and the reclaimable total counted it twice.
TEST_F(ScanCoordinatorTest, APnpmStoreUnderTwoNamesCountsOnceInTheReclaimableTotal)
{
    TreeBuilder home;
    home.file(QStringLiteral(".local/share/pnpm/store/v3/files/00/abc"), 5000).folder(QStringLiteral(".pnpm-store"));
    const QString store = home.path(QStringLiteral(".local/share/pnpm/store"));
    const std::unique_ptr<ScratchMount> secondName = ScratchMount::bindOver(home.path(QStringLiteral(".pnpm-store")),
                                                                            store);
    if (!secondName)
        GTEST_SKIP() << "nothing can be mounted here (only root mounts, and not in every container)";
    ScanSettings options = walkOnlySettings();
    options.scanPackageManagerCaches = true;
    ScanEnvironment onLinux = environment();
    onLinux.homeOverride = home.root();
    onLinux.developerCategories = platform::linuxTables().developerCategories;
    const ScanResult result = runToEnd(ScanCoordinator(ProjectScanner(), options, {}, onLinux), {}).outcome.result;
    ASSERT_EQ(result.artefacts.size(), 1);
    const ArtefactItem &listed = result.artefacts.constFirst();
    EXPECT_EQ(listed.path, store);
    ASSERT_GE(listed.sizeBytes.value_or(0), 5000);
    EXPECT_EQ(result.totals().reclaimableBytes(), *listed.sizeBytes);
}

TEST_F(ScanCoordinatorTest, WaitingBeforeTheScanStartedRunsItHereWithoutDeadlock)
{
    // Every scan thread busy, with a scan that holds a measurement and with
    // other work: the next scan's task waits in the pool, and waiting for its
    // future makes this thread take the task over. Its walk, read-ahead,
    // measuring run and walkers find no thread free either, so they must run
    // here too instead of waiting for one.
    std::atomic_int blocked = 0;
    std::atomic_bool release = false;
    auto holdUntilReleased = [&] {
        ++blocked;
        EXPECT_TRUE(waitUntil([&release] { return release.load(); }));
    };
    MeasureFunction hold = [&](const QString &, const RunCancellation &) {
        holdUntilReleased();
        return Measurement::ofBytes(1);
    };
    auto waitForBlocked = [&](int count) {
        QElapsedTimer timer;
        timer.start();
        while (blocked.load() < count && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return blocked.load();
    };
    TreeBuilder small;
    small.file(QStringLiteral("p/package.json"), QByteArray("{}")).folder(QStringLiteral("p/node_modules"));
    QObject context;
    QFuture<ScanOutcome> busy = coordinator(walkOnlySettings(), {}, hold).run({small.root()}, {}, &context, {});
    ASSERT_EQ(waitForBlocked(1), 1);
    int held = 1;
    // Until no thread has come free for a second: a thread of the first
    // scan's discovery may still be on its way back to the pool. One that
    // came free later would start the next scan in the pool instead of here,
    // and that scan would wait for this thread, which waits for it without
    // an event loop.
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 1000) {
        if (m_threads->tryStart(holdUntilReleased)) {
            ++held;
            quiet.restart();
        } else {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    ASSERT_EQ(waitForBlocked(held), held);
    ASSERT_EQ(m_threads->activeThreadCount(), m_threads->maxThreadCount());

    for (int i = 0; i < 60; ++i)
        m_tree.file(QStringLiteral("many/p%1/package.json").arg(i), QByteArray("{}"))
            .folder(QStringLiteral("many/p%1/node_modules").arg(i));
    int delivered = 0;
    // Should the scan start in the pool after all, the wait would never end:
    // a watchdog cancels it, so the test fails at once instead of hanging.
    const CancellationToken watchdog;
    QFuture<ScanOutcome> waited = coordinator().run(
        {m_tree.root()}, {}, &context, [&delivered](const ScanUpdate &) { ++delivered; }, watchdog);
    std::atomic_bool waitedFinished = false;
    std::thread watching([&] {
        if (!waitUntil([&] { return waitedFinished.load(); }, std::chrono::seconds(60)))
            watchdog.cancel();
    });
    waited.waitForFinished();
    waitedFinished = true;
    watching.join();
    EXPECT_FALSE(waited.result().wasCancelled);
    EXPECT_EQ(waited.result().result.artefacts.size(), 63);
    EXPECT_GT(delivered, 64 * 2);

    release = true;
    while (!busy.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(busy.result().result.artefacts.size(), 1);
    // The held jobs look at `release` until they return.
    m_threads->waitForDone();
    drainEvents();
}

namespace {

// Discovery holds at one folder until the size cache file has been read (or
// ten seconds have passed), and says which came first.
struct CacheReadGate {
    std::atomic_bool cacheRead = false;
    std::atomic_bool heldUntilRead = false;
};

class CacheRecordingFileSystem final : public platform::PosixFileSystem {
public:
    explicit CacheRecordingFileSystem(CacheReadGate &gate) : m_gate(gate) {}
    int readFile(const QByteArray &path, QByteArray &out, qint64 maxBytes) const override
    {
        const int result = PosixFileSystem::readFile(path, out, maxBytes);
        if (path.endsWith("size-cache.json"))
            m_gate.cacheRead = true;
        return result;
    }

private:
    CacheReadGate &m_gate;
};

class GatedDiscoveryFileSystem final : public platform::PosixFileSystem {
public:
    GatedDiscoveryFileSystem(const QString &folder, CacheReadGate &gate) : m_folder(folder.toUtf8()), m_gate(gate) {}
    int openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                        platform::DirectoryHandle &out) const override
    {
        holdAt(platform::childPath(parent.path, name));
        return PosixFileSystem::openDirectoryAt(parent, name, out);
    }
    int openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const override
    {
        holdAt(path);
        return PosixFileSystem::openDirectory(path, out);
    }

private:
    void holdAt(const QByteArray &path) const
    {
        if (path != m_folder)
            return;
        m_gate.heldUntilRead = waitUntil([this] { return m_gate.cacheRead.load(); }, std::chrono::seconds(10));
    }
    QByteArray m_folder;
    CacheReadGate &m_gate;
};

} // namespace

TEST_F(ScanCoordinatorTest, SizeCacheIsReadWhileDiscoveryWalksAndAnswersTheScan)
{
    const ScanResult first = runToEnd(coordinator(), {m_tree.root()}).outcome.result;
    ASSERT_EQ(first.artefacts.size(), 3);

    struct Case {
        const char *name;
        bool freeThread; // the scan's pool has a thread for reading the cache
    };
    for (const Case &c :
         {Case{"read beside the walk", true}, Case{"no free thread: read as measuring begins", false}}) {
        CacheReadGate gate;
        const CacheRecordingFileSystem engineFiles(gate);
        const GatedDiscoveryFileSystem walkFiles(m_tree.path(QStringLiteral("site")), gate);
        ScanEnvironment environment = this->environment();
        const SizeEngine::Options options = environment.sizeEngineOptions();
        environment.sizeEngineOptions = [options, &engineFiles] {
            SizeEngine::Options withFiles = options;
            withFiles.fileSystem = &engineFiles;
            return withFiles;
        };
        // One thread runs the scan itself and nothing else.
        const std::unique_ptr<QThreadPool> oneThread = std::make_unique<QThreadPool>();
        oneThread->setMaxThreadCount(1);
        if (!c.freeThread)
            environment.threads = oneThread.get();
        const ScanCoordinator scan(c.freeThread
                                       ? ProjectScanner(ProjectScanner::Options{}, ProjectContextResolver(0, walkFiles))
                                       : ProjectScanner(),
                                   walkOnlySettings(), {}, environment);

        const ScanResult second = runToEnd(scan, {m_tree.root()}).outcome.result;
        if (c.freeThread) {
            EXPECT_TRUE(gate.heldUntilRead.load()) << c.name;
        }
        EXPECT_TRUE(gate.cacheRead.load()) << c.name;
        ASSERT_EQ(second.artefacts.size(), 3) << c.name;
        for (const ArtefactItem &item : second.artefacts) {
            EXPECT_EQ(item.measurementStatus, MeasurementStatus::estimated) << c.name << " " << item.path.toStdString();
            EXPECT_EQ(item.sizeBytes, find(first.artefacts, item.path)->sizeBytes) << c.name;
        }
    }
}

namespace {

// The size engine's side of the file system: records the folders it opens,
// and can hold the opening of one until the scan is cancelled.
class MeasuringFileSystem final : public platform::PosixFileSystem {
public:
    explicit MeasuringFileSystem(CancellationToken token = CancellationToken(), QString heldFolder = QString())
        : m_token(std::move(token))
        , m_held(heldFolder.toUtf8())
    {
    }
    int openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const override
    {
        const Call call(*this, path);
        return PosixFileSystem::openDirectory(path, out);
    }
    int openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                        platform::DirectoryHandle &out) const override
    {
        const Call call(*this, platform::childPath(parent.path, name));
        return PosixFileSystem::openDirectoryAt(parent, name, out);
    }

    bool opened(const QString &folder) const
    {
        const std::lock_guard lock(m_mutex);
        return m_opened.contains(folder.toUtf8());
    }
    bool anyOpened() const { return m_anyOpened.load(); }
    bool holding() const { return m_holding.load(); }
    int callsRunning() const { return m_running.load(); }

private:
    struct Call {
        Call(const MeasuringFileSystem &fs, const QByteArray &path) : m_fs(fs)
        {
            ++m_fs.m_running;
            {
                const std::lock_guard lock(m_fs.m_mutex);
                m_fs.m_opened.insert(path);
            }
            m_fs.m_anyOpened = true;
            if (!m_fs.m_held.isEmpty() && path == m_fs.m_held) {
                m_fs.m_holding = true;
                EXPECT_TRUE(waitUntil([this] { return m_fs.m_token.isCancelled(); }));
            }
        }
        ~Call() { --m_fs.m_running; }
        const MeasuringFileSystem &m_fs;
    };

    CancellationToken m_token;
    QByteArray m_held;
    mutable std::mutex m_mutex;
    mutable QSet<QByteArray> m_opened;
    mutable std::atomic_bool m_anyOpened = false;
    mutable std::atomic_bool m_holding = false;
    mutable std::atomic_int m_running = 0;
};

// Discovery holds at one folder until `until` holds (or five seconds have
// passed), and says whether it held.
class HeldDiscoveryFileSystem final : public platform::PosixFileSystem {
public:
    HeldDiscoveryFileSystem(const QString &folder, std::function<bool()> until)
        : m_folder(folder.toUtf8())
        , m_until(std::move(until))
    {
    }
    int openDirectoryAt(const platform::DirectoryHandle &parent, const char *name,
                        platform::DirectoryHandle &out) const override
    {
        holdAt(platform::childPath(parent.path, name));
        return PosixFileSystem::openDirectoryAt(parent, name, out);
    }
    int openDirectory(const QByteArray &path, platform::DirectoryHandle &out) const override
    {
        holdAt(path);
        return PosixFileSystem::openDirectory(path, out);
    }
    bool heldUntilDone() const { return m_heldUntilDone.load(); }

private:
    void holdAt(const QByteArray &path) const
    {
        if (path == m_folder)
            m_heldUntilDone = waitUntil(m_until, std::chrono::seconds(5));
    }
    QByteArray m_folder;
    std::function<bool()> m_until;
    mutable std::atomic_bool m_heldUntilDone = false;
};

// What two scans must agree on: every item with its status and size, in
// order, the projects and the totals.
QString describe(const ScanResult &result)
{
    QStringList lines;
    for (const ArtefactItem &item : result.artefacts)
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(item.path, rawValue(item.measurementStatus),
                              item.sizeBytes ? QString::number(*item.sizeBytes) : QStringLiteral("-")));
    for (const SharedProject &project : result.projects)
        lines.append(QStringLiteral("project %1").arg(project->projectPath));
    lines.append(QStringLiteral("totals %1 %2 %3 %4 %5")
                     .arg(result.safeBytes)
                     .arg(result.reviewBytes)
                     .arg(result.protectedBytes)
                     .arg(result.measuredBytes)
                     .arg(result.totalProjectCount));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST_F(ScanCoordinatorTest, MeasuringRunsWhileDiscoveryWalksAndGivesTheSameResult)
{
    // The first root finds a node_modules in Yarn's cache, which the
    // developer locations then list whole (the earlier item is dropped),
    // and ~/.npm is a location only; the second root holds an ignored
    // artefact, which is never measured.
    m_home.file(QStringLiteral("Library/Caches/Yarn/v6/npm-left-pad-1.3.0/node_modules/left-pad/index.js"), 30000)
        .file(QStringLiteral(".npm/_cacache/index"), 2000);
    for (int i = 0; i < 12; ++i)
        m_home.file(QStringLiteral("p%1/package.json").arg(i), QByteArray("{}"))
            .file(QStringLiteral("p%1/node_modules/m/index.js").arg(i), 1000 * (i + 1))
            .hardLink(QStringLiteral("p%1/node_modules/m/again.js").arg(i),
                      QStringLiteral("p%1/node_modules/m/index.js").arg(i));
    const QList<IgnoreRule> rules = {IgnoreRule(IgnoreRule::Kind::artefactType, QStringLiteral("rustTarget"))};
    ScanSettings options = walkOnlySettings();
    options.scanPackageManagerCaches = true;
    const QStringList roots = {m_home.root(), m_tree.root()};

    auto scanWith = [&](const platform::FileSystem &walkFiles, const platform::FileSystem &engineFiles,
                        QThreadPool *threads) {
        ScanEnvironment environment = this->environment();
        environment.threads = threads;
        // No cache file: both scans measure every folder.
        environment.sizeEngineOptions = [&engineFiles] {
            SizeEngine::Options engine;
            engine.fileSystem = &engineFiles;
            return engine;
        };
        const ScanCoordinator scan(ProjectScanner(ProjectScanner::Options{}, ProjectContextResolver(0, walkFiles)),
                                   options, rules, environment);
        return runToEnd(scan, roots).outcome;
    };

    // Discovery holds at the second root until measuring has begun on what
    // the first one found.
    const MeasuringFileSystem overlapping;
    const HeldDiscoveryFileSystem held(m_tree.root(), [&overlapping] { return overlapping.anyOpened(); });
    const ScanOutcome overlapped = scanWith(held, overlapping, m_threads.get());
    EXPECT_TRUE(held.heldUntilDone());
    EXPECT_FALSE(overlapping.opened(m_tree.path(QStringLiteral("lib/target"))));
    EXPECT_TRUE(overlapping.opened(m_home.path(QStringLiteral(".npm"))));

    // With one thread, which runs the scan itself, measuring can only
    // begin once discovery is done.
    const MeasuringFileSystem serial;
    const platform::PosixFileSystem plain;
    const std::unique_ptr<QThreadPool> oneThread = std::make_unique<QThreadPool>();
    oneThread->setMaxThreadCount(1);
    const ScanOutcome alone = scanWith(plain, serial, oneThread.get());

    EXPECT_FALSE(overlapped.wasCancelled);
    ASSERT_EQ(overlapped.result.artefacts.size(), 12 + 4);
    EXPECT_EQ(describe(overlapped.result).toStdString(), describe(alone.result).toStdString());
    EXPECT_EQ(find(overlapped.result.artefacts, m_home.path(QStringLiteral("p3/node_modules")))->sizeBytes,
              find(alone.result.artefacts, m_home.path(QStringLiteral("p3/node_modules")))->sizeBytes);
    for (const ArtefactItem &item : overlapped.result.artefacts)
        EXPECT_EQ(item.measurementStatus, MeasurementStatus::calculated) << item.path.toStdString();
}

TEST_F(ScanCoordinatorTest, CancelledWhileMeasuringBesideDiscoveryLeavesNothingRunning)
{
    for (int i = 0; i < 8; ++i)
        m_home.file(QStringLiteral("p%1/package.json").arg(i), QByteArray("{}"))
            .file(QStringLiteral("p%1/node_modules/m/index.js").arg(i), 1000);
    // One measurement holds until the cancel, and discovery holds at the
    // second root until that measurement is held: both run when it comes.
    CancellationToken token;
    const MeasuringFileSystem engineFiles(token, m_home.path(QStringLiteral("p0/node_modules/m")));
    const HeldDiscoveryFileSystem walkFiles(m_tree.root(), [&] { return token.isCancelled(); });
    ScanEnvironment environment = this->environment();
    const SizeEngine::Options engineOptions = environment.sizeEngineOptions();
    environment.sizeEngineOptions = [engineOptions, &engineFiles] {
        SizeEngine::Options withFiles = engineOptions;
        withFiles.fileSystem = &engineFiles;
        return withFiles;
    };
    const ScanCoordinator scan(ProjectScanner(ProjectScanner::Options{}, ProjectContextResolver(0, walkFiles)),
                               walkOnlySettings(), {}, environment);

    QObject context;
    int delivered = 0;
    QFuture<ScanOutcome> future = scan.run(
        {m_home.root(), m_tree.root()}, {}, &context, [&delivered](const ScanUpdate &) { ++delivered; }, token);
    ASSERT_TRUE(waitUntil([&engineFiles] { return engineFiles.holding(); }));
    EXPECT_FALSE(future.isFinished());
    token.cancel();
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(future.isFinished());
    // The outcome comes only once every measurement of the scan has ended.
    EXPECT_EQ(engineFiles.callsRunning(), 0);
    const ScanOutcome outcome = future.result();
    EXPECT_TRUE(outcome.wasCancelled);
    // Cancelled before discovery was done: nothing it found is kept.
    EXPECT_TRUE(outcome.result.artefacts.isEmpty());
    EXPECT_TRUE(m_threads->waitForDone(20000));
    drainEvents();
}
