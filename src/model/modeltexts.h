#pragma once

// Words that name a record's state wherever it is shown, from the painted
// pill under the screens to their texts.

#include <QString>

namespace tarnel {

// The mark of an artefact in a recently active project: its pill, the
// treemap's legend, the cards' painted texts.
QString recentlyActiveTitle();

} // namespace tarnel
