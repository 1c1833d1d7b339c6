#pragma once

// The one empty or waiting state of the screens: a symbol (or a busy
// indicator), a title, an optional wrapping message and what stands below
// them (a last-scan line, the actions), centred one over the other. Its
// scale names how much room it fills, which sets the symbol's side, the
// fonts and the room between its parts, so that states of one scale look
// alike on every screen.
//
// (The kit's ORVEmptyState is the kit's own look, an italic display title
// and a fixed 32-point symbol; the screens keep AppTheme's.)

#include "widgets/layoutbuilder.h"

#include <QColor>
#include <QString>

#include <vector>

class QBoxLayout;
class QLabel;
class QWidget;

namespace tarnel {

enum class EmptyStateScale {
    // A screen's whole column: its first state, or one that asks for a new
    // scan.
    screen,
    // A screen or sheet with nothing to show.
    page,
    // A column or a panel with nothing to show.
    panel,
    // A one-line placeholder in a column, in place of a detail or a list.
    placeholder,
};

// The side of the state's symbol, in points.
int emptyStateSymbolSide(EmptyStateScale scale);

// The state's symbol in `color` (the tertiary text's unless it warns).
QLabel *emptyStateSymbol(const QString &symbol, EmptyStateScale scale, const QColor &color = {},
                         const QString &objectName = {});
// Shows another symbol in a label made by emptyStateSymbol.
void setEmptyStateSymbol(QLabel *label, const QString &symbol, EmptyStateScale scale, const QColor &color = {});
// The state's title and its message, in the scale's fonts; the message
// wraps, centred, at most `maximumWidth` wide.
QLabel *emptyStateTitle(const QString &text, EmptyStateScale scale, const QString &objectName = {});
QLabel *emptyStateMessage(const QString &text, EmptyStateScale scale, int maximumWidth, const QString &objectName = {});

struct EmptyState {
    QWidget *symbol = nullptr; // emptyStateSymbol, or a busy indicator
    QLabel *title = nullptr;   // emptyStateTitle, or a line of its own
    QLabel *message = nullptr; // emptyStateMessage; none for a placeholder
    // Under the texts, each centred: a last-scan line.
    std::vector<QWidget *> below = {};
    // The button or the row of buttons, a little apart from the texts.
    QWidget *actions = nullptr;
};

// The parts alone, one over the other, for a state placed in a box of its
// own.
layouting::Column emptyStateColumn(EmptyStateScale scale, const EmptyState &state);
// Makes the state `widget`'s layout, filling its room: the parts in the
// middle, within the scale's margins.
QBoxLayout *fillEmptyState(QWidget *widget, EmptyStateScale scale, const EmptyState &state);
// The same in a new plain widget.
QWidget *emptyStatePage(EmptyStateScale scale, const EmptyState &state, const QString &objectName);

} // namespace tarnel
