/*
 * Supplies the fixed wordings for recent activity, the System card and card footnotes.
 */
#include "model/modeltexts.h"

namespace tarnel {

QString recentlyActiveTitle()
{
    return QStringLiteral("Recently active");
}

QString systemGroupTitle()
{
    return QStringLiteral("System");
}

QString groupCardFootnote(bool someSelectedByDefault, bool someRecentlyActive)
{
    // The two flags give four texts. When both are set, the recent activity wording replaces the
    // stale workspace one.
    if (someSelectedByDefault) {
        return someRecentlyActive ? QStringLiteral("Recently active. Review before cleaning.")
                                  : QStringLiteral("Stale workspace. Safe artefacts available to select.");
    }
    return someRecentlyActive ? QStringLiteral("Recently active. Select intentionally before cleaning.")
                              : QStringLiteral("Generated artefacts that can be recreated.");
}

} // namespace tarnel
