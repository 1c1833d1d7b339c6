/*
 * Checks that FlowRowLayout gives real widgets the places and heights that flowRow computes for
 * bare sizes, with margins, hidden items and a parent layout added. The later tests turn on
 * setLeadingFillsLine, where the first item fills the line and the second holds the trailing edge,
 * and compare against worked-out rectangles instead. Most tests ask heightForWidth first and then
 * call setGeometry, so that both answers are held to the same row breaks.
 */
#include "widgets/flowrow.h"
#include "widgets/flowrowlayout.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnel;

namespace {

const QList<QSize> kItemSizes = {{40, 20}, {40, 30}, {40, 10}, {75, 16}, {12, 12}, {130, 22}};
constexpr int kSpacing = 8;

// The widget must stay declared before the layout, whose initializer already uses it. The items
// are its children and are deleted with it, so the raw pointers are valid only as long as the
// host.
struct FlowHost {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    FlowRowLayout *layout = new FlowRowLayout(kSpacing, widget.get());
    QList<QWidget *> items;

    explicit FlowHost(const QList<QSize> &sizes)
    {
        for (const QSize &size : sizes) {
            auto *item = new QWidget(widget.get());
            item->setFixedSize(size);
            layout->addWidget(item);
            items.append(item);
        }
    }
};

} // namespace

TEST(FlowRowLayout, HeightForWidthMatchesTheFlowFunction)
{
    FlowHost host(kItemSizes);
    // The widths sit around the row breaks: two items of 40 end exactly at 88 and three at 136, so
    // a limit that is off by one shows up there.
    for (int width : {0, 39, 40, 88, 89, 136, 137, 200, 260, 400, 1000}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(host.layout->heightForWidth(width), flowRow(kItemSizes, kSpacing, width).size.height());
    }
    EXPECT_TRUE(host.layout->hasHeightForWidth());
    // Without a width the hint is one row: the widths add up to 337, plus six spacings of 8, which
    // makes 385 by 30.
    EXPECT_EQ(host.layout->sizeHint(), flowRow(kItemSizes, kSpacing, std::nullopt).size);
}

TEST(FlowRowLayout, PlacesItemsWhereTheFlowFunctionSaysInsideTheMargins)
{
    FlowHost host(kItemSizes);
    host.layout->setContentsMargins(5, 7, 11, 13);
    for (int width : {60, 150, 300}) {
        SCOPED_TRACE(width);
        // The layout is given the outer width and must take off the side margins before flowing,
        // so the expected frames are computed from the inner width alone.
        const int outerWidth = width + 5 + 11;
        const int outerHeight = host.layout->heightForWidth(outerWidth);
        EXPECT_EQ(outerHeight, flowRow(kItemSizes, kSpacing, width).size.height() + 7 + 13);

        host.layout->setGeometry(QRect(0, 0, outerWidth, outerHeight));
        const FlowRowPlacement expected = flowRow(kItemSizes, kSpacing, width);
        for (qsizetype i = 0; i < host.items.size(); ++i)
            EXPECT_EQ(host.items.at(i)->geometry(), expected.frames.at(i).translated(5, 7)) << "item " << i;
    }
}

TEST(FlowRowLayout, HiddenItemsTakeNoPlace)
{
    FlowHost host({{40, 20}, {50, 30}, {40, 10}});
    host.widget->show();
    host.items.at(1)->hide();
    const QList<QSize> shown = {{40, 20}, {40, 10}};
    // Were the hidden item still counted, it would end at 40 + 8 + 50 = 98 and break the row at
    // 90. Without it the last item starts at 48 and ends at 88.
    EXPECT_EQ(host.layout->heightForWidth(90), flowRow(shown, kSpacing, 90).size.height());
    host.layout->setGeometry(QRect(0, 0, 90, 100));
    EXPECT_EQ(host.items.at(2)->pos(), QPoint(48, 0));
}

TEST(FlowRowLayout, AParentLayoutGivesTheRowTheHeightItsWidthNeeds)
{
    // In a window the row's height follows its width through heightForWidth.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *flow = new QWidget;
    auto *layout = new FlowRowLayout(kSpacing, flow);
    for (const QSize &size : kItemSizes) {
        auto *item = new QWidget(flow);
        item->setFixedSize(size);
        layout->addWidget(item);
    }
    column->addWidget(flow, 0, Qt::AlignTop);
    column->addStretch();
    window.resize(100, 400);
    window.show();
    column->activate();
    // At width 100 the rows are 30, 10, 16 and 22 tall, and three spacings of 8 bring the height
    // to 102.
    EXPECT_EQ(flow->height(), flowRow(kItemSizes, kSpacing, 100).size.height());
    EXPECT_TRUE(flow->hasHeightForWidth());
}

namespace {

// Texts that keep their area as they wrap: as tall as their width needs.
class Paragraph final : public QWidget {
public:
    static constexpr int area = 12000;
    static constexpr int narrowestWord = 60;

    QSize sizeHint() const override { return {400, area / 400}; }
    QSize minimumSizeHint() const override { return {narrowestWord, 10}; }
    bool hasHeightForWidth() const override { return true; }
    // Rounds up, so a partly filled last line still counts: 12000 over 462 gives 26. The width
    // must be above 0, as it is the divisor.
    int heightForWidth(int width) const override { return (area + width - 1) / width; }
};

} // namespace

// Texts beside their control: the texts take what the control leaves down to
// their narrowest, then the control goes under them, at the trailing edge
// either way, and the row is as tall as the texts at the width they got.
TEST(FlowRowLayout, TextsBesideTheirControlGiveWayAsTheWidthShrinks)
{
    constexpr int narrowest = 200;
    const QSize control(130, 24);
    struct Case {
        const char *name;
        int width;
        QRect texts;
        QRect control;
        int height;
    };
    // The least width that holds both on one line: 200 + 8 + 130 = 338. At 337 the texts take the
    // whole line and are 36 tall, so the control goes to y = 36 + 8 = 44 and x = 337 - 130 = 207.
    const int beside = narrowest + kSpacing + control.width();
    const Case cases[] = {
        {"wide", 600, QRect(0, 0, 462, 26), QRect(470, 0, 130, 24), 26},
        {"texts exactly at their narrowest", beside, QRect(0, 0, 200, 60), QRect(208, 0, 130, 24), 60},
        {"a pixel short: the control goes under", beside - 1, QRect(0, 0, 337, 36), QRect(207, 44, 130, 24), 68},
        {"narrower than the texts' narrowest beside", 150, QRect(0, 0, 150, 80), QRect(20, 88, 130, 24), 112},
        {"the control alone on a line", 130, QRect(0, 0, 130, 93), QRect(0, 101, 130, 24), 125},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget row;
        auto *texts = new Paragraph;
        auto *button = new QWidget;
        button->setFixedSize(control);
        auto *layout = new FlowRowLayout(kSpacing, &row);
        layout->setLeadingFillsLine(narrowest);
        layout->addWidget(texts);
        layout->addWidget(button);
        EXPECT_EQ(layout->heightForWidth(c.width), c.height);
        layout->setGeometry(QRect(0, 0, c.width, c.height));
        EXPECT_EQ(texts->geometry(), c.texts);
        EXPECT_EQ(button->geometry(), c.control);
        // Never narrower than the widest of them alone on a line.
        EXPECT_EQ(layout->minimumSize().width(), control.width());
        EXPECT_EQ(layout->expandingDirections(), Qt::Horizontal);
    }
}

// Texts shorter than the narrowest keep the control beside them as long as
// both fit, as the Add Folder button beside its short title.
TEST(FlowRowLayout, AShortTitleKeepsItsControlBesideItWhileBothFit)
{
    QWidget row;
    auto *title = new QWidget;
    title->setFixedSize(100, 16);
    auto *button = new QWidget;
    button->setFixedSize(110, 24);
    auto *layout = new FlowRowLayout(kSpacing, &row);
    // The title is only 100 wide, so the 200 given here must not be demanded in full: both fit
    // from 100 + 8 + 110 = 218 on, not from 318.
    layout->setLeadingFillsLine(200);
    layout->addWidget(title);
    layout->addWidget(button);
    layout->setGeometry(QRect(0, 0, 218, 24));
    EXPECT_EQ(button->geometry(), QRect(108, 0, 110, 24));
    EXPECT_EQ(layout->heightForWidth(217), 16 + kSpacing + 24);
    layout->setGeometry(QRect(0, 0, 217, 48));
    EXPECT_EQ(button->geometry(), QRect(107, 24, 110, 24));
}
