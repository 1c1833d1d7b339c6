/*
 * Turns a screen described as nested values into live Qt layouts. Each LayoutItem holds a closure
 * that runs later: build() makes an empty layout and runs the closures on it in list order, and
 * nested boxes build themselves from inside those closures. For boxes and flows, attachTo() and
 * emerge() are build() plus a widget to hold the result. A layout returned by build() has no
 * parent yet, so the caller must place it. The descriptions keep plain widget pointers, which must
 * still be valid when the layout is made.
 */
#include "widgets/layoutbuilder.h"

#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/flowrowlayout.h"
#include "widgets/viewpieces.h"

#include "kits/ui/scrollpage.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

namespace tarnel::layouting {

Margins margins(int everySide)
{
    return {QMargins(everySide, everySide, everySide, everySide)};
}

// QMargins takes left, top, right, bottom, so margins(16, 8) leaves 16 at the left and right and 8
// above and below.
Margins margins(int horizontal, int vertical)
{
    return {QMargins(horizontal, vertical, horizontal, vertical)};
}

Margins margins(int left, int top, int right, int bottom)
{
    return {QMargins(left, top, right, bottom)};
}

Cell stretched(QWidget *widget, int factor)
{
    return {widget, factor, {}};
}

// With an alignment the widget keeps to its preferred size within its cell; without one, as in
// stretched(), it fills the cell.
Cell aligned(QWidget *widget, Qt::Alignment alignment)
{
    return {widget, 0, alignment};
}

// Only the pointer is captured, and the widget joins a layout when the box is built. A widget can
// sit in one layout at a time, so a box that names widgets is good for one build.
LayoutItem::LayoutItem(QWidget *widget) : m_add([widget](QBoxLayout *layout) { layout->addWidget(widget); }) {}

LayoutItem::LayoutItem(QLayout *nested) : m_add([nested](QBoxLayout *layout) { layout->addLayout(nested); }) {}

LayoutItem::LayoutItem(const Cell &cell)
    : m_add([cell](QBoxLayout *layout) { layout->addWidget(cell.widget, cell.stretch, cell.alignment); })
{
}

// The null test runs at build time and adds no item at all, so an absent widget leaves no doubled
// spacing behind.
LayoutItem::LayoutItem(Optional optional)
    : m_add([optional](QBoxLayout *layout) {
        if (optional.widget)
            layout->addWidget(optional.widget);
    })
{
}

// The item keeps its own copy of the box, since the one passed in is usually a temporary. Copying
// a Column or Row as a plain Box loses nothing because neither adds fields; a field added to one
// of them would be cut off here.
LayoutItem::LayoutItem(const Box &box) : m_add([box](QBoxLayout *layout) { layout->addLayout(box.build()); }) {}

LayoutItem::LayoutItem(const BoxCell &cell)
    : m_add([cell](QBoxLayout *layout) {
        QBoxLayout *nested = cell.box.build();
        layout->addLayout(nested, cell.stretch);
        // addLayout() takes no alignment, and setAlignment() looks the nested layout up among the
        // items, so it has to come after the adding.
        if (cell.alignment)
            layout->setAlignment(nested, cell.alignment);
    })
{
}

// Acts on the box being built and adds no item, so it may stand anywhere in the list; if there are
// several, the last one wins. Spacing works the same way.
LayoutItem::LayoutItem(Margins margins)
    : m_add([margins](QBoxLayout *layout) { layout->setContentsMargins(margins.margins); })
{
}

LayoutItem::LayoutItem(Spacing spacing) : m_add([spacing](QBoxLayout *layout) { layout->setSpacing(spacing.points); })
{
}

LayoutItem::LayoutItem(Stretch stretch) : m_add([stretch](QBoxLayout *layout) { layout->addStretch(stretch.factor); })
{
}

LayoutItem::LayoutItem(Space space) : m_add([space](QBoxLayout *layout) { layout->addSpacing(space.points); }) {}

namespace {

// Asks for nothing and takes what is spare, up to its own most. Its hint is
// nothing, so it never counts in the height a wrapping page asks for.
class GivingWaySpacer final : public QSpacerItem {
public:
    GivingWaySpacer(int points, bool vertical)
        : QSpacerItem(0, 0, vertical ? QSizePolicy::Minimum : QSizePolicy::Expanding,
                      vertical ? QSizePolicy::Expanding : QSizePolicy::Minimum)
        , m_points(points)
        , m_vertical(vertical)
    {
    }

    // Caps the spacer along the box only: Band{24} in a column grows to at most 24 high, while its
    // width stays as free as the base class leaves it.
    QSize maximumSize() const override
    {
        QSize most = QSpacerItem::maximumSize();
        if (m_vertical)
            most.setHeight(m_points);
        else
            most.setWidth(m_points);
        return most;
    }

private:
    int m_points;
    bool m_vertical;
};

} // namespace

// A band does not know whether it stands in a column or a row until it is added, so the axis is
// read from the layout here.
LayoutItem::LayoutItem(Band band)
    : m_add([band](QBoxLayout *layout) {
        const bool vertical = layout->direction() == QBoxLayout::TopToBottom
                              || layout->direction() == QBoxLayout::BottomToTop;
        // The layout takes ownership of the spacer. It is then the last item, which is why count()
        // - 1 addresses it below.
        layout->addItem(new GivingWaySpacer(band.points, vertical));
        // A plain stretch beside it would take all the spare room otherwise.
        layout->setStretch(layout->count() - 1, 1);
    })
{
}

void LayoutItem::addTo(QBoxLayout *layout) const
{
    m_add(layout);
}

Box::Box(QBoxLayout::Direction direction, std::vector<LayoutItem> items)
    : m_direction(direction)
    , m_items(std::move(items))
{
}

QBoxLayout *Box::build() const
{
    // The concrete classes matter: bindTo() casts the result down to QVBoxLayout or QHBoxLayout,
    // which a plain QBoxLayout would not allow. Any direction other than TopToBottom gives a
    // horizontal box.
    QBoxLayout *layout = m_direction == QBoxLayout::TopToBottom ? static_cast<QBoxLayout *>(new QVBoxLayout)
                                                                : static_cast<QBoxLayout *>(new QHBoxLayout);
    // The zeros must be set before the items run, or they would overwrite the margins and spacing
    // that the items ask for.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const LayoutItem &item : m_items)
        item.addTo(layout);
    // Handed back last, so the target receives a layout that already holds its items.
    if (m_bind)
        m_bind(layout);
    return layout;
}

QBoxLayout *Box::attachTo(QWidget *widget) const
{
    QBoxLayout *layout = build();
    widget->setLayout(layout);
    return layout;
}

// The widget is made without a parent, so whoever calls this must place it or own it.
QWidget *Box::emerge(const QString &objectName) const
{
    auto *widget = new QWidget;
    if (!objectName.isEmpty())
        widget->setObjectName(objectName);
    attachTo(widget);
    return widget;
}

Column::Column(std::initializer_list<LayoutItem> items) : Box(QBoxLayout::TopToBottom, items) {}

Column::Column(std::vector<LayoutItem> items) : Box(QBoxLayout::TopToBottom, std::move(items)) {}

// The target is captured by reference and written during build(), so the variable must live until
// then. Bind before nesting the column in another box: the item copies it, binding included, and a
// later bindTo() would not reach that copy.
Column &Column::bindTo(QVBoxLayout *&target)
{
    m_bind = [&target](QBoxLayout *layout) { target = static_cast<QVBoxLayout *>(layout); };
    return *this;
}

Row::Row(std::initializer_list<LayoutItem> items) : Box(QBoxLayout::LeftToRight, items) {}

Row &Row::bindTo(QHBoxLayout *&target)
{
    m_bind = [&target](QBoxLayout *layout) { target = static_cast<QHBoxLayout *>(layout); };
    return *this;
}

BoxCell stretched(const Box &box, int factor)
{
    return {box, factor, {}};
}

BoxCell aligned(const Box &box, Qt::Alignment alignment)
{
    return {box, 0, alignment};
}

Flow::Flow(Spacing spacing, QList<QWidget *> widgets) : m_spacing(spacing), m_widgets(std::move(widgets)) {}

Flow &Flow::bindTo(FlowRowLayout *&target)
{
    m_bind = [&target](FlowRowLayout *layout) { target = layout; };
    return *this;
}

Flow &Flow::leadingFillsLine(int narrowest)
{
    m_leadingNarrowest = narrowest;
    return *this;
}

Flow &Flow::withMargins(Margins margins)
{
    m_margins = margins.margins;
    return *this;
}

FlowRowLayout *Flow::build() const
{
    auto *layout = new FlowRowLayout(m_spacing.points);
    layout->setContentsMargins(m_margins);
    // Tests whether a value was set, not whether it is non-zero, so leadingFillsLine(0) still
    // turns the mode on.
    if (m_leadingNarrowest)
        layout->setLeadingFillsLine(*m_leadingNarrowest);
    for (QWidget *widget : m_widgets)
        layout->addWidget(widget);
    if (m_bind)
        m_bind(layout);
    return layout;
}

FlowRowLayout *Flow::attachTo(QWidget *widget) const
{
    FlowRowLayout *layout = build();
    widget->setLayout(layout);
    return layout;
}

QWidget *Flow::emerge(const QString &objectName) const
{
    auto *widget = new QWidget;
    if (!objectName.isEmpty())
        widget->setObjectName(objectName);
    widget->setLayout(build());
    return widget;
}

namespace {

// Qt's stack asks for the most that any of its pages asks for, the hidden
// ones too; this one asks for what its showing page does, as a column would
// that holds only that page. The room is the layout's to say: the layouts
// around a widget ask its layout for its height at a width, not the widget.
class ShowingPageLayout final : public QStackedLayout {
public:
    // Qt hides the page that goes and shows the one that comes, which has
    // the layouts around the stack ask it again.
    using QStackedLayout::QStackedLayout;

    // With pages that ask for 300 and 120 in height and the second one showing, this gives 120
    // where Qt's own layout gives 300. The four overrides must agree on the page, or the
    // surrounding layouts would mix the figures of different pages.
    QSize sizeHint() const override
    {
        const QLayoutItem *page = showingPage();
        return page ? page->sizeHint() : QSize(0, 0);
    }
    QSize minimumSize() const override
    {
        const QLayoutItem *page = showingPage();
        return page ? page->minimumSize() : QSize(0, 0);
    }
    bool hasHeightForWidth() const override
    {
        const QLayoutItem *page = showingPage();
        return page && page->hasHeightForWidth();
    }
    int heightForWidth(int width) const override
    {
        const QLayoutItem *page = showingPage();
        // Without a page the answer is -1, Qt's value for a layout whose height does not depend on
        // its width.
        return page ? page->heightForWidth(width) : -1;
    }

private:
    // An empty stack has the current index -1, for which itemAt() returns null; the callers above
    // check for that.
    const QLayoutItem *showingPage() const { return itemAt(currentIndex()); }
};

} // namespace

Stack::Stack(QList<QWidget *> pages) : m_pages(std::move(pages)) {}

QStackedWidget *Stack::emerge(const QString &objectName) const
{
    auto *stack = new QStackedWidget;
    if (!objectName.isEmpty())
        stack->setObjectName(objectName);
    for (QWidget *page : m_pages)
        stack->addWidget(page);
    return stack;
}

QStackedLayout *Stack::attachTo(QWidget *widget, StackRoom room) const
{
    // Constructing either layout with the widget installs it as that widget's layout, so no
    // setLayout() call follows.
    QStackedLayout *layout = room == StackRoom::showingPage ? new ShowingPageLayout(widget)
                                                            : new QStackedLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *page : m_pages)
        layout->addWidget(page);
    return layout;
}

// At least one column, because build() divides by the count; 0 or less gives a single column.
Grid::Grid(int columns, Spacing betweenRows, Spacing betweenColumns, QList<QWidget *> widgets)
    : m_columns(std::max(1, columns))
    , m_betweenRows(betweenRows)
    , m_betweenColumns(betweenColumns)
    , m_widgets(std::move(widgets))
{
}

QGridLayout *Grid::build() const
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(m_betweenRows.points);
    grid->setHorizontalSpacing(m_betweenColumns.points);
    // With 3 columns, index 4 lands in row 4 / 3 = 1 and column 4 % 3 = 1, the middle of the
    // second row.
    for (qsizetype index = 0; index < m_widgets.size(); ++index)
        grid->addWidget(m_widgets.at(index), int(index / m_columns), int(index % m_columns));
    return grid;
}

QScrollArea *scrollPage(QWidget *page, const QString &objectName, VerticalBar bar)
{
    QScrollArea *scroll = orv::newScrollPage(page, objectName, bar);
    showBackgroundThrough(scroll);
    return scroll;
}

void makeScrollPage(QScrollArea *area, QWidget *page, VerticalBar bar)
{
    orv::setUpScrollPage(area, page, bar);
    showBackgroundThrough(area);
}

// The name goes to the panel, while the inner widget made by emerge() stays unnamed.
GlassPanel *glass(const Box &content, qreal radius, const QColor &fill, const QString &objectName)
{
    GlassPanel *panel = glassPanel(content.emerge(), radius, fill);
    if (!objectName.isEmpty())
        panel->setObjectName(objectName);
    return panel;
}

} // namespace tarnel::layouting
