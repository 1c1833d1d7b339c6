#pragma once

// The one capsule of the kit and the application: an optional icon (a symbol
// or a dot) and an optional text in one foreground colour over a fill, with
// an optional border. Badges, pills and chips that show a state are presets
// of it (ORVBadge here; the safety badge and the pills of the application).

#include "kits/ui/capsulegeometry.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

namespace orv {

// Where a capsule's border runs.
enum class ORVCapsuleBorder {
    // A 1-pixel line wholly inside the capsule's edge.
    inside,
    // The kit's hairline centred on the edge; the widget keeps one pixel of
    // room around the capsule for the half that lies outside.
    hairline,
};

// How the text's width is taken: the application's pills round it up, so a
// fraction of a pixel is never clipped; the kit's badge takes the nearest
// whole pixel, as its text is laid out on.
enum class ORVCapsuleTextWidth { roundedUp, nearest };

class ORVCapsule : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVCapsule)
public:
    struct Style {
        std::optional<QString> symbol; // a symbol image drawn at iconSide
        bool dot = false;              // a filled circle in place of a symbol
        QColor dotColor;               // the dot's own colour; the foreground's when invalid
        qreal iconSide = 10;
        QString text;              // shown verbatim; empty for none
        std::optional<QFont> font; // the kit's label font, Inter 11 medium, when none
        QColor foreground;
        QColor fill;
        std::optional<QColor> border;
        ORVCapsuleBorder borderKind = ORVCapsuleBorder::inside;
        ORVCapsuleMetrics metrics;
        ORVCapsuleTextWidth textWidth = ORVCapsuleTextWidth::roundedUp;
    };

    explicit ORVCapsule(Style style, QWidget *parent = nullptr);

    const Style &style() const { return m_style; }
    // A new look; the size follows it.
    void setStyle(Style style);
    ORVCapsuleLayout pillLayout() const;
    // The capsule in widget coordinates: centred, without the room a
    // hairline border keeps outside it.
    QRectF capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int outlineMargin() const;

    Style m_style;
};

} // namespace orv
