#include "kits/ui/style.h"

#include "kits/ui/focuswatch.h"
#include "kits/ui/tokens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace orv {

ORVStyle::ORVStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

namespace {

bool isPlainReturn(const QKeyEvent &key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
           && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool ORVStyle::pressesOnReturn(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return button && !button->isCheckable() && button->isEnabled();
}

void ORVStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractButton *>(widget))
        widget->installEventFilter(this);
}

void ORVStyle::unpolish(QWidget *widget)
{
    if (qobject_cast<QAbstractButton *>(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool ORVStyle::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QProxyStyle::eventFilter(watched, event);
    auto *button = qobject_cast<QAbstractButton *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!button || !pressesOnReturn(button) || !isPlainReturn(*key))
        return QProxyStyle::eventFilter(watched, event);
    event->accept();
    // Accepting the override keeps a window's Return shortcut from taking
    // the key the focused button is about to get.
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        button->click();
    return true;
}

bool ORVStyle::showsFocusRing(const QStyleOption &option)
{
    return option.state.testFlag(State_HasFocus) && option.state.testFlag(State_KeyboardFocusChange);
}

bool ORVStyle::showsFocusRing(const QWidget &widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void ORVStyle::polish(QApplication *application)
{
    QProxyStyle::polish(application);
    if (!m_focusWatch) {
        m_focusWatch = new FocusWatch(this);
        application->installEventFilter(m_focusWatch);
    }
}

void ORVStyle::unpolish(QApplication *application)
{
    if (m_focusWatch) {
        application->removeEventFilter(m_focusWatch);
        delete m_focusWatch;
        m_focusWatch = nullptr;
    }
    QProxyStyle::unpolish(application);
}

namespace {

void strokeRing(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &color)
{
    const qreal inset = ORVLineWidth::focusRing / 2;
    const QRectF ring = bounds.adjusted(inset, inset, -inset, -inset);
    if (ring.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, ORVLineWidth::focusRing));
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

} // namespace

void ORVStyle::drawFocusRing(QPainter &painter, const QRectF &bounds, qreal radius)
{
    strokeRing(painter, bounds, radius, ORVColors::accent());
}

bool ORVStyle::fillHidesFocusRing(const QColor &fill)
{
    // Near enough that a two-pixel line of the one on the other is lost.
    constexpr int nearDistance = 48;
    const QColor accent = ORVColors::accent();
    return std::abs(fill.red() - accent.red()) + std::abs(fill.green() - accent.green())
               + std::abs(fill.blue() - accent.blue())
           <= nearDistance;
}

void ORVStyle::drawFocusRingOnFill(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &text)
{
    // Inset by one ring's width, so the fill's own edge still frames it.
    const qreal inset = ORVLineWidth::focusRing;
    strokeRing(painter, bounds.adjusted(inset, inset, -inset, -inset), std::max<qreal>(0, radius - inset), text);
}

void ORVStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        // Check boxes, item views and the like ask for this; it is the ring.
        if (option && painter && showsFocusRing(*option))
            drawFocusRing(*painter, QRectF(option->rect), ORVRadius::sm);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

//   ╭ accent ring, 2 wide, just inside the button's rectangle ╮
//   │ ┌ Fusion's bevel and label, drawn as without focus ──┐ │
//   │ └────────────────────────────────────────────────────┘ │
//   ╰────────────────────────────────────────────────────────╯
void ORVStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    if (element == CE_PushButton && option && painter) {
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            // Fusion's own faint focus sign would sit inside the ring: drawn
            // without it, then the ring around the whole button, flat or not.
            QStyleOptionButton plain = *button;
            plain.state &= ~State_HasFocus;
            QProxyStyle::drawControl(element, &plain, painter, widget);
            if (!showsFocusRing(*button))
                return;
            const QColor fill = button->palette.color(QPalette::Button);
            if (!button->features.testFlag(QStyleOptionButton::Flat) && fillHidesFocusRing(fill))
                drawFocusRingOnFill(*painter, QRectF(button->rect), ORVRadius::sm + 1,
                                    button->palette.color(QPalette::ButtonText));
            else
                drawFocusRing(*painter, QRectF(button->rect), ORVRadius::sm + 1);
            return;
        }
    }
    if (element == CE_MenuBarItem && option && painter && widget && widget->hasFocus()) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            item && item->state.testFlag(State_Selected)) {
            // Fusion highlights a title only while its menu is open (selected
            // and sunken). Where the bar keeps the keyboard (after Escape
            // closed a menu, or Alt alone), its current title would show
            // nothing, and Tab and the arrows would move an unseen mark: it
            // is drawn as the open one is.
            QStyleOptionMenuItem current = *item;
            current.state |= State_Sunken;
            QProxyStyle::drawControl(element, &current, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ORVStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (control == CC_ComboBox && option && painter) {
        if (const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            // As a push button: Fusion's faint sign replaced by the ring.
            QStyleOptionComboBox plain = *box;
            plain.state &= ~State_HasFocus;
            QProxyStyle::drawComplexControl(control, &plain, painter, widget);
            if (showsFocusRing(*box))
                drawFocusRing(*painter, QRectF(box->rect), ORVRadius::sm + 1);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace orv
