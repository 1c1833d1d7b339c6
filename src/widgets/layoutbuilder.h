#pragma once

// A screen's widget tree written as nested values, so that a constructor
// reads as the tree it builds:
//
//     Column{Spacing{AppLayout::titleSpacing},
//            Row{Spacing{AppLayout::rowSpacing}, m_status, stretched(m_title)},
//            m_moved,
//            Stretch{}}
//         .attachTo(header);
//
// A column or row has no margins and no spacing unless it says so (the
// style's defaults differ between styles and would move pixels when the
// style does). Widgets are added as they are; a layout given as an item is
// nested as it is. Only what the screens use is here.

#include <QBoxLayout>
#include <QColor>
#include <QMargins>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QScrollArea;
class QWidget;

namespace tarnel {

class GlassPanel;

namespace layouting {

// The room between a box's edges and its items.
struct Margins {
    QMargins margins;
};
// The same room on every side; `horizontal` and `vertical` apart.
Margins margins(int everySide);
Margins margins(int horizontal, int vertical);
Margins margins(int left, int top, int right, int bottom);

// The room between a box's items; Spacing{styleSpacing} leaves it to the
// style, for the few boxes that always did.
struct Spacing {
    int points = 0;
};
inline constexpr int styleSpacing = -1;

// margins(styleMargin) leaves a widget's own box the style's margins, for
// the few panels that always had them. (A nested box has none either way.)
inline constexpr int styleMargin = -1;

// Takes the spare room, shared with other stretches by factor.
struct Stretch {
    int factor = 1;
};

// A fixed gap of `points` along the box.
struct Space {
    int points = 0;
};

// A widget placed with a stretch factor or an alignment.
struct Cell {
    QWidget *widget = nullptr;
    int stretch = 0;
    Qt::Alignment alignment = {};
};
Cell stretched(QWidget *widget, int factor = 1);
Cell aligned(QWidget *widget, Qt::Alignment alignment);

// A widget only some states have: nullptr places nothing. (A plain null
// widget is a mistake, which Qt reports.)
struct Optional {
    QWidget *widget = nullptr;
};

class Box;
struct BoxCell;

// One entry of a box: a widget, a layout, a nested box or a setting of the
// box itself (margins, spacing).
class LayoutItem {
public:
    LayoutItem(QWidget *widget);
    LayoutItem(QLayout *layout);
    LayoutItem(const Cell &cell);
    LayoutItem(Optional optional);
    LayoutItem(const Box &box);
    LayoutItem(const BoxCell &cell);
    LayoutItem(Margins margins);
    LayoutItem(Spacing spacing);
    LayoutItem(Stretch stretch);
    LayoutItem(Space space);

    void addTo(QBoxLayout *layout) const;

private:
    std::function<void(QBoxLayout *)> m_add;
};

// What Column and Row share: the items, and the ways to make them a layout.
class Box {
public:
    // A new layout holding the items, for the caller to place.
    QBoxLayout *build() const;
    // Makes the items `widget`'s layout, which it must not have yet.
    QBoxLayout *attachTo(QWidget *widget) const;
    // A new plain widget holding the items.
    QWidget *emerge(const QString &objectName = {}) const;

protected:
    Box(QBoxLayout::Direction direction, std::initializer_list<LayoutItem> items);

    QBoxLayout::Direction m_direction;
    std::vector<LayoutItem> m_items;
    // Where the built layout is handed back, for a box that is filled later.
    std::function<void(QBoxLayout *)> m_bind;
};

class Column final : public Box {
public:
    Column(std::initializer_list<LayoutItem> items);
    // Stores the built layout in `target` (a list filled by apply()).
    Column &bindTo(QVBoxLayout *&target);
};

class Row final : public Box {
public:
    Row(std::initializer_list<LayoutItem> items);
    Row &bindTo(QHBoxLayout *&target);
};

// A nested box placed with a stretch factor or an alignment, as a widget's
// Cell is.
struct BoxCell {
    Box box;
    int stretch = 0;
    Qt::Alignment alignment = {};
};
BoxCell stretched(const Box &box, int factor = 1);
BoxCell aligned(const Box &box, Qt::Alignment alignment);

// The one scroll page: a frameless area that scrolls `page` up and down,
// never sideways, with what lies behind showing through. The area is no Tab
// stop; the keyboard goes to the page's controls, which scroll into view.
enum class VerticalBar { asNeeded, always };
QScrollArea *scrollPage(QWidget *page, const QString &objectName, VerticalBar bar = VerticalBar::asNeeded);
// The same recipe for an area made elsewhere: a view that is itself the
// scroll area.
void makeScrollPage(QScrollArea *area, QWidget *page, VerticalBar bar = VerticalBar::asNeeded);

// A glass panel holding `content` built as a widget, edge to edge.
GlassPanel *glass(const Box &content, qreal radius, const QColor &fill, const QString &objectName = {});

} // namespace layouting

} // namespace tarnel
