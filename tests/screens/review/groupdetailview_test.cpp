#include "screens/review/artefactcardlist.h"
#include "screens/review/groupdetailview.h"
#include "screens/review/itemdetailpanel.h"
#include "widgets/filterchip.h"

#include "app/appclock.h"
#include "base/paths.h"
#include "config/ignorerulestore.h"
#include "kits/ui/tokens.h"
#include "model/modeltexts.h"
#include "platform/platformwords.h"
#include "screens/support/keyboardfocus.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/paintedtexts.h"
#include "screens/support/screenharness.h"
#include "support/colordistance.h"
#include "support/futurewait.h"
#include "support/sessionstatefortests.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/elidedlabel.h"
#include "widgets/fittedtext.h"
#include "widgets/paintedbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

ArtefactItem dockerItem()
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = QStringLiteral("docker://local/images");
    item.displayName = QStringLiteral("Docker images");
    item.ecosystem = EcosystemCategory::docker;
    item.artefactType = ArtefactType::dockerImage;
    item.sizeBytes = 5'000'000'000;
    item.measurementStatus = MeasurementStatus::calculated;
    item.safetyLevel = SafetyLevel::reviewFirst;
    item.reason = QStringLiteral("Space Docker reports for images.");
    return item;
}

// A group screen over a harness, hosted by the test as the overview would.
class GroupScreen {
public:
    GroupScreen() { orv::ORVMotion::setAnimationsEnabled(false); }
    ~GroupScreen() { orv::ORVMotion::setAnimationsEnabled(true); }

    ScreenHarness harness;

    AppStore &store() { return harness.store(); }

    // The folder on disk stays small whatever size the artefact claims.
    ArtefactItem item(const QString &relative, SafetyLevel level, qint64 bytes)
    {
        ArtefactItem artefact = harness.folderItem(relative, level, std::min<qint64>(bytes, 4096));
        artefact.sizeBytes = bytes;
        return artefact;
    }

    GroupDetailView &open(const OpenedGroup &group)
    {
        store().navigation().setOpenedGroup(group);
        view.reset();
        presenter.reset();
        detail.reset();
        detail = makeItemDetailPresenter(store().parts());
        presenter = makeGroupDetailPresenter(store().parts(), group, *detail);
        view = std::make_unique<GroupDetailView>(*presenter, store().folderAsker());
        view->resize(1180, 760);
        view->show();
        settle();
        return *view;
    }

    OpenedGroup projectGroup(const QString &name) { return OpenedGroup::project(name, harness.tree().path(name)); }

    void settle()
    {
        QCoreApplication::processEvents();
        view->flushPendingUpdate();
        QCoreApplication::sendPostedEvents();
        if (QLayout *layout = view->layout())
            layout->activate();
        QCoreApplication::processEvents();
    }

    ArtefactCardListView &cards() { return *view->cardList(); }
    int row(const ArtefactItem &item) { return cards().cardModel()->rowOf(item.id); }
    const ArtefactCardState &card(const ArtefactItem &item) { return cards().cardModel()->card(row(item)); }

    void click(const ArtefactItem &item, CardControl control)
    {
        const QRect rect = cards().controlRect(row(item), control);
        ASSERT_FALSE(rect.isNull());
        QTest::mouseClick(cards().viewport(), Qt::LeftButton, {}, rect.center());
        settle();
    }

    template <typename T = QWidget>
    T *find(const QString &name)
    {
        return view->findChild<T *>(name);
    }

    QString text(const QString &name) { return find<QLabel>(name) ? find<QLabel>(name)->text() : QString(); }

    bool shown(const QString &name)
    {
        QWidget *widget = find(name);
        return widget && widget->isVisibleTo(view.get());
    }

    std::unique_ptr<ItemDetailPresenter> detail;
    std::unique_ptr<GroupDetailPresenter> presenter;
    std::unique_ptr<GroupDetailView> view;
};

void activate(QWidget *widget)
{
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
}

// Five cards of one project on a page too short for them, in an active
// window wide enough that the cards keep their heights beside the panel.
struct FiveCardPage : GroupScreen {
    QList<ArtefactItem> items;

    FiveCardPage()
    {
        for (int i = 0; i < 5; ++i)
            items.append(item(QStringLiteral("shop/m%1/node_modules").arg(i), SafetyLevel::safe, 8000 - i));
        harness.showScan(ScreenHarness::resultOf(items));
        open(projectGroup(QStringLiteral("shop")));
        activate(view.get());
        view->resize(1180, 420);
        settle();
    }

    QScrollBar *page() const { return view->scrollArea()->verticalScrollBar(); }
    const QWidget *pageViewport() const { return view->scrollArea()->viewport(); }

    // Where `control` of the card at `row` stands in the page's viewport.
    QRect onPage(int row, CardControl control)
    {
        const QRect rect = cards().controlRect(row, control);
        return QRect(cards().viewport()->mapTo(pageViewport(), rect.topLeft()), rect.size());
    }

    // The pointer over `at`, in the page's viewport, pressed or released
    // through the window, as the platform delivers it.
    void press(QPoint at) { QTest::mousePress(view->windowHandle(), Qt::LeftButton, {}, inWindow(at)); }
    void release(QPoint at) { QTest::mouseRelease(view->windowHandle(), Qt::LeftButton, {}, inWindow(at)); }
    QPoint inWindow(QPoint at) const { return pageViewport()->mapTo(view.get(), at); }
};

} // namespace

TEST(GroupDetailView, AProjectNameOfOneLongWordNeverWidensTheScreenBeyondItsWindow)
{
    GroupScreen screen;
    const QString name = QString(190, QLatin1Char('p'));
    const ArtefactItem artefact = screen.item(name + QStringLiteral("/node_modules"), SafetyLevel::safe, 3000);
    screen.harness.showScan(ScreenHarness::resultOf({artefact}));
    GroupDetailView &view = screen.open(screen.projectGroup(name));
    view.resize(900, 700);
    screen.settle();

    EXPECT_LE(view.minimumSizeHint().width(), 900);
    for (QWidget *control : view.findChildren<QWidget *>()) {
        if (!control->isVisibleTo(&view) || control->objectName().isEmpty())
            continue;
        const QRect onScreen(control->mapTo(&view, QPoint(0, 0)), control->size());
        EXPECT_LE(onScreen.right(), view.rect().right()) << control->objectName().toStdString();
    }
    auto *title = view.findChild<ElidedLabel *>(QStringLiteral("groupTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->displayedText().contains(QChar(0x2026)));
    saveScreenshot(&view, QStringLiteral("group-long-project-name"));
}

// "new↵…proj" with half the title's width free: the line feed was measured,
// the arrow drawn in its place.
TEST(GroupDetailView, AProjectNameWithALineBreakIsTitledWholeWhereItHasRoom)
{
    GroupScreen screen;
    const QString name = QStringLiteral("new\nline proj");
    const ArtefactItem artefact = screen.item(name + QStringLiteral("/node_modules"), SafetyLevel::safe, 3000);
    screen.harness.showScan(ScreenHarness::resultOf({artefact}));
    GroupDetailView &view = screen.open(screen.projectGroup(name));
    view.resize(900, 700);
    screen.settle();
    auto *title = view.findChild<ElidedLabel *>(QStringLiteral("groupTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->displayedText().toStdString(), QStringLiteral("new\u21B5line proj").toStdString());
}

TEST(GroupDetailView, EscapeClosesThePanelFirstThenTheGroup)
{
    GroupScreen screen;
    const ArtefactItem big = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem small = screen.item(QStringLiteral("shop/dist"), SafetyLevel::rebuildableButCostly, 1000);
    screen.harness.showScan(ScreenHarness::resultOf({small, big}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    activate(&view);

    // Largest first, keyed by id.
    EXPECT_EQ(screen.row(big), 0);
    EXPECT_EQ(screen.cards().cardModel()->index(1).data(ArtefactCardModel::IdRole).toUuid(), small.id);
    // The cards share the group's list rather than each copying its artefact.
    EXPECT_TRUE(screen.card(big).items.isSharedWith(screen.card(small).items));

    screen.click(small, CardControl::details);
    EXPECT_EQ(screen.store().navigation().detailItemID(), small.id);
    ASSERT_NE(view.detailPanel(), nullptr);
    EXPECT_EQ(view.detailPanel()->width(), ItemDetailPanel::panelWidth);
    EXPECT_TRUE(screen.card(small).isOpen);

    QTest::keyClick(&view, Qt::Key_Escape);
    screen.settle();
    EXPECT_FALSE(screen.store().navigation().detailItemID().has_value());
    EXPECT_EQ(screen.store().navigation().openedGroup(), screen.projectGroup(QStringLiteral("shop")));
    EXPECT_FALSE(screen.shown(QStringLiteral("detailPanelSlot")));

    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(screen.store().navigation().openedGroup().has_value());
}

// Escape with the keyboard in the detail panel handed it to "All Projects",
// the screen's first control, and the page jumped to its top: it goes back
// to the Details of the card that opened the panel, and that card stays in
// view.
TEST(GroupDetailView, EscapeInThePanelGivesTheKeyboardBackToTheCardThatOpenedIt)
{
    GroupScreen screen;
    QList<ArtefactItem> items;
    for (int i = 0; i < 8; ++i)
        items.append(screen.item(QStringLiteral("shop/m%1/node_modules").arg(i), SafetyLevel::safe, 8000 - i));
    screen.harness.showScan(ScreenHarness::resultOf(items));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    activate(&view);
    ArtefactCardListView &cards = screen.cards();
    const ArtefactItem &opened = items[1];

    // The second card's Details opened from the keyboard.
    cards.setFocus(Qt::TabFocusReason);
    for (int step = 0;
         step < 60
         && !(screen.row(opened) == cards.currentIndex().row() && cards.focusedControl() == CardControl::details);
         ++step)
        QTest::keyClick(&cards, Qt::Key_Tab);
    ASSERT_EQ(cards.currentIndex().row(), screen.row(opened));
    QTest::keyClick(&cards, Qt::Key_Space);
    screen.settle();
    ASSERT_EQ(screen.store().navigation().detailItemID(), opened.id);

    // On by Tab through the cards below, which scrolls the page down to the
    // last card, the opened one out of view, into the panel; then Escape.
    QWidget *close = screen.find(QStringLiteral("detailPanelClose"));
    ASSERT_TRUE(close);
    for (int step = 0; step < 60 && QApplication::focusWidget() != close; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), close);
    const auto detailsOnPage = [&] {
        const QRect details = cards.controlRect(screen.row(opened), CardControl::details);
        return QRect(cards.viewport()->mapTo(view.scrollArea()->viewport(), details.topLeft()), details.size());
    };
    ASSERT_LT(detailsOnPage().bottom(), 0) << "the opened card's Details still in view";
    // The panel slides away, the cards widening under the keyboard's card.
    orv::ORVMotion::setAnimationsEnabled(true);
    QTest::keyClick(close, Qt::Key_Escape);
    screen.settle();
    QTRY_VERIFY_WITH_TIMEOUT(!screen.shown(QStringLiteral("detailPanelSlot")), 10'000);
    screen.settle();
    orv::ORVMotion::setAnimationsEnabled(false);
    EXPECT_FALSE(screen.store().navigation().detailItemID().has_value());
    EXPECT_EQ(screen.store().navigation().openedGroup(), screen.projectGroup(QStringLiteral("shop")));
    EXPECT_EQ(QApplication::focusWidget(), &cards);
    EXPECT_EQ(cards.currentIndex().row(), screen.row(opened));
    EXPECT_EQ(cards.focusedControl(), CardControl::details);
    EXPECT_TRUE(cards.showsFocusRing());
    const QWidget *viewport = view.scrollArea()->viewport();
    const QRect shown = detailsOnPage();
    EXPECT_TRUE(viewport->rect().contains(shown))
        << "Details at " << shown.y() << " in a page " << viewport->height() << " tall";
    saveScreenshot(&view, QStringLiteral("group-escape-from-panel"));
}

// On a screen too small for the cards beside the panel the panel takes the
// screen and the cards are hidden: Escape brings them back with the
// keyboard on the Details that opened the panel.
TEST(GroupDetailView, EscapeFromAPanelThatTookTheScreenGivesTheKeyboardBackToItsCard)
{
    GroupScreen screen;
    const ArtefactItem modules = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem build = screen.item(QStringLiteral("shop/build"), SafetyLevel::safe, 2000);
    screen.harness.showScan(ScreenHarness::resultOf({modules, build}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    activate(&view);
    view.resize(500, 700);
    screen.settle();
    ArtefactCardListView &cards = screen.cards();
    cards.setFocus(Qt::TabFocusReason);
    for (int step = 0;
         step < 60
         && !(screen.row(build) == cards.currentIndex().row() && cards.focusedControl() == CardControl::details);
         ++step)
        QTest::keyClick(&cards, Qt::Key_Tab);
    ASSERT_EQ(cards.currentIndex().row(), screen.row(build));
    QTest::keyClick(&cards, Qt::Key_Space);
    screen.settle();
    ASSERT_EQ(screen.store().navigation().detailItemID(), build.id);
    ASSERT_FALSE(view.scrollArea()->isVisible());
    QWidget *close = screen.find(QStringLiteral("detailPanelClose"));
    ASSERT_TRUE(close);
    close->setFocus(Qt::TabFocusReason);

    // The panel slides away over the cards.
    orv::ORVMotion::setAnimationsEnabled(true);
    QTest::keyClick(close, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!screen.shown(QStringLiteral("detailPanelSlot")), 10'000);
    screen.settle();
    orv::ORVMotion::setAnimationsEnabled(false);
    EXPECT_FALSE(screen.store().navigation().detailItemID().has_value());
    EXPECT_TRUE(view.scrollArea()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &cards);
    EXPECT_EQ(cards.currentIndex().row(), screen.row(build));
    EXPECT_EQ(cards.focusedControl(), CardControl::details);
    const QStringList faults = layoutFaults(&view, QStringLiteral("group"), QStringLiteral("after the panel"));
    EXPECT_EQ(faults, QStringList()) << qPrintable(faults.join(u'\n'));
}

// At 1366 × 768 at scale 2 Details clicked on the second of two "build"
// cards narrowed the cards' column beside the panel, whose cards grew as
// their bars wrapped, and the page showed the first card (7 MB) beside a
// panel describing the second (1.5 MB); the keyboard kept its own card in
// view. However the panel was opened, its card stands beside it, and Escape
// gives the keyboard back to that card's Details, ringed, where Tab goes on
// to the next card rather than to the card's own path.
TEST(GroupDetailView, APanelOpenedByAClickOrTheKeyboardStandsBesideTheCardThatOpenedIt)
{
    for (const bool byClick : {true, false}) {
        for (const QSize size : {QSize(683, 360), QSize(1180, 400)}) {
            SCOPED_TRACE(::testing::Message() << (byClick ? "by a click" : "by the keyboard") << " at " << size.width()
                                              << " × " << size.height());
            GroupScreen screen;
            const ArtefactItem large = screen.item(QStringLiteral("shop/app/build"), SafetyLevel::safe, 7'000'000);
            const ArtefactItem small = screen.item(QStringLiteral("shop/lib/build"), SafetyLevel::safe, 1'500'000);
            const ArtefactItem below = screen.item(QStringLiteral("shop/web/dist"), SafetyLevel::safe, 900'000);
            const ArtefactItem last = screen.item(QStringLiteral("shop/docs/dist"), SafetyLevel::safe, 500'000);
            screen.harness.showScan(ScreenHarness::resultOf({large, small, below, last}));
            GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
            activate(&view);
            view.resize(size);
            screen.settle();
            ArtefactCardListView &cards = screen.cards();
            ASSERT_EQ(screen.row(small), 1);
            ASSERT_EQ(screen.card(large).item().displayName, screen.card(small).item().displayName);
            QScrollArea *scroll = view.scrollArea();
            const auto cardOnPage = [&](const ArtefactItem &item) {
                const QRect card = cards.visualRect(cards.cardModel()->index(screen.row(item)));
                return QRect(cards.viewport()->mapTo(scroll->viewport(), card.topLeft()), card.size());
            };

            if (byClick) {
                // The user scrolled the second card to the top of the page.
                QScrollBar *page = scroll->verticalScrollBar();
                page->setValue(page->value() + cardOnPage(small).top());
                screen.settle();
                ASSERT_TRUE(scroll->viewport()->rect().contains(cardOnPage(small)));
                screen.click(small, CardControl::details);
            } else {
                cards.setFocus(Qt::TabFocusReason);
                for (int step = 0; step < 20
                                   && !(cards.currentIndex().row() == screen.row(small)
                                        && cards.focusedControl() == CardControl::details);
                     ++step)
                    QTest::keyClick(&cards, Qt::Key_Tab);
                QTest::keyClick(&cards, Qt::Key_Space);
                screen.settle();
            }
            ASSERT_EQ(screen.store().navigation().detailItemID(), small.id);
            ASSERT_TRUE(scroll->isVisible());
            const QRect shown = cardOnPage(small);
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
                << "the open card at " << shown.top() << " to " << shown.bottom() << " in a page "
                << scroll->viewport()->height() << " tall";
            saveScreenshot(&view, QStringLiteral("group-panel-beside-its-card-%1-%2")
                                      .arg(byClick ? QStringLiteral("click") : QStringLiteral("keyboard"))
                                      .arg(size.width()));

            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            screen.settle();
            EXPECT_FALSE(screen.store().navigation().detailItemID().has_value());
            EXPECT_EQ(QApplication::focusWidget(), &cards);
            EXPECT_EQ(cards.currentIndex().row(), screen.row(small));
            EXPECT_EQ(cards.focusedControl(), CardControl::details);
            // Escape is the keyboard's: its Details shows the ring, after a
            // click as well.
            EXPECT_TRUE(cards.showsFocusRing());
            QTest::keyClick(&cards, Qt::Key_Tab);
            EXPECT_EQ(cards.currentIndex().row(), screen.row(below));
            EXPECT_EQ(cards.focusedControl(), CardControl::checkbox);
        }
    }
}

// Where the keyboard went on to another card while the panel stayed open, a
// reflow keeps that card's control in view, below the card whose panel is
// open: the page is where the ring is.
TEST(GroupDetailView, AReflowKeepsTheKeyboardsControlInViewBesideThePanel)
{
    GroupScreen screen;
    const ArtefactItem first = screen.item(QStringLiteral("shop/app/build"), SafetyLevel::safe, 7'000'000);
    const ArtefactItem opened = screen.item(QStringLiteral("shop/lib/build"), SafetyLevel::safe, 1'500'000);
    const ArtefactItem next = screen.item(QStringLiteral("shop/web/dist"), SafetyLevel::safe, 900'000);
    const ArtefactItem last = screen.item(QStringLiteral("shop/docs/dist"), SafetyLevel::safe, 500'000);
    screen.harness.showScan(ScreenHarness::resultOf({first, opened, next, last}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    activate(&view);
    view.resize(QSize(1180, 400));
    screen.settle();
    ArtefactCardListView &cards = screen.cards();
    cards.setFocus(Qt::TabFocusReason);
    for (int step = 0;
         step < 20
         && !(cards.currentIndex().row() == screen.row(opened) && cards.focusedControl() == CardControl::details);
         ++step)
        QTest::keyClick(&cards, Qt::Key_Tab);
    QTest::keyClick(&cards, Qt::Key_Space);
    screen.settle();
    ASSERT_EQ(screen.store().navigation().detailItemID(), opened.id);
    ASSERT_EQ(QApplication::focusWidget(), &cards);
    QTest::keyClick(&cards, Qt::Key_Tab);
    ASSERT_EQ(cards.currentIndex().row(), screen.row(next));
    ASSERT_TRUE(cards.showsFocusRing());

    QScrollArea *scroll = view.scrollArea();
    scroll->verticalScrollBar()->setValue(0);
    screen.settle();
    view.resize(QSize(1100, 400));
    screen.settle();
    const QRect control = cards.controlRect(screen.row(next), CardControl::checkbox);
    const QRect shown(cards.viewport()->mapTo(scroll->viewport(), control.topLeft()), control.size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << "the keyboard's checkbox at " << shown.top() << " in a page " << scroll->viewport()->height() << " tall";
}

// The keyboard given back to a card after Escape is no focus the program
// moves: the page stays where the user had it, and moves only as far as the
// card's Details needs to show. Given as the program's, the page jumped to
// the top of the cards.
TEST(GroupDetailView, EscapeFromThePanelLeavesThePageWhereTheUserHadIt)
{
    FiveCardPage screen;
    GroupDetailView &view = *screen.view;
    ArtefactCardListView &cards = screen.cards();
    QScrollBar *page = screen.page();
    const ArtefactItem &opened = screen.items.last();

    cards.setFocus(Qt::TabFocusReason);
    for (int step = 0;
         step < 40
         && !(screen.row(opened) == cards.currentIndex().row() && cards.focusedControl() == CardControl::details);
         ++step)
        QTest::keyClick(&cards, Qt::Key_Tab);
    ASSERT_EQ(cards.currentIndex().row(), screen.row(opened));
    QTest::keyClick(&cards, Qt::Key_Space);
    screen.settle();
    ASSERT_EQ(screen.store().navigation().detailItemID(), opened.id);
    const int heightBeside = cards.height();
    // Into the panel by Tab; the user scrolls the cards' page to its end,
    // where the last card stands whole and the cards no longer fill it.
    QTest::keyClick(&cards, Qt::Key_Tab);
    ASSERT_TRUE(view.detailPanel()->isAncestorOf(QApplication::focusWidget()));
    page->setValue(page->maximum());
    screen.settle();
    const int where = page->value();
    ASSERT_GT(where, 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    screen.settle();
    ASSERT_FALSE(screen.store().navigation().detailItemID().has_value());
    ASSERT_EQ(cards.height(), heightBeside);
    EXPECT_EQ(QApplication::focusWidget(), &cards);
    EXPECT_EQ(cards.focusedControl(), CardControl::details);
    EXPECT_EQ(page->value(), where);
}

TEST(GroupDetailView, BackButtonClosesTheGroupThenTheDetailItem)
{
    GroupScreen screen;
    const ArtefactItem item = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    screen.harness.showScan(ScreenHarness::resultOf({item}));
    screen.open(screen.projectGroup(QStringLiteral("shop")));
    screen.store().navigation().setDetailItemID(item.id);

    QStringList order;
    QObject::connect(&screen.store().navigation(), &Navigation::openedGroupChanged,
                     [&order] { order.append(QStringLiteral("group")); });
    QObject::connect(&screen.store().navigation(), &Navigation::detailItemIDChanged,
                     [&order] { order.append(QStringLiteral("detail")); });
    auto *back = screen.find<QAbstractButton>(QStringLiteral("groupBackButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("All Projects"));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(order, (QStringList{QStringLiteral("group"), QStringLiteral("detail")}));
    EXPECT_FALSE(screen.store().navigation().openedGroup().has_value());
    EXPECT_FALSE(screen.store().navigation().detailItemID().has_value());
}

TEST(GroupDetailView, IgnoringATypeAddsOneRuleDropsItsArtefactsAndClosesThePanelThenTheGroup)
{
    GroupScreen screen;
    ArtefactItem modules = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    ArtefactItem dist = screen.item(QStringLiteral("shop/dist"), SafetyLevel::safe, 1000);
    dist.artefactType = ArtefactType::dist;
    screen.harness.showScan(ScreenHarness::resultOf({modules, dist}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    screen.store().navigation().setDetailItemID(modules.id);
    screen.settle();
    ASSERT_NE(view.detailPanel(), nullptr);

    auto *ignoreType = view.detailPanel()->findChild<QAction *>(QStringLiteral("ignoreType"));
    ASSERT_NE(ignoreType, nullptr);
    EXPECT_EQ(ignoreType->text(), QStringLiteral("Ignore all node_modules"));
    ignoreType->trigger();
    screen.settle();

    const QList<IgnoreRule> rules = screen.store().ignoreRules().rules();
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules.first().kind(), IgnoreRule::Kind::artefactType);
    EXPECT_EQ(rules.first().value(), QStringLiteral("nodeModules"));
    EXPECT_EQ(rules.first().label(), QStringLiteral("All node_modules"));
    EXPECT_EQ(screen.store().scanSession().result().artefacts.size(), 1);
    EXPECT_FALSE(screen.store().navigation().detailItemID().has_value());
    EXPECT_FALSE(screen.shown(QStringLiteral("detailPanelSlot")));
    ASSERT_TRUE(screen.store().navigation().openedGroup().has_value());
    EXPECT_EQ(screen.cards().cardModel()->rowCount(), 1);

    // The last type, ignored from its card's menu, empties the group.
    screen.click(dist, CardControl::ignore);
    QMenu *menu = screen.cards().ignoreMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    menu->actions().last()->trigger();
    EXPECT_EQ(screen.store().ignoreRules().rules().size(), 2);
    EXPECT_FALSE(screen.store().navigation().openedGroup().has_value());
}

TEST(GroupDetailView, AfterAnIgnoreOnALiveResultCardsLockForAFreshScanAndTheBarGoes)
{
    GroupScreen screen;
    const ArtefactItem keep = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem drop = screen.item(QStringLiteral("shop/build"), SafetyLevel::safe, 1000);
    screen.harness.showScan(ScreenHarness::resultOf({keep, drop}));
    screen.open(screen.projectGroup(QStringLiteral("shop")));
    screen.click(keep, CardControl::checkbox);
    EXPECT_TRUE(screen.card(keep).isSelected);
    EXPECT_TRUE(screen.shown(QStringLiteral("groupSelectionBar")));

    screen.click(drop, CardControl::ignore);
    ASSERT_NE(screen.cards().ignoreMenu(), nullptr);
    screen.cards().ignoreMenu()->actions().first()->trigger(); // "Ignore this folder"
    screen.settle();

    EXPECT_EQ(screen.cards().cardModel()->rowCount(), 1);
    EXPECT_FALSE(screen.store().scanSession().hasWriteAuthorization());
    EXPECT_TRUE(screen.store().selection().selectedItemIDs().isEmpty());
    EXPECT_FALSE(screen.shown(QStringLiteral("groupSelectionBar")));
    // Locked for want of a fresh scan, not called protected.
    EXPECT_EQ(screen.card(keep).lock, CardLock::needsFreshScan);
    const QRect checkbox = screen.cards().controlRect(0, CardControl::checkbox);
    EXPECT_EQ(screen.cards().toolTipAt(checkbox.center()),
              QStringLiteral("Run a fresh scan before moving anything to Trash."));
    // And it ignores clicks.
    screen.click(keep, CardControl::checkbox);
    EXPECT_TRUE(screen.store().selection().selectedItemIDs().isEmpty());
    // The screen says why, as the Overview does.
    EXPECT_TRUE(screen.shown(QStringLiteral("groupScanNeededBanner")));
    EXPECT_EQ(screen.text(QStringLiteral("groupScanNeededTitle")), QStringLiteral("Scan needed"));
    EXPECT_EQ(screen.text(QStringLiteral("groupScanNeededMessage")),
              QStringLiteral("Scan configuration changed. Scan again before cleaning."));
    EXPECT_TRUE(screen.text(QStringLiteral("groupScanNeededLastScan")).startsWith(QStringLiteral("Last scanned ")));
    saveScreenshot(screen.view.get(), QStringLiteral("group-locked-after-ignore"));
    expectLayoutHolds(screen.view.get(), QStringLiteral("group"), QStringLiteral("scan needed"),
                      [&screen] { screen.settle(); });
}

// A saved scan restored at start-up shows padlocks on every card: the
// screen says a scan is needed, and while a scan runs its "Scan Again" is
// disabled, never a restart of the running scan.
TEST(GroupDetailView, ARestoredOrStaleResultSaysScanNeededAndOffersNoRestartDuringAScan)
{
    GroupScreen screen;
    const ArtefactItem keep = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    screen.harness.showScan(ScreenHarness::resultOf({keep}));
    screen.open(screen.projectGroup(QStringLiteral("shop")));
    EXPECT_FALSE(screen.shown(QStringLiteral("groupScanNeededBanner")));

    screen.store().scanSession().invalidate(QStringLiteral("This is a saved scan. Scan again before cleaning."));
    screen.settle();
    EXPECT_EQ(screen.card(keep).lock, CardLock::needsFreshScan);
    ASSERT_TRUE(screen.shown(QStringLiteral("groupScanNeededBanner")));
    EXPECT_EQ(screen.text(QStringLiteral("groupScanNeededMessage")),
              QStringLiteral("This is a saved scan. Scan again before cleaning."));
    auto *scanAgain = screen.find<QPushButton>(QStringLiteral("groupScanNeededScanAgainButton"));
    ASSERT_NE(scanAgain, nullptr);
    EXPECT_TRUE(scanAgain->isEnabled());

    // A group opened while a scan runs, from what it has found so far.
    ScriptedScanEngine &engine = screen.harness.useScriptedEngine();
    QFuture<void> scan = screen.store().scanActions().startScan();
    engine.latest().sendInterimResult(ScreenHarness::resultOf({keep}));
    screen.open(screen.projectGroup(QStringLiteral("shop")));
    ASSERT_TRUE(screen.shown(QStringLiteral("groupScanNeededBanner")));
    EXPECT_EQ(screen.text(QStringLiteral("groupScanNeededMessage")),
              QStringLiteral("Scan in progress. Cleaning will be available when it finishes."));
    scanAgain = screen.find<QPushButton>(QStringLiteral("groupScanNeededScanAgainButton"));
    EXPECT_FALSE(scanAgain->isEnabled());
    saveScreenshot(screen.view.get(), QStringLiteral("group-during-scan"));
    EXPECT_EQ(engine.startCount(), 1);
    engine.latest().finish(ScreenHarness::resultOf({keep}));
    ASSERT_TRUE(waitForFuture(scan));
}

TEST(GroupDetailView, MoveButtonAsksForTheGroupSelectionAndAReviewItemWaits)
{
    GroupScreen screen;
    const ArtefactItem review = screen.item(QStringLiteral("shop/out"), SafetyLevel::reviewFirst, 3000);
    const ArtefactItem other = screen.item(QStringLiteral("web/node_modules"), SafetyLevel::safe, 1000);
    screen.harness.showScan(ScreenHarness::resultOf({review, other}));
    const OpenedGroup group = screen.projectGroup(QStringLiteral("shop"));
    GroupDetailView &view = screen.open(group);
    // A selection in another group does not count here.
    screen.store().selection().toggleSelection(other);
    screen.settle();
    auto *move = screen.find<QAbstractButton>(QStringLiteral("groupMoveButton"));
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(move->isEnabled());
    EXPECT_EQ(screen.text(QStringLiteral("groupSelectionHeadline")),
              QStringLiteral("Nothing selected in this project yet"));

    screen.click(review, CardControl::checkbox);
    EXPECT_EQ(screen.text(QStringLiteral("groupSelectionHeadline")), QStringLiteral("1 item selected in this project"));
    EXPECT_EQ(move->text(), QStringLiteral("Move selected in this project to Trash"));
    EXPECT_EQ(screen.find<QAbstractButton>(QStringLiteral("groupSelectButton"))->text(), QStringLiteral("Clear"));
    // Drawn with the platform's border, as the Review screen's "Clear".
    auto *select = screen.find<QPushButton>(QStringLiteral("groupSelectButton"));
    ASSERT_TRUE(select);
    EXPECT_FALSE(select->isFlat());
    QTest::mouseClick(move, Qt::LeftButton);
    ASSERT_TRUE(screen.store().cleanRun().pendingClean().has_value());
    EXPECT_EQ(screen.store().cleanRun().pendingClean()->kind, CleanConfirmationKind::review);
    EXPECT_EQ(screen.store().cleanRun().pendingClean()->scope, CleanScope::groupSelection(group));

    // "Clear" takes only this group's artefacts out of the plan.
    QTest::mouseClick(screen.find<QAbstractButton>(QStringLiteral("groupSelectButton")), Qt::LeftButton);
    EXPECT_EQ(screen.store().selection().selectedItemIDs(), QSet<QUuid>{other.id});
    (void)view;
}

// The bar's count is kept from the changes the store signals, not counted
// again: after every kind of change it reads what a count over the store's
// selection gives.
TEST(GroupDetailView, TheSelectionBarsKeptCountEqualsARecountAfterEveryChange)
{
    GroupScreen screen;
    const ArtefactItem modules = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 5000);
    const ArtefactItem dist = screen.item(QStringLiteral("shop/dist"), SafetyLevel::safe, 4000);
    const ArtefactItem out = screen.item(QStringLiteral("shop/out"), SafetyLevel::reviewFirst, 3000);
    const ArtefactItem locked = screen.item(QStringLiteral("shop/vendor"), SafetyLevel::protected_, 2000);
    const ArtefactItem other = screen.item(QStringLiteral("web/node_modules"), SafetyLevel::safe, 1000);
    const ScanResult all = ScreenHarness::resultOf({modules, dist, out, locked, other});
    screen.harness.showScan(all);
    const OpenedGroup group = screen.projectGroup(QStringLiteral("shop"));
    screen.open(group);
    AppStore &store = screen.store();
    auto *select = screen.find<QAbstractButton>(QStringLiteral("groupSelectButton"));
    ASSERT_NE(select, nullptr);

    const std::function<void()> noChange = [] {};
    const struct {
        const char *step;
        std::function<void()> change;
    } steps[] = {
        {"opened", noChange},
        {"toggle on", [&] { store.selection().toggleSelection(out); }},
        {"toggle in another group", [&] { store.selection().toggleSelection(other); }},
        {"Select Safe in the group", [&] { QTest::mouseClick(select, Qt::LeftButton); }},
        {"toggle off", [&] { store.selection().toggleSelection(dist); }},
        {"Clear in the group", [&] { QTest::mouseClick(select, Qt::LeftButton); }},
        {"Select Safe over the result", [&] { store.selection().selectSafe(); }},
        {"toggle on again", [&] { store.selection().toggleSelection(out); }},
        {"an interim result without a selected member",
         [&] {
             SessionStateForTests::setResult(store.scanSession(),
                                             ScreenHarness::resultOf({modules, out, locked, other}));
         }},
        {"a toggle in the same turn as a new result",
         [&] {
             SessionStateForTests::setResult(store.scanSession(), all);
             store.selection().toggleSelection(dist);
         }},
        {"clear", [&] { store.selection().clearSelection(); }},
        {"Select Safe in the group again", [&] { store.selection().selectSafeInGroup(group); }},
        {"an ignore rule", [&] { store.ignoreActions().ignoreFolder(out); }},
    };
    for (const auto &step : steps) {
        step.change();
        screen.settle();
        const std::optional<SelectionBarTexts> expected = selectionBarTexts(
            store.selection().selectableGroupItems(group).size(),
            store.selection().itemsForScope(CleanScope::groupSelection(group)).size(), group.mode,
            store.cleanRun().isCleaning());
        ASSERT_EQ(screen.shown(QStringLiteral("groupSelectionBar")), expected.has_value()) << step.step;
        if (!expected)
            continue;
        EXPECT_EQ(screen.text(QStringLiteral("groupSelectionHeadline")), expected->headline) << step.step;
        EXPECT_EQ(select->text(), expected->selectButtonTitle) << step.step;
        EXPECT_EQ(screen.find<QAbstractButton>(QStringLiteral("groupMoveButton"))->isEnabled(), expected->moveEnabled)
            << step.step;
    }
    // The last step withdrew the authorisation: no bar, and nothing selected.
    EXPECT_FALSE(screen.shown(QStringLiteral("groupSelectionBar")));
}

TEST(GroupDetailView, WhileACleanRunsEveryMoveButtonReadsMoving)
{
    GroupScreen screen;
    const ArtefactItem safe = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem review = screen.item(QStringLiteral("shop/out"), SafetyLevel::reviewFirst, 1000);
    screen.harness.showScan(ScreenHarness::resultOf({safe, review}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    screen.store().navigation().setDetailItemID(review.id);
    screen.click(safe, CardControl::checkbox);

    bool sawMoving = false;
    QObject::connect(&screen.store().cleanRun(), &CleanRun::isCleaningChanged, &view, [&](bool cleaning) {
        if (!cleaning)
            return;
        screen.settle();
        auto *move = screen.find<QAbstractButton>(QStringLiteral("groupMoveButton"));
        auto *panelMove = view.detailPanel()->findChild<QAbstractButton *>(QStringLiteral("detailMoveButton"));
        sawMoving = move->text() == QStringLiteral("Moving\u2026") && !move->isEnabled() && panelMove
                    && panelMove->text() == QStringLiteral("Moving\u2026") && !panelMove->isEnabled();
    });
    QTest::mouseClick(screen.find<QAbstractButton>(QStringLiteral("groupMoveButton")), Qt::LeftButton);
    ASSERT_TRUE(waitForFuture(screen.store().cleanRun().lastStartedClean()));
    screen.settle();
    EXPECT_TRUE(sawMoving);
    EXPECT_EQ(screen.harness.trashFiles(), QStringList{QStringLiteral("node_modules")});
    EXPECT_EQ(screen.cards().cardModel()->rowCount(), 1);
}

TEST(GroupDetailView, PanelMoveAsksForTheSingleItem)
{
    GroupScreen screen;
    const ArtefactItem review = screen.item(QStringLiteral("shop/out"), SafetyLevel::reviewFirst, 3000);
    screen.harness.showScan(ScreenHarness::resultOf({review}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    screen.click(review, CardControl::details);
    auto *move = view.detailPanel()->findChild<QAbstractButton *>(QStringLiteral("detailMoveButton"));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->text(), QStringLiteral("Move this artefact to Trash"));
    QTest::mouseClick(move, Qt::LeftButton);
    ASSERT_TRUE(screen.store().cleanRun().pendingClean().has_value());
    EXPECT_EQ(screen.store().cleanRun().pendingClean()->scope, CleanScope::singleItem(review.id));
}

// The group screen's and the detail panel's move buttons were the kit's
// rounded pill beside a square "Select Safe", the drawer's a push button: the
// three are now one main-action button, drawn alike.
TEST(GroupDetailView, BothMoveButtonsAreTheOneMainActionButtonOfTheDrawer)
{
    GroupScreen screen;
    const ArtefactItem safe = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem review = screen.item(QStringLiteral("shop/out"), SafetyLevel::reviewFirst, 1000);
    screen.harness.showScan(ScreenHarness::resultOf({safe, review}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    screen.store().navigation().setDetailItemID(review.id);
    screen.click(safe, CardControl::checkbox);
    screen.settle();

    auto *select = screen.find<QPushButton>(QStringLiteral("groupSelectButton"));
    auto *groupMove = screen.find<QPushButton>(QStringLiteral("groupMoveButton"));
    auto *panelMove = view.detailPanel()->findChild<QPushButton *>(QStringLiteral("detailMoveButton"));
    ASSERT_TRUE(select && groupMove && panelMove);
    EXPECT_EQ(select->height(), groupMove->height()) << "the bordered button beside it, of one height";
    EXPECT_EQ(select->font(), AppTheme::captionFont());
    for (QPushButton *move : {groupMove, panelMove}) {
        SCOPED_TRACE(move->objectName().toStdString());
        ASSERT_TRUE(move->isEnabled());
        QWidget twinWindow;
        QPushButton *twin = mainActionButton(move->text(), QStringLiteral("twin"), ButtonLook::padded, std::nullopt,
                                             &twinWindow);
        twin->setGeometry(QRect(QPoint(0, 0), move->size()));
        twinWindow.resize(move->size());
        twinWindow.show();
        QCoreApplication::processEvents();
        // Inside the corners, whatever lies behind each of them.
        const QRect inside = QRect(QPoint(0, 0), move->size()).adjusted(3, 3, -3, -3);
        const QImage shown = move->grab(inside).toImage();
        const QImage expected = twin->grab(inside).toImage();
        EXPECT_LE(differingPixels(shown, expected), shown.width() * shown.height() / 50);
        EXPECT_EQ(move->font(), AppTheme::subheadlineFont());
    }
    saveScreenshot(&view, QStringLiteral("group-move-buttons"));
}

TEST(GroupDetailView, HeaderChipsFiltersAndAFilterThatKeepsNothing)
{
    GroupScreen screen;
    ArtefactItem modules = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3'200'000'000);
    ArtefactItem derived = screen.item(QStringLiteral("shop/DerivedData"), SafetyLevel::rebuildableButCostly,
                                       1'400'000'000);
    derived.ecosystem = EcosystemCategory::xcode;
    derived.artefactType = ArtefactType::derivedData;
    derived.rebuildHint = QStringLiteral("xcodebuild -scheme Shop");
    derived.reason = QStringLiteral("Xcode's build products and indexes for this project. They are rebuilt on the next "
                                    "build, which takes a while for a project of this size.");
    derived.isRecentlyActive = true;
    ArtefactItem out = screen.item(QStringLiteral("shop/out"), SafetyLevel::reviewFirst, 250'000'000);
    out.measurementStatus = MeasurementStatus::permissionDenied;
    out.sizeBytes.reset();
    ProjectContext project = *modules.project;
    project.lockfilePath = screen.harness.tree().path(QStringLiteral("shop/package-lock.json"));
    project.detectedEcosystems = {EcosystemCategory::xcode, EcosystemCategory::node, EcosystemCategory::docker};
    project.lastModified = QDateTime::currentDateTimeUtc().addDays(-2);
    ScanResult result = ScanResult::build({modules, derived, out}, {project}, 1, 0);
    screen.harness.showScan(result);

    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    EXPECT_EQ(view.findChildren<FilterChip *>().size(), 6);
    // The scan has ended: the unreadable artefact's size will not come, so
    // the group's total is unknown and nothing claims to be measuring it.
    EXPECT_EQ(screen.text(QStringLiteral("groupSubtitle")), QStringLiteral("\u2014 reclaimable across 3 artefacts"));
    EXPECT_TRUE(screen.shown(QStringLiteral("groupSafetyBadge")));
    EXPECT_TRUE(screen.shown(QStringLiteral("groupSafetyChip-safe")));
    EXPECT_TRUE(screen.shown(QStringLiteral("groupSafetyChip-rebuildableButCostly")));
    EXPECT_FALSE(screen.shown(QStringLiteral("groupSafetyChip-protected")));
    EXPECT_TRUE(screen.shown(QStringLiteral("groupLockfilePill")));
    EXPECT_TRUE(screen.shown(QStringLiteral("groupModifiedPill")));
    EXPECT_TRUE(screen.shown(QStringLiteral("groupToolchainsPill")));
    screen.click(derived, CardControl::details);
    saveScreenshot(&view, QStringLiteral("group-project-panel"));

    // A filter that keeps nothing: the message, with the header and bar intact.
    QTest::mouseClick(screen.find<FilterChip>(QStringLiteral("groupFilter-protectedItems")), Qt::LeftButton);
    screen.settle();
    EXPECT_TRUE(screen.find<FilterChip>(QStringLiteral("groupFilter-protectedItems"))->isOn());
    EXPECT_FALSE(screen.find<FilterChip>(QStringLiteral("groupFilter-all"))->isOn());
    EXPECT_TRUE(screen.shown(QStringLiteral("groupNoMatch")));
    EXPECT_FALSE(screen.shown(QStringLiteral("groupCardList")));
    EXPECT_TRUE(screen.shown(QStringLiteral("groupSelectionBar")));
    EXPECT_EQ(screen.text(QStringLiteral("groupNoMatch")), QStringLiteral("No artefacts match this filter."));
    screen.store().navigation().setDetailItemID(std::nullopt);
    screen.settle();
    saveScreenshot(&view, QStringLiteral("group-filter-empty"));

    QTest::mouseClick(screen.find<FilterChip>(QStringLiteral("groupFilter-review")), Qt::LeftButton);
    screen.settle();
    EXPECT_EQ(screen.cards().cardModel()->rowCount(), 2);
}

TEST(GroupDetailView, EcosystemGroupHasFiveChipsNoContextPillsAndFollowsInterimResults)
{
    GroupScreen screen;
    ArtefactItem image = dockerItem();
    ArtefactItem volume = dockerItem();
    volume.artefactType = ArtefactType::dockerVolume;
    volume.path = QStringLiteral("docker://local/volumes");
    volume.displayName = QStringLiteral("Docker volumes");
    volume.safetyLevel = SafetyLevel::protected_;
    volume.sizeBytes = 800'000'000;
    screen.harness.showScan(ScreenHarness::resultOf({image, volume}));
    GroupDetailView &view = screen.open(OpenedGroup::ecosystem(QStringLiteral("Docker")));
    EXPECT_EQ(view.findChildren<FilterChip *>().size(), 5);
    EXPECT_EQ(screen.find<QAbstractButton>(QStringLiteral("groupBackButton"))->text(),
              QStringLiteral("All Ecosystems"));
    EXPECT_FALSE(screen.shown(QStringLiteral("groupToolchainsPill")));
    // Docker objects are never selectable: no bar, protected locks.
    EXPECT_FALSE(screen.shown(QStringLiteral("groupSelectionBar")));
    EXPECT_EQ(screen.card(image).lock, CardLock::protectedItem);
    saveScreenshot(&view, QStringLiteral("group-ecosystem"));

    // A burst of store changes in one turn is one rebuild.
    const int before = view.deliveryCount();
    ScanResult grown = screen.store().scanSession().result();
    for (int step = 0; step < 5; ++step) {
        ArtefactItem extra = dockerItem();
        extra.sizeBytes = 100 + step;
        grown.artefacts.append(extra);
        SessionStateForTests::setResult(screen.store().scanSession(), ScanResult::build(grown.artefacts, {}, 0, 0));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(view.deliveryCount(), before + 1);
    EXPECT_EQ(screen.cards().cardModel()->rowCount(), 7);

    // An interim result with one size still to come counts that one.
    ArtefactItem pending = dockerItem();
    pending.sizeBytes.reset();
    pending.measurementStatus = MeasurementStatus::pending;
    grown.artefacts.append(pending);
    SessionStateForTests::setResult(screen.store().scanSession(), ScanResult::build(grown.artefacts, {}, 0, 0));
    screen.settle();
    EXPECT_EQ(screen.text(QStringLiteral("groupSubtitle")), QStringLiteral("Measuring 1 artefact\u2026"));
}

TEST(ArtefactCardList, LockAndTooltipPerReason)
{
    GroupScreen screen;
    const ArtefactItem safe = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem locked = screen.item(QStringLiteral("shop/secrets"), SafetyLevel::protected_, 2000);
    ArtefactItem ruled = screen.item(QStringLiteral("shop/vendor"), SafetyLevel::safe, 1000);
    ruled.isProtectedByRule = true;
    screen.harness.showScan(ScreenHarness::resultOf({safe, locked, ruled}));
    screen.open(screen.projectGroup(QStringLiteral("shop")));

    const auto tip = [&screen](const ArtefactItem &item) {
        return screen.cards().toolTipAt(screen.cards().controlRect(screen.row(item), CardControl::checkbox).center());
    };
    EXPECT_EQ(screen.card(safe).lock, CardLock::none);
    EXPECT_EQ(tip(safe), QStringLiteral("Add to clean plan"));
    EXPECT_EQ(tip(locked), QStringLiteral("Protected \u2014 can never be selected"));
    EXPECT_EQ(tip(ruled), QStringLiteral("Protected \u2014 can never be selected"));
    screen.click(locked, CardControl::checkbox);
    EXPECT_TRUE(screen.store().selection().selectedItemIDs().isEmpty());
    EXPECT_EQ(screen.cards().toolTipAt(screen.cards().controlRect(0, CardControl::reveal).center()),
              platform::platformWords().showCommand);
    EXPECT_EQ(screen.cards().toolTipAt(screen.cards().controlRect(0, CardControl::ignore).center()),
              QStringLiteral("Stop showing this in scans"));

    // Without an authorisation the selectable card locks for a fresh scan;
    // the protected ones keep their lock and tooltip.
    screen.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::pathPattern, QStringLiteral("matches-nothing-here")));
    screen.settle();
    ASSERT_FALSE(screen.store().scanSession().hasWriteAuthorization());
    EXPECT_EQ(tip(safe), QStringLiteral("Run a fresh scan before moving anything to Trash."));
    EXPECT_EQ(tip(locked), QStringLiteral("Protected \u2014 can never be selected"));
    EXPECT_FALSE(screen.shown(QStringLiteral("groupSelectionBar")));
    saveScreenshot(screen.view.get(), QStringLiteral("group-locked-without-authorisation"));

    // The two locks differ in colour: tertiary text against the protected tone.
    const QImage image = screen.cards().viewport()->grab().toImage();
    const auto lockColor = [&](const ArtefactItem &item) {
        // Every pixel of the box, at the grab's scale.
        const qreal ratio = image.devicePixelRatio();
        const QRectF points = screen.cards().controlRect(screen.row(item), CardControl::checkbox);
        const QRect box(QPointF(points.topLeft() * ratio).toPoint(), QSizeF(points.size() * ratio).toSize());
        QColor best = AppTheme::cardFill();
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (colorDistance(pixel, AppTheme::cardFill()) > colorDistance(best, AppTheme::cardFill()))
                    best = pixel;
            }
        }
        return best;
    };
    EXPECT_LE(colorDistance(lockColor(safe), AppTheme::textTertiary()), 24);
    EXPECT_LE(colorDistance(lockColor(locked), AppTheme::protectedColor()), 24);
}

TEST(ArtefactCardList, IgnoreMenuItemsRevealAndTheDockerCard)
{
    GroupScreen screen;
    ArtefactItem withProject = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem docker = dockerItem();
    ArtefactItem loose = screen.item(QStringLiteral("cache/pip"), SafetyLevel::safe, 2000);
    loose.project.reset();
    loose.artefactType = ArtefactType::pipCache;
    screen.harness.showScan(ScreenHarness::resultOf({withProject, docker, loose}));
    screen.open(OpenedGroup::ecosystem(QStringLiteral("Node")));
    ASSERT_EQ(screen.cards().cardModel()->rowCount(), 2);

    const auto menuTexts = [&screen](const ArtefactItem &item) {
        screen.click(item, CardControl::ignore);
        QStringList texts;
        if (QMenu *menu = screen.cards().ignoreMenu()) {
            for (QAction *action : menu->actions())
                texts.append(action->text());
            menu->close();
        }
        return texts;
    };
    EXPECT_EQ(menuTexts(withProject),
              (QStringList{QStringLiteral("Ignore this folder"), QStringLiteral("Ignore this project"),
                           QStringLiteral("Ignore all node_modules")}));
    EXPECT_EQ(menuTexts(loose),
              (QStringList{QStringLiteral("Ignore this folder"), QStringLiteral("Ignore all pip cache")}));

    // Reveal hands over the stored path and touches nothing else.
    screen.click(withProject, CardControl::reveal);
    EXPECT_EQ(screen.harness.workspace().selected, (QList<QStringList>{{withProject.path}}));
    EXPECT_TRUE(screen.store().selection().selectedItemIDs().isEmpty());
    EXPECT_FALSE(screen.store().navigation().detailItemID().has_value());

    // A Docker object's address never reaches the file manager.
    GroupScreen dockerScreen;
    dockerScreen.harness.showScan(ScreenHarness::resultOf({docker}));
    dockerScreen.open(OpenedGroup::ecosystem(QStringLiteral("Docker")));
    dockerScreen.click(docker, CardControl::reveal);
    EXPECT_TRUE(dockerScreen.harness.workspace().selected.isEmpty());
}

// The tests clicked a card's controls through the same rectangles the list
// hit-tests with, so Reveal and Ignore swapped there went unseen: here the
// click lands where the title is painted, as the painter drew it, on a wide
// card and on one whose action bar wraps beside the detail panel.
TEST(ArtefactCardList, AClickWhereAControlsTitleIsPaintedRunsThatControl)
{
    GroupScreen screen;
    const ArtefactItem first = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem second = screen.item(QStringLiteral("shop/dist"), SafetyLevel::safe, 2000);
    screen.harness.showScan(ScreenHarness::resultOf({first, second}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    ArtefactCardListView &cards = screen.cards();

    // Where the card of `item` paints `title`, in the list's viewport.
    const auto paintedAt = [&](const ArtefactItem &item, const QString &title) -> std::optional<QPoint> {
        const QModelIndex index = cards.cardModel()->index(screen.row(item));
        QStyleOptionViewItem option;
        option.rect = cards.visualRect(index);
        option.widget = &cards;
        const QList<PaintedText> texts = paintedTexts(
            cards.viewport()->size(), [&](QPainter &painter) { cards.cardDelegate()->paint(&painter, option, index); });
        for (const PaintedText &text : texts) {
            if (text.text == title)
                return text.rect.center().toPoint();
        }
        return std::nullopt;
    };
    const auto clickPainted = [&](const ArtefactItem &item, const QString &title) {
        const std::optional<QPoint> at = paintedAt(item, title);
        ASSERT_TRUE(at) << title.toStdString() << " is painted";
        QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, *at);
        screen.settle();
    };

    const QString reveal = platform::platformWords().revealCommand;
    for (const int width : {1180, 620}) {
        SCOPED_TRACE(::testing::Message() << "width " << width);
        view.resize(width, 760);
        screen.settle();
        for (const ArtefactItem &item : {first, second}) {
            screen.harness.workspace().selected.clear();
            clickPainted(item, reveal);
            EXPECT_EQ(screen.harness.workspace().selected, (QList<QStringList>{{item.path}}));
            EXPECT_FALSE(cards.ignoreMenu());

            clickPainted(item, QStringLiteral("Ignore"));
            ASSERT_TRUE(cards.ignoreMenu());
            EXPECT_EQ(cards.ignoreMenu()->actions().first()->text(), QStringLiteral("Ignore this folder"));
            cards.ignoreMenu()->close();
            screen.settle();
            EXPECT_EQ(screen.harness.workspace().selected.size(), 1);

            clickPainted(item, QStringLiteral("Details"));
            EXPECT_EQ(screen.store().navigation().detailItemID(), item.id);
            EXPECT_EQ(screen.harness.workspace().selected.size(), 1);
        }
    }
    // Beside the panel at 620 the bar wrapped: the clicks followed it.
    const CardGeometry wrapped = cards.cardDelegate()->geometry(cards.cardModel()->card(0),
                                                                cards.visualRect(cards.cardModel()->index(0)).width());
    EXPECT_GT(wrapped.details.top(), wrapped.reveal.bottom());
}
// The first click into the cards, on a card far down the page, gave the
// focus to the first card and scrolled the page to it under the pointer,
// so the button was released over another control and the click was lost.
// A press scrolls nothing; the released control comes into view whole.
TEST(ArtefactCardList, TheFirstClickOnACardFarDownThePageRunsItsControl)
{
    FiveCardPage screen;
    const QList<ArtefactItem> &items = screen.items;
    ArtefactCardListView &cards = screen.cards();
    ASSERT_FALSE(cards.currentIndex().isValid());
    QScrollBar *page = screen.page();
    page->setValue(page->maximum());
    screen.settle();
    const int where = page->value();

    const QPoint details = screen.onPage(screen.row(items.last()), CardControl::details).center();
    screen.press(details);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->value(), where);
    screen.release(details);
    screen.settle();
    EXPECT_EQ(screen.store().navigation().detailItemID(), items.last().id);
    EXPECT_EQ(QApplication::focusWidget(), &cards);
    EXPECT_EQ(cards.currentIndex().row(), screen.row(items.last()));
    EXPECT_EQ(cards.focusedControl(), CardControl::details);
    EXPECT_FALSE(cards.showsFocusRing());
}

// A card control half under the page's top or bottom edge, pressed where
// it shows: the page stays put while the button is down, so the release
// falls on the control and its click lands; then the page brings it in
// whole, with the kit's room around it. Scrolled at the press, the control
// slid from under the pointer and the release fell elsewhere.
TEST(ArtefactCardList, ACardControlHalfHiddenAtThePagesEdgeStaysUnderThePressAndItsClickLands)
{
    enum class Edge { top, bottom };
    const struct {
        const char *what;
        int row;
        CardControl control;
        Edge edge;
        std::function<bool(FiveCardPage &, const ArtefactItem &)> landed;
    } cases[] = {
        {"a checkbox under the bottom edge", 2, CardControl::checkbox, Edge::bottom,
         [](FiveCardPage &screen, const ArtefactItem &item) {
             return screen.store().selection().selectedItemIDs().contains(item.id);
         }},
        {"Reveal under the bottom edge", 3, CardControl::reveal, Edge::bottom,
         [](FiveCardPage &screen, const ArtefactItem &item) {
             return screen.harness.workspace().selected == QList<QStringList>{{item.path}};
         }},
        {"Ignore over the top edge", 1, CardControl::ignore, Edge::top,
         [](FiveCardPage &screen, const ArtefactItem &) { return screen.cards().ignoreMenu() != nullptr; }},
        {"Details over the top edge", 0, CardControl::details, Edge::top,
         [](FiveCardPage &screen, const ArtefactItem &item) {
             return screen.store().navigation().detailItemID() == item.id;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FiveCardPage screen;
        const ArtefactItem &item = screen.items.at(c.row);
        ASSERT_EQ(screen.row(item), c.row);
        QScrollBar *page = screen.page();
        const int viewportHeight = screen.pageViewport()->height();
        const QRect before = screen.onPage(c.row, c.control);
        page->setValue(page->value()
                       + (c.edge == Edge::top ? before.top() + before.height() / 2
                                              : before.bottom() - before.height() / 2 - viewportHeight));
        screen.settle();
        const QRect half = screen.onPage(c.row, c.control);
        ASSERT_TRUE(c.edge == Edge::top ? half.top() < 0 && half.bottom() > 0
                                        : half.top() < viewportHeight && half.bottom() >= viewportHeight)
            << "from " << half.top() << " to " << half.bottom() << " in " << viewportHeight;
        const int where = page->value();
        const QPoint pointer(half.center().x(),
                             c.edge == Edge::top ? half.bottom() - half.height() / 4 : half.top() + half.height() / 4);

        screen.press(pointer);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->value(), where) << "the page moved under the pressed button";
        EXPECT_EQ(screen.cards().controlAt(screen.cards().viewport()->mapFrom(screen.pageViewport(), pointer)),
                  c.control);
        screen.release(pointer);
        screen.settle();
        EXPECT_TRUE(c.landed(screen, item)) << "the click landed on another control";
        const int room = orv::ORVSpacing::lg;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return screen.pageViewport()->rect().adjusted(0, room, 0, -room).contains(screen.onPage(c.row, c.control));
        })) << "the control at "
            << screen.onPage(c.row, c.control).top() << " in " << viewportHeight;
        if (QMenu *menu = screen.cards().ignoreMenu())
            menu->close();
    }
}

// Tab through every card control and Shift+Tab back: each control the
// keyboard reaches shows whole with the kit's room (its ring and a little
// beyond) between it and the page's edge, and where the page had to move
// for it, that room exactly, at the bottom edge going down and at the top
// going up.
TEST(ArtefactCardList, EachCardControlTheKeyboardReachesComesIntoViewWithTheKitsRoom)
{
    FiveCardPage screen;
    ArtefactCardListView &cards = screen.cards();
    QScrollBar *page = screen.page();
    const int room = orv::ORVSpacing::lg;
    const int viewportHeight = screen.pageViewport()->height();
    const int lastRow = int(screen.items.size()) - 1;
    useKeyboardIn(&cards);
    cards.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(cards.currentIndex().row(), 0);

    const auto step = [&](Qt::Key key) {
        const int before = page->value();
        QTest::keyClick(&cards, key);
        const QRect shown = screen.onPage(cards.currentIndex().row(), cards.focusedControl());
        const std::string where = "row " + std::to_string(cards.currentIndex().row()) + ", control "
                                  + std::to_string(int(cards.focusedControl())) + " at " + std::to_string(shown.top())
                                  + " to " + std::to_string(shown.bottom()) + " in " + std::to_string(viewportHeight);
        EXPECT_GE(shown.top(), room) << where;
        EXPECT_GE(viewportHeight - (shown.top() + shown.height()), room) << where;
        if (page->value() > before) {
            EXPECT_EQ(viewportHeight - (shown.top() + shown.height()), room) << "down to " << where;
            return 1;
        }
        if (page->value() < before) {
            EXPECT_EQ(shown.top(), room) << "up to " << where;
            return 1;
        }
        return 0;
    };
    int movesDown = 0;
    for (int guard = 0;
         guard < 40 && !(cards.currentIndex().row() == lastRow && cards.focusedControl() == CardControl::details);
         ++guard)
        movesDown += step(Qt::Key_Tab);
    ASSERT_EQ(cards.currentIndex().row(), lastRow);
    EXPECT_GT(movesDown, 0) << "no control lay below the page's bottom edge";
    int movesUp = 0;
    for (int guard = 0;
         guard < 40 && !(cards.currentIndex().row() == 0 && cards.focusedControl() == CardControl::checkbox); ++guard)
        movesUp += step(Qt::Key_Backtab);
    ASSERT_EQ(cards.currentIndex().row(), 0);
    EXPECT_GT(movesUp, 0) << "no control lay above the page's top edge";
}

TEST(ArtefactCardList, OnlyTheOpenCardHasTheBorderAToggleChangesOneCardAndNothingShifts)
{
    GroupScreen screen;
    const ArtefactItem first = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem second = screen.item(QStringLiteral("shop/dist"), SafetyLevel::safe, 2000);
    screen.harness.showScan(ScreenHarness::resultOf({first, second}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    view.repaint();
    const QRect firstRect = screen.cards().visualRect(screen.cards().cardModel()->index(0));
    const QRect secondRect = screen.cards().visualRect(screen.cards().cardModel()->index(1));

    // A toggle changes that card's row alone: no reset, no other row, so the
    // view repaints one card.
    QSignalSpy changed(screen.cards().cardModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(screen.cards().cardModel(), &QAbstractItemModel::modelReset);
    screen.click(first, CardControl::checkbox);
    EXPECT_TRUE(screen.card(first).isSelected);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 0);
    EXPECT_EQ(reset.count(), 0);

    // Opening the panel draws the accent border on that card only, in room
    // every card keeps, so no card moves.
    screen.store().navigation().setDetailItemID(second.id);
    screen.settle();
    const QImage image = screen.cards().viewport()->grab().toImage();
    const auto edge = [&image](const QRect &card) { return pixelAt(image, card.center().x(), card.top()); };
    const QColor accent = AppTheme::accent();
    const QRect secondNow = screen.cards().visualRect(screen.cards().cardModel()->index(1));
    EXPECT_LT(colorDistance(edge(secondNow), accent), colorDistance(edge(firstRect), accent));
    EXPECT_GT(colorDistance(edge(secondNow), edge(firstRect)), 10);
    // The list narrows by the panel's width; heights stay, rows stay in order.
    EXPECT_EQ(screen.cards().visualRect(screen.cards().cardModel()->index(0)).top(), firstRect.top());
    EXPECT_EQ(secondNow.top(), secondRect.top());
    EXPECT_EQ(secondNow.height(), secondRect.height());
}

// A change of selection repaints its cards without laying the list out
// again: after one toggle, a group selected at once and a clear, the screen
// shows what a fresh rendering of the cards shows.
TEST(ArtefactCardList, SelectionChangesReachTheScreenWithoutANewLayout)
{
    GroupScreen screen;
    QList<ArtefactItem> items;
    for (int i = 0; i < 4; ++i)
        items.append(screen.item(QStringLiteral("shop/m%1/node_modules").arg(i), SafetyLevel::safe, 4000 - i));
    screen.harness.showScan(ScreenHarness::resultOf(items));
    const OpenedGroup group = screen.projectGroup(QStringLiteral("shop"));
    GroupDetailView &view = screen.open(group);
    QWidget *viewport = screen.cards().viewport();
    const auto visible = [&] {
        const QRect shown = viewport->visibleRegion().boundingRect();
        return QRect(viewport->mapTo(&view, shown.topLeft()), shown.size());
    };
    const auto shownNow = [&] { return shownOnScreen(&view, visible()); };
    const auto renderedAfresh = [&] { return view.grab(visible()).toImage().convertToFormat(QImage::Format_RGB32); };
    view.repaint();
    const QImage unselected = shownNow();
    ASSERT_EQ(differingPixels(unselected, renderedAfresh()), 0);

    const struct {
        const char *name;
        std::function<void()> change;
        bool showsSelection;
    } steps[] = {
        {"one card", [&] { screen.store().selection().toggleSelection(items[1]); }, true},
        {"the group", [&] { screen.store().selection().selectSafeInGroup(group); }, true},
        {"cleared", [&] { screen.store().selection().clearSelection(); }, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        screen.settle();
        const QImage onScreen = shownNow();
        EXPECT_EQ(differingPixels(onScreen, renderedAfresh()), 0);
        EXPECT_TRUE(!step.showsSelection || differingPixels(onScreen, unselected) > 0) << "the selection shows";
    }
}

// A card's height is measured without its name's width (only painted cards
// measure their names), and texts many cards share are measured once: each
// height must still be the one painting lays the card out at, whatever the
// card holds and at every width, after more widths than are remembered, when
// rows show other artefacts and when a card's content changes. Handing the
// model a list keeps it shared, not copied card by card.
TEST(ArtefactCardList, HeightsWithoutNamesMatchThePaintedLayoutAndCardsAreNotCopied)
{
    const auto card = [](const QString &name, std::optional<qint64> bytes, bool recent, std::optional<QString> hint,
                         const QString &reason) {
        ArtefactItem item;
        item.id = QUuid::createUuid();
        item.path = QStringLiteral("/work/") + name;
        item.displayName = name;
        item.sizeBytes = bytes;
        item.measurementStatus = bytes ? MeasurementStatus::calculated : MeasurementStatus::pending;
        item.isRecentlyActive = recent;
        item.rebuildHint = hint;
        item.reason = reason;
        return ArtefactCardState::of(item);
    };
    const QString longWord = QString(160, QLatin1Char('w'));
    const QString longReason = QStringLiteral("Installed packages, restored by the package manager from the "
                                              "lockfile on the next install, which can take a while on a slow "
                                              "network.");
    QList<ArtefactCardState> cards = {
        card(QStringLiteral("node_modules"), 2'000'000, false, QStringLiteral("npm install"), longReason),
        card(QStringLiteral("node_modules"), 3'000'000, true, QStringLiteral("npm install"), longReason),
        card(longWord, 123'456'789'000, true, std::nullopt, QStringLiteral("Build output.")),
        card(QStringLiteral("target"), std::nullopt, false, longWord, QString()),
        card(QStringLiteral("dist"), 0, false, std::nullopt, longWord),
    };

    ArtefactCardListView view;
    // More widths than the view remembers heights for, and back to the first.
    const auto checkHeights = [&view](const QList<ArtefactCardState> &shown, const char *step) {
        for (const int width : {240, 420, 700, 1180, 300, 240}) {
            view.resize(width, 600);
            // Heights first, as a layout asks for them before anything paints.
            const int total = view.heightForWidth(width);
            qint64 painted = qint64(CardMetrics().gap) * (shown.size() - 1);
            for (const ArtefactCardState &each : shown) {
                const int height = view.cardDelegate()->cardHeight(each, width);
                const CardGeometry geometry = view.cardDelegate()->geometry(each, width);
                EXPECT_EQ(height, int(std::ceil(geometry.height)))
                    << step << ": " << each.item().displayName.left(20).toStdString() << " at " << width;
                if (width >= 420) {
                    EXPECT_GT(geometry.name.width(), 0) << "the painted layout measures the name";
                }
                painted += height;
            }
            EXPECT_EQ(total, painted) << step << " at " << width;
        }
    };
    view.cardModel()->setCards(cards);
    EXPECT_TRUE(view.cardModel()->cards().isSharedWith(cards));
    checkHeights(cards, "first");
    // Each row now shows another artefact.
    std::reverse(cards.begin(), cards.end());
    view.cardModel()->setCards(cards);
    checkHeights(cards, "reordered");
    // The same artefacts, one of them with a reason that wraps differently.
    ArtefactItem changed = cards.at(1).item();
    changed.reason = longReason + longReason;
    cards[1] = ArtefactCardState::of(changed);
    view.cardModel()->setCards(cards);
    checkHeights(cards, "changed");
}

// A card measures its name for the room the name takes and draws it there:
// measured with its line feed (nothing to Qt) or its tab (a tab stop) and
// drawn as one line shows them, it was cut short or set apart from its pill.
TEST(ArtefactCardList, ANameWithALineBreakAndATabTakesTheRoomItIsDrawnIn)
{
    ArtefactCardListView view;
    constexpr int width = 1180;
    view.resize(width, 600);
    for (const QString &name :
         {QStringLiteral("new\nline proj"), QStringLiteral("new\tproj"), QStringLiteral("new\nline\tproj")}) {
        const QString shown = oneLineText(name);
        SCOPED_TRACE(shown.toStdString());
        ArtefactItem item;
        item.id = QUuid::createUuid();
        item.path = QStringLiteral("/work/") + name + QStringLiteral("/node_modules");
        item.displayName = name;
        item.sizeBytes = 2'000'000;
        item.measurementStatus = MeasurementStatus::calculated;
        item.isRecentlyActive = true;
        item.rebuildHint = QStringLiteral("npm\tinstall");
        const ArtefactCardState card = ArtefactCardState::of(item);
        view.cardModel()->setCards({card});
        const CardGeometry geometry = view.cardDelegate()->geometry(card, width);
        EXPECT_EQ(geometry.name.width(),
                  std::ceil(QFontMetricsF(AppTheme::subheadlineFont()).horizontalAdvance(shown)));
        const QRect row(0, 0, width, view.cardDelegate()->cardHeight(card, width));
        QStringList texts;
        for (const RowTextGeometry::Text &text : view.cardDelegate()->rowTexts(row, view.cardModel()->index(0, 0)))
            texts.append(text.text);
        EXPECT_TRUE(texts.contains(shown)) << qPrintable(texts.join(QStringLiteral(" | ")));
        EXPECT_TRUE(texts.contains(oneLineText(item.path)));
        EXPECT_TRUE(texts.contains(QStringLiteral("npm install")));
    }
}

// The layout check reads a card's texts from rowTexts: every part the card
// draws is there, where it is drawn, or an overlap of it would go unseen.
// The recently active pill once was left out.
TEST(ArtefactCardList, RowTextsHoldEveryPartACardDraws)
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = QStringLiteral("/work/shop/node_modules");
    item.displayName = QStringLiteral("node_modules");
    item.sizeBytes = 2'000'000;
    item.measurementStatus = MeasurementStatus::calculated;
    item.isRecentlyActive = true;
    item.rebuildHint = QStringLiteral("npm install");
    item.reason = QStringLiteral("Installed packages.");
    const ArtefactCardState card = ArtefactCardState::of(item);
    ArtefactCardListView view;
    constexpr int width = 1180;
    view.resize(width, 600);
    view.cardModel()->setCards({card});
    const CardGeometry geometry = view.cardDelegate()->geometry(card, width);
    const QRect row(0, 30, width, view.cardDelegate()->cardHeight(card, width));
    const QList<RowTextGeometry::Text> texts = view.cardDelegate()->rowTexts(row, view.cardModel()->index(0, 0));
    const auto textAt = [&](const QRectF &part) -> std::optional<QString> {
        const QRect drawn = part.translated(row.topLeft()).toAlignedRect().adjusted(0, 0, -1, -1);
        for (const RowTextGeometry::Text &text : texts) {
            if (text.rect == drawn)
                return text.text;
        }
        return std::nullopt;
    };
    const struct {
        const char *part;
        QRectF rect;
        QString text;
    } parts[] = {
        {"pill", geometry.pill, recentlyActiveTitle()},
        {"reason", geometry.reason, item.reason},
        {"badge", geometry.badge, QStringLiteral("safety badge")},
        {"path", geometry.path, item.path},
        {"hint", geometry.hint, *item.rebuildHint},
    };
    for (const auto &part : parts) {
        ASSERT_FALSE(part.rect.isEmpty()) << part.part << " is drawn at this width";
        EXPECT_EQ(textAt(part.rect), part.text) << part.part;
    }
    for (const QRectF &button : {geometry.sizeText, geometry.reveal, geometry.ignore, geometry.details}) {
        ASSERT_FALSE(button.isEmpty());
        EXPECT_TRUE(textAt(button)) << "at " << button.x() << "," << button.y();
    }
}

TEST(ArtefactCardList, TabReachesACardsControlsAndSpaceTogglesItsCheckbox)
{
    GroupScreen screen;
    const ArtefactItem first = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem second = screen.item(QStringLiteral("shop/dist"), SafetyLevel::safe, 2000);
    screen.harness.showScan(ScreenHarness::resultOf({first, second}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    activate(&view);
    screen.find(QStringLiteral("groupBackButton"))->setFocus(Qt::TabFocusReason);

    for (int step = 0; step < 20 && QApplication::focusWidget() != &screen.cards(); ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &screen.cards());
    EXPECT_EQ(screen.cards().currentIndex().row(), 0);
    EXPECT_EQ(screen.cards().focusedControl(), CardControl::checkbox);

    QTest::keyClick(&screen.cards(), Qt::Key_Space);
    screen.settle();
    EXPECT_TRUE(screen.store().selection().selectedItemIDs().contains(first.id));

    const QList<CardControl> order{CardControl::path, CardControl::reveal, CardControl::ignore, CardControl::details};
    for (CardControl control : order) {
        QTest::keyClick(&screen.cards(), Qt::Key_Tab);
        EXPECT_EQ(screen.cards().focusedControl(), control);
    }
    QTest::keyClick(&screen.cards(), Qt::Key_Space); // "Details"
    screen.settle();
    EXPECT_EQ(screen.store().navigation().detailItemID(), first.id);

    // On to the next card's checkbox, and back.
    QTest::keyClick(&screen.cards(), Qt::Key_Tab);
    EXPECT_EQ(screen.cards().currentIndex().row(), 1);
    EXPECT_EQ(screen.cards().focusedControl(), CardControl::checkbox);
    QTest::keyClick(&screen.cards(), Qt::Key_Backtab);
    EXPECT_EQ(screen.cards().currentIndex().row(), 0);
    EXPECT_EQ(screen.cards().focusedControl(), CardControl::details);

    // Escape from the list reaches the screen: the panel closes.
    QTest::keyClick(&screen.cards(), Qt::Key_Escape);
    screen.settle();
    EXPECT_FALSE(screen.store().navigation().detailItemID().has_value());
}

// The ring around the card control the keyboard is on was drawn by hand:
// it is the style's, around each control in turn, with the corners the card
// names for it.
TEST(ArtefactCardList, TheKeyboardsControlShowsTheStylesRing)
{
    GroupScreen screen;
    const ArtefactItem item = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    screen.harness.showScan(ScreenHarness::resultOf({item}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    activate(&view);
    ArtefactCardListView &cards = screen.cards();
    const auto grabbed = [&cards] {
        QCoreApplication::processEvents();
        return cards.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage without = grabbed();
    useKeyboardIn(&cards);
    cards.setFocus(Qt::TabFocusReason);
    const QRect card = cards.visualRect(cards.cardModel()->index(0));
    const CardGeometry geometry = cards.cardDelegate()->geometry(cards.cardModel()->card(0), card.width());
    for (const CardControl control :
         {CardControl::checkbox, CardControl::path, CardControl::reveal, CardControl::ignore, CardControl::details}) {
        ASSERT_EQ(cards.focusedControl(), control);
        const QImage with = grabbed();
        const QRectF ring = ArtefactCardDelegate::focusRingBounds(geometry, control).translated(card.topLeft());
        EXPECT_LE(focusRingMismatch(without, with, ring, ArtefactCardDelegate::controlRingRadius),
                  focusRingRasterTolerance)
            << int(control);
        EXPECT_GT(differingPixels(without, with, 64), 40) << int(control);
        if (control == CardControl::reveal)
            saveScreenshot(&view, QStringLiteral("group-card-focused-reveal"));
        QTest::keyClick(&cards, Qt::Key_Tab);
    }
}

// The panel's close button is a painted button: the pointing hand, its
// symbol brighter under the pointer, and the style's ring around its circle
// where a faint fill of the accent stood for the focus.
TEST(ItemDetailPanel, TheCloseButtonShowsTheStylesRingAndThePointer)
{
    GroupScreen screen;
    const ArtefactItem item = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    screen.harness.showScan(ScreenHarness::resultOf({item}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    screen.store().navigation().setDetailItemID(item.id);
    screen.settle();
    activate(&view);
    auto *close = qobject_cast<PaintedButton *>(screen.find(QStringLiteral("detailPanelClose")));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_LE(focusRingMismatch(close, QRectF(close->rect()), close->width() / 2.0), focusRingRasterTolerance);
    EXPECT_GE(focusRingPixels(close), plainFocusRingPixels / 2) << "a ring around a small circle";
    saveScreenshot(&view, QStringLiteral("group-detail-close-focused"));

    const auto grabbed = [close] {
        QCoreApplication::processEvents();
        return close->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    close->clearFocus();
    const QImage away = grabbed();
    QEnterEvent enter(QPointF(4, 4), close->mapToGlobal(QPointF(4, 4)), close->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(close, &enter);
    EXPECT_TRUE(close->isHovered());
    EXPECT_GT(differingPixels(away, grabbed(), 16), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(close, &leave);
    EXPECT_EQ(differingPixels(away, grabbed(), 0), 0);
}

TEST(ItemDetailPanel, ComposerOpensPrefilledAndClosesByCancelAndAfterAdding)
{
    GroupScreen screen;
    const ArtefactItem item = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem other = screen.item(QStringLiteral("shop/dist"), SafetyLevel::safe, 1000);
    screen.harness.showScan(ScreenHarness::resultOf({item, other}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    screen.store().navigation().setDetailItemID(item.id);
    screen.settle();
    ItemDetailPanel *panel = view.detailPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isShowingComposer());

    auto *addRule = panel->findChild<QAbstractButton *>(QStringLiteral("detailAddRule"));
    ASSERT_NE(addRule, nullptr);
    QTest::mouseClick(addRule, Qt::LeftButton);
    ASSERT_TRUE(panel->isShowingComposer());
    ASSERT_NE(panel->composer(), nullptr);
    EXPECT_EQ(panel->composer()->draft().kind, IgnoreRule::Kind::folder);
    EXPECT_EQ(panel->composer()->draft().value, standardizedPath(item.path));
    EXPECT_EQ(panel->composer()->draft().type, ArtefactType::nodeModules);
    panel->composer()->reject();
    EXPECT_FALSE(panel->isShowingComposer());

    QTest::mouseClick(addRule, Qt::LeftButton);
    ASSERT_TRUE(panel->isShowingComposer());
    panel->composer()->addRule();
    EXPECT_FALSE(panel->isShowingComposer());
    EXPECT_EQ(screen.store().ignoreRules().rules().size(), 1);
    screen.settle();
    // The ignored artefact left, and its panel with it.
    EXPECT_FALSE(screen.store().navigation().detailItemID().has_value());
    EXPECT_EQ(screen.cards().cardModel()->rowCount(), 1);
}

TEST(ItemDetailPanel, DockerAndProtectedArtefactsHaveNoMoveSection)
{
    GroupScreen screen;
    const ArtefactItem docker = dockerItem();
    ArtefactItem locked = screen.item(QStringLiteral("shop/signing"), SafetyLevel::protected_, 2000);
    locked.riskNote = QStringLiteral("<b>Holds signing identities</b> & profiles");
    locked.isRecentlyActive = true;
    locked.reason = QStringLiteral("Looks like <i>hand-made</i> output.");
    screen.harness.showScan(ScreenHarness::resultOf({docker, locked}));

    const auto panelFor = [&screen](const ArtefactItem &item, const OpenedGroup &group) {
        screen.open(group);
        screen.store().navigation().setDetailItemID(item.id);
        screen.settle();
        return screen.view->detailPanel();
    };

    ItemDetailPanel *panel = panelFor(docker, OpenedGroup::ecosystem(QStringLiteral("Docker")));
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("detailDockerNotice")), nullptr);
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("detailPathCaption"))->text(), QStringLiteral("Source"));
    EXPECT_TRUE(panel->findChild<QLabel *>(QStringLiteral("detailCleaningEffect"))
                    ->text()
                    .startsWith(QStringLiteral("Nothing changes here.")));
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("detailSection-move")), nullptr);
    // Still offered: the ignore menu and the composer.
    EXPECT_NE(panel->findChild<QAction *>(QStringLiteral("ignoreFolder")), nullptr);
    EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("detailAddRule")), nullptr);
    saveScreenshot(screen.view.get(), QStringLiteral("panel-docker"));

    panel = panelFor(locked, screen.projectGroup(QStringLiteral("shop")));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("detailSection-move")), nullptr);
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("detailDockerNotice")), nullptr);
    // Outside text stays plain text.
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("detailRisk-1"))->text(),
              QStringLiteral("<b>Holds signing identities</b> & profiles"));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("detailRow-Subproject")), nullptr);
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("detailRow-Repository"))->text(), QStringLiteral("shop"));
    saveScreenshot(screen.view.get(), QStringLiteral("panel-protected"));

    // Without an authorisation no artefact offers a move.
    const ArtefactItem safe = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    screen.harness.showScan(ScreenHarness::resultOf({safe}));
    panel = panelFor(safe, screen.projectGroup(QStringLiteral("shop")));
    ASSERT_NE(panel->findChild<QWidget *>(QStringLiteral("detailSection-move")), nullptr);
    screen.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::pathPattern, QStringLiteral("matches-nothing-here")));
    screen.settle();
    EXPECT_EQ(screen.view->detailPanel()->findChild<QWidget *>(QStringLiteral("detailSection-move")), nullptr);
}

// The group screen keeps its geometry at every window size, over the
// largest repository of a large workspace and over an ecosystem of it, with
// and without the detail panel (a recently active artefact's, whose risk
// notes are the longest).
TEST(GroupDetailView, LayoutHoldsWithAndWithoutThePanelAtEveryWindowSize)
{
    GroupScreen screen;
    const ScanResult large = ScreenHarness::largeResult();
    screen.harness.showScan(large);
    const ArtefactItem &first = large.artefacts.first();
    const ArtefactItem *recent = nullptr;
    for (const ArtefactItem &item : large.artefacts) {
        if (item.isRecentlyActive && item.project->repositoryPath == first.project->repositoryPath) {
            recent = &item;
            break;
        }
    }
    ASSERT_TRUE(recent);
    const auto settle = [&screen] { screen.settle(); };
    const QString repository = first.project->repositoryPath->section(QLatin1Char('/'), -1);
    for (const OpenedGroup &group : {OpenedGroup::project(repository, *first.project->repositoryPath),
                                     OpenedGroup::ecosystem(QStringLiteral("Node"))}) {
        GroupDetailView &view = screen.open(group);
        const QString name = QStringLiteral("group ") + group.name.left(24);
        expectLayoutHolds(&view, name, QStringLiteral("without the panel"), settle);
        screen.store().navigation().setDetailItemID(recent->id);
        screen.settle();
        ASSERT_TRUE(screen.shown(QStringLiteral("detailPanelSlot")));
        expectLayoutHolds(&view, name, QStringLiteral("with the panel"), settle);
        // The longest titles the bar has: a selection's.
        screen.store().selection().selectSafeInGroup(group);
        screen.settle();
        expectLayoutHolds(&view, name, QStringLiteral("with the panel and a selection"), settle);
        screen.store().selection().deselectGroup(group);
        screen.store().navigation().setDetailItemID(std::nullopt);
    }
}

// At scale 2 on a 1366 × 768 screen the window is 683 points wide: beside
// the detail panel the cards were squeezed to about 240 points, every action
// bar cut to "Show in File Manager  Ignore  De" and reasons wrapped a word a
// line. The panel gives way first, down to its own minimum, and past that
// the cards' action bars wrap: at every width no control's title is cut.
// Narrower than the cards' page and the panel at their minimums (1024 × 768
// at scale 2), the page was cut at the side: there the panel takes the
// screen while it is open, and the cards come back as the screen widens.
TEST(GroupDetailView, NoCardControlIsCutBesideThePanelAtAnyWindowWidth)
{
    GroupScreen screen;
    ArtefactItem gradle = screen.item(QStringLiteral("app/android/build"), SafetyLevel::safe, 2'600'000'000);
    gradle.displayName = QStringLiteral("Gradle build");
    gradle.reason = QStringLiteral("Gradle project build output.");
    gradle.rebuildHint = QStringLiteral("./gradlew build");
    ArtefactItem cache = screen.item(QStringLiteral("app/.gradle"), SafetyLevel::rebuildableButCostly, 1'900'000'000);
    cache.displayName = QStringLiteral("Gradle cache");
    cache.reason = QStringLiteral("Gradle global cache shared across builds.");
    cache.isRecentlyActive = true;
    screen.harness.showScan(ScreenHarness::resultOf({gradle, cache}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("app")));
    screen.store().navigation().setDetailItemID(cache.id);
    screen.settle();
    ItemDetailPanel *panel = view.detailPanel();
    ASSERT_NE(panel, nullptr);
    ArtefactCardListView &cards = screen.cards();
    const int oneLine = cards.cardDelegate()->oneLineActionBarCardWidth();
    QScrollArea *page = view.scrollArea();
    const int pageMinimum = page->widget()->minimumSizeHint().width() + page->width() - page->viewport()->width();
    const int bothFit = pageMinimum + panel->minimumSizeHint().width();

    // 683: the window at scale 2 on 1366 × 768; 640 on 1280 × 800; 510 on
    // 1024 × 768 less the frame, the narrowest the window gets, and 500 for
    // a thicker frame.
    for (const int width : {1600, 1180, 720, 683, 640, 620, bothFit, bothFit - 1, 560, 510, 500}) {
        SCOPED_TRACE(::testing::Message() << "width " << width);
        view.resize(width, 700);
        screen.settle();
        const QStringList faults = layoutFaults(&view, QStringLiteral("group"), QStringLiteral("with the panel"));
        EXPECT_EQ(faults, QStringList()) << qPrintable(faults.join(u'\n'));
        EXPECT_EQ(panel->width(), screen.find(QStringLiteral("detailPanelSlot"))->width());
        EXPECT_GE(panel->width(), panel->minimumSizeHint().width());
        if (width < bothFit) {
            EXPECT_FALSE(page->isVisible());
            EXPECT_EQ(panel->width(), width);
            saveScreenshot(&view, QStringLiteral("group-panel-at-%1").arg(width));
            continue;
        }
        ASSERT_TRUE(page->isVisible());
        const int cardWidth = cards.visualRect(cards.cardModel()->index(0)).width();
        EXPECT_LE(panel->width(), ItemDetailPanel::panelWidth);
        // The panel gives way before the cards do: narrower than its full
        // width only while the cards' bars would otherwise wrap, and the
        // bars wrap only once the panel is at its minimum.
        if (panel->width() < ItemDetailPanel::panelWidth) {
            EXPECT_LE(cardWidth, oneLine);
        }
        if (cardWidth < oneLine) {
            EXPECT_EQ(panel->width(), panel->minimumSizeHint().width());
        }
        for (int row = 0; row < cards.cardModel()->rowCount(); ++row) {
            const QRect card = cards.visualRect(cards.cardModel()->index(row));
            for (const CardControl control : {CardControl::reveal, CardControl::ignore, CardControl::details})
                EXPECT_TRUE(card.contains(cards.controlRect(row, control))) << row << " " << int(control);
        }
        saveScreenshot(&view, QStringLiteral("group-panel-at-%1").arg(width));
    }
    // The default window keeps the panel at its full width beside the cards.
    view.resize(1180, 760);
    screen.settle();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(panel->width(), ItemDetailPanel::panelWidth);
    EXPECT_EQ(layoutFaults(&view, QStringLiteral("group"), QStringLiteral("widened again")), QStringList());
}

// The cards and the detail panel scroll up and down, never sideways; the
// cards' bar stays whether they fill the window or not, so nothing moves
// sideways when they come and go. Neither page is a Tab stop: Tab runs
// through the controls, which scroll into view.
TEST(GroupDetailView, ThePagesScrollOnlyUpAndDownAndTabRunsThroughTheirControls)
{
    GroupScreen screen;
    const ArtefactItem modules = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    const ArtefactItem build = screen.item(QStringLiteral("shop/build"), SafetyLevel::reviewFirst, 2000);
    screen.harness.showScan(ScreenHarness::resultOf({modules, build}));
    GroupDetailView &view = screen.open(screen.projectGroup(QStringLiteral("shop")));
    screen.store().navigation().setDetailItemID(modules.id);
    screen.settle();

    auto *cards = screen.find<QScrollArea>(QStringLiteral("groupScroll"));
    auto *panel = screen.find<QScrollArea>(QStringLiteral("detailPanelScroll"));
    ASSERT_TRUE(cards && panel);
    EXPECT_EQ(cards->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(panel->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    for (QScrollArea *page : {cards, panel}) {
        EXPECT_EQ(page->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << page->objectName().toStdString();
        EXPECT_EQ(page->focusPolicy(), Qt::NoFocus) << page->objectName().toStdString();
    }

    const QList<QWidget *> reached = tabOrder(&view);
    const QStringList names = objectNames(reached);
    SCOPED_TRACE(names.join(u' ').toStdString());
    const QStringList order = startingAt(names, QStringLiteral("groupBackButton"));
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.first(), QStringLiteral("groupBackButton"));
    EXPECT_EQ(order.last(), QStringLiteral("detailMoveButton"));
    for (const QString &name : {QStringLiteral("groupCardList"), QStringLiteral("detailPanelClose")})
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    expectReadingOrder(reached, &view);
}

// Beside the detail panel at the smallest window the column is narrower than
// the bar's texts and buttons side by side: the buttons go below the texts,
// and both stay inside the column, where they can be reached.
TEST(GroupDetailView, SelectionBarButtonsStayReachableBesideThePanelAtTheSmallestWindow)
{
    GroupScreen screen;
    const ArtefactItem modules = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3'200'000'000);
    const ArtefactItem build = screen.item(QStringLiteral("shop/build"), SafetyLevel::reviewFirst, 900'000'000);
    screen.harness.showScan(ScreenHarness::resultOf({modules, build}));
    const OpenedGroup group = screen.projectGroup(QStringLiteral("shop"));
    GroupDetailView &view = screen.open(group);
    view.resize(layoutCheckSizes.front());
    screen.store().navigation().setDetailItemID(modules.id);
    screen.settle();
    auto *scroll = screen.find<QScrollArea>(QStringLiteral("groupScroll"));
    ASSERT_TRUE(scroll);
    const QRect viewport(scroll->viewport()->mapTo(&view, QPoint(0, 0)), scroll->viewport()->size());
    for (const bool selected : {false, true}) {
        if (selected)
            screen.store().selection().toggleSelection(build);
        screen.settle();
        for (const QString &name : {QStringLiteral("groupSelectButton"), QStringLiteral("groupMoveButton")}) {
            auto *button = screen.find<QAbstractButton>(name);
            ASSERT_TRUE(button);
            const QRect rect(button->mapTo(&view, QPoint(0, 0)), button->size());
            // Sideways: the column does not scroll that way.
            EXPECT_TRUE(rect.left() >= viewport.left() && rect.right() <= viewport.right())
                << name.toStdString() << (selected ? " with" : " without") << " a selection reaches " << rect.right()
                << ", beyond the column's " << viewport.right();
        }
        saveScreenshot(&view, selected ? QStringLiteral("group-bar-beside-panel-selected")
                                       : QStringLiteral("group-bar-beside-panel"));
        const QStringList faults = layoutFaults(&view, QStringLiteral("group"), QStringLiteral("bar"));
        EXPECT_EQ(faults, QStringList()) << qPrintable(faults.join(u'\n'));
    }
    QTest::mouseClick(screen.find<QAbstractButton>(QStringLiteral("groupMoveButton")), Qt::LeftButton);
    ASSERT_TRUE(screen.store().cleanRun().pendingClean().has_value());
    EXPECT_EQ(screen.store().cleanRun().pendingClean()->scope, CleanScope::groupSelection(group));
}

// The header's "Modified … ago" and the banner's "Last scanned …" stood
// still while the group stayed open: both follow the clock's minute.
TEST(GroupDetailView, TheRelativeTextsFollowTheClocksMinute)
{
    GroupScreen screen;
    ArtefactItem modules = screen.item(QStringLiteral("shop/node_modules"), SafetyLevel::safe, 3000);
    ProjectContext project = *modules.project;
    project.lastModified = screen.store().clock().now().addDays(-3);
    modules.project = project;
    screen.harness.showScan(ScanResult::build({modules}, {project}, 1, 0));
    screen.open(screen.projectGroup(QStringLiteral("shop")));
    screen.store().scanSession().invalidate(QStringLiteral("This is a saved scan. Scan again before cleaning."));
    screen.settle();
    const auto modified = [&screen] {
        QWidget *pill = screen.find(QStringLiteral("groupModifiedPill"));
        return pill ? pill->accessibleName() : QString();
    };
    ASSERT_EQ(modified(), QStringLiteral("Modified 3 days ago"));
    ASSERT_EQ(screen.text(QStringLiteral("groupScanNeededLastScan")), QStringLiteral("Last scanned now"));

    screen.harness.advanceClock(2 * 24 * 3600);
    Q_EMIT screen.store().clock().minutePassed();
    screen.settle();
    EXPECT_EQ(modified(), QStringLiteral("Modified 5 days ago"));
    EXPECT_EQ(screen.text(QStringLiteral("groupScanNeededLastScan")), QStringLiteral("Last scanned 2 days ago"));
}

// The panel shows a name and a path with a line break on one line, "↵" in
// its place, and a selection copies the path itself: what the user pastes
// names the folder. A title drawn as it stands took two lines.
TEST(ItemDetailPanel, ANameAndPathWithALineBreakShowOnOneLineAndThePathCopiesAsItIs)
{
    GroupScreen screen;
    const ArtefactItem item = screen.item(QStringLiteral("new\nline proj/node\nmodules"), SafetyLevel::safe, 3000);
    ASSERT_EQ(item.displayName, QStringLiteral("node\nmodules"));
    screen.harness.showScan(ScreenHarness::resultOf({item}));
    screen.open(screen.projectGroup(QStringLiteral("new\nline proj")));
    screen.store().navigation().setDetailItemID(item.id);
    screen.settle();
    ItemDetailPanel *panel = screen.view->detailPanel();
    ASSERT_NE(panel, nullptr);
    auto *name = panel->findChild<QLabel *>(QStringLiteral("detailPanelName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), QStringLiteral("node\u21B5modules").toStdString());
    EXPECT_LT(name->height(), 2 * name->fontMetrics().lineSpacing()) << "one line tall";
    auto *path = panel->findChild<QTextEdit *>(QStringLiteral("detailPathValue"));
    ASSERT_NE(path, nullptr);
    EXPECT_FALSE(path->toPlainText().contains(u'\n'));

    path->selectAll();
    path->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), item.path);
}
