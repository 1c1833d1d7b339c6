#pragma once

// Shows its content in the first of several arrangements whose ideal width
// fits the width it is given, and in the last one when none fits.
//
// The content widgets are children of the container; each arrangement is a
// layout over them that is never installed on a widget, so one set of
// widgets (one button per action, one objectName each) serves every
// arrangement. Only the chosen arrangement places them.
//
//   WidthFitContainer
//   ├─ arrangement 0: [A][B][C]        ← ideal width fits: chosen
//   └─ arrangement 1: [A]
//                     [B]
//                     [C]

#include <QLayout>
#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

namespace tarnel {

class WidthFitContainer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidthFitContainer)

public:
    explicit WidthFitContainer(QWidget *parent = nullptr);
    ~WidthFitContainer() override;

    // Adds an arrangement, tried after those added before. Build it with
    // addWidget/addLayout/addStretch as usual; the widgets it holds become
    // children of this container. The layout's margins are its own (zero
    // unless set).
    void addArrangement(std::unique_ptr<QLayout> arrangement);

    int arrangementCount() const { return int(m_arrangements.size()); }
    // The arrangement shown at the current width; -1 without arrangements.
    int currentIndex() const { return m_current; }
    // The arrangement that a width of `width` shows.
    int arrangementFor(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    int heightOf(int index, int width) const;

    std::vector<std::unique_ptr<QLayout>> m_arrangements;
    int m_current = -1;
};

} // namespace tarnel
