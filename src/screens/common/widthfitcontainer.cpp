/*
 * Keeps several layouts over one set of child widgets and lets the current width pick the one that
 * places them. Adding an arrangement, a resize and a layout request all run arrange(), which
 * chooses the index, applies that layout's geometry and signals a change. The size hints and
 * heightForWidth() measure through the same layouts, so the height asked of the parent matches the
 * arrangement.
 */
#include "screens/common/widthfitcontainer.h"

#include "screens/common/widthfit.h"

#include <QEvent>

namespace tarnel {

namespace {

// A layout that is not installed on a widget does not reparent what it holds, so this does it,
// going down into nested layouts. Widgets that already belong to `parent`, shared with an earlier
// arrangement, are left as they are.
void adoptWidgets(QLayout *layout, QWidget *parent)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget(); widget && widget->parentWidget() != parent)
            widget->setParent(parent);
        else if (QLayout *inner = item->layout())
            adoptWidgets(inner, parent);
    }
}

} // namespace

WidthFitContainer::WidthFitContainer(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

WidthFitContainer::~WidthFitContainer() = default;

void WidthFitContainer::addArrangement(std::unique_ptr<QLayout> arrangement)
{
    adoptWidgets(arrangement.get(), this);
    m_arrangements.push_back(std::move(arrangement));
    arrange();
    updateGeometry();
}

int WidthFitContainer::arrangementFor(int width) const
{
    QList<int> ideals;
    ideals.reserve(qsizetype(m_arrangements.size()));
    for (const auto &arrangement : m_arrangements)
        ideals.append(arrangement->sizeHint().width());
    return int(firstFittingArrangement(ideals, width));
}

int WidthFitContainer::heightOf(int index, int width) const
{
    const QLayout *layout = m_arrangements.at(std::size_t(index)).get();
    return layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
}

QSize WidthFitContainer::sizeHint() const
{
    if (m_arrangements.empty())
        return {0, 0};
    // Ask for the widest arrangement; whichever is shown sets the height.
    const int ideal = m_arrangements.front()->sizeHint().width();
    const int index = m_current >= 0 ? m_current : arrangementFor(ideal);
    // The height is measured at the present width once there is one, and at the ideal width before
    // that.
    return {ideal, heightOf(index, width() > 0 && m_current >= 0 ? width() : ideal)};
}

QSize WidthFitContainer::minimumSizeHint() const
{
    if (m_arrangements.empty())
        return {0, 0};
    // The width comes from the last arrangement but the height from the one shown, measured no
    // narrower than that minimum.
    const QSize narrowest = m_arrangements.back()->minimumSize();
    return {narrowest.width(),
            m_current >= 0 ? heightOf(m_current, std::max(width(), narrowest.width())) : narrowest.height()};
}

int WidthFitContainer::heightForWidth(int width) const
{
    if (m_arrangements.empty())
        return 0;
    return heightOf(arrangementFor(width), width);
}

bool WidthFitContainer::event(QEvent *event)
{
    // A content widget's size hint changed: the arrangements measure again.
    if (event->type() == QEvent::LayoutRequest) {
        // Layouts cache their hints, and no widget owns these to clear them. All are invalidated
        // because arrangementFor() reads the hint of each one.
        for (const auto &arrangement : m_arrangements)
            arrangement->invalidate();
        arrange();
        updateGeometry();
    }
    return QWidget::event(event);
}

void WidthFitContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void WidthFitContainer::arrange()
{
    if (m_arrangements.empty())
        return;
    const int chosen = arrangementFor(width());
    const bool changed = chosen != m_current;
    // Stored before updateGeometry() and the signal, so that size hints and listeners already see
    // the new index.
    m_current = chosen;
    QLayout *arrangement = m_arrangements.at(std::size_t(chosen)).get();
    // A layout given the rectangle it was last given places nothing; the
    // other arrangement has moved the shared widgets since.
    if (changed)
        arrangement->invalidate();
    arrangement->setGeometry(rect());
    if (changed) {
        updateGeometry();
        Q_EMIT currentIndexChanged(chosen);
    }
}

} // namespace tarnel
