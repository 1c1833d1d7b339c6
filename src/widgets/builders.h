#pragma once

// The pieces every screen and the shell are built from: labels of plain
// text, symbol images, the bordered, prominent and symbol buttons and
// dividers; the panels, banners and capsules built from them are in
// widgets/viewpieces.h. One builder per kind, so that the same piece looks
// and behaves the same on every screen; spacing and radii come from AppLayout.

#include "kits/ui/plainbutton.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;
class QLabel;
class QLayout;
class QPushButton;

namespace tarnel {

class ElidedLabel;

// A label of plain text: outside text (names, paths, messages) never reads
// as markup. `wraps` lets it take as many lines as it needs.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName = {},
                  bool wraps = false, QWidget *parent = nullptr);
// The colour of a widget's text, whichever role its kind draws text with.
void setTextColor(QWidget *widget, const QColor &color);
// Fills a widget's whole background, under its children, with `fill`: a
// column drawn as a panel (the sidebar, Settings' categories), a divider.
void fillBackground(QWidget *widget, const QColor &fill);

// One line of outside text, shortened in the middle when it does not fit.
ElidedLabel *elidedLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName);

// A symbol image `side` points square, sharp at the screen's pixel ratio.
QLabel *symbolLabel(const QString &symbol, const QColor &color, int side, const QString &objectName = {},
                    QWidget *parent = nullptr);
void setSymbol(QLabel *label, const QString &symbol, const QColor &color, int side);
QIcon symbolIcon(const QString &symbol, const QColor &color, int side);

// A symbol before a wrapping text, as one row; the row's accessible name is
// the text.
QWidget *symbolTextRow(const QString &symbol, const QColor &symbolColor, const QString &text, const QFont &font,
                       const QColor &textColor, QWidget *parent = nullptr);

// The text a button shows for `title`: "&" would otherwise mark a mnemonic.
QString buttonText(const QString &title);

// The sizes of bordered button the screens use.
enum class ButtonLook {
    // Caption font, a 12-point symbol, at least AppLayout::compactButtonHeight
    // high: rows of settings, history and sheets.
    compact,
    // Subheadline font and a 14-point symbol, the title kept
    // AppLayout::buttonTitlePadding clear of the chrome: a screen's actions,
    // its main action and the bordered ones beside it alike.
    padded,
    // Subheadline font at the style's own size: the overview's actions.
    regular,
    // Caption font at the style's own size.
    small,
};

// A bordered push button, never a dialog's automatic default: in a sheet,
// Return typed in a field answers only the button the sheet makes default.
// Return on the button itself presses it, as on every button (the
// application's style sees to that). "&" shows as itself.
QPushButton *borderedButton(const QString &title, const QString &objectName, ButtonLook look = ButtonLook::compact,
                            const std::optional<QString> &symbol = std::nullopt, QWidget *parent = nullptr);
// The one button of a screen's main action ("Move to Trash", "Done",
// "Start Scan"): the bordered button's shape, filled with the accent, so it
// sits beside a bordered "Select Safe" or "Cancel" as its prominent twin.
// With the keyboard's focus it shows a ring in its title's colour, since the
// accent ring of every other control would vanish on the accent fill.
QPushButton *mainActionButton(const QString &title, const QString &objectName, ButtonLook look = ButtonLook::compact,
                              const std::optional<QString> &symbol = std::nullopt, QWidget *parent = nullptr);
// Lets a main action be narrower than its title where its row is: the title
// is then shortened with "…" and shown whole as a tool tip. Off by default.
void setTitleElides(QPushButton *mainAction, bool elides);
// Changes a button's title; a padded button keeps room for the new one.
void setButtonTitle(QPushButton *button, const QString &title);
// A flat button showing only a symbol.
QPushButton *symbolButton(const QString &symbol, const QColor &color, int side, const QString &objectName,
                          const QString &toolTip, const QString &accessibleName);
// The small "xmark" that dismisses a banner ("dismissButton"), with less
// room around its symbol than other symbol buttons so the banner's row
// stays the height of its text.
QPushButton *dismissButton(const QString &accessibleName);
// A button that reads as a link (the kit's plain button): its title, and the symbol
// before it when one is given, in the caption font and `color`; no bezel, a
// ring with the keyboard's focus, the pointing hand over it. "&" shows as
// itself.
orv::ORVPlainButton *linkButton(const QString &title, const QString &objectName, const QColor &color,
                                const std::optional<QString> &symbol = std::nullopt);
inline constexpr int linkSymbolSide = 12;
// The link back to the list a screen was opened from: "‹ History".
orv::ORVPlainButton *backButton(const QString &title, const QString &objectName);

// A one-pixel line in the theme's subtle fill.
QWidget *divider(Qt::Orientation orientation = Qt::Horizontal);

// Lets what lies behind a list or a scroll area show through it: no frame,
// and no fill of its own, its viewport's or (for a scroll area) its page's,
// whether the page is set before or after. Attributes do it, not a style
// sheet, which would also take the view and its scroll bars off the
// application's style.
void showBackgroundThrough(QAbstractScrollArea *area);

// Fills the widget with the window's background gradient.
void paintScreenBackground(QWidget *widget);

// Takes every item out of the layout; widgets are hidden and deleted later,
// because one of them may be the sender of the signal being handled. (A
// widget added in their place to a shown parent needs show(): the layout
// would show it only on a later turn of the event loop.)
void clearLayout(QLayout *layout);

// Shows or hides the widget when that is a change. A child never shown nor
// hidden reads as hidden until its parent shows it, and a layout that takes
// it in shows it on the next turn: only an explicit hide keeps it hidden, so
// the first call always sets the state.
void setVisibleIfChanged(QWidget *widget, bool visible);

} // namespace tarnel
