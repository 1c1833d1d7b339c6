#pragma once

#include "kits/ui/tokens.h"

#include <QAbstractButton>
#include <QColor>

namespace orv {

// A button without bezel or background: its text and/or symbol in one colour,
// and the style's focus ring around them only with the keyboard's focus. The
// section header's action, the search field's clear button and the
// application's links use it.
class ORVPlainButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVPlainButton)
public:
    explicit ORVPlainButton(const QString &text, const QColor &color, QWidget *parent = nullptr);

    // The room between the button's edge and its label, on every side: the
    // focus ring and a gap, so that the ring never touches the label. Text
    // that takes the focus without being a button keeps the same room.
    static constexpr int labelInset = ORVSpacing::xs;

    void setSymbol(const QString &symbolName, int side);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QString m_symbol;
    int m_symbolSide = 0;
};

} // namespace orv
