/*
 * Builds the labels, symbols, buttons and dividers that several screens share, and shows a store's
 * error message in a banner. The builders return widgets without a parent, so the caller has to
 * place them in a layout or give them one. Colours are set through palettes, starting from the
 * widget's own so that its other roles stay as they were. clearLayout and StoreErrorSlot both
 * delete widgets with deleteLater, since the call may come from a signal of the very widget being
 * removed.
 */
#include "screens/settings/screenparts.h"

#include "config/persistence.h"
#include "platform/symbols/symbols.h"
#include "screens/common/buttonsymbol.h"
#include "screens/common/elidedlabel.h"
#include "screens/common/paddedbutton.h"
#include "shell/apptheme.h"
#include "shell/viewpieces.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnel {

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName, bool wraps)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    // Set before the text, so the label never guesses a format for it: a folder named "<b>x</b>"
    // shows those characters as they are.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wraps);
    QPalette palette = label->palette();
    // WindowText is the role a label draws its text with.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

ElidedLabel *elidedLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName)
{
    auto *label = new ElidedLabel(text);
    label->setObjectName(objectName);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QIcon symbolIcon(const QString &symbol, const QColor &color, int side)
{
    QIcon icon;
    // Adds one image for ordinary and one for double-density screens, both for the same logical
    // size, so QIcon can choose the sharper match.
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(platform::renderSymbol(symbol, color, QSize(side, side), ratio)));
    return icon;
}

QLabel *symbolLabel(const QString &symbol, const QColor &color, int side, const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setPixmap(symbolIcon(symbol, color, side).pixmap(QSize(side, side)));
    label->setFixedSize(side, side);
    return label;
}

QPushButton *borderedButton(const QString &title, const QString &objectName, const std::optional<QString> &symbol)
{
    auto *button = new QPushButton(buttonText(title));
    button->setObjectName(objectName);
    // Screen readers get the title as it was passed in, not the form buttonText returns for
    // display.
    button->setAccessibleName(title);
    button->setFont(AppTheme::captionFont());
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(26);
    // Without a symbol the button is left with its text alone.
    if (symbol)
        setButtonSymbol(button, *symbol, AppTheme::textPrimary(), 12);
    return button;
}

void makeProminent(QPushButton *button)
{
    QPalette palette = button->palette();
    // Both groups are set, so the button keeps its accent when its window loses focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, AppTheme::accent());
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    }
    // Disabled reads as disabled: the accent faded, the text tertiary.
    QColor faded = AppTheme::accent();
    faded.setAlphaF(0.35f);
    palette.setColor(QPalette::Disabled, QPalette::Button, faded);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, AppTheme::textTertiary());
    button->setPalette(palette);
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
    // Leaves 5 pixels round the symbol on each side: a side of 12 gives a 22 by 22 button.
    button->setFixedSize(side + 10, side + 10);
    return button;
}

namespace {

// Fixes its thickness at one pixel and leaves its length to the layout; painting then fills
// whatever rectangle results, so both orientations share the same code.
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

QWidget *divider(Qt::Orientation orientation)
{
    return new Divider(orientation);
}

void paintScreenBackground(QWidget *widget)
{
    QPainter painter(widget);
    // The flat colour goes down first, so it shows through wherever the gradient is not opaque.
    painter.fillRect(widget->rect(), AppTheme::background());
    painter.fillRect(widget->rect(), AppTheme::backgroundGradient(QRectF(widget->rect())));
}

// Takes from index 0 until the layout is empty, going into nested layouts so that their widgets
// are removed too. The layout itself stays and can be filled again.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree at once, so that nothing finds it by name any
            // more; deleted once the signal being handled has returned.
            widget->hide();
            // From here the old parent no longer deletes the widget, so the deleteLater below is
            // what frees it.
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt hands the item to the caller. For a widget this frees just the wrapper, for a
        // nested layout the item is the layout itself, and a spacer matches neither branch and is
        // simply freed.
        delete item;
    }
}

StoreErrorSlot::StoreErrorSlot(PersistentStore &store, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&store, &PersistentStore::persistenceErrorMessageChanged, this, &StoreErrorSlot::showMessage);
    // The store may already hold an error from before this slot existed, which the signal would
    // not report again.
    showMessage(store.persistenceErrorMessage());
}

// Replaces the banner rather than updating it. A new message while one is showing removes the old
// banner and builds another; no message leaves the slot hidden and m_banner null.
void StoreErrorSlot::showMessage(const std::optional<QString> &message)
{
    if (m_banner) {
        // The banner's own dismiss button may be what got us here.
        m_banner->hide();
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    setVisible(message.has_value());
    if (!message)
        return;
    // Dismissing goes to the store and doesn't touch the banner here; the banner leaves when the
    // store reports its message as changed.
    m_banner = new PersistenceErrorBanner(
        *message, [this] { m_store.dismissPersistenceError(); }, this);
    layout()->addWidget(m_banner);
}

} // namespace tarnel
