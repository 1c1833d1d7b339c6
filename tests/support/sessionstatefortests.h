#pragma once

// Puts a scan session straight into the state a test needs: a screen test
// shows a result, issues or a growth comparison without running the scan
// that would produce them. Product code writes the session only through its
// intents.

#include "session/scansessioncontroller.h"

namespace tarnel::testing {

struct SessionStateForTests {
    static void setResult(ScanSessionController &session, const ScanResult &result) { session.setResult(result); }
    static void setIssues(ScanSessionController &session, const QList<ScanIssue> &issues) { session.setIssues(issues); }
    static void setHasScanned(ScanSessionController &session, bool value) { session.setHasScanned(value); }
    static void setGrowthState(ScanSessionController &session, const ScanGrowthState &state)
    {
        session.setGrowthState(state);
    }
};

} // namespace tarnel::testing
