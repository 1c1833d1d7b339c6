#include "widgets/tabchain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// The focus of a step that has just appeared goes to the first control the
// keyboard can use: laid out first, not made first, and neither hidden nor
// disabled.
TEST(TabChain, TheFirstTabStopIsTheFirstLaidOutThatCanTakeTheFocus)
{
    QWidget root;
    auto *column = new QVBoxLayout(&root);
    auto *later = new QPushButton(QStringLiteral("later"));
    auto *hidden = new QPushButton(QStringLiteral("hidden"));
    auto *disabled = new QPushButton(QStringLiteral("disabled"));
    auto *usable = new QPushButton(QStringLiteral("usable"));
    hidden->hide();
    disabled->setEnabled(false);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("no stop")));
    row->addWidget(hidden);
    row->addWidget(disabled);
    row->addWidget(usable);
    column->addLayout(row);
    column->addWidget(later);
    EXPECT_EQ(firstTabStop(&root), usable);

    usable->setEnabled(false);
    EXPECT_EQ(firstTabStop(&root), later);
    later->hide();
    EXPECT_EQ(firstTabStop(&root), nullptr);
}

// The Tab stops of `root`, from its first, in the order of the chain.
QList<QWidget *> chainedStops(QWidget &root)
{
    QList<QWidget *> stops;
    for (QWidget *widget = root.nextInFocusChain(); widget != &root; widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus)
            stops << widget;
    }
    return stops;
}

// Controls that a widget without a layout makes when its content arrives
// were chained after everything made before them, the controls below it
// too; they go where the widget is, in the order given, whatever was made
// first.
TEST(TabChain, StopsMadeLaterGoWhereTheirPlaceIsInTheChain)
{
    QWidget root;
    auto *column = new QVBoxLayout(&root);
    auto *above = new QPushButton(QStringLiteral("above"));
    auto *place = new QWidget;
    auto *below = new QPushButton(QStringLiteral("below"));
    column->addWidget(above);
    column->addWidget(place);
    column->addWidget(below);
    auto *second = new QPushButton(QStringLiteral("second"), place);
    auto *first = new QPushButton(QStringLiteral("first"), place);
    ASSERT_EQ(chainedStops(root), (QList<QWidget *>{above, below, second, first}));

    chainTabStopsAt(place, {first, second});
    EXPECT_EQ(chainedStops(root), (QList<QWidget *>{above, first, second, below}));
    // Again, as a relayout does: nothing changes.
    chainTabStopsAt(place, {first, second});
    EXPECT_EQ(chainedStops(root), (QList<QWidget *>{above, first, second, below}));
}

TEST(TabChain, StopsStayWhereTheyAreWhenNoStopComesBeforeTheirPlace)
{
    QWidget root;
    auto *column = new QVBoxLayout(&root);
    auto *place = new QWidget;
    auto *below = new QPushButton(QStringLiteral("below"));
    column->addWidget(place);
    column->addWidget(below);
    auto *inside = new QPushButton(QStringLiteral("inside"), place);
    chainTabStopsAt(place, {inside});
    EXPECT_EQ(chainedStops(root), (QList<QWidget *>{below, inside}));
}

} // namespace
