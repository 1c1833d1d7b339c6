#pragma once

// A row of mutually exclusive segments; exactly one is selected once a
// segment exists. The control takes the keyboard focus as a whole: the arrow
// keys move the selection, Home and End jump to the ends. Each segment is a
// button with its own objectName, so tests and accessibility find it.

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

namespace tarnel {

class SegmentedControl final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentedControl)

public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    // Appends a segment and answers its index. The first segment becomes
    // the selection.
    int addSegment(const QString &title, const QString &objectName);

    int count() const { return int(m_segments.size()); }
    int currentIndex() const { return m_currentIndex; }
    // Out-of-range indexes are ignored; emits only on a real change.
    void setCurrentIndex(int index);
    QAbstractButton *segment(int index) const;

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QButtonGroup *m_group;
    QList<QAbstractButton *> m_segments;
    int m_currentIndex = -1;
};

} // namespace tarnel
