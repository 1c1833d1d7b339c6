// `tarnel-bench screens review --artefacts N`: the review screen over a
// completed live scan of N generated artefacts: its first show and layout,
// one toggle, and Select Safe of every safe artefact, each until painted.

#include "appcommands.h"
#include "arguments.h"
#include "measuring.h"
#include "screenscommand.h"

#include "app/appstore.h"
#include "screens/review/planlist.h"
#include "screens/review/reviewview.h"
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

int runReview(const QStringList &arguments)
{
    const std::optional<qint64> requested = bench::positiveNumberAfter(arguments, "--artefacts"_L1);
    if (!requested) {
        std::fputs("screens review: --artefacts N is required\n", stderr);
        return 2;
    }
    const qint64 count = *requested;
    QTemporaryDir state;
    const QString root = state.path() + QStringLiteral("/work");
    std::unique_ptr<AppStore> store = bench::storeShowing(bench::generatedArtefacts(count, root), state.path(), {root});
    if (!store->scanSession().hasWriteAuthorization()) {
        std::fputs("screens review: the generated scan carries no authorisation\n", stderr);
        return 1;
    }
    store->navigation().setSelectedSection(AppSection::review);

    QElapsedTimer timer;
    // Cold: the first screen of the process loads the fonts, the style and
    // the symbols. The window has done so before a user opens Review, and
    // every visit builds the screen anew, so the warm figure is the one the
    // user waits for.
    timer.start();
    std::unique_ptr<ReviewView> cold(makeReviewView(*store));
    cold->resize(1280, 900);
    cold->show();
    bench::settleEvents();
    const qint64 coldShow = timer.elapsed();
    cold.reset();
    QCoreApplication::processEvents();

    timer.restart();
    const std::unique_ptr<ReviewView> shown(makeReviewView(*store));
    ReviewView &view = *shown;
    const qint64 built = timer.elapsed();
    view.resize(1280, 900);
    view.show();
    bench::settleEvents();
    const qint64 firstShow = timer.elapsed();

    const ArtefactItem first = store->selection().safeDefaultItems().first();
    timer.restart();
    store->selection().toggleSelection(first);
    bench::settleEvents();
    const qint64 toggle = timer.nsecsElapsed();
    store->selection().toggleSelection(first);
    bench::settleEvents();

    timer.restart();
    store->selection().selectSafe(std::optional<ReviewFocus>());
    bench::settleEvents();
    const qint64 selectSafe = timer.nsecsElapsed();

    std::printf("artefacts=%lld\nrows=%d\nselected=%lld\n", static_cast<long long>(count), view.planModel()->rowCount(),
                static_cast<long long>(store->selection().selectedItemIDs().size()));
    std::printf("first_show_cold_ms=%lld\nfirst_show_build_ms=%lld\n", static_cast<long long>(coldShow),
                static_cast<long long>(built));
    std::printf("first_show_ms=%lld\ntoggle_ms=%.2f\nselect_safe_ms=%.2f\n", static_cast<long long>(firstShow),
                toggle / 1e6, selectSafe / 1e6);
    return 0;
}

const bench::ScreensSubcommandRegistration reviewRegistration("review", "--artefacts N", &runReview);

} // namespace
