#pragma once

// Small building blocks the overview's widgets share: labels that show their
// text as written, symbol images, the growth tones' colours and a clickable
// row that reports hover.

#include "screens/overview/growthtexts.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <functional>

namespace tarnel {

QColor toneColor(GrowthTone tone);

// Text measures in whole pixels, rounded up, so that what is laid out by them
// never cuts the text it holds.
qreal textAdvance(const QFont &font, const QString &text);
qreal textLineHeight(const QFont &font);

// A plain-text label (outside text never reads as markup) in a font and colour.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName = {},
                  bool wraps = false);
void setLabelColor(QLabel *label, const QColor &color);

// A symbol image of `side` points in one colour.
QLabel *makeSymbolLabel(const QString &symbol, const QColor &color, int side, const QString &objectName = {});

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

} // namespace tarnel
