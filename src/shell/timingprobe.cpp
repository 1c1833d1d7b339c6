/*
 * Measures how long the GUI thread stays away from its event loop and how much of that it spent
 * computing, and prints the figures to stderr. A short ticker drives it: each tick compares wall
 * time and thread CPU time with the tick before, and the largest gaps are kept until reportPhase
 * prints and clears them. TARNEL_TIMING can also name a script that waits for start-up to end, may
 * run a scan, and quits the application. The probe has to live on the GUI thread, because CPU time
 * is read for whichever thread runs tick.
 */
#include "shell/timingprobe.h"

#include "config/settingsstore.h"
#include "session/scansessioncontroller.h"
#include "shell/contentview.h"
#include "shell/tarnelcommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFutureWatcher>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <memory>

namespace tarnel {

namespace {

constexpr int tickMilliseconds = 5;
constexpr int settleMilliseconds = 2000;

// CPU time the calling thread has used, in microseconds.
qint64 threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

QString script()
{
    return qEnvironmentVariable("TARNEL_TIMING");
}

} // namespace

// Triggers at once when the action is enabled, otherwise at the first change that finds it
// enabled. The connection sits in a shared pointer because the lambda needs its own handle to
// disconnect, and it does so before triggering: a change caused by the trigger would otherwise
// trigger again.
void triggerOnceEnabled(QAction *action)
{
    if (action->isEnabled()) {
        action->trigger();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(action, &QAction::changed, action, [action, connection] {
        if (!action->isEnabled())
            return;
        QObject::disconnect(*connection);
        action->trigger();
    });
}

// The value "1" measures without a script: runScript returns early for it, and the figures come
// when the probe is destroyed.
bool TimingProbe::requested()
{
    const QString named = script();
    return named == QStringLiteral("1") || named == QStringLiteral("startup")
           || named.startsWith(QStringLiteral("scan:"));
}

void TimingProbe::reportPhase(const char *phase)
{
    std::fprintf(stderr,
                 "tarnel timing: %s: longest GUI-thread stall %lld ms (at %lld ms, %lld ms of it busy); "
                 "longest busy stretch %lld ms (at %lld ms)\n",
                 phase, static_cast<long long>(m_longestStall), static_cast<long long>(m_longestStallAt),
                 static_cast<long long>(m_longestStallBusy), static_cast<long long>(m_longestBusy),
                 static_cast<long long>(m_longestBusyAt));
    // The last tick's readings stay, so a stall under way during the report counts towards the
    // next phase.
    m_longestStall = 0;
    m_longestStallBusy = 0;
    m_longestBusy = 0;
    m_longestBusyAt = 0;
    m_longestStallAt = 0;
}

void TimingProbe::runScript(ContentView *window)
{
    const QString named = script();
    if (named != QStringLiteral("startup") && !named.startsWith(QStringLiteral("scan:")))
        return;
    // "scan:/data" gives "/data"; "startup" gives an empty folder, which ends the run after the
    // start-up report.
    const QString folder = named.startsWith(QStringLiteral("scan:")) ? named.mid(5) : QString();
    // The timers below outlive this call, and the window may be destroyed before they fire.
    QPointer<ContentView> target(window);
    // The start-up task begins on the turn after the first show; wait for it to end.
    auto *poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [this, poll, target, folder] {
        if (!target || target->startCount() == 0 || !target->startUp().isFinished())
            return;
        poll->deleteLater();
        QTimer::singleShot(settleMilliseconds, this, [this, target, folder] {
            reportPhase("start-up");
            if (target)
                std::fprintf(stderr, "tarnel timing: %lld artefacts shown after start-up\n",
                             static_cast<long long>(target->store().scanSession().result().artefacts.size()));
            if (!target || folder.isEmpty()) {
                QCoreApplication::quit();
                return;
            }
            AppStore &store = target->store();
            store.scanActions().completeOnboarding();
            bool known = false;
            for (const ScanRoot &root : store.settings().scanRoots())
                known = known || root.url == folder;
            // The scan command is triggered without a folder, so the named one goes in through the
            // settings first.
            if (!known)
                store.settings().addScanRoot(folder);
            ScanSessionController &session = store.scanSession();
            // Both connections are made before the trigger, so the scan's end cannot be missed.
            // When it comes, this one starts the settling time and the next prints the duration at
            // once, ahead of the phase report.
            connect(&session, &ScanSessionController::isScanningChanged, this, [this](bool scanning) {
                if (scanning)
                    return;
                QTimer::singleShot(settleMilliseconds, this, [this] {
                    reportPhase("scan");
                    QCoreApplication::quit();
                });
            });
            // Started before the trigger, so the printed time includes any wait for the command to
            // become enabled.
            m_scanClock.start();
            connect(&session, &ScanSessionController::isScanningChanged, this, [this, &session](bool scanning) {
                if (!scanning)
                    std::fprintf(stderr, "tarnel timing: scan took %lld ms and found %lld artefacts\n",
                                 static_cast<long long>(m_scanClock.elapsed()),
                                 static_cast<long long>(session.result().artefacts.size()));
            });
            // Completing onboarding enables the command only once the window
            // has followed the change; triggered at once, it did nothing.
            triggerOnceEnabled(target->commands()->action(MenuCommand::scan));
        });
    });
    poll->start();
}

TimingProbe::TimingProbe(QObject *parent) : QObject(parent)
{
    // Every time reported as "at" counts from here, the probe's construction.
    m_clock.start();
    m_ticker.setInterval(tickMilliseconds);
    // A coarse timer's slack would be counted as stall.
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &TimingProbe::tick);
    m_ticker.start();
}

TimingProbe::~TimingProbe()
{
    std::fprintf(stderr, "tarnel timing: event loop from %lld ms, first paint %lld ms\n",
                 static_cast<long long>(m_eventLoopAt), static_cast<long long>(m_firstPaint));
    // Covers what came after the last report, or everything since the first tick when no script
    // ran.
    reportPhase("until quit");
}

void TimingProbe::watchFirstPaint(QWidget *window)
{
    m_window = window;
    window->installEventFilter(this);
}

bool TimingProbe::eventFilter(QObject *watched, QEvent *event)
{
    // A filter sees the event before the window handles it, so this is when the first paint
    // begins, not when it ends.
    if (watched == m_window && m_firstPaint < 0 && event->type() == QEvent::Paint) {
        m_firstPaint = m_clock.elapsed();
        m_window->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

void TimingProbe::tick()
{
    const qint64 now = m_clock.elapsed();
    // Until the event loop runs, the window is being built: that time is
    // part of the first-paint figure, not a stall.
    const qint64 cpu = threadCpuMicroseconds();
    if (m_eventLoopAt < 0) {
        m_eventLoopAt = now;
        m_lastTick = now;
        m_lastCpu = cpu;
        return;
    }
    // The timer's own interval is not a stall. On a loaded machine a stall
    // can also be time the thread waited for a processor; the busy part is
    // what the GUI thread itself spent.
    const qint64 stall = now - m_lastTick - tickMilliseconds;
    const qint64 busy = (cpu - m_lastCpu) / 1000;
    if (stall > m_longestStall) {
        m_longestStall = stall;
        m_longestStallAt = now;
        m_longestStallBusy = busy;
    }
    // Tracked apart from the stall, since the gap with the most CPU time need not be the longest
    // one. The time kept is that of the tick ending the gap.
    if (busy > m_longestBusy) {
        m_longestBusy = busy;
        m_longestBusyAt = now;
    }
    m_lastTick = now;
    m_lastCpu = cpu;
}

} // namespace tarnel
