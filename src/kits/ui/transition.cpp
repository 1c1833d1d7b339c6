/*
 * Eases a number towards a target with a variant animation. Each step stores the value and
 * schedules a repaint, and a new target part-way starts from the value last reached, so nothing
 * jumps.
 */
#include "kits/ui/transition.h"

#include <QWidget>

namespace orv {

ORVTransition::ORVTransition(QWidget *target, double seconds) : QObject(target), m_widget(target)
{
    m_animation.setDuration(ORVMotion::milliseconds(seconds));
    m_animation.setEasingCurve(ORVMotion::curve);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_value = value.toReal();
        if (m_widget)
            m_widget->update();
    });
}

void ORVTransition::setTarget(qreal target)
{
    const bool running = m_animation.state() == QAbstractAnimation::Running;
    // A repeated target leaves a running animation alone; restarting it would draw out the fade.
    if (target == m_target && (running || m_value == target))
        return;
    m_target = target;
    m_animation.stop();
    if (!ORVMotion::animationsEnabled()) {
        m_value = target;
        if (m_widget)
            m_widget->update();
        return;
    }
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.start();
}

} // namespace orv
