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
    for (int width : {0, 39, 40, 88, 89, 136, 137, 200, 260, 400, 1000}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(host.layout->heightForWidth(width), flowRow(kItemSizes, kSpacing, width).size.height());
    }
    EXPECT_TRUE(host.layout->hasHeightForWidth());
    EXPECT_EQ(host.layout->sizeHint(), flowRow(kItemSizes, kSpacing, std::nullopt).size);
}

TEST(FlowRowLayout, PlacesItemsWhereTheFlowFunctionSaysInsideTheMargins)
{
    FlowHost host(kItemSizes);
    host.layout->setContentsMargins(5, 7, 11, 13);
    for (int width : {60, 150, 300}) {
        SCOPED_TRACE(width);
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
    EXPECT_EQ(flow->height(), flowRow(kItemSizes, kSpacing, 100).size.height());
    EXPECT_TRUE(flow->hasHeightForWidth());
}
