#pragma once

// Small building blocks the app kit's views share: plain-text labels in a
// token font and colour, symbol images, hairlines and the kit's background.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;

namespace orv {

class ORVPlainButton;

namespace appkit {

// A label that never interprets its text as rich text.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);

// Fills the widget with the kit's background colour.
void paintKitBackground(QWidget *widget);

// A symbol image centred in a frame of the given width; its height follows
// the frame's side unless the layout gives it more.
class SymbolImage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SymbolImage)
public:
    SymbolImage(QString name, QColor color, int frameWidth, int side, QWidget *parent = nullptr);
    QString symbolName() const { return m_name; }
    QSize sizeHint() const override { return {m_frameWidth, m_side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QColor m_color;
    int m_frameWidth;
    int m_side;
};

// A hairline across the full width in the line colour.
class Hairline final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Hairline)
public:
    explicit Hairline(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Lets clicks on a button's child widgets reach the button.
void passClicksThrough(QWidget *child);

// An image resource by name: ":/images/" + name with .png, .svg or .jpg.
// The name is never used as a path: one with a folder part is refused.
QImage resourceImageNamed(const QString &name);

} // namespace appkit
} // namespace orv
