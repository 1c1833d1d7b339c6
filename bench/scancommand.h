#pragma once

#include <QStringList>

// `tarnel-bench scan [--cache FILE] [--home DIR] [--locations] [--simulators]
// [--docker] ROOT...`: the whole scan pipeline; the final result as JSON on
// standard output, timings on standard error. `arguments` holds what follows
// the word "scan". Called from main() with a QCoreApplication already
// created (do not create another). Returns the process exit code.
int runScanCommand(const QStringList &arguments);

// The process's peak resident memory so far, in kilobytes.
long peakResidentKilobytes();
