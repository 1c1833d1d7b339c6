#pragma once

// A capsule that turns one filter on: the group screen's filter row, and the
// overview's. The owner decides which chip is on; a click only runs the
// action it was given.

#include <QAbstractButton>
#include <QString>

#include <functional>

namespace tarnel {

class FilterChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterChip)

public:
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 6;

    FilterChip(const QString &title, bool isOn, std::function<void()> action, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    bool isOn() const { return m_isOn; }
    void setOn(bool isOn);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // The owner turns chips on; a click never toggles one by itself.
    void nextCheckState() override {}

private:
    QString m_title;
    bool m_isOn = false;
    std::function<void()> m_action;
};

} // namespace tarnel
