#pragma once

// Words that name a record's state wherever it is shown, from the painted
// pill under the screens to their texts.

#include <QString>

namespace tarnel {

// The mark of an artefact in a recently active project: its pill, the
// treemap's legend, the cards' painted texts.
QString recentlyActiveTitle();

// The title of the card that gathers the artefacts outside every project.
QString systemGroupTitle();
// A card's footnote: whether some of its artefacts are selected by default
// (a stale workspace) and whether some are in a recently active project.
QString groupCardFootnote(bool someSelectedByDefault, bool someRecentlyActive);

} // namespace tarnel
