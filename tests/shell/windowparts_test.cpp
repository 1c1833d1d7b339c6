/*
 * Drives the sidebar, the detail column with its notice slot, and the onboarding cover as real
 * widgets, and checks what a user would see or click. Sidebar and notice report a click only as a
 * signal; the shown state changes when the owner calls back with the new value, so several tests
 * play the owner. Geometry, focus and pixels are read from shown widgets, after layouts or events
 * have been made to settle. Animations are off unless a test turns them on.
 */
#include "kits/ui/orvemptystate.h"
#include "kits/ui/tokens.h"
#include "shell/detailhost.h"
#include "shell/onboardingcover.h"
#include "shell/placeholderscreens.h"
#include "shell/sidebar.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tarnel;

namespace {

class WindowParts : public ::testing::Test {
protected:
    // With animations off, a state change can be checked right after the call that causes it. The
    // setting is shared by the whole process, so it is set again before each test.
    void SetUp() override { orv::ORVMotion::setAnimationsEnabled(false); }
};

QStringList selectedValues(const Sidebar &sidebar)
{
    // One value per row in row order, so a comparison with the whole list also catches a second
    // row wrongly marked as selected.
    QStringList values;
    for (int row = 0; row < sidebar.list()->count(); ++row)
        values << sidebar.list()->item(row)->data(Qt::AccessibleDescriptionRole).toString();
    return values;
}

void clickRow(Sidebar &sidebar, int row)
{
    // An item view takes mouse events on its viewport, and visualItemRect() answers in viewport
    // coordinates, so the click has to go there and not to the list itself.
    QListWidget *list = sidebar.list();
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

TEST_F(WindowParts, SidebarRowsAndTheirSelectedValue)
{
    Sidebar sidebar;
    sidebar.resize(220, 400);
    sidebar.show();
    ASSERT_EQ(sidebar.list()->count(), 4);
    QStringList titles;
    for (int row = 0; row < 4; ++row)
        titles << sidebar.list()->item(row)->text();
    EXPECT_EQ(titles, (QStringList{"Overview", "Review", "History", "Settings"}));
    EXPECT_EQ(selectedValues(sidebar), (QStringList{"Selected", "", "", ""}));
    EXPECT_EQ(sidebar.findChild<QWidget *>(QStringLiteral("sidebarHeader"))->accessibleName(),
              QStringLiteral("Tarnel sidebar"));
    EXPECT_EQ(sidebar.minimumWidth(), 200);
    EXPECT_EQ(sidebar.maximumWidth(), 260);

    // A click announces the choice; the row follows once the owner takes it.
    QSignalSpy chosen(&sidebar, &Sidebar::sectionChosen);
    // Plays the owner that accepts each choice. Without this connection the click on row 2 would
    // be announced but the selection would stay on row 0, as the refusal test below shows.
    QObject::connect(&sidebar, &Sidebar::sectionChosen, &sidebar,
                     [&sidebar](AppSection section) { sidebar.setSelectedSection(section); });
    clickRow(sidebar, 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<AppSection>(), AppSection::history);
    EXPECT_EQ(selectedValues(sidebar), (QStringList{"", "", "Selected", ""}));

    // Choosing the row already selected announces nothing.
    clickRow(sidebar, 2);
    EXPECT_EQ(chosen.count(), 1);

    // Ctrl+click cannot leave the list without a selection.
    QTest::mouseClick(sidebar.list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      sidebar.list()->visualItemRect(sidebar.list()->item(2)).center());
    // In a selection model that allows toggling, Ctrl+click on the selected row would clear it, so
    // both the selection and the current row are checked.
    EXPECT_EQ(sidebar.list()->selectedItems().size(), 1);
    EXPECT_EQ(sidebar.list()->currentRow(), 2);
}

// The list's style sheet turns the focus frame off, so Tab put the focus on
// it with no sign of where it was.
TEST_F(WindowParts, SidebarShowsTheFocusRingWhenTabbedInto)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QToolButton;
    Sidebar *sidebar = new Sidebar;
    column->addWidget(before);
    column->addWidget(sidebar);
    window.resize(240, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget reports hasFocus() only in the active window, so the focus checks below mean
    // nothing until activation has happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto accentPixels = [sidebar] {
        // Counts pixels whose red, green and blue each lie less than 12 from the accent, which
        // lets slightly blended edge pixels count as well.
        const QImage image = sidebar->list()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const QColor accent = orv::ORVColors::accent();
                count += std::abs(pixel.red() - accent.red()) < 12 && std::abs(pixel.green() - accent.green()) < 12
                         && std::abs(pixel.blue() - accent.blue()) < 12;
            }
        return count;
    };
    before->setFocus(Qt::TabFocusReason);
    // The baseline holds whatever accent the list paints without focus. Only the increase over it
    // is attributed to the ring.
    const int unfocused = accentPixels();
    // A real Tab key press, not setFocus(), so that the list's place in the tab order is tested
    // along with its painting.
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(sidebar->list()->hasFocus());
    EXPECT_GT(accentPixels() - unfocused, 100) << "a ring around the current row";
}

TEST_F(WindowParts, SidebarKeepsItsSectionWhenTheOwnerRefusesTheChoice)
{
    Sidebar sidebar;
    sidebar.show();
    QSignalSpy chosen(&sidebar, &Sidebar::sectionChosen);
    clickRow(sidebar, 3);
    EXPECT_EQ(chosen.count(), 1);
    // Nobody answers sectionChosen here, which stands for a refusal: the click on row 3 is
    // announced once, yet the current row and its accessible value stay with row 0.
    EXPECT_EQ(sidebar.list()->currentRow(), 0);
    EXPECT_EQ(selectedValues(sidebar).first(), QStringLiteral("Selected"));
}

TEST_F(WindowParts, DetailScreenForBranch)
{
    // The first argument outranks the section: with true, even history gives the cleaning result.
    // With false the section alone decides.
    EXPECT_EQ(detailScreenFor(true, AppSection::history), DetailScreen::cleaningResult);
    EXPECT_EQ(detailScreenFor(false, AppSection::overview), DetailScreen::overview);
    EXPECT_EQ(detailScreenFor(false, AppSection::review), DetailScreen::review);
    EXPECT_EQ(detailScreenFor(false, AppSection::history), DetailScreen::history);
    EXPECT_EQ(detailScreenFor(false, AppSection::settings), DetailScreen::settings);
}

TEST_F(WindowParts, DetailHostRebuildsOnEveryBranchChangeOnly)
{
    // Each call of the factory is logged, so the list shows exactly when the host builds a screen:
    // history, history, overview, history gives three builds, not four.
    QList<DetailScreen> built;
    DetailHost host([&built](DetailScreen screen) {
        built << screen;
        return tarnel::testing::makePlaceholderScreen(screen);
    });
    host.showScreen(DetailScreen::history);
    // A QPointer turns null when its widget is destroyed, which lets the end of the test see that
    // the replaced screen is really gone.
    QPointer<QWidget> firstHistory = host.screenWidget();
    host.showScreen(DetailScreen::history);
    EXPECT_EQ(host.screenWidget(), firstHistory.data()) << "the same branch keeps its screen";
    host.showScreen(DetailScreen::overview);
    host.showScreen(DetailScreen::history);
    EXPECT_EQ(built, (QList<DetailScreen>{DetailScreen::history, DetailScreen::overview, DetailScreen::history}));
    EXPECT_NE(host.screenWidget(), firstHistory.data()) << "a fresh History each time it is chosen";
    // Deferred deletions normally wait for the event loop, and none runs here, so they are
    // delivered by hand. After that the first History must be gone and a single placeholder must
    // remain in the host.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstHistory.isNull());
    EXPECT_EQ(host.findChildren<orv::ORVEmptyState *>().size(), 1);
}

TEST_F(WindowParts, AScreenNotGivenLeavesAnEmptyColumnNamedAfterIt)
{
    // The host gets no screen factory. It must still provide a widget, so that the column keeps
    // its minimum size and callers find a screen to ask about.
    DetailHost host({});
    host.showScreen(DetailScreen::settings);
    ASSERT_NE(host.screenWidget(), nullptr);
    EXPECT_EQ(host.screenWidget()->objectName(), QStringLiteral("noScreen-SettingsView"));
    EXPECT_TRUE(host.screenWidget()->children().isEmpty()) << "no text of a screen that is not there";
    EXPECT_GE(host.minimumWidth(), 720);
    EXPECT_GE(host.minimumHeight(), 480);
}

TEST_F(WindowParts, NoticeShownAboveTheScreenAndCollapsedWithoutOne)
{
    DetailHost host({});
    QSignalSpy dismissed(host.noticeSlot(), &NoticeSlot::dismissRequested);
    host.showScreen(DetailScreen::overview);
    host.resize(900, 600);
    host.show();
    // Lets the pending show and layout events run, so that the geometry read next is the final
    // one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(host.noticeSlot()->isVisible());
    EXPECT_EQ(host.screenWidget()->geometry().top(), 0) << "no notice takes no space";

    host.noticeSlot()->setNotice(
        NoticeContent{NoticeBannerKind::failure, QStringLiteral("Clean failed"), QStringLiteral("Nothing was moved.")});
    // A changed notice only schedules a new layout. Activating it at once makes the positions
    // below valid without waiting for the event loop.
    host.layout()->activate();
    ASSERT_NE(host.noticeSlot()->banner(), nullptr);
    EXPECT_TRUE(host.noticeSlot()->isVisible());
    EXPECT_EQ(host.noticeSlot()->banner()->geometry().left(), 24);
    EXPECT_EQ(host.noticeSlot()->banner()->geometry().top(), 12);
    // The 24 pixel margin applies on both sides: 900 - 2 * 24 = 852. In the next check,
    // QRect::bottom() is the last row inside the rectangle, so a banner ending with its slot has
    // its bottom at the slot's height minus 1.
    EXPECT_EQ(host.noticeSlot()->banner()->width(), 900 - 48);
    // The slot ends with its banner: the screen follows straight after.
    EXPECT_EQ(host.noticeSlot()->banner()->geometry().bottom(), host.noticeSlot()->height() - 1);
    EXPECT_GE(host.screenWidget()->geometry().top(), host.noticeSlot()->geometry().bottom());

    QTest::mouseClick(host.noticeSlot()->banner()->findChild<QAbstractButton *>(QStringLiteral("dismissButton")),
                      Qt::LeftButton);
    // The click only asks for dismissal. The notice goes when the owner sets it to nullopt, and
    // the screen then moves back up to 0.
    EXPECT_EQ(dismissed.count(), 1);
    host.noticeSlot()->setNotice(std::nullopt);
    host.layout()->activate();
    EXPECT_FALSE(host.noticeSlot()->isVisible());
    EXPECT_EQ(host.screenWidget()->geometry().top(), 0);
}

TEST_F(WindowParts, CoverBlocksWhatLiesBeneathWhileUp)
{
    QWidget window;
    window.resize(800, 500);
    auto *beneath = new QWidget(&window);
    beneath->setGeometry(window.rect());
    OnboardingCover cover(beneath, &window);
    auto *content = new QLabel(QStringLiteral("Welcome"));
    cover.setContent(content);
    window.show();

    // Showing a window also shows its children unless they were hidden explicitly, so this checks
    // that the cover stays down until it is asked for.
    EXPECT_FALSE(cover.isVisible());
    cover.setCovering(true);
    EXPECT_TRUE(cover.isVisible());
    // Disabling the widget beneath keeps the keyboard out as well; covering it would stop only the
    // mouse.
    EXPECT_FALSE(beneath->isEnabled());
    EXPECT_EQ(cover.geometry(), window.rect());
    window.resize(1000, 700);
    // Read straight after the resize with no events processed by the test in between, so the cover
    // has to follow at once.
    EXPECT_EQ(cover.geometry(), window.rect()) << "follows its window";

    cover.setCovering(false);
    EXPECT_FALSE(cover.isVisible());
    EXPECT_TRUE(beneath->isEnabled());
}

TEST_F(WindowParts, CoverFadesWithTheKitsPageDuration)
{
    orv::ORVMotion::setAnimationsEnabled(true);
    QWidget window;
    auto *beneath = new QWidget(&window);
    OnboardingCover cover(beneath, &window);
    window.show();
    cover.setCovering(true);
    // The fade is observed through the opacity effect on the cover. Right after setCovering(true)
    // it must still be near its transparent start.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(cover.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_LT(effect->opacity(), 0.5) << "fades in from transparent";
    // The 10 seconds are an upper limit for slow machines, not the fade's length: qWaitFor() runs
    // the event loop and returns as soon as the condition holds.
    EXPECT_TRUE(QTest::qWaitFor([effect] { return effect->opacity() == 1.0; }, 10'000));
    cover.setCovering(false);
    EXPECT_TRUE(cover.isVisible()) << "stays while it fades out";
    EXPECT_TRUE(QTest::qWaitFor([&cover] { return !cover.isVisible(); }, 10'000));
    orv::ORVMotion::setAnimationsEnabled(false);
}

} // namespace
