#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

namespace orv {

enum class ORVBadgeVariant { neutral, accent, success, warning, danger };

struct ORVBadgeColors {
    QColor text;
    QColor fill;
    QColor border;
};

// The tone of a badge; the accent is the current brand pack's, read per call.
ORVBadgeColors badgeColors(ORVBadgeVariant variant);

// The widget size for a text of the given size: padding plus one pixel on
// every side for the half of the hairline that lies outside the capsule.
QSize badgeSizeForText(QSize textSize);
constexpr int kBadgeOutlineMargin = 1;

// A capsule label showing a short text in one of five tones.
class ORVBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVBadge)
public:
    explicit ORVBadge(const QString &text, ORVBadgeVariant variant = ORVBadgeVariant::neutral,
                      QWidget *parent = nullptr);

    QString text() const { return m_text; }
    ORVBadgeVariant variant() const { return m_variant; }
    void setText(const QString &text);
    void setVariant(ORVBadgeVariant variant);

    // The capsule the fill covers, in widget coordinates.
    QRectF capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QSize textSize() const;

    QString m_text;
    ORVBadgeVariant m_variant;
    ORVBadgeColors m_colors;
};

} // namespace orv
