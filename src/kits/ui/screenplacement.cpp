#include "kits/ui/screenplacement.h"

#include "kits/ui/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orv {

namespace {

// What a window is placed for; kept for the second placement, since the
// first lowers the window's minimum to the area.
struct PlacementWish {
    QRect available;
    QSize preferred;
    QSize minimum;
    PlacementGivingWay givingWay;
    NeededHeight needed;
    std::optional<QRect> over;
};

QMargins frameMarginsOf(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// What the contents need at the width the window will have, no more than
// its own height. Only the height gives way to what they need, so the
// placement without it tells that width.
std::optional<QSize> neededWithin(const PlacementWish &wish, const QMargins &frame)
{
    if (!wish.needed)
        return std::nullopt;
    const int width = firstWindowPlacement(wish.available, frame, wish.preferred, wish.minimum).size.width();
    return QSize(wish.preferred.width(), std::clamp(wish.needed(width), 1, wish.preferred.height()));
}

void applyPlacement(QWidget &window, const PlacementWish &wish)
{
    const QMargins frame = frameMarginsOf(window);
    const WindowPlacement placement = firstWindowPlacement(wish.available, frame, wish.preferred, wish.minimum,
                                                           neededWithin(wish, frame), wish.over);
    if (wish.givingWay)
        wish.givingWay(placement);
    window.setMinimumSize(placement.minimum);
    window.resize(placement.size);
    if (placement.framePosition)
        window.move(*placement.framePosition);
}

// Framing the window moves it: on that move, and only that one, the window
// is placed again with its frame, so it stays where the user moves it next.
class PlacementOnceFramed final : public QObject {
public:
    PlacementOnceFramed(QWidget &window, PlacementWish wish) : QObject(&window), m_window(window), m_wish(wish)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Move && m_window.frameGeometry() != m_window.geometry()) {
            m_window.removeEventFilter(this);
            applyPlacement(m_window, m_wish);
            deleteLater();
        }
        return false;
    }

private:
    QWidget &m_window;
    PlacementWish m_wish;
};

QRect availableAreaFor(const QWidget &window, const QWidget *over)
{
    const QScreen *screen = over ? over->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void placeWithinArea(QWidget &window, const QRect &available, QSize preferred, QSize minimum,
                     const PlacementGivingWay &givingWay, const NeededHeight &needed, const std::optional<QRect> &over)
{
    const PlacementWish wish{available, preferred.expandedTo(minimum), minimum, givingWay, needed, over};
    applyPlacement(window, wish);
    if (!window.isVisible())
        new PlacementOnceFramed(window, wish);
}

void placeWithinScreen(QWidget &window, QSize preferred, const NeededHeight &needed, const QWidget *over)
{
    window.ensurePolished();
    const QWidget *opener = over ? over : window.parentWidget();
    const QWidget *overWindow = opener ? opener->window() : nullptr;
    placeWithinArea(window, availableAreaFor(window, overWindow), preferred,
                    window.minimumSizeHint().expandedTo(window.minimumSize()), {}, needed,
                    overWindow ? std::optional<QRect>(overWindow->frameGeometry()) : std::nullopt);
}

void placeWithinScreen(QWidget &window)
{
    window.ensurePolished();
    placeWithinScreen(window, window.testAttribute(Qt::WA_Resized) ? window.size() : window.sizeHint());
}

} // namespace orv
