#pragma once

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

// The first control inside `root`, in that same order, that Tab can reach
// now (shown and enabled); nullptr when there is none. What a screen or step
// that has just appeared gives the focus to, so the keyboard starts there.
QWidget *firstTabStop(QWidget *root);

} // namespace tarnel
