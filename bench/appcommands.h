#pragma once

#include "model/artefactitem.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace tarnel {
class AppStore;
}

namespace tarnel::bench {

// Repositories of fifty artefacts each under `root`, every fifth one needing
// review and every tenth recently active, as a large developer folder holds.
QList<ArtefactItem> generatedArtefacts(qint64 count, const QString &root);

// Makes `store` show `artefacts` as a completed live scan of `roots`, so that
// it may select and clean them: its next scan hands them over at once.
void showAsCompletedScan(AppStore &store, const QList<ArtefactItem> &artefacts, const QStringList &roots);

// The data, settings and caches of the run in `folder`, away from the
// user's own: the Trash a clean moves into lies there too.
void pointDataAt(const QString &folder);

// An AppStore keeping its settings, ignore rules and clean records in
// `stateFolder`, showing no result yet.
std::unique_ptr<AppStore> storeIn(const QString &stateFolder);

// An AppStore showing `artefacts` as a completed live scan, so that it may
// select and clean them.
std::unique_ptr<AppStore> storeShowing(const QList<ArtefactItem> &artefacts, const QString &stateFolder,
                                       const QStringList &roots);

} // namespace tarnel::bench

// `tarnel-bench appstate --items N`: Select Safe, the items of a scope with
// everything selected, the largest group, the overview filter and twenty
// ignore rules over a generated result of N artefacts.
int runAppStateCommand(const QStringList &arguments);

// `tarnel-bench clean --items N`: N generated npm projects scanned as the
// application scans them, and their N node_modules folders moved into a
// Trash under a temporary data home through the whole clean run, record
// included.
int runCleanCommand(const QStringList &arguments);

// `tarnel-bench records --count N`: one history page of 50 out of N records.
int runRecordsCommand(const QStringList &arguments);
