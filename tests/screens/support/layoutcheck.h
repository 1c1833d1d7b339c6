#pragma once

// Geometry as a tested property of every screen. A screen test builds a
// state, then calls expectLayoutHolds(): the screen is resized to each of the
// window sizes below and its widget tree is checked:
// - no visible text-bearing widget (label, button, line edit) overlaps
//   another, unless one holds the other;
// - every visible widget lies inside its parent, except a scroll area's
//   content inside its viewport;
// - a scroll area that does not scroll sideways holds no content wider than
//   its viewport;
// - no widget is given less than its minimum size hint (a clipped label is a
//   fault, an elided one is not);
// - scrolling a list or scroll area to its end brings its last row or last
//   child fully into the viewport;
// - rows painted by a delegate that gives its text rectangles
//   (RowTextGeometry) keep them inside the row and apart, and draw each
//   control's title whole;
// - no label, button or painted text draws a line break or a tab as it
//   stands (a name shows them through its one-line text).
// Each fault names the screen, the state, the size and the widgets.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QWidget;

namespace tarnel::testing {

// The smallest window (the detail column's minimum), the default window and
// a large one.
inline constexpr std::array<QSize, 3> layoutCheckSizes = {QSize(720, 480), QSize(1180, 760), QSize(1600, 1000)};

// The faults of `root` as it stands, each a sentence naming `screen`,
// `state`, the size and the widgets (objectName and text).
QStringList layoutFaults(QWidget *root, const QString &screen, const QString &state);

// Resizes `root` (a screen, shown) to each of layoutCheckSizes, lets
// `settle` run (pending events by default) and fails the current test once
// per fault. The root's size is restored afterwards.
void expectLayoutHolds(QWidget *root, const QString &screen, const QString &state,
                       const std::function<void()> &settle = {});

// The same check at the size `root` has (a sheet or alert sized by its
// content).
void expectLayoutHoldsAsShown(QWidget *root, const QString &screen, const QString &state);

// One text a delegate draws in a row, and where; for a control's title, the
// whole title too.
struct RowText {
    QString text;
    QRect rect;
    QString controlTitle = {};
};

// The faults of one painted row: a text outside `row`, overlapping another
// text of the row, holding a line break or a tab, or a control's title drawn
// shorter than it is. `where` names the screen, state, size and row.
QStringList rowTextFaults(const QRect &row, const QList<RowText> &texts, const QString &where);

} // namespace tarnel::testing
