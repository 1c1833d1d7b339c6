// `tarnel-bench screens overview --artefacts N --repositories M`: the
// overview over a completed live scan of N generated artefacts spread over M
// repositories: the storage computation alone (cards, treemap nodes and
// rectangles, slices), one whole rebuild of the screen, and treemapRects over
// as many weights as there are artefacts. Each figure is the median of
// several runs.

#include "appcommands.h"
#include "arguments.h"
#include "screenscommand.h"

#include "app/appstore.h"
#include "screens/overview/doughnutgeometry.h"
#include "screens/overview/overviewtexts.h"
#include "screens/overview/overviewview.h"
#include "screens/overview/treemaplayout.h"
#include "window/windowscreens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// One generated scan feeds three measurements in turn: the storage computation without widgets,
// the rectangle layout alone on a much longer weight list, and rebuilds of a shown view in treemap
// and then list mode. spreadArtefacts makes the input, the store holds it as a scan result, and
// each loop collects nanoseconds that are reduced to a median in milliseconds. Figures are printed
// only at the end, so a run that stops early prints none.
constexpr int kRuns = 15;

// Artefact i lies in repository i mod M, with mixed ecosystems, levels and
// sizes, so that cards, slices and tiles all have something to do.
QList<ArtefactItem> spreadArtefacts(qint64 count, qint64 repositories, const QString &root)
{
    static const EcosystemCategory ecosystems[] = {EcosystemCategory::node, EcosystemCategory::xcode,
                                                   EcosystemCategory::rust, EcosystemCategory::python};
    QList<ArtefactItem> artefacts;
    artefacts.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        // With M = 3, artefact 7 lands in repository 1. The ecosystem follows i % 4, so an odd M
        // mixes ecosystems within a repository, whereas M = 4 gives each repository a single one.
        const qint64 repository = i % repositories;
        ProjectContext project;
        project.projectName = QStringLiteral("repository-%1").arg(repository);
        project.projectPath = root + QLatin1Char('/') + project.projectName;
        project.repositoryPath = project.projectPath;
        ArtefactItem item;
        item.id = QUuid::createUuid();
        item.path = project.projectPath + QStringLiteral("/artefact-%1").arg(i);
        item.displayName = QStringLiteral("artefact-%1").arg(i);
        item.ecosystem = ecosystems[i % 4];
        item.artefactType = ArtefactType::nodeModules;
        item.project = project;
        // Scatters the sizes in a repeatable way: i = 0 gives 1,000 bytes, i = 1 gives 7,920,000
        // and i = 2 gives 5,832,000. The largest possible value is 10,007,000, and the sequence
        // repeats after 10,007 artefacts.
        item.sizeBytes = 1000 * (1 + (i * 7919) % 10007);
        item.measurementStatus = MeasurementStatus::calculated;
        // Runs through the values 0 to 3 in step with the ecosystem, so all artefacts of one
        // ecosystem share a level; the rust ones have value 2.
        item.safetyLevel = static_cast<SafetyLevel>(i % 4);
        item.isRecentlyActive = i % 13 == 0;
        artefacts.append(item);
    }
    return artefacts;
}

// Sorts a copy and takes the middle value, index 7 of 15. Dividing by 1e6 as a double keeps
// fractions of a millisecond.
double medianMilliseconds(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds.at(nanoseconds.size() / 2) / 1e6;
}

int runOverview(const QStringList &arguments)
{
    const qint64 count = bench::positiveNumberAfter(arguments, "--artefacts"_L1).value_or(0);
    const qint64 repositories = bench::positiveNumberAfter(arguments, "--repositories"_L1).value_or(0);
    // A missing or unusable number has become 0 by now. Zero repositories must not get through,
    // because spreadArtefacts takes a remainder by that number.
    if (count < 1 || repositories < 1) {
        std::fputs("screens overview: --artefacts N and --repositories M are required\n", stderr);
        return 2;
    }
    QTemporaryDir state;
    const QString root = state.path() + QStringLiteral("/work");
    std::unique_ptr<AppStore> store = bench::storeShowing(spreadArtefacts(count, repositories, root), state.path(),
                                                          {root});
    const ScanResult &result = store->scanSession().result();

    // The storage computation: what one rebuild derives before any widget.
    std::vector<qint64> storage;
    qsizetype cardCount = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Grouping starts again from the artefacts in every run, inside the timing, so no run
        // profits from the cards of the one before.
        const StorageCards split = storageCards(GroupCard::build(result.artefacts, GroupingMode::project),
                                                GroupingMode::project);
        // The width is the one the view is given further down.
        const QList<RepositoryTreemapNode> nodes = treemapNodes(1180, split.groupCards, std::nullopt);
        QList<double> weights;
        for (const RepositoryTreemapNode &node : nodes)
            weights.append(treemapNodeWeight(node));
        const QList<QRectF> rects = treemapRects(weights, QRectF(0, 0, 1116, treemapMapHeight));
        qsizetype slices = 0;
        for (const RepositoryTreemapNode &node : nodes)
            slices += treemapNodeSlices(node).size();
        slices += doughnutSlices(split.groupCards).size();
        storage.push_back(timer.nsecsElapsed());
        // Read after the clock, so the sum is not timed. The products with zero add nothing to the
        // card count; they only give the rectangles and slices a use.
        cardCount = split.groupCards.size() + split.systemCards.size() + rects.size() * 0 + slices * 0;
    }

    // treemapRects alone over one weight per artefact.
    QList<double> manyWeights;
    // An artefact without a size would weigh 1 rather than 0.
    for (const ArtefactItem &item : result.artefacts)
        manyWeights.append(double(item.sizeBytes.value_or(1)));
    // The weights are handed over largest first, and the sorting stays outside the timing.
    std::sort(manyWeights.begin(), manyWeights.end(), std::greater<>());
    std::vector<qint64> rectsTimes;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QList<QRectF> rects = treemapRects(manyWeights, QRectF(0, 0, 1116, treemapMapHeight));
        rectsTimes.push_back(timer.nsecsElapsed());
        // One rectangle is expected for each weight; any other number ends the run with exit code
        // 1.
        if (rects.size() != manyWeights.size())
            return 1;
    }

    // One whole rebuild of the shown screen, treemap and list.
    QSettings settings(state.path() + QStringLiteral("/overview.ini"), QSettings::IniFormat);
    // The settings live in a file of their own in the temporary directory. The presenter receives
    // a pointer to them, so they are declared before the view and destroyed after it.
    OverviewView view(makeOverviewPresenter(store->parts(), &settings), store->folderAsker());
    view.resize(1180, 900);
    view.show();
    QCoreApplication::processEvents();
    std::vector<qint64> treemapRebuild;
    std::vector<qint64> listRebuild;
    for (const auto mode : {OverviewVisualizationMode::treemap, OverviewVisualizationMode::list}) {
        view.setProjectVisualization(mode);
        // The first delivery in a new mode and the events it causes are dealt with here, so that
        // the loop times repeated rebuilds and not the switch.
        view.deliverNow();
        QCoreApplication::processEvents();
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer timer;
            timer.start();
            view.deliverNow();
            // Paints at once instead of leaving an update to the event loop, which brings the
            // painting inside the measured time.
            view.repaint();
            (mode == OverviewVisualizationMode::treemap ? treemapRebuild : listRebuild).push_back(timer.nsecsElapsed());
        }
    }

    std::printf("artefacts=%lld\nrepositories=%lld\ncards=%lld\n", static_cast<long long>(count),
                static_cast<long long>(repositories), static_cast<long long>(cardCount));
    std::printf("storage_ms=%.3f\ntreemap_rects_ms=%.3f\n", medianMilliseconds(storage),
                medianMilliseconds(rectsTimes));
    std::printf("rebuild_treemap_ms=%.3f\nrebuild_list_ms=%.3f\n", medianMilliseconds(treemapRebuild),
                medianMilliseconds(listRebuild));
    return 0;
}

// Registers the subcommand while static objects are initialised, before main looks it up by name.
const bench::ScreensSubcommandRegistration overviewRegistration("overview", "--artefacts N --repositories M",
                                                                &runOverview);

} // namespace
