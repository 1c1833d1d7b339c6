/*
 * Shows a row of titled segments of which one is selected, and reports changes through
 * currentIndexChanged. Clicks, arrow keys and addSegment() all go through setCurrentIndex(), which
 * keeps the checked button and m_currentIndex in step. A segment's position in m_segments is also
 * its id in the button group, so a clicked id can be used directly as an index. The control paints
 * the track and takes the keys, while each segment paints its own fill and title.
 */
#include "widgets/segmentedcontrol.h"

#include "kits/ui/fonts.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "widgets/apptheme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace tarnel {

namespace {

// One segment: its title, on the accent when selected.
class Segment final : public QAbstractButton {
public:
    Segment(const QString &title, QWidget *parent) : QAbstractButton(parent), m_title(title)
    {
        setCheckable(true);
        // The control as a whole takes the focus.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(title);
        setFont(orv::ORVFonts::caption());
    }

    QSize sizeHint() const override
    {
        // The text is measured in the font set in the constructor, which paintEvent() also draws
        // with; the padding counts twice, once for each side.
        const QFontMetrics metrics = fontMetrics();
        return QSize(metrics.horizontalAdvance(m_title) + 2 * AppLayout::segmentPaddingX,
                     metrics.height() + 2 * AppLayout::segmentPaddingY);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before anything is drawn, so that it fades the fill and the title alike.
        if (!isEnabled())
            painter.setOpacity(0.5);
        // Selection is tested before hover, so the selected segment keeps its accent under the
        // pointer.
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::controlAccent());
            painter.drawRoundedRect(QRectF(rect()), AppLayout::segmentRadius, AppLayout::segmentRadius);
        } else if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::segmentHoverFill());
            painter.drawRoundedRect(QRectF(rect()), AppLayout::segmentRadius, AppLayout::segmentRadius);
        }
        painter.setPen(isChecked() ? AppTheme::textOnAccent() : AppTheme::textSecondary());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_title);
    }

private:
    QString m_title;
};

} // namespace

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_group(new QButtonGroup(this))
{
    m_layout->setContentsMargins(AppLayout::segmentTrackInset, AppLayout::segmentTrackInset,
                                 AppLayout::segmentTrackInset, AppLayout::segmentTrackInset);
    m_layout->setSpacing(AppLayout::segmentTrackInset);
    m_group->setExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // idClicked comes from user clicks and not from setChecked(), so setCurrentIndex() can check a
    // button without being called again through this connection.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::setCurrentIndex);
}

int SegmentedControl::addSegment(const QString &title, const QString &objectName)
{
    auto *button = new Segment(title, this);
    button->setObjectName(objectName);
    // Taken before the append, so it is the new segment's position: 0 for the first, 1 for the
    // second.
    const int index = int(m_segments.size());
    m_segments.append(button);
    m_group->addButton(button, index);
    m_layout->addWidget(button);
    // The first segment selects itself, so a filled control has a selection. This emits
    // currentIndexChanged(0) from inside addSegment() to anyone already connected.
    if (m_currentIndex < 0)
        setCurrentIndex(index);
    return index;
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    return index >= 0 && index < m_segments.size() ? m_segments.at(index) : nullptr;
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_segments.size())
        return;
    // A click re-checks the segment itself; keep the group in step either way.
    m_segments.at(index)->setChecked(true);
    // Choosing the current segment again stops here, after the check mark is restored, so
    // listeners hear only real changes.
    if (m_currentIndex == index)
        return;
    // Stored before the signal goes out, so a listener that sets another index starts from the new
    // state.
    m_currentIndex = index;
    update();
    Q_EMIT currentIndexChanged(index);
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    // Left and Right follow the screen: in a right-to-left layout the next segment lies to the
    // left, so Left adds 1. Up and Down ignore the direction.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The target may run out of range and is clamped below: with 3 segments, Right on index 2
    // gives 3 and is held at 2. With no segments the clamp gives 0, which setCurrentIndex()
    // refuses.
    int target = m_currentIndex;
    switch (event->key()) {
    case Qt::Key_Left:
        target += rightToLeft ? 1 : -1;
        break;
    case Qt::Key_Right:
        target += rightToLeft ? -1 : 1;
        break;
    case Qt::Key_Up:
        target -= 1;
        break;
    case Qt::Key_Down:
        target += 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = int(m_segments.size()) - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The ends hold: the selection does not wrap round.
    setCurrentIndex(std::clamp(target, 0, std::max(0, int(m_segments.size()) - 1)));
    // Accepted even when the selection did not move, so an arrow key pressed at either end does
    // not pass on to the parent widget.
    event->accept();
}

void SegmentedControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The track's border colour depends on the focus, so gaining or losing it needs a repaint.
    update();
}

void SegmentedControl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

//  ╭──────────────────────────────╮   panel2 track, hairline border (accent
//  │ ▐ One ▌  Two    Three        │   when focused); the selected segment
//  ╰──────────────────────────────╯   is drawn by the segment itself
void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is centred on the track's outline, inset by half its width
    // so that the widget's edge does not cut it.
    const qreal half = orv::ORVLineWidth::border / 2;
    // A border 2 wide would move each edge in by 1, leaving the whole stroke inside the widget.
    const QRectF track = QRectF(rect()).adjusted(half, half, -half, -half);
    painter.setBrush(AppTheme::cardFill());
    painter.setPen(QPen(orv::ORVStyle::showsFocusRing(*this) ? AppTheme::controlAccent() : AppTheme::controlEdge(),
                        orv::ORVLineWidth::border));
    painter.drawRoundedRect(track, AppLayout::segmentTrackRadius, AppLayout::segmentTrackRadius);
}

} // namespace tarnel
