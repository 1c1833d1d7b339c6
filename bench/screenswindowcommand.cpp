// `tarnel-bench screens window-scan` and `window-select`: the main window
// as a user has it, offscreen, against the same work without a window.
//
// window-scan --artefacts N [--tree DIR] [--rounds R] [--side window|headless]
//   A scan of a generated tree of N node_modules folders, once from the main
//   window with the Overview shown and once from the application state
//   alone. Without --side, each side runs in a process of its own (so that
//   each has its own peak RSS), the two alternating for R rounds (default 3),
//   and the medians and their ratio are printed. With --side, one run.
//
// window-select --artefacts N [--group M] [--rounds R]
//   Over a completed scan of N generated artefacts in the main window: a
//   toggle with the Review screen shown (median of ten), then Select Safe in
//   a group of M artefacts (default N / 10) with the group screen shown and
//   clearing the selection, in turn R times (default 5; medians); each until
//   the window has caught up, as GUI-thread processor time and wall time.

#include "appcommands.h"
#include "arguments.h"
#include "measuring.h"
#include "scancommand.h"
#include "screenscommand.h"
#include "treegenerator.h"

#include "app/appstore.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "shell/contentview.h"
#include "shell/onboardingcover.h"
#include "window/windowscreens.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using namespace tarnel;
using namespace Qt::StringLiterals;
using tarnel::bench::printValue;
using tarnel::bench::threadProcessorNs;

namespace {

// The longest time the GUI thread did not come back to its event loop, seen
// as the lateness of a fast repeating timer.
class StallWatch final {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last - kIntervalMs * 1'000'000);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest / 1'000'000; }

private:
    static constexpr int kIntervalMs = 2;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

int runScanSide(const QString &tree, bool windowSide)
{
    QTemporaryDir state;
    bench::pointDataAt(state.path());
    std::unique_ptr<ContentView> window;
    std::unique_ptr<AppStore> headless;
    AppStore *store = nullptr;
    if (windowSide) {
        window = std::make_unique<ContentView>(makeWindowScreens());
        window->resize(1280, 860);
        window->show();
        bench::waitRunningEvents(window->startUp());
        store = &window->store();
        store->scanActions().completeOnboarding();
        store->navigation().setSelectedSection(AppSection::overview);
    } else {
        headless = std::make_unique<AppStore>(
            ScanResult::empty(), new SettingsStore(), new IgnoreRuleStore(), new CleanRecordStore(),
            [](const QByteArray &, const QString &) { return Result<std::optional<QString>>(std::nullopt); });
        bench::waitRunningEvents(headless->scanActions().start());
        store = headless.get();
        store->scanActions().completeOnboarding();
    }
    bench::settleEvents();
    // Completing onboarding fades its cover out over the window, each frame
    // drawn through an opacity effect: that is not the scan's work, so the
    // measurement starts once the window is at rest.
    if (window) {
        QElapsedTimer resting;
        resting.start();
        const auto covering = [&window] {
            const QList<OnboardingCover *> covers = window->findChildren<OnboardingCover *>();
            return std::any_of(covers.cbegin(), covers.cend(),
                               [](const OnboardingCover *cover) { return cover->isVisible(); });
        };
        while (covering() && resting.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        bench::settleEvents();
    }

    StallWatch stalls;
    stalls.start();
    const qint64 guiStart = threadProcessorNs();
    const qint64 processorStart = bench::processorMs();
    QElapsedTimer wall;
    wall.start();
    bench::waitRunningEvents(store->scanActions().scan({tree}, {}));
    // The window has caught up once the Overview shows the last result's
    // cards, which are made off the GUI thread.
    while (window && store->resultViews().projectCardsAreBehind())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 wallMs = wall.elapsed();
    const qint64 guiMs = (threadProcessorNs() - guiStart) / 1'000'000;
    printValue("artefacts", store->scanSession().result().artefacts.size());
    printValue("wall_ms", wallMs);
    printValue("gui_cpu_ms", guiMs);
    printValue("cpu_ms", bench::processorMs() - processorStart);
    printValue("longest_stall_ms", stalls.longestMs());
    printValue("peak_rss_kb", peakResidentKilobytes());
    return 0;
}

QHash<QString, qint64> figuresOf(const QByteArray &output)
{
    QHash<QString, qint64> figures;
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            figures.insert(QString::fromLatin1(line.left(equals)), line.mid(equals + 1).toLongLong());
    }
    return figures;
}

int runWindowScan(const QStringList &arguments)
{
    const std::optional<qint64> count = bench::positiveNumberAfter(arguments, "--artefacts"_L1);
    const std::optional<qint64> rounds = bench::positiveNumberAfter(arguments, "--rounds"_L1, 3);
    const QString side = bench::valueAfter(arguments, "--side"_L1);
    if (!count || !rounds || (!side.isNull() && side != "window"_L1 && side != "headless"_L1)) {
        std::fputs("screens window-scan: --artefacts N [--tree DIR] [--rounds R] [--side window|headless]\n", stderr);
        return 2;
    }
    QTemporaryDir scratch;
    QString tree = bench::valueAfter(arguments, "--tree"_L1);
    if (tree.isNull())
        tree = scratch.path() + u"/tree"_s;
    tree = QDir(tree).absolutePath();
    if (!QFile::exists(tree + u"/.generated"_s)) {
        std::fprintf(stderr, "Generating %lld projects in %s…\n", static_cast<long long>(*count), qPrintable(tree));
        QFile marker(tree + u"/.generated"_s);
        if (!bench::generateProjects(tree, *count) || !marker.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "screens window-scan: cannot write %s\n", qPrintable(tree));
            return 1;
        }
    }
    if (!side.isNull())
        return runScanSide(tree, side == "window"_L1);

    // Alternating, so that both sides meet the same load on the machine.
    QHash<QString, QList<qint64>> window;
    QHash<QString, QList<qint64>> headless;
    for (qint64 round = 0; round < *rounds; ++round) {
        for (const bool windowSide : {false, true}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {u"screens"_s, u"window-scan"_s, u"--artefacts"_s, QString::number(*count), u"--tree"_s, tree,
                         u"--side"_s, windowSide ? u"window"_s : u"headless"_s});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fputs("screens window-scan: a side failed\n", stderr);
                return 1;
            }
            const QHash<QString, qint64> figures = figuresOf(child.readAllStandardOutput());
            for (auto it = figures.cbegin(); it != figures.cend(); ++it)
                (windowSide ? window : headless)[it.key()].append(it.value());
        }
    }
    printValue("artefacts", bench::median(window.value(u"artefacts"_s)));
    for (const char *name : {"wall_ms", "gui_cpu_ms", "cpu_ms", "longest_stall_ms", "peak_rss_kb"}) {
        const QByteArray windowName = QByteArray("window_") + name;
        const QByteArray headlessName = QByteArray("headless_") + name;
        printValue(windowName.constData(), bench::median(window.value(QString::fromLatin1(name))));
        printValue(headlessName.constData(), bench::median(headless.value(QString::fromLatin1(name))));
    }
    const qint64 headlessWall = bench::median(headless.value(u"wall_ms"_s));
    if (headlessWall > 0)
        std::printf("wall_ratio=%.2f\n", double(bench::median(window.value(u"wall_ms"_s))) / double(headlessWall));
    return 0;
}

struct OperationTime {
    qint64 guiNs = 0;
    qint64 wallNs = 0;
};

template <typename F>
OperationTime timedUntilSettled(F &&operation)
{
    QElapsedTimer wall;
    wall.start();
    const qint64 start = threadProcessorNs();
    operation();
    bench::settleEvents();
    return {threadProcessorNs() - start, wall.nsecsElapsed()};
}

void printOperation(const char *name, const OperationTime &time)
{
    std::printf("%s_gui_ms=%.2f\n%s_wall_ms=%.2f\n", name, time.guiNs / 1e6, name, time.wallNs / 1e6);
}

int runWindowSelect(const QStringList &arguments)
{
    const std::optional<qint64> count = bench::positiveNumberAfter(arguments, "--artefacts"_L1);
    if (!count) {
        std::fputs("screens window-select: --artefacts N [--group M] [--rounds R]\n", stderr);
        return 2;
    }
    const std::optional<qint64> groupSize = bench::positiveNumberAfter(arguments, "--group"_L1,
                                                                       std::max<qint64>(1, *count / 10));
    if (!groupSize) {
        std::fputs("screens window-select: --group takes a positive number\n", stderr);
        return 2;
    }
    const std::optional<qint64> rounds = bench::positiveNumberAfter(arguments, "--rounds"_L1, 5);
    if (!rounds) {
        std::fputs("screens window-select: --rounds takes a positive number\n", stderr);
        return 2;
    }
    QTemporaryDir state;
    bench::pointDataAt(state.path());
    const QString root = state.path() + u"/work"_s;
    QList<ArtefactItem> artefacts = bench::generatedArtefacts(*count, root);
    // The opened group: the first M artefacts are the only Node ones.
    for (qsizetype i = *groupSize; i < artefacts.size(); ++i)
        artefacts[i].ecosystem = EcosystemCategory::python;

    ContentView window(makeWindowScreens());
    window.resize(1280, 860);
    window.show();
    bench::waitRunningEvents(window.startUp());
    AppStore &store = window.store();
    store.scanActions().completeOnboarding();
    bench::showAsCompletedScan(store, artefacts, {root});
    if (!store.scanSession().hasWriteAuthorization()) {
        std::fputs("screens window-select: the generated scan carries no authorisation\n", stderr);
        return 1;
    }
    // The screen left behind goes as the window's event loop would see to:
    // processEvents outside a loop leaves deferred deletions waiting, and a
    // hidden screen would follow every change measured.
    const auto settleShown = [] {
        bench::settleEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    store.navigation().setSelectedSection(AppSection::review);
    settleShown();

    // Toggles on and off of items spread over the list; the median.
    QList<qint64> toggleGui;
    QList<qint64> toggleWall;
    for (int i = 0; i < 10; ++i) {
        const ArtefactItem &item = store.scanSession().result().artefacts.at((i / 2) * (*count / 5));
        const OperationTime time = timedUntilSettled([&] { store.selection().toggleSelection(item); });
        toggleGui.append(time.guiNs);
        toggleWall.append(time.wallNs);
    }
    printValue("artefacts", *count);
    printOperation("toggle", {bench::median(toggleGui), bench::median(toggleWall)});

    store.navigation().setSelectedSection(AppSection::overview);
    const OpenedGroup group = OpenedGroup::ecosystem(u"Node"_s);
    store.navigation().setOpenedGroup(group);
    settleShown();
    // Selecting the group and clearing, in turn; the medians. One operation of
    // 15 ms is at the mercy of a single preemption.
    QList<qint64> selectGui;
    QList<qint64> selectWall;
    QList<qint64> clearGui;
    QList<qint64> clearWall;
    qsizetype groupSelected = 0;
    for (qint64 round = 0; round < *rounds; ++round) {
        const OperationTime select = timedUntilSettled([&] { store.selection().selectSafeInGroup(group); });
        selectGui.append(select.guiNs);
        selectWall.append(select.wallNs);
        groupSelected = store.selection().selectedItemIDs().size();
        const OperationTime clear = timedUntilSettled([&] { store.selection().clearSelection(); });
        clearGui.append(clear.guiNs);
        clearWall.append(clear.wallNs);
    }
    printOperation("select_group", {bench::median(selectGui), bench::median(selectWall)});
    printValue("group_selected", groupSelected);
    printOperation("clear", {bench::median(clearGui), bench::median(clearWall)});
    printValue("peak_rss_kb", peakResidentKilobytes());
    return 0;
}

const bench::ScreensSubcommandRegistration scanRegistration(
    "window-scan", "--artefacts N [--tree DIR] [--rounds R] [--side window|headless]", &runWindowScan);
const bench::ScreensSubcommandRegistration selectRegistration("window-select", "--artefacts N [--group M] [--rounds R]",
                                                              &runWindowSelect);

} // namespace
