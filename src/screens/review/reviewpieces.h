#pragma once

// Small builders the review road's screens share: themed labels, symbol
// images and buttons. Every text given here is shown as plain text.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tarnel::review {

// A plain-text label in a theme font and colour; `wraps` lets it take as
// many lines as it needs.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, bool wraps = false,
                  QWidget *parent = nullptr);
void setLabelColor(QLabel *label, const QColor &color);

// A symbol image of `side` logical pixels, hidden from accessibility.
QLabel *makeSymbol(const QString &name, const QColor &color, int side, QWidget *parent = nullptr);
void setSymbol(QLabel *label, const QString &name, const QColor &color, int side);

// A bordered button with an optional symbol; `prominent` fills it with the
// accent colour.
QPushButton *makeButton(const QString &title, const QString &objectName, const QString &symbol = {},
                        bool prominent = false, QWidget *parent = nullptr);

// Adds a wrapping label to a column, centred and at most `maximumWidth`
// wide, at the height its text needs for the width it gets.
void addCenteredWrapped(QVBoxLayout *column, QLabel *label, int maximumWidth);

// Changes a button's title and the room it keeps for it.
void setButtonTitle(QPushButton *button, const QString &title);

// A symbol before a wrapping text, as one row.
QWidget *makeSymbolLabel(const QString &symbol, const QColor &symbolColor, const QString &text, const QFont &font,
                         const QColor &textColor, QWidget *parent = nullptr);

} // namespace tarnel::review
