#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tarnel {

// A button drawn by its owner: the whole rectangle is the hit area, it takes
// the keyboard focus with Tab and is pressed with Space, and it knows when
// the pointer is over it. `paint` draws it.
class PaintedButton : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedButton)

public:
    explicit PaintedButton(QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Draws the button; the default draws nothing but the focus ring.
    virtual void paintContent(QPainter &painter);
    void paintFocusRing(QPainter &painter, qreal radius);

private:
    void setHovered(bool hovered);
    bool m_hovered = false;
};

// A button that reads as a link: its title, and the symbol before it when
// one is given, in its font and one colour; no bezel, a ring only with the
// keyboard's focus, which a click does not give it.
class LinkButton final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkButton)

public:
    LinkButton(const QString &title, const QColor &color, QWidget *parent = nullptr);

    // No symbol when `symbol` is empty.
    void setSymbol(const QString &symbol, int side);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter &painter) override;

private:
    QColor m_color;
    QString m_symbol;
    int m_symbolSide = 0;
};

} // namespace tarnel
