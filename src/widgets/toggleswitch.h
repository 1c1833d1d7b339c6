#pragma once

// An on/off switch with its title as the label: the title on the leading
// side, the painted track on the trailing side, filled with the accent when
// on. Space toggles it when focused; a click anywhere on it toggles it.

#include <QAbstractButton>

namespace tarnel {

class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleSwitch)

public:
    explicit ToggleSwitch(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // Kept apart from QAbstractButton::text so an "&" in a title never
    // becomes a keyboard mnemonic.
    QString m_title;
};

} // namespace tarnel
