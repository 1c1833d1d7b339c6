#pragma once

// A clean genuinely under way: three safe folders selected on a live scan
// (a fourth, to review first, stays out of the plan), their clean asked for
// and held by the Trash after its first move, while scans started from here
// on are driven by the test. For the tests of what a command does while a
// clean runs.

#include "model/artefactitem.h"
#include "screens/support/screenharness.h"
#include "support/heldtrash.h"
#include "support/scriptedscanengine.h"

#include <QList>

#include <functional>

namespace tarnel::testing {

class CleanUnderWay {
public:
    CleanUnderWay();
    // Lets a clean that a failed test left held go, before the store waits
    // for it.
    ~CleanUnderWay();
    CleanUnderWay(const CleanUnderWay &) = delete;
    CleanUnderWay &operator=(const CleanUnderWay &) = delete;

    // Shows the four, selects the three safe ones and asks for their clean,
    // through `askForClean` when given (a screen's button); returns when the
    // first move has begun. Fails the current test otherwise.
    void start(const std::function<void()> &askForClean = {});
    // Lets the clean go on and waits for its end.
    void finish();
    // After finish(): only the first item moved, the other two are where
    // they were, and the clean's record and result list them as skipped
    // for want of a current scan, with no success notice.
    void expectTheRemainingMovesSkipped();
    // After finish(): all three moved, nothing skipped.
    void expectEveryItemMoved();

    ScreenHarness &harness() { return m_harness; }
    AppStore &store() { return m_harness.store(); }
    // Scans started after start() wait here.
    ScriptedScanEngine &scans() { return *m_scans; }
    // The three of the clean, in its order.
    const QList<ArtefactItem> &items() const { return m_items; }
    // The one left out of it.
    const ArtefactItem &leftOut() const { return m_leftOut; }
    // The four as a scan finds them.
    ScanResult scanResult() const;

private:
    HeldTrash m_trash;
    ScreenHarness m_harness;
    ScriptedScanEngine *m_scans = nullptr;
    QList<ArtefactItem> m_items;
    ArtefactItem m_leftOut;
    int m_successNotices = 0;
};

} // namespace tarnel::testing
