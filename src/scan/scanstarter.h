#pragma once

#include "scan/scancoordinator.h"

#include <functional>

namespace tarnel {

// Starts the scan a coordinator describes, as ScanCoordinator::run does and
// with the same contract. Whoever runs scans holds one of these instead of
// calling run itself, so that tests can hand in a scripted engine and drive
// progress, interim results, cancellation and the outcome by hand.
using ScanStarter = std::function<QFuture<ScanOutcome>(
    const ScanCoordinator &coordinator, const QStringList &roots, const QList<ScanIssue> &issues, QObject *context,
    ScanCoordinator::UpdateCallback onUpdate, CancellationToken cancellation)>;

// The real engine: ScanCoordinator::run.
inline ScanStarter defaultScanStarter()
{
    return &ScanCoordinator::run;
}

} // namespace tarnel
