/*
 * Covers the parent with a widget that fades through an opacity effect and disables the content
 * beneath. setCovering stores the target state, then either jumps or starts m_fade; both ways end
 * in finishFade, which hides the widget if it no longer covers. An event filter on the parent
 * keeps the size in step.
 */
#include "shell/onboardingcover.h"

#include "kits/ui/tokens.h"
#include "widgets/apptheme.h"
#include "widgets/layoutbuilder.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnel {

OnboardingCover::OnboardingCover(QWidget *beneath, QWidget *parent) : QWidget(parent), m_beneath(beneath)
{
    setObjectName(QStringLiteral("onboardingCover"));
    setAttribute(Qt::WA_NoMousePropagation);
    // setContent adds to this layout, so it has to exist first.
    layouting::Column{}.attachTo(this);

    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1);
    setGraphicsEffect(m_opacity);
    m_fade.setDuration(orv::ORVMotion::milliseconds(orv::ORVMotion::pageFade));
    m_fade.setEasingCurve(orv::ORVMotion::curve);
    connect(&m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_opacity->setOpacity(value.toReal()); });
    connect(&m_fade, &QVariantAnimation::finished, this, &OnboardingCover::finishFade);

    if (parent)
        parent->installEventFilter(this);
    fitToParent();
    QWidget::hide();
}

void OnboardingCover::setContent(QWidget *content)
{
    // Without this check, setting the same widget again would delete it and then add it.
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void OnboardingCover::setCovering(bool covering, bool animated)
{
    // While a fade runs, a repeated call still passes, so an unanimated one can cut the fade
    // short.
    if (covering == m_covering && m_fade.state() != QAbstractAnimation::Running)
        return;
    m_covering = covering;
    m_fade.stop();
    // Beneath the cover nothing takes focus or input, from the moment it
    // starts to come in until it has gone.
    if (m_beneath)
        m_beneath->setEnabled(!covering);
    if (covering) {
        fitToParent();
        if (isHidden())
            m_opacity->setOpacity(0);
        QWidget::show();
        raise();
        if (m_content)
            m_content->setFocus();
    }
    if (!animated || !orv::ORVMotion::animationsEnabled()) {
        m_opacity->setOpacity(covering ? 1 : 0);
        finishFade();
        return;
    }
    // Starting from the present opacity lets a fade turned round at 0.4 go on from there without a
    // jump.
    m_fade.setStartValue(m_opacity->opacity());
    m_fade.setEndValue(covering ? 1.0 : 0.0);
    m_fade.start();
}

void OnboardingCover::finishFade()
{
    if (!m_covering)
        QWidget::hide();
    m_opacity->setOpacity(m_covering ? 1 : 0);
}

bool OnboardingCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToParent();
    return QWidget::eventFilter(watched, event);
}

void OnboardingCover::fitToParent()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

void OnboardingCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

} // namespace tarnel
