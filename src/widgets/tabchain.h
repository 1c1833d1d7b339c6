#pragma once

#include <QList>

class QWidget;

namespace tarnel {

// Puts the Tab stops inside `root` in the order of its layouts, which is the
// order a screen is read in: top to bottom, and left to right within a row.
// Qt chains widgets in the order they were made, so a control made later
// than the rest of its screen (a chip or row added when the state arrives)
// would otherwise come after the controls below it. Call it again after a
// rebuild adds controls. Scroll areas are entered; a widget without a layout
// contributes its children in the order they were made.
void orderTabChainAsLaidOut(QWidget *root);

// Puts `stops` in the Tab chain in their order, right after the last Tab
// stop that comes before `place` in it, where `place` is read: for controls
// that a widget without a layout makes when its content arrives, which Qt
// chains after every control made before them, the ones below included.
// Nothing moves when no stop comes before `place`.
void chainTabStopsAt(QWidget *place, const QList<QWidget *> &stops);

// The first control inside `root`, in that same order, that Tab can reach
// now (shown and enabled); nullptr when there is none. What a screen or step
// that has just appeared gives the focus to, so the keyboard starts there.
QWidget *firstTabStop(QWidget *root);

} // namespace tarnel
