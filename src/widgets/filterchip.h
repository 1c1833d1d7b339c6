#pragma once

// A capsule that turns one filter on: the group screen's filter row, and the
// overview's. The owner decides which chip is on; a click only emits
// clicked().

#include <QAbstractButton>
#include <QString>

namespace tarnel {

class FilterChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterChip)

public:
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 6;

    FilterChip(const QString &title, bool isOn, QWidget *parent = nullptr);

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
};

} // namespace tarnel
