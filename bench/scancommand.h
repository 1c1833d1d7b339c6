#pragma once

#include <QStringList>

// `tarnel-bench scan [--cache FILE] [--home DIR] [--locations] [--simulators]
// [--docker] ROOT...`: the whole scan pipeline; the final result as JSON on
// standard output, timings on standard error. `arguments` holds what follows
// the word "scan". Called from main() with a QCoreApplication already
// created (do not create another). Returns the process exit code.
int runScanCommand(const QStringList &arguments);

// `tarnel-bench cancel [--trees DIR] [--after MS,...] [--runs N] [SHAPE...]`:
// how long a scan takes to end once it is cancelled, on trees of 200,000
// folders in several shapes (generated into DIR on first use), with and
// without the size cache knowing the artefact. Figures on standard output.
// Called with a QCoreApplication already created.
int runCancelCommand(const QStringList &arguments);

// The process's peak resident memory so far, in kilobytes.
long peakResidentKilobytes();
