#pragma once

#include "kits/ui/tokens.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

namespace orv {

// A value between 0 and 1 that eases towards its target over a token duration
// and repaints its widget on every step. With animations switched off it
// jumps, so a test sees the new state in the next grab.
class ORVTransition final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVTransition)
public:
    explicit ORVTransition(QWidget *target, double seconds = ORVMotion::quickFade);

    qreal value() const { return m_value; }
    qreal targetValue() const { return m_target; }
    void setTarget(qreal target);

private:
    QPointer<QWidget> m_widget;
    QVariantAnimation m_animation;
    qreal m_value = 0;
    qreal m_target = 0;
};

} // namespace orv
