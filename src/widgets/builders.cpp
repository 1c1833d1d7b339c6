#include "widgets/builders.h"

#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "widgets/apptheme.h"
#include "widgets/buttonsymbol.h"
#include "widgets/controltexts.h"
#include "widgets/elidedlabel.h"
#include "widgets/fittedtext.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStylePainter>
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
    int width = button->fontMetrics().horizontalAdvance(button->text()) + 2 * (AppLayout::buttonTitlePaddingX + 1);
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    return std::max(width, button->sizeHint().width());
}

class Divider final : public QWidget {
public:
    explicit Divider(Qt::Orientation orientation)
    {
        constexpr int width = int(orv::ORVLineWidth::divider);
        if (orientation == Qt::Horizontal)
            setFixedHeight(width);
        else
            setFixedWidth(width);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::subtleFill());
    }
};

} // namespace

QString buttonText(const QString &title)
{
    QString text = title;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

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
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // Inside a button a label draws with the button's text role.
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void fillBackground(QWidget *widget, const QColor &fill)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, fill);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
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
    layout->addWidget(symbolLabel(symbol, symbolColor, symbolSide), 0, Qt::AlignTop);
    layout->addWidget(textLabel(text, font, textColor, {}, true), 1);
    row->setAccessibleName(text);
    return row;
}

namespace {

constexpr const char *titleElidesProperty = "tarnelTitleElides";

// A main action whose title may shorten draws it fitted to the room inside
// its padding; otherwise it is the style's push button as it stands.
class MainActionButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    bool titleElides() const { return property(titleElidesProperty).toBool(); }

    // The whole title, as set, without the mnemonic escapes.
    QString title() const { return QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&")); }

    QString shownTitle() const
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        return titleElides() ? fittedTitle(option) : title();
    }

    // Keeps the tool tip to the title that the button cannot show whole.
    void followTitle()
    {
        if (titleElides())
            setToolTip(shownTitle() == title() ? QString() : title());
        update();
    }

    // An eliding title gives up the padded look's fixed minimum width, so
    // the room around the whole title is asked for here instead.
    QSize sizeHint() const override
    {
        const QSize hint = QPushButton::sizeHint();
        if (!titleElides() || property("tarnelButtonLook").toInt() != int(ButtonLook::padded))
            return hint;
        return hint + QSize(2 * AppLayout::buttonTitlePaddingX, 2 * AppLayout::buttonTitlePaddingY);
    }

    QSize minimumSizeHint() const override
    {
        const QSize whole = QPushButton::minimumSizeHint();
        if (!titleElides())
            return whole;
        const int ellipsis = fontMetrics().horizontalAdvance(QStringLiteral("\u2026"));
        return {std::min(sizeHint().width(), ellipsis + 2 * (AppLayout::buttonTitlePaddingX + 1)), whole.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        if (titleElides())
            option.text = buttonText(fittedTitle(option));
        painter.drawControl(QStyle::CE_PushButton, option);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        followTitle();
    }

private:
    QString fittedTitle(const QStyleOptionButton &option) const
    {
        int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width()
                   - 2 * AppLayout::buttonTitlePaddingX;
        if (!option.icon.isNull())
            room -= option.iconSize.width() + 4;
        return fittedText(fontMetrics(), title(), Qt::ElideRight, std::max(0, room));
    }
};

QPushButton *makeButton(const QString &title, const QString &objectName, ButtonLook look,
                        const std::optional<QString> &symbol, const QColor &symbolColor, QWidget *parent,
                        QPushButton *button)
{
    button->setText(buttonText(title));
    if (parent)
        button->setParent(parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    const bool captionSized = look == ButtonLook::compact || look == ButtonLook::small;
    button->setFont(captionSized ? AppTheme::captionFont() : AppTheme::subheadlineFont());
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    if (symbol) {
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
        palette.setColor(QPalette::Button, AppTheme::cardFill());
        palette.setColor(QPalette::ButtonText, AppTheme::textPrimary());
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, AppTheme::textTertiary());
        button->setPalette(palette);
        button->setMinimumSize(paddedButtonMinimum(button));
    }
    button->setProperty("tarnelButtonLook", int(look));
    return button;
}

} // namespace

QPushButton *borderedButton(const QString &title, const QString &objectName, ButtonLook look,
                            const std::optional<QString> &symbol, QWidget *parent)
{
    return makeButton(title, objectName, look, symbol, AppTheme::textPrimary(), parent, new QPushButton);
}

namespace {

// The main action's accent fill; disabled, it takes the plain button's fill
// so it never reads as live.
void makeProminent(QPushButton *button)
{
    QPalette palette = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, AppTheme::accent());
        palette.setColor(group, QPalette::ButtonText, AppTheme::textOnAccent());
    }
    // Disabled reads as disabled: the plain button's fill, the text
    // tertiary, never anything like the live accent.
    palette.setColor(QPalette::Disabled, QPalette::Button, AppTheme::cardFill());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, AppTheme::textTertiary());
    button->setPalette(palette);
}

} // namespace

QPushButton *mainActionButton(const QString &title, const QString &objectName, ButtonLook look,
                              const std::optional<QString> &symbol, QWidget *parent)
{
    QPushButton *made = makeButton(title, objectName, look, symbol, AppTheme::textOnAccent(), parent,
                                   new MainActionButton);
    makeProminent(made);
    return made;
}

void setTitleElides(QPushButton *mainAction, bool elides)
{
    auto *button = dynamic_cast<MainActionButton *>(mainAction);
    if (!button || button->titleElides() == elides)
        return;
    button->setProperty(titleElidesProperty, elides);
    // The padded look's minimum is the whole title; an eliding title asks
    // only for its ellipsis.
    button->setMinimumWidth(0);
    if (!elides)
        setButtonTitle(button, button->title());
    button->updateGeometry();
    button->followTitle();
}

void setButtonTitle(QPushButton *button, const QString &title)
{
    button->setText(buttonText(title));
    button->setAccessibleName(title);
    if (auto *mainAction = dynamic_cast<MainActionButton *>(button); mainAction && mainAction->titleElides()) {
        mainAction->updateGeometry();
        mainAction->followTitle();
        return;
    }
    const int look = button->property("tarnelButtonLook").toInt();
    if (look == int(ButtonLook::padded)) {
        button->setMinimumSize(0, 0);
        button->setMinimumSize(paddedButtonMinimum(button));
    } else if (look == int(ButtonLook::compact)) {
        button->setMinimumWidth(0);
        button->setMinimumWidth(compactButtonMinimumWidth(button));
    }
}

orv::ORVPlainButton *linkButton(const QString &title, const QString &objectName, const QColor &color,
                                const std::optional<QString> &symbol)
{
    auto *button = new orv::ORVPlainButton(title, color);
    button->setObjectName(objectName);
    button->setFont(AppTheme::captionFont());
    if (symbol)
        button->setSymbol(*symbol, linkSymbolSide);
    return button;
}

orv::ORVPlainButton *backButton(const QString &title, const QString &objectName)
{
    return linkButton(title, objectName, AppTheme::textSecondary(), QStringLiteral("chevron.left"));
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
    button->setFixedSize(side + 10, side + 10);
    return button;
}

QPushButton *dismissButton(const QString &accessibleName)
{
    constexpr int side = 12;
    // The symbol with 3.5 around it, centred on whole pixels: 3 before it
    // and 4 after, across and down.
    constexpr int buttonSide = side + 7;
    QPushButton *button = symbolButton(QStringLiteral("xmark"), AppTheme::textPrimary(), side,
                                       QStringLiteral("dismissButton"), dismissToolTip(), accessibleName);
    button->setFixedSize(buttonSide, buttonSide);
    return button;
}

QWidget *divider(Qt::Orientation orientation)
{
    return new Divider(orientation);
}

namespace {

// Keeps a scroll area's page from filling its background, whenever the page
// is set: QScrollArea::setWidget turns the page's fill on, so it is turned
// off again when the page is polished, before it is first drawn.
class UnfilledPage final : public QObject {
public:
    explicit UnfilledPage(QScrollArea *area) : QObject(area), m_area(area)
    {
        area->viewport()->installEventFilter(this);
        if (QWidget *page = area->widget())
            page->setAutoFillBackground(false);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && watched == m_area->viewport()) {
            if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
            if (watched == m_area->widget())
                m_area->widget()->setAutoFillBackground(false);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollArea *m_area;
};

} // namespace

void showBackgroundThrough(QAbstractScrollArea *area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    if (auto *scroll = qobject_cast<QScrollArea *>(area))
        new UnfilledPage(scroll);
}

void paintScreenBackground(QWidget *widget)
{
    QPainter painter(widget);
    painter.fillRect(widget->rect(), AppTheme::windowFill());
    painter.fillRect(widget->rect(), AppTheme::backgroundGradient(QRectF(widget->rect())));
}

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
            clearLayout(inner);
        }
        delete item;
    }
}

void setVisibleIfChanged(QWidget *widget, bool visible)
{
    if (widget->isHidden() == visible || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        widget->setVisible(visible);
}

} // namespace tarnel
