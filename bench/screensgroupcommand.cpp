// `tarnel-bench screens group --artefacts N`: the group screen of one
// ecosystem holding N generated artefacts, over a completed live scan: the
// time to its first layout and of one toggle, each until painted; beside the
// first layouts, the GUI thread's processor time for them.

#include "appcommands.h"
#include "arguments.h"
#include "measuring.h"
#include "screenscommand.h"

#include "app/appstore.h"
#include "screens/review/artefactcardlist.h"
#include "screens/review/groupdetailview.h"
#include "window/windowscreens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

int runGroup(const QStringList &arguments)
{
    const std::optional<qint64> requested = bench::positiveNumberAfter(arguments, "--artefacts"_L1);
    if (!requested) {
        std::fputs("screens group: --artefacts N is required\n", stderr);
        return 2;
    }
    const qint64 count = *requested;
    QTemporaryDir state;
    const QString root = state.path() + QStringLiteral("/work");
    QList<ArtefactItem> artefacts = bench::generatedArtefacts(count, root);
    for (qsizetype i = 0; i < artefacts.size(); ++i) {
        artefacts[i].reason = i % 3 == 0
                                  ? QStringLiteral("Build output of the package, written again by its build script.")
                                  : QStringLiteral("Installed packages, restored by the package manager from "
                                                   "the lockfile on the next install.");
        if (i % 2 == 0)
            artefacts[i].rebuildHint = QStringLiteral("npm install");
    }
    std::unique_ptr<AppStore> store = bench::storeShowing(artefacts, state.path(), {root});
    if (!store->scanSession().hasWriteAuthorization()) {
        std::fputs("screens group: the generated scan carries no authorisation\n", stderr);
        return 1;
    }
    // Every generated artefact is a Node one: the ecosystem group holds all.
    const OpenedGroup group = OpenedGroup::ecosystem(QStringLiteral("Node"));
    store->navigation().setOpenedGroup(group);

    QElapsedTimer timer;
    // Cold: the first screen of the process loads fonts, style and symbols,
    // which the window has done before a user opens a group.
    timer.start();
    qint64 processor = bench::threadProcessorNs();
    std::unique_ptr<GroupDetailView> cold(makeGroupDetailView(*store, group));
    cold->resize(1180, 760);
    cold->show();
    bench::settleEvents();
    const qint64 coldShow = timer.elapsed();
    const qint64 coldProcessor = bench::threadProcessorNs() - processor;
    cold.reset();
    QCoreApplication::processEvents();

    timer.restart();
    processor = bench::threadProcessorNs();
    const std::unique_ptr<GroupDetailView> shown(makeGroupDetailView(*store, group));
    GroupDetailView &view = *shown;
    const qint64 built = timer.elapsed();
    view.resize(1180, 760);
    view.show();
    bench::settleEvents();
    const qint64 firstLayout = timer.elapsed();
    const qint64 warmProcessor = bench::threadProcessorNs() - processor;

    const ArtefactItem first = view.cardList()->cardModel()->card(0).item();
    timer.restart();
    store->selection().toggleSelection(first);
    bench::settleEvents();
    const qint64 toggle = timer.nsecsElapsed();

    std::printf("artefacts=%lld\ncards=%d\nselected=%lld\n", static_cast<long long>(count),
                view.cardList()->cardModel()->rowCount(),
                static_cast<long long>(store->selection().selectedItemIDs().size()));
    std::printf("first_layout_cold_ms=%lld\nbuild_ms=%lld\nfirst_layout_ms=%lld\ntoggle_ms=%.2f\n",
                static_cast<long long>(coldShow), static_cast<long long>(built), static_cast<long long>(firstLayout),
                toggle / 1e6);
    std::printf("first_layout_cold_gui_ms=%.1f\nfirst_layout_gui_ms=%.1f\n", coldProcessor / 1e6, warmProcessor / 1e6);
    return 0;
}

const bench::ScreensSubcommandRegistration groupRegistration("group", "--artefacts N", &runGroup);

} // namespace
