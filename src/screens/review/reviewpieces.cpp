/*
 * Builds and restyles the labels, symbols and buttons of the review screens, with colours set
 * through each widget's palette. The make functions create a widget and hand it to the caller,
 * owned by the parent if one is given; the set functions change an existing widget and can be
 * called again at any time. makeLabel and makeSymbol go through setLabelColor and setSymbol, so a
 * later change takes the same path as the first setup. Button titles are the exception: makeButton
 * and setButtonTitle each work out text, accessible name and minimum size, and have to stay in
 * step.
 */
#include "screens/review/reviewpieces.h"

#include "platform/symbols/symbols.h"
#include "screens/common/buttonsymbol.h"
#include "screens/common/paddedbutton.h"
#include "screens/common/plaintext.h"
#include "shell/apptheme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnel::review {

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, bool wraps, QWidget *parent)
{
    auto *label = new QLabel(parent);
    setPlainText(label, text);
    label->setFont(font);
    label->setWordWrap(wraps);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel *label, const QColor &color)
{
    // Starts from the label's present palette so that the other roles survive; QLabel draws its
    // text in WindowText.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void setSymbol(QLabel *label, const QString &name, const QColor &color, int side)
{
    // Falls back to 1.0 when there is no application object to ask.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QImage image = platform::renderSymbol(name, color, QSize(side, side), ratio);
    // Tells Qt how many image pixels make one logical pixel: an image 28 pixels wide at ratio 2 is
    // drawn 14 wide. Without it the symbol would be drawn too large for the fixed size below on a
    // high-density screen.
    image.setDevicePixelRatio(ratio);
    label->setPixmap(QPixmap::fromImage(image));
    label->setFixedSize(side, side);
}

QLabel *makeSymbol(const QString &name, const QColor &color, int side, QWidget *parent)
{
    auto *label = new QLabel(parent);
    setSymbol(label, name, color, side);
    label->setAccessibleName(QString());
    return label;
}

void addCenteredWrapped(QVBoxLayout *column, QLabel *label, int maximumWidth)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setMaximumWidth(maximumWidth);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The weights 1 : 100 : 1 give the label nearly the whole width until it reaches its maximum;
    // beyond that the two stretches share the rest evenly. In a column 1000 wide a label limited
    // to 400 gets 300 on either side.
    row->addWidget(label, 100);
    row->addStretch(1);
    column->addLayout(row);
}

void setButtonTitle(QPushButton *button, const QString &title)
{
    button->setText(buttonText(title));
    // Assistive tools get the title as given, not the form buttonText makes for display.
    button->setAccessibleName(title);
    button->setMinimumSize(0, 0);
    // Worked out afresh from the new title, so a shorter one lets the button shrink again. A hint
    // of 90 by 24 gives a minimum of 106 by 32, the same margin as in makeButton.
    button->setMinimumSize(button->sizeHint() + QSize(16, 8));
}

QPushButton *makeButton(const QString &title, const QString &objectName, const QString &symbol, bool prominent,
                        QWidget *parent)
{
    auto *button = new QPushButton(buttonText(title), parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    button->setFont(AppTheme::subheadlineFont());
    // Keeps the Return key in a dialog from pressing this button just because it has the focus or
    // comes first.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty())
        setButtonSymbol(button, symbol, prominent ? QColor(Qt::white) : AppTheme::textPrimary(), 14);
    QPalette palette = button->palette();
    if (prominent) {
        palette.setColor(QPalette::Button, AppTheme::accent());
        palette.setColor(QPalette::ButtonText, Qt::white);
    } else {
        palette.setColor(QPalette::Button, AppTheme::panel2());
        palette.setColor(QPalette::ButtonText, AppTheme::textPrimary());
    }
    // setColor without a group writes to all groups, so the disabled colours have to come after
    // the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, AppTheme::textTertiary());
    // A disabled prominent button must not look like the live accent.
    palette.setColor(QPalette::Disabled, QPalette::Button, AppTheme::panel2());
    button->setPalette(palette);
    // The label sits 8 points in from the chrome on each side, 4 above and
    // below, so a squeezed row never cuts a title.
    button->setMinimumSize(button->sizeHint() + QSize(16, 8));
    return button;
}

QWidget *makeSymbolLabel(const QString &symbol, const QColor &symbolColor, const QString &text, const QFont &font,
                         const QColor &textColor, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Made without a parent: adding it to the layout gives it to the row. Top alignment keeps the
    // symbol beside the first line when the text wraps.
    layout->addWidget(makeSymbol(symbol, symbolColor, 14), 0, Qt::AlignTop);
    QLabel *label = makeLabel(text, font, textColor, true);
    layout->addWidget(label, 1);
    row->setAccessibleName(text);
    return row;
}

} // namespace tarnel::review
