#include "widgets/layoutbuilder.h"

#include "widgets/flowrowlayout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnel;
using namespace tarnel::layouting;

namespace {

QLabel *label(const char *name)
{
    auto *result = new QLabel(QString::fromLatin1(name));
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

} // namespace

// A box says its margins and spacing or has none: the style's defaults
// (9 and 6 points in Fusion) would otherwise creep in.
TEST(LayoutBuilder, ABoxHasNoMarginsNorSpacingUnlessItSaysSo)
{
    auto host = std::make_unique<QWidget>();
    QBoxLayout *plain = Column{label("a"), label("b")}.attachTo(host.get());
    EXPECT_EQ(plain->contentsMargins(), QMargins());
    EXPECT_EQ(plain->spacing(), 0);

    std::unique_ptr<QLayout> said(Row{margins(1, 2, 3, 4), Spacing{7}, label("c")}.build());
    EXPECT_EQ(said->contentsMargins(), QMargins(1, 2, 3, 4));
    EXPECT_EQ(said->spacing(), 7);
    EXPECT_EQ(margins(5).margins, QMargins(5, 5, 5, 5));
    EXPECT_EQ(margins(5, 8).margins, QMargins(5, 8, 5, 8));
}

// Items keep their order, stretch factors, alignments, fixed spaces and
// nesting; a bound box hands back the layout that holds its items.
TEST(LayoutBuilder, ItemsArePlacedInOrderWithTheirFactorsAndNesting)
{
    auto host = std::make_unique<QWidget>();
    QVBoxLayout *bound = nullptr;
    QLabel *title = label("title");
    QLabel *badge = label("badge");
    QBoxLayout *column = Column{
        Row{stretched(title, 3), aligned(badge, Qt::AlignTop), stretched(Column{label("side")}, 4)}, Space{11},
        Column{label("inner")}.bindTo(bound),
        Stretch{2}}.attachTo(host.get());

    ASSERT_EQ(column->count(), 4);
    auto *row = qobject_cast<QHBoxLayout *>(column->itemAt(0)->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->itemAt(0)->widget(), title);
    EXPECT_EQ(row->stretch(0), 3);
    EXPECT_EQ(row->itemAt(1)->widget(), badge);
    EXPECT_EQ(row->itemAt(1)->alignment(), Qt::AlignTop);
    ASSERT_NE(row->itemAt(2)->layout(), nullptr);
    EXPECT_EQ(row->itemAt(2)->layout()->itemAt(0)->widget()->objectName(), u"side");
    EXPECT_EQ(row->stretch(2), 4);
    ASSERT_NE(column->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(column->itemAt(1)->spacerItem()->sizeHint().height(), 11);
    EXPECT_EQ(column->itemAt(2)->layout(), bound);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->itemAt(0)->widget()->objectName(), u"inner");
    EXPECT_EQ(column->stretch(3), 2);
    EXPECT_EQ(title->parentWidget(), host.get());

    // A plain stretch takes a share of one, beside a widget stretched by
    // one: the two split the spare room, rather than the widget taking all.
    std::unique_ptr<QBoxLayout> shared(Row{stretched(label("wide")), Stretch{}}.build());
    EXPECT_EQ(shared->stretch(1), 1);
}

// A nested box takes its share of the spare room by its factor, as a
// stretched widget does.
TEST(LayoutBuilder, ANestedBoxCanBeStretched)
{
    auto host = std::make_unique<QWidget>();
    QLabel *inner = label("inner");
    QBoxLayout *row = Row{label("lead"), stretched(Column{inner}, 2), label("trail")}.attachTo(host.get());

    ASSERT_EQ(row->count(), 3);
    auto *column = qobject_cast<QVBoxLayout *>(row->itemAt(1)->layout());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->itemAt(0)->widget(), inner);
    EXPECT_EQ(row->stretch(0), 0);
    EXPECT_EQ(row->stretch(1), 2);
    EXPECT_EQ(row->stretch(2), 0);
    EXPECT_EQ(inner->parentWidget(), host.get());
}

// A part only some states have takes no place when absent, and is no
// mistake: Qt, handed a null widget, would warn.
TEST(LayoutBuilder, AnAbsentOptionalWidgetPlacesNothingAndWarnsOfNothing)
{
    static QStringList warnings;
    warnings.clear();
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type == QtWarningMsg)
            warnings.append(message);
        if (previous)
            previous(type, context, message);
    });
    auto host = std::make_unique<QWidget>();
    QLabel *notice = label("notice");
    QBoxLayout *column =
        Column{Spacing{5}, label("first"), Optional{nullptr}, Optional{notice}, label("last")}.attachTo(host.get());
    qInstallMessageHandler(previous);

    EXPECT_EQ(warnings, QStringList());
    ASSERT_EQ(column->count(), 3);
    EXPECT_EQ(column->itemAt(1)->widget(), notice);
    EXPECT_EQ(column->itemAt(2)->widget()->objectName(), u"last");
}

// The scroll page never scrolls sideways, is no Tab stop and lets the
// window's gradient through, whatever page it holds.
TEST(LayoutBuilder, TheScrollPageIsOneRecipe)
{
    std::unique_ptr<QScrollArea> asNeeded(scrollPage(Column{label("page")}.emerge(u"page"_qs), u"page-scroll"_qs));
    std::unique_ptr<QScrollArea> always(scrollPage(nullptr, u"other"_qs, VerticalBar::always));
    // A view that is itself the area takes the same recipe.
    QScrollArea madeElsewhere;
    makeScrollPage(&madeElsewhere, Column{label("own page")}.emerge());
    for (QScrollArea *scroll : {asNeeded.get(), always.get(), &madeElsewhere}) {
        EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_TRUE(scroll->widgetResizable());
        EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
        EXPECT_FALSE(scroll->viewport()->autoFillBackground());
    }
    EXPECT_EQ(asNeeded->objectName(), u"page-scroll");
    EXPECT_EQ(asNeeded->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(always->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(madeElsewhere.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    asNeeded->show();
    madeElsewhere.show();
    EXPECT_FALSE(asNeeded->widget()->autoFillBackground());
    EXPECT_FALSE(madeElsewhere.widget()->autoFillBackground());
}

// A nested box takes a stretch factor or an alignment as a widget does: a
// row of texts beside a button keeps the spare width, and a button column
// held at the top stays there however tall the texts grow.
TEST(LayoutBuilder, ANestedBoxTakesItsStretchFactorAndAlignment)
{
    auto host = std::make_unique<QWidget>();
    QBoxLayout *row = Row{stretched(Column{label("title"), label("detail")}, 2),
                          aligned(Column{label("button")}, Qt::AlignTop), Row{label("plain")}}
                          .attachTo(host.get());

    ASSERT_EQ(row->count(), 3);
    ASSERT_NE(row->itemAt(0)->layout(), nullptr);
    EXPECT_EQ(row->itemAt(0)->layout()->itemAt(1)->widget()->objectName(), u"detail");
    EXPECT_EQ(row->stretch(0), 2);
    EXPECT_EQ(row->itemAt(0)->alignment(), Qt::Alignment());
    EXPECT_EQ(row->stretch(1), 0);
    EXPECT_EQ(row->itemAt(1)->alignment(), Qt::AlignTop);
    EXPECT_EQ(row->stretch(2), 0);
}

// A grid fills its rows left to right, its rows the row spacing apart and
// its columns the column spacing; a flow wraps its items the flow's spacing
// apart; neither has margins. A stack shows its first page, and a stack
// attached to a widget lays its pages over the whole widget.
TEST(LayoutBuilder, GridsFlowsAndStacksPlaceTheirItemsAtTheirOwnSpacing)
{
    QWidget gridHost;
    QList<QWidget *> cells;
    for (const char *name : {"a", "b", "c"}) {
        QLabel *cell = label(name);
        cell->setFixedSize(40, 20);
        cells.append(cell);
    }
    Column{Row{Grid{2, Spacing{5}, Spacing{30}, cells}.build(), Stretch{}}, Stretch{}}.attachTo(&gridHost);
    gridHost.resize(200, 100);
    gridHost.show();
    gridHost.layout()->activate();
    EXPECT_EQ(cells.at(0)->pos(), QPoint(0, 0));
    EXPECT_EQ(cells.at(1)->pos(), QPoint(40 + 30, 0)) << "beside the first, a column's spacing apart";
    EXPECT_EQ(cells.at(2)->pos(), QPoint(0, 20 + 5)) << "under the first, a row's spacing apart";

    FlowRowLayout *bound = nullptr;
    QList<QWidget *> chips;
    for (const char *name : {"one", "two", "three"}) {
        QLabel *chip = label(name);
        chip->setFixedSize(60, 16);
        chips.append(chip);
    }
    std::unique_ptr<QWidget> flow(Flow{Spacing{7}, chips}.bindTo(bound).emerge(QStringLiteral("chips")));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(flow->layout(), bound);
    EXPECT_EQ(flow->objectName(), u"chips");
    EXPECT_EQ(bound->contentsMargins(), QMargins());
    flow->resize(130, 60);
    flow->show();
    bound->activate();
    EXPECT_EQ(chips.at(1)->pos(), QPoint(60 + 7, 0));
    EXPECT_EQ(chips.at(2)->pos(), QPoint(0, 16 + 7)) << "the third wraps onto the next line";

    QWidget stackHost;
    QLabel *first = label("first");
    QLabel *second = label("second");
    QStackedLayout *pages = Stack{{first, second}}.attachTo(&stackHost);
    EXPECT_EQ(stackHost.layout(), pages);
    EXPECT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->currentWidget(), first);
    stackHost.resize(90, 50);
    stackHost.show();
    pages->activate();
    EXPECT_EQ(first->geometry(), QRect(0, 0, 90, 50));
    std::unique_ptr<QStackedWidget> stack(Stack{{label("p"), label("q")}}.emerge(QStringLiteral("stack")));
    EXPECT_EQ(stack->objectName(), u"stack");
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->currentIndex(), 0);
}

// A stack asks for the room of its largest page, hidden or not, unless it
// is sized by its showing page: then only that page's room counts, as the
// layouts around the stack ask for it (its height for a width too), and it
// follows the page that shows.
TEST(LayoutBuilder, AStackSizedByItsShowingPageAsksOnlyForThatPagesRoom)
{
    const auto pages = [] {
        QLabel *tall = label("tall");
        tall->setMinimumSize(300, 200);
        auto *wrapping = new QLabel(QStringLiteral("words that wrap ").repeated(20));
        wrapping->setWordWrap(true);
        return QList<QWidget *>{wrapping, tall};
    };
    QWidget window;
    auto *largestHost = new QWidget;
    auto *showingHost = new QWidget;
    QBoxLayout *column = Column{largestHost, showingHost}.attachTo(&window);
    Stack{pages()}.attachTo(largestHost);
    const QList<QWidget *> showingPages = pages();
    QStackedLayout *showing = Stack{showingPages}.attachTo(showingHost, StackRoom::showingPage);
    QWidget *wrapping = showingPages.at(0);
    QWidget *tall = showingPages.at(1);
    // What the column around them sees of each.
    const auto itemOf = [column](QWidget *host) { return column->itemAt(column->indexOf(host)); };
    const QWidgetItem wrappingAlone(wrapping);

    EXPECT_GE(itemOf(largestHost)->minimumSize().height(), 200) << "the hidden tall page counts";
    EXPECT_GE(itemOf(largestHost)->heightForWidth(200), 200);
    EXPECT_EQ(itemOf(showingHost)->minimumSize(), wrappingAlone.minimumSize());
    EXPECT_EQ(itemOf(showingHost)->sizeHint(), wrappingAlone.sizeHint());
    ASSERT_TRUE(itemOf(showingHost)->hasHeightForWidth());
    EXPECT_EQ(itemOf(showingHost)->heightForWidth(200), wrappingAlone.heightForWidth(200));
    EXPECT_LT(itemOf(showingHost)->heightForWidth(200), 200);
    EXPECT_GT(itemOf(showingHost)->heightForWidth(100), itemOf(showingHost)->heightForWidth(400))
        << "narrower, the words wrap onto more lines";

    window.show();
    QCoreApplication::processEvents();
    showing->setCurrentWidget(tall);
    QCoreApplication::processEvents();
    EXPECT_EQ(itemOf(showingHost)->minimumSize(), QSize(300, 200));
    EXPECT_FALSE(itemOf(showingHost)->hasHeightForWidth());
    EXPECT_GE(showingHost->height(), 200) << "the column around it asked again";
    showing->setCurrentWidget(wrapping);
    QCoreApplication::processEvents();
    EXPECT_LT(itemOf(showingHost)->minimumSize().height(), 200);
}

// Room given as a band goes first: a page whose texts wrap is held by its
// scroll area at the height it asks for its width, so a band with a size of
// its own would scroll with the page instead of giving way.
TEST(LayoutBuilder, ABandTakesSpareRoomUpToItsMostAndGivesWayFirst)
{
    auto *text = new QLabel(QStringLiteral("words that wrap ").repeated(20));
    text->setWordWrap(true);
    QWidget *page = Column{Band{48}, text, Stretch{}}.emerge();
    QScrollArea area;
    makeScrollPage(&area, page);
    area.resize(240, 600);
    area.show();
    QCoreApplication::processEvents();
    const int textHeight = text->heightForWidth(page->width());
    EXPECT_EQ(text->y(), 48) << "all of its room where there is plenty";

    area.resize(240, textHeight + 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->height(), area.viewport()->height()) << "no scrolling while the text fits";
    EXPECT_NEAR(text->y(), std::min(48, (area.viewport()->height() - text->height()) / 2), 1)
        << "what is spare, shared with the stretch";

    area.resize(240, textHeight - 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(text->y(), 0) << "none once the text scrolls";
    EXPECT_EQ(page->height(), text->height());
}
