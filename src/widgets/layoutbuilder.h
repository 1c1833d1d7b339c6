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
// nested as it is. Flows (chips that wrap), stacks of pages and grids are
// made here too, on the same terms. Only what the screens use is here.

#include "kits/ui/scrollpage.h"

#include <QBoxLayout>
#include <QColor>
#include <QMargins>
#include <QString>

#include <QList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QGridLayout;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QWidget;

namespace tarnel {

class FlowRowLayout;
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

// The room between a box's items.
struct Spacing {
    int points = 0;
};

// Takes the spare room, shared with other stretches by factor.
struct Stretch {
    int factor = 1;
};

// A fixed gap of `points` along the box.
struct Space {
    int points = 0;
};

// Spare room along the box up to `points`, the first to give way: a
// margin above or below a page that a short window takes back before the
// page is squeezed or scrolls. (A gap with a size of its own would not give
// way in a scroll page whose texts wrap: the area holds such a page at its
// preferred height for the width.)
struct Band {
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
    LayoutItem(Band band);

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
    Box(QBoxLayout::Direction direction, std::vector<LayoutItem> items);

    QBoxLayout::Direction m_direction;
    std::vector<LayoutItem> m_items;
    // Where the built layout is handed back, for a box that is filled later.
    std::function<void(QBoxLayout *)> m_bind;
};

class Column final : public Box {
public:
    Column(std::initializer_list<LayoutItem> items);
    // Items gathered as they come, for a column some of whose parts are
    // optional.
    explicit Column(std::vector<LayoutItem> items);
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

// Widgets side by side that wrap onto a new line where the width ends
// (chips, legends), `spacing` apart both ways. Filled later through bindTo
// where the items change.
class Flow final {
public:
    explicit Flow(Spacing spacing, QList<QWidget *> widgets = {});
    Flow &bindTo(FlowRowLayout *&target);
    // Texts and the control they describe: the texts (the first widget)
    // take what the control (the last) leaves of the line, the control keeps
    // to the trailing edge and goes under the texts where they would be
    // narrower than `narrowest` beside it (FlowRowLayout::setLeadingFillsLine).
    Flow &leadingFillsLine(int narrowest);
    Flow &withMargins(Margins margins);

    FlowRowLayout *build() const;
    // Makes the flow `widget`'s layout, which it must not have yet.
    FlowRowLayout *attachTo(QWidget *widget) const;
    // A new plain widget holding the flow.
    QWidget *emerge(const QString &objectName = {}) const;

private:
    Spacing m_spacing;
    QList<QWidget *> m_widgets;
    std::optional<int> m_leadingNarrowest;
    QMargins m_margins;
    std::function<void(FlowRowLayout *)> m_bind;
};

// How much room a stack asks for: its largest page's, so that it keeps its
// size as its pages change, or only the showing page's, so that a page that
// can give way (a list that scrolls itself) is not held up by a taller page
// behind it.
enum class StackRoom { largestPage, showingPage };

// Pages one over the other, the first showing. Filled later with addWidget
// where pages come and go.
class Stack final {
public:
    explicit Stack(QList<QWidget *> pages = {});

    QStackedWidget *emerge(const QString &objectName = {}) const;
    // Makes the pages `widget`'s layout, which it must not have yet. (Qt's
    // stacked widget keeps a layout of its own, which asks for its largest
    // page's room.)
    QStackedLayout *attachTo(QWidget *widget, StackRoom room = StackRoom::largestPage) const;

private:
    QList<QWidget *> m_pages;
};

// Widgets in rows of `columns`, left to right and then down.
class Grid final {
public:
    Grid(int columns, Spacing betweenRows, Spacing betweenColumns, QList<QWidget *> widgets);

    QGridLayout *build() const;

private:
    int m_columns;
    Spacing m_betweenRows;
    Spacing m_betweenColumns;
    QList<QWidget *> m_widgets;
};

// The kit's one scroll page (kits/ui/scrollpage.h), with what lies behind
// (the window's gradient) showing through.
using orv::VerticalBar;
QScrollArea *scrollPage(QWidget *page, const QString &objectName, VerticalBar bar = VerticalBar::asNeeded);
// The same recipe for an area made elsewhere: a view that is itself the
// scroll area.
void makeScrollPage(QScrollArea *area, QWidget *page, VerticalBar bar = VerticalBar::asNeeded);

// A glass panel holding `content` built as a widget, edge to edge.
GlassPanel *glass(const Box &content, qreal radius, const QColor &fill, const QString &objectName = {});

} // namespace layouting

} // namespace tarnel
