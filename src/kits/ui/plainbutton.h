#pragma once

#include <QAbstractButton>
#include <QColor>

namespace orv {

// A button without bezel or background: its text and/or symbol in one colour.
// The section header's action and the search field's clear button use it.
class ORVPlainButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVPlainButton)
public:
    explicit ORVPlainButton(const QString &text, const QColor &color, QWidget *parent = nullptr);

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
