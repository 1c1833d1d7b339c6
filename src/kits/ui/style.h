#pragma once

// The application's widget style: Fusion, with the keyboard focus shown as
// the platform shows it, a plain ring in the accent colour around whatever
// control has it. Fusion's own sign (a slightly lighter border) is too faint
// on the dark palette, and flat buttons show none at all.
//
// The style also gives every button one keyboard behaviour: Return and Enter
// press the push button that has the focus, as Space does. Qt leaves that to
// a button that is its dialog's (automatic) default, so outside dialogs
// Return did nothing, and in a dialog it pressed the default button whatever
// the ring was on. Toggles (switches, chips, check boxes) keep Space alone,
// so Return on one still answers its sheet's default button.
//
// Where the menu bar keeps the keyboard, its current title is highlighted as
// an open menu's is.

#include <QProxyStyle>

namespace orv {

class ORVStyle final : public QProxyStyle {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVStyle)

public:
    ORVStyle();

    // The focus shows only while the keyboard is in use; by mouse alone no
    // ring shows, wherever the focus goes. As Qt's own styles decide
    // (State_KeyboardFocusChange, the window's Qt::WA_KeyboardFocusChange),
    // with the mark kept by the application's focus watch (focuswatch.h)
    // rather than Qt's, which a program's move after a click set and which
    // Qt never takes back.
    static bool showsFocusRing(const QStyleOption &option);
    // The same for a widget that paints itself.
    static bool showsFocusRing(const QWidget &widget);
    // The ring just inside `bounds`, which is where a widget may paint.
    static void drawFocusRing(QPainter &painter, const QRectF &bounds, qreal radius);
    // A button filled with the ring's own colour (a screen's main action)
    // shows the ring in its text's colour, inside its edge: the accent ring
    // would vanish on the accent fill.
    static bool fillHidesFocusRing(const QColor &fill);
    static void drawFocusRingOnFill(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &text);

    // Whether Return and Enter press this button when it has the focus.
    static bool pressesOnReturn(const QWidget *widget);

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    // Installs the application's one focus watch (focuswatch.h): where the
    // keyboard's focus is marked (showsFocusRing), and what scroll pages
    // follow.
    void polish(QApplication *application) override;
    void unpolish(QApplication *application) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *m_focusWatch = nullptr;
};

} // namespace orv
