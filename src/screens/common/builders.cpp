/*
 * Makes small styled widgets for the screens and helps change them once they are in place. Colours
 * travel in palettes: setTextColor sets them for labels, makeButton for padded buttons, and
 * makeProminent replaces a button's colours with the accent. makeButton also leaves the look on
 * the button as a property, which setButtonTitle reads back to size the button for a new title. A
 * widget made without a parent is the caller's until a layout or parent takes it. The remaining
 * helpers empty layouts, switch visibility and keep a store's error banner in step with its
 * message.
 */
#include "screens/common/builders.h"

#include "config/persistence.h"
#include "kits/ui/plaintext.h"
#include "platform/symbols/symbols.h"
#include "screens/common/buttonsymbol.h"
#include "screens/common/elidedlabel.h"
#include "screens/common/paddedbutton.h"
#include "shell/apptheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnel {

namespace {

// The room a padded button keeps around its title.
QSize paddedButtonMinimum(const QPushButton *button)
{
    return button->sizeHint() + QSize(2 * AppLayout::buttonTitlePaddingX, 2 * AppLayout::buttonTitlePaddingY);
}

// The style pads a title only up to its least button width, so a longer
// title ("Reset Onboarding…") ran into the border; a compact button keeps
// buttonTitlePaddingX clear inside its one-pixel frame.
int compactButtonMinimumWidth(const QPushButton *button)
{
    // The added 1 is the frame's pixel on each side: were the padding 10, a title 80 wide would
    // need 80 + 2 * 11 = 102.
    int width = button->fontMetrics().horizontalAdvance(button->text()) + 2 * (AppLayout::buttonTitlePaddingX + 1);
    // The 4 is the style's own gap between icon and text. A wider gap is already part of the icon
    // size, since setButtonSymbol widens the icon itself.
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    return std::max(width, button->sizeHint().width());
}

class Divider final : public QWidget {
public:
    explicit Divider(Qt::Orientation orientation)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::white5());
    }
};

} // namespace

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName, bool wraps,
                  QWidget *parent)
{
    QLabel *label = orv::plainTextLabel(text, parent);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    label->setFont(font);
    label->setWordWrap(wraps);
    setTextColor(label, color);
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // A role set without a colour group covers active, inactive and disabled alike, so text
    // coloured here does not fade when its widget is disabled.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // Inside a button a label draws with the button's text role.
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

ElidedLabel *elidedLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName)
{
    auto *label = new ElidedLabel(text);
    label->setObjectName(objectName);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

QIcon symbolIcon(const QString &symbol, const QColor &color, int side)
{
    return platform::symbolIcon(symbol, color, side);
}

// Can be called again on the same label: pixmap and fixed size are both replaced, so symbol,
// colour and side may all change. The pixel ratio is read at the call.
void setSymbol(QLabel *label, const QString &symbol, const QColor &color, int side)
{
    // At the ratio of the label, the device it is painted on.
    label->setPixmap(
        QPixmap::fromImage(platform::renderSymbol(symbol, color, QSize(side, side), label->devicePixelRatioF())));
    label->setFixedSize(side, side);
}

QLabel *symbolLabel(const QString &symbol, const QColor &color, int side, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    setSymbol(label, symbol, color, side);
    return label;
}

QWidget *symbolTextRow(const QString &symbol, const QColor &symbolColor, const QString &text, const QFont &font,
                       const QColor &textColor, QWidget *parent)
{
    constexpr int symbolSide = 14;
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppLayout::symbolTextSpacing);
    // Aligned to the top, the symbol stays beside the first line when the text wraps.
    layout->addWidget(symbolLabel(symbol, symbolColor, symbolSide), 0, Qt::AlignTop);
    layout->addWidget(textLabel(text, font, textColor, {}, true), 1);
    row->setAccessibleName(text);
    return row;
}

// The stretches of 1, 100 and 1 give the label nearly the whole width until it meets its maximum;
// the two sides then share the rest. In a column 408 wide, a maximum of 300 leaves 54 on each
// side, while a maximum of 500 gives the label about 400.
void addCentredWrapped(QVBoxLayout *column, QLabel *label, int maximumWidth)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setMaximumWidth(maximumWidth);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(label, 100);
    row->addStretch(1);
    column->addLayout(row);
}

namespace {

// The order matters: the symbol's side may come from the font and its gap depends on the title, so
// both are set before setButtonSymbol. The minimum sizes come after it, because they measure the
// finished icon and title.
QPushButton *makeButton(const QString &title, const QString &objectName, ButtonLook look,
                        const std::optional<QString> &symbol, const QColor &symbolColor, QWidget *parent)
{
    auto *button = new QPushButton(buttonText(title), parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    const bool captionSized = look == ButtonLook::compact || look == ButtonLook::small;
    button->setFont(captionSized ? AppTheme::captionFont() : AppTheme::subheadlineFont());
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    if (symbol) {
        // Looks other than compact and padded match the symbol to the title's font. pixelSize() is
        // -1 for a font sized in points, so those fonts must be set in pixels.
        const int side = look == ButtonLook::compact  ? 12
                         : look == ButtonLook::padded ? 14
                                                      : button->font().pixelSize();
        setButtonSymbol(button, *symbol, symbolColor, side);
    }
    if (look == ButtonLook::compact)
        button->setMinimumSize(compactButtonMinimumWidth(button), AppLayout::compactButtonHeight);
    if (look == ButtonLook::padded) {
        // The window's button colours, carried by the button itself, so it
        // reads the same on whatever it is placed.
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, AppTheme::panel2());
        palette.setColor(QPalette::ButtonText, AppTheme::textPrimary());
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, AppTheme::textTertiary());
        button->setPalette(palette);
        button->setMinimumSize(paddedButtonMinimum(button));
    }
    // setButtonTitle needs this to choose the right minimum; without the property it would read 0
    // and take the button for the look of that number.
    button->setProperty("tarnelButtonLook", int(look));
    return button;
}

} // namespace

QPushButton *borderedButton(const QString &title, const QString &objectName, ButtonLook look,
                            const std::optional<QString> &symbol, QWidget *parent)
{
    return makeButton(title, objectName, look, symbol, AppTheme::textPrimary(), parent);
}

QPushButton *prominentButton(const QString &title, const QString &objectName, ButtonLook look,
                             const std::optional<QString> &symbol, QWidget *parent)
{
    // The symbol is painted white here because an icon does not follow the palette: makeProminent
    // recolours the fill and the title, not a symbol already drawn. It runs last so that its
    // colours replace those of a padded button.
    QPushButton *made = makeButton(title, objectName, look, symbol, Qt::white, parent);
    makeProminent(made);
    return made;
}

void makeProminent(QPushButton *button)
{
    QPalette palette = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, AppTheme::accent());
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    }
    // Disabled reads as disabled: the plain button's fill, the text
    // tertiary, never anything like the live accent.
    palette.setColor(QPalette::Disabled, QPalette::Button, AppTheme::panel2());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, AppTheme::textTertiary());
    button->setPalette(palette);
}

// Measures the minimum afresh, so it follows a shorter title down as well as a longer one up. A
// compact button keeps its fixed minimum height. The icon is left as it was made, with the gap
// chosen for the title of that time.
void setButtonTitle(QPushButton *button, const QString &title)
{
    button->setText(buttonText(title));
    button->setAccessibleName(title);
    const int look = button->property("tarnelButtonLook").toInt();
    if (look == int(ButtonLook::padded)) {
        button->setMinimumSize(0, 0);
        button->setMinimumSize(paddedButtonMinimum(button));
    } else if (look == int(ButtonLook::compact)) {
        button->setMinimumWidth(0);
        button->setMinimumWidth(compactButtonMinimumWidth(button));
    }
}

QPushButton *symbolButton(const QString &symbol, const QColor &color, int side, const QString &objectName,
                          const QString &toolTip, const QString &accessibleName)
{
    auto *button = new QPushButton;
    button->setObjectName(objectName);
    button->setIcon(symbolIcon(symbol, color, side));
    button->setIconSize(QSize(side, side));
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(toolTip);
    button->setAccessibleName(accessibleName);
    // Leaves 5 pixels around the symbol on each side: a side of 16 makes a button of 26 by 26.
    button->setFixedSize(side + 10, side + 10);
    return button;
}

QWidget *divider(Qt::Orientation orientation)
{
    return new Divider(orientation);
}

// Call it from the widget's own paintEvent, as Qt allows painting on a widget only there. The
// gradient goes over the flat colour, so the order of the fills counts.
void paintScreenBackground(QWidget *widget)
{
    QPainter painter(widget);
    painter.fillRect(widget->rect(), AppTheme::background());
    painter.fillRect(widget->rect(), AppTheme::backgroundGradient(QRectF(widget->rect())));
}

// Takes items from the front until none is left; the layout itself stays and can be filled again.
// takeAt hands over the item, so it is deleted here, but deleting a widget's item does not delete
// the widget, which is why that is dealt with separately.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree at once, so that nothing finds it by name any
            // more; deleted once the signal being handled has returned.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // An inner layout is its own item: it is emptied first, then deleted below with the
            // spacers and widget items.
            clearLayout(inner);
        }
        delete item;
    }
}

// isHidden() tells the widget's own state, whereas isVisible() is also false under a hidden
// parent. A new child already counts as hidden, yet would appear with its parent; the second test
// makes a first setVisible(false) go through, so that it stays hidden.
void setVisibleIfChanged(QWidget *widget, bool visible)
{
    if (widget->isHidden() == visible || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        widget->setVisible(visible);
}

// Shows the store's present message at once, since the signal tells only of later changes. The
// store is kept by reference and must outlive the slot.
StoreErrorSlot::StoreErrorSlot(PersistentStore &store, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&store, &PersistentStore::persistenceErrorMessageChanged, this, &StoreErrorSlot::showMessage);
    showMessage(store.persistenceErrorMessage());
}

void StoreErrorSlot::showMessage(const std::optional<QString> &message)
{
    if (m_banner) {
        // The banner's own dismiss button may be what got us here.
        m_banner->hide();
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    // Without a message the whole slot hides, so it takes no room in the layout around it.
    setVisible(message.has_value());
    if (!message)
        return;
    m_banner = new PersistenceErrorBanner(*message, this);
    connect(m_banner, &PersistenceErrorBanner::dismissRequested, this, [this] { m_store.dismissPersistenceError(); });
    layout()->addWidget(m_banner);
}

} // namespace tarnel
