#pragma once

// Text that comes from outside (folder names, paths, rule values, error
// messages) is shown as written: QLabel and tooltips would otherwise render
// anything that looks like HTML. Every label of the application and its kits
// gets its text through here.

#include <QString>

class QColor;
class QFont;
class QLabel;
class QWidget;

namespace orv {

// Shows `text` on the label as plain text. A wrapping label keeps a home
// path's "~/" on one line with the folder after it ("~/" | "Projects" is
// never a line break): its line breaking, not a character in the text, does
// that, so the text read out or copied is the path as written.
void setPlainText(QLabel *label, const QString &text);

// The text a wrapping label lays out for `text`: a word joiner after each
// "~/" that has a name after it.
QString homePathsKeptWhole(const QString &text);

// A new label that shows `text` as plain text.
QLabel *plainTextLabel(const QString &text = {}, QWidget *parent = nullptr);

// A plain-text label in a font and a colour; the colour holds inside a
// button too, where a label would otherwise take the button's text role.
QLabel *plainTextLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);

// A tooltip that shows `text` exactly as written, line breaks kept.
QString plainTextToolTip(const QString &text);

} // namespace orv
