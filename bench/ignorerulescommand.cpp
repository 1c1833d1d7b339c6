#include "ignorerulescommand.h"
#include "arguments.h"

#include "config/ignorerule.h"
#include "model/artefactitem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// Repositories of fifty artefacts each under `root`, created on disk so that
// resolving a folder costs what it costs on a user's disk; the repositories
// are reached through a link, as a folder moved to another disk often is.
QList<ArtefactItem> createArtefacts(qint64 count, const QString &root)
{
    QDir().mkpath(root + QStringLiteral("/real"));
    QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/work"));
    QList<ArtefactItem> artefacts;
    artefacts.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const QString repository = root + QStringLiteral("/work/repository-%1").arg(i / 50);
        ProjectContext project;
        project.projectName = QStringLiteral("package-%1").arg(i % 50 / 10);
        project.projectPath = repository + QStringLiteral("/packages/") + project.projectName;
        project.repositoryPath = repository;
        project.subprojectPath = project.projectPath;
        ArtefactItem item;
        item.id = QUuid::createUuid();
        item.path = project.projectPath + QStringLiteral("/artefact-%1").arg(i);
        QDir().mkpath(item.path);
        item.displayName = QStringLiteral("artefact-%1").arg(i);
        item.ecosystem = EcosystemCategory::node;
        item.artefactType = i % 7 == 0 ? ArtefactType::dist : ArtefactType::nodeModules;
        item.project = project;
        item.sizeBytes = 1000 + i;
        item.measurementStatus = MeasurementStatus::calculated;
        artefacts.append(item);
    }
    return artefacts;
}

// Five rules of each kind. One of each matches a few artefacts; the others
// match none, so most artefacts are tested against all twenty.
QList<IgnoreRule> twentyRules(const QString &root)
{
    QList<IgnoreRule> rules;
    for (int i = 0; i < 5; ++i) {
        rules.append(
            IgnoreRule(IgnoreRule::Kind::folder, i == 0 ? root + QStringLiteral("/real/repository-3")
                                                        : root + QStringLiteral("/work/no-repository-%1").arg(i)));
        rules.append(IgnoreRule(IgnoreRule::Kind::project, i == 0 ? root + QStringLiteral("/work/repository-7")
                                                                  : QStringLiteral("no-such-project-%1").arg(i)));
        rules.append(
            IgnoreRule(IgnoreRule::Kind::artefactType, i == 0 ? QStringLiteral("pycache") : QStringLiteral("venv")));
        rules.append(IgnoreRule(IgnoreRule::Kind::pathPattern, i == 0 ? QStringLiteral("**/repository-9/**/artefact-4*")
                                                                      : QStringLiteral("**/nothing-%1/*").arg(i)));
    }
    return rules;
}

} // namespace

int runIgnoreRulesCommand(const QStringList &arguments)
{
    const std::optional<qint64> items = bench::positiveNumberAfter(arguments, "--items"_L1, 5000);
    if (!items) {
        std::fputs("ignore-rules: --items takes a positive number\n", stderr);
        return 2;
    }
    const qint64 count = *items;
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    const QList<ArtefactItem> artefacts = createArtefacts(count, root);
    const QList<IgnoreRule> rules = twentyRules(root);

    // Each run applies the rules as a change of rules does: a fresh matcher,
    // which resolves the rules' folders again, every artefact tested.
    constexpr int runs = 5;
    qint64 best = -1;
    qint64 first = 0;
    qsizetype hidden = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        IgnoreRuleMatcher matcher(rules);
        hidden = std::count_if(artefacts.cbegin(), artefacts.cend(),
                               [&](const ArtefactItem &item) { return matcher.anyMatches(item); });
        const qint64 elapsed = timer.nsecsElapsed() / 1000;
        if (run == 0)
            first = elapsed;
        best = best < 0 ? elapsed : std::min(best, elapsed);
    }
    std::printf("items=%lld\nrules=%lld\nhidden=%lld\nfirst_apply_us=%lld\nbest_apply_us=%lld\n",
                static_cast<long long>(count), static_cast<long long>(rules.size()), static_cast<long long>(hidden),
                static_cast<long long>(first), static_cast<long long>(best));
    return 0;
}
