#pragma once

#include "model/scanresult.h"

#include <QDateTime>

namespace tarnel {

// The built-in sample workspace ("Developer" in the platform's sample home,
// "/Users/dev" or "/home/dev"; seven projects, 32 artefacts) for exploring
// the application without scanning. Its headline totals are fixed figures
// of a larger workspace, not sums of its artefacts.
// Built on first use, once per run, even when first uses race; every later
// call returns the same identifiers and dates.
const ScanResult &demoScanResult();

// The sample as it would be built at `now` in `home`, with fresh identifiers.
ScanResult buildDemoScanResult(const QDateTime &now, const QString &home);

} // namespace tarnel
