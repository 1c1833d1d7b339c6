#pragma once

// How a screen is used from the keyboard alone: which controls Tab reaches,
// and whether the one that has the focus shows it plainly.

#include <QList>
#include <QStringList>

class QImage;
class QRectF;
class QWidget;

namespace tarnel::testing {

// A key pressed in the widget's window that no control answers: the
// keyboard is in use, and the focus given from now on shows its ring, as
// after any key the user presses.
void useKeyboardIn(QWidget *widget);

// The window is activated and Tab pressed until the focus comes back to a
// control it already reached: every control Tab visits, in order, once each
// (a list that walks its rows' controls with Tab counts once).
QList<QWidget *> tabOrder(QWidget *window);

// Pixels of the accent colour that the widget shows with focus given while
// the keyboard is in use and not without it: a plain ring gives about its perimeter,
// a faint or missing sign of focus none. Leaves the focus on the widget.
int focusRingPixels(QWidget *widget);

// The same for the focus as it came (by a click or by a key): the widget is
// looked at with its focus and without, and given it back by no reason that
// would mark the window as reached by the keyboard.
int focusRingPixelsAsFocused(QWidget *widget);

// A ring of at least this many accent pixels is plain to see.
inline constexpr int plainFocusRingPixels = 40;

// Fails the current test for each widget whose focus is faint or unseen.
void expectPlainFocusRings(const QList<QWidget *> &widgets);

// How far a look with the keyboard's focus (`with`) is from the look without
// it (`without`, the same grab) with the style's ring drawn over it at
// `bounds` (logical coordinates of the grab) with `radius`: the largest
// difference of one pixel's colour. A few levels where the focus shows as
// exactly that ring; far more where it is drawn elsewhere, with other
// corners, by hand, or not at all.
int focusRingMismatch(const QImage &without, const QImage &with, const QRectF &bounds, qreal radius);
// The same for `widget` without the focus and given it by Tab, its ring at
// `bounds` (widget coordinates). Leaves the focus on the widget.
int focusRingMismatch(QWidget *widget, const QRectF &bounds, qreal radius);
// Rasterising one ring twice differs by no more than this.
inline constexpr int focusRingRasterTolerance = 6;

QStringList objectNames(const QList<QWidget *> &widgets);

// Fails the current test where Tab goes back up or leftwards more than
// once (the wrap from the last control back to the first): `reached` is the cycle
// tabOrder gives, from wherever the focus was. Each other stop lies below
// the one before it or to its right (the next control of a row, or the top
// of the next column), or inside it (a container before its contents), as
// the screen is read.
void expectReadingOrder(const QList<QWidget *> &reached, QWidget *screen);

// The cycle of names turned to begin at `first` (unchanged without it).
QStringList startingAt(const QStringList &cycle, const QString &first);

} // namespace tarnel::testing
