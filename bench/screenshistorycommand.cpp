// `tarnel-bench screens history --items N`: the detail of one clean record of
// N moved items, built, laid out and painted (median of five).
// `tarnel-bench screens downloads --files N`: the Downloads report sheet over
// a report of N files, opened on "All Files" and switched back to it from
// another section (median of five each).

#include "appcommands.h"
#include "arguments.h"
#include "measuring.h"
#include "screenscommand.h"

#include "app/appstore.h"
#include "downloads/downloadsreportcontroller.h"
#include "screens/history/downloadsreportpresenter.h"
#include "screens/history/downloadsreportview.h"
#include "screens/history/historydetailview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// Both subcommands follow one path: read the count, generate the data, then time a freshly built
// view several times and print name=value lines on standard output. The history side builds its
// record purely in memory, while the downloads side writes real files into a temporary home and
// has the store read them back. The exit code is 2 without a usable count and 1 when the generated
// folder cannot be written or read. Static registrations at the end make both reachable by name.
constexpr int runs = 5;

// Takes its own copy, so sorting leaves the caller's order alone. Five values give index 2, the
// middle one; an even number would give the upper of the two middle values, and at() throws on an
// empty vector.
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The second pass handles events posted while the first one ran, such as layout requests.
// repaint() paints before it returns, so painting falls inside the caller's timing.
void settleAndRepaint(QWidget &widget)
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    widget.repaint();
}

int runHistory(const QStringList &arguments)
{
    const qint64 count = bench::positiveNumberAfter(arguments, "--items"_L1).value_or(0);
    if (count < 1) {
        std::fputs("screens history: --items N is required\n", stderr);
        return 2;
    }
    CleanHistoryEntry entry;
    entry.record.id = QUuid::createUuid();
    entry.record.timestamp = QDateTime::currentDateTimeUtc();
    QStringList trashPaths;
    for (qint64 i = 0; i < count; ++i) {
        CleanOperationRecord::Item item;
        item.path = u"/home/me/work/project-%1/node_modules"_s.arg(i);
        item.displayName = u"node_modules"_s;
        // Fifty consecutive items share a project name, 0 to 49 being project-0, while the path
        // uses i itself and stays unique.
        item.projectName = u"project-%1"_s.arg(i / 50);
        // Every tenth item fails: with N = 25 these are items 9 and 19, giving 23 moved and 2
        // failed.
        item.outcome = i % 10 == 9 ? u"failed"_s : u"movedToTrash"_s;
        item.sizeBytes = 1000 + i;
        if (i % 10 == 9) {
            item.detail = u"The folder changed after the scan, so it was left where it is."_s;
        } else {
            item.trashPath = u"/home/me/.local/share/Trash/files/node_modules %1"_s.arg(i);
            trashPaths.append(*item.trashPath);
            ++entry.record.movedCount;
            entry.record.movedBytes += *item.sizeBytes;
        }
        entry.record.items.append(item);
    }
    // Each item was either moved or failed, so the remainder is the failed count.
    entry.record.failedCount = count - entry.record.movedCount;

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        // Started before the constructor so that building the view counts; its destruction comes
        // after the reading.
        QElapsedTimer timer;
        timer.start();
        // The detail takes the Trash answer as input: it makes no file
        // status call of its own.
        HistoryDetailView view(entry, trashPaths, false);
        view.resize(1100, 760);
        view.show();
        settleAndRepaint(view);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("items=%lld\n", static_cast<long long>(count));
    for (double time : times)
        std::printf("detail_ms=%.1f\n", time);
    std::printf("detail_median_ms=%.1f\n", medianOf(times));
    return 0;
}

int runDownloads(const QStringList &arguments)
{
    const qint64 count = bench::positiveNumberAfter(arguments, "--files"_L1).value_or(0);
    if (count < 1) {
        std::fputs("screens downloads: --files N is required\n", stderr);
        return 2;
    }
    QTemporaryDir home;
    // Set before the store is created, so that lookups through these variables lead into the
    // temporary home.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toUtf8());
    const QString folder = home.path() + u"/Downloads"_s;
    QDir().mkpath(folder);
    for (qint64 i = 0; i < count; ++i) {
        // arg() applies to the chosen name only, never to the folder path. Even numbers become
        // .dmg and odd ones .zip, so the archives section has a .zip only from N = 2.
        QFile file(folder + (i % 2 ? u"/archive-%1.zip"_s : u"/Installer-%1.dmg"_s).arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(16, 'x')) != 16) {
            std::fputs("screens downloads: could not write the Downloads folder\n", stderr);
            return 1;
        }
    }
    std::unique_ptr<AppStore> store = bench::storeShowing({}, home.path() + u"/state"_s, {});
    bench::waitRunningEvents(store->downloads()->refreshReport());
    // Stops the run unless the report holds exactly the generated files, as the timings would
    // otherwise belong to another amount of work.
    if (!store->downloads()->report() || store->downloads()->report()->items.size() != count) {
        std::fputs("screens downloads: the generated folder was not read\n", stderr);
        return 1;
    }

    std::vector<double> opens;
    std::vector<double> switches;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        DownloadsReportPresenter presenter(store->downloadsActions(), store->clock());
        DownloadsReportView view(presenter);
        view.show();
        settleAndRepaint(view);
        opens.push_back(timer.nsecsElapsed() / 1e6);
        // Leaving for the archives is settled before the clock restarts, so only the way back to
        // all files is timed.
        view.setSection(DownloadsReportSection::archives);
        settleAndRepaint(view);
        timer.restart();
        view.setSection(DownloadsReportSection::allFiles);
        settleAndRepaint(view);
        switches.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("files=%lld\n", static_cast<long long>(count));
    std::printf("open_median_ms=%.1f\nsection_median_ms=%.1f\n", medianOf(opens), medianOf(switches));
    return 0;
}

// Constructing these objects is their whole effect. The registry keeps the bare pointers, so the
// names must live as long as the process, as string literals do.
const bench::ScreensSubcommandRegistration historyRegistration("history", "--items N", &runHistory);
const bench::ScreensSubcommandRegistration downloadsRegistration("downloads", "--files N", &runDownloads);

} // namespace
