#pragma once

#include "kits/ui/capsule.h"

#include <QColor>
#include <QSize>
#include <QString>

namespace orv {

enum class ORVBadgeVariant { neutral, accent, success, warning, danger };

struct ORVBadgeColors {
    QColor text;
    QColor fill;
    QColor border;
};

// The tone of a badge; the accent is the current brand pack's, read per call.
ORVBadgeColors badgeColors(ORVBadgeVariant variant);

// A capsule label showing a short text in one of five tones, with the
// kit's hairline on its edge.
class ORVBadge final : public ORVCapsule {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVBadge)
public:
    explicit ORVBadge(const QString &text, ORVBadgeVariant variant = ORVBadgeVariant::neutral,
                      QWidget *parent = nullptr);

    QString text() const { return style().text; }
    ORVBadgeVariant variant() const { return m_variant; }
    void setText(const QString &text);
    void setVariant(ORVBadgeVariant variant);

private:
    ORVBadgeVariant m_variant;
};

} // namespace orv
