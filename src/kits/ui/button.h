#pragma once

#include "kits/ui/tokens.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <optional>

namespace orv {

class ORVTransition;

enum class ORVButtonVariant { primary, secondary, ghost, danger };
enum class ORVButtonSize { sm, md, lg };

struct ORVButtonMetrics {
    int horizontalPadding = 0;
    int minimumHeight = 0;
};

ORVButtonMetrics buttonMetrics(ORVButtonSize size);
qreal buttonCornerRadius(ORVButtonVariant variant);
// The fill at rest and under the pointer; pressing never changes it.
QColor buttonFillColor(ORVButtonVariant variant, bool hovered);
QColor buttonTextColor(ORVButtonVariant variant);

constexpr qreal kButtonPressedScale = 0.95;
constexpr qreal kFocusRingOffset = 2; // the ring's centre line runs this far outside the edge
// The widget keeps this much room around the button's body so the focus ring
// (which reaches offset + width / 2 outside the edge) is painted, not clipped.
constexpr int kButtonRingMargin = int(kFocusRingOffset + ORVLineWidth::focusRing / 2);

// The widget size for a label of labelSize: the body (label plus padding, at
// least the minimum height) plus the ring margin on every side.
QSize buttonSizeForLabel(QSize labelSize, ORVButtonSize size);

// The kit's push button: four variants, three sizes, hover, press, keyboard
// focus ring and a dimmed disabled look.
class ORVButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVButton)
public:
    ORVButton(ORVButtonVariant variant, ORVButtonSize size, const QString &text, QWidget *parent = nullptr);

    static QFont labelFont(ORVButtonSize size);

    ORVButtonVariant variant() const { return m_variant; }
    ORVButtonSize buttonSize() const { return m_size; }

    // A symbol drawn before the text, by its platform name.
    void setSymbol(const QString &symbolName);
    QString symbol() const { return m_symbol; }
    // A label font of the caller's own; padding and minimum height still
    // follow the size.
    void setLabelFont(const std::optional<QFont> &font);

    // Lets the button be narrower than its title, which is then shortened
    // with "…" and shown whole in a tool tip. Off by default: the button is
    // never narrower than its title.
    void setTitleElides(bool elides);
    bool titleElides() const { return m_titleElides; }
    // The title as drawn at the current width.
    QString shownTitle() const;

    QRectF bodyRect() const;
    bool isHovered() const { return m_hovered; }
    // Where the transitions stand now: fill colour and scale.
    QColor currentFillColor() const;
    qreal currentScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont effectiveLabelFont() const;
    QSize labelSize() const;
    QSize labelSize(const QString &title) const;

    ORVButtonVariant m_variant;
    ORVButtonSize m_size;
    QString m_symbol;
    std::optional<QFont> m_labelFont;
    bool m_hovered = false;
    bool m_titleElides = false;
    ORVTransition *m_hoverTransition;
    ORVTransition *m_pressTransition;
};

} // namespace orv
