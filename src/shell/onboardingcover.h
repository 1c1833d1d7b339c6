#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace tarnel {

// Lies over the whole window while onboarding is not completed, holding the
// onboarding screen. It fades in and out with the kit's page duration and an
// ease-in-out curve; while it is up, nothing beneath it takes focus or input.
class OnboardingCover final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnboardingCover)
public:
    // `beneath` is the content the cover blocks; the cover sizes itself to
    // its parent.
    OnboardingCover(QWidget *beneath, QWidget *parent);

    // Takes the onboarding screen (owned from then on).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // Shows or hides the cover; `animated` fades, otherwise it jumps (at
    // start-up with onboarding already completed, nothing plays).
    void setCovering(bool covering, bool animated = true);
    bool isCovering() const { return m_covering; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitToParent();
    void finishFade();

    QPointer<QWidget> m_beneath;
    QPointer<QWidget> m_content;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QVariantAnimation m_fade;
    bool m_covering = false;
};

} // namespace tarnel
