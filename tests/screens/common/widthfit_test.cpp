/*
 * Tests the choice between alternative arrangements by available width, first as a plain function
 * over ideal widths, then in a container that applies it to real layouts. The container holds one
 * set of buttons and two layouts over them, a row and a column, and resizing it moves the same
 * buttons from one to the other. The steps of the container test build on each other, since each
 * resize starts from the arrangement the last one left.
 */
#include "screens/common/widthfit.h"
#include "screens/common/widthfitcontainer.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarnel;

TEST(WidthFit, TheFirstArrangementThatFitsIsChosenAndTheLastWhenNoneFits)
{
    // The expected value is an index into ideals, or -1 when there are none. With ideals 300, 200,
    // 100 and 250 available, 300 is too wide and 200 fits, so the answer is 1 and the 100 is never
    // needed.
    const struct {
        const char *name;
        QList<int> ideals;
        int available;
        qsizetype expected;
    } cases[] = {
        {"no arrangements", {}, 500, -1},
        {"an ideal width equal to the width fits", {900, 400}, 900, 0},
        {"one point less takes the next", {900, 400}, 899, 1},
        {"nothing fits: the last, narrowest one", {900, 400}, 100, 1},
        {"a later one that fits is skipped when an earlier one does", {300, 200, 100}, 250, 1},
        {"a single arrangement is always shown", {900}, 10, 0},
        {"a negative width chooses the last", {0, 0}, -1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstFittingArrangement(c.ideals, c.available), c.expected);
    }
}

TEST(WidthFitContainer, OneSetOfWidgetsIsLaidOutInARowWhileItFitsAndStackedBelowIt)
{
    WidthFitContainer container;
    QList<QPushButton *> buttons;
    for (const char *name : {"export", "reveal", "delete"}) {
        // The container is the parent from the start, and both layouts below refer to these same
        // buttons.
        auto *button = new QPushButton(QString::fromLatin1(name), &container);
        button->setObjectName(QString::fromLatin1(name));
        buttons.append(button);
    }
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(buttons[0]);
    row->addWidget(buttons[1]);
    row->addStretch(1);
    row->addWidget(buttons[2]);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (QPushButton *button : buttons)
        column->addWidget(button, 0, Qt::AlignLeft);
    // The ideal width has to be read here, because row is null once it has been moved into the
    // container.
    const int rowIdeal = row->sizeHint().width();
    // The order of adding is the order of preference: the row becomes index 0 and the column index
    // 1, the fallback.
    container.addArrangement(std::move(row));
    container.addArrangement(std::move(column));
    container.show();
    QSignalSpy changed(&container, &WidthFitContainer::currentIndexChanged);

    // No copies: tests and accessibility find exactly one widget per name.
    EXPECT_EQ(container.findChildren<QPushButton *>().size(), 3);
    EXPECT_EQ(container.sizeHint().width(), rowIdeal);

    container.resize(rowIdeal + 200, container.heightForWidth(rowIdeal + 200));
    EXPECT_EQ(container.currentIndex(), 0);
    // Drops whatever the first showing and resize emitted, so the count of 1 below covers only the
    // switch from row to column.
    changed.clear();
    EXPECT_EQ(buttons[0]->y(), buttons[2]->y());
    // The stretch pushes the last button to the trailing edge.
    EXPECT_EQ(buttons[2]->geometry().right(), container.width() - 1);

    // One pixel under the row's ideal width is the widest size at which the column must take over.
    container.resize(rowIdeal - 1, container.heightForWidth(rowIdeal - 1));
    EXPECT_EQ(container.currentIndex(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(buttons[0]->x(), buttons[2]->x());
    EXPECT_LT(buttons[0]->y(), buttons[1]->y());
    EXPECT_LT(buttons[1]->y(), buttons[2]->y());
    EXPECT_GT(container.heightForWidth(rowIdeal - 1), container.heightForWidth(rowIdeal));

    // Back at a size an arrangement was laid out at before, its widgets go
    // back to their places: the other arrangement had moved them since.
    container.resize(rowIdeal + 200, container.heightForWidth(rowIdeal + 200));
    EXPECT_EQ(container.currentIndex(), 0);
    EXPECT_EQ(buttons[0]->y(), buttons[2]->y());
    EXPECT_EQ(buttons[2]->geometry().right(), container.width() - 1);
    container.resize(rowIdeal - 1, container.heightForWidth(rowIdeal - 1));
    EXPECT_EQ(buttons[0]->x(), buttons[2]->x());
    EXPECT_LT(buttons[1]->y(), buttons[2]->y());

    // A hidden widget leaves both arrangements.
    buttons[1]->hide();
    // No event loop runs in this test, so the layout request is delivered by hand. The container
    // is still rowIdeal - 1 wide; without the middle button the row needs less than that, so index
    // 0 fits again.
    QCoreApplication::sendPostedEvents(&container, QEvent::LayoutRequest);
    EXPECT_EQ(container.currentIndex(), 0);
}
