#include "kits/ui/brandpack.h"
#include "kits/ui/tokens.h"
#include "support/colordistance.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

QImage grabbed(QWidget *widget)
{
    QCoreApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels that keyboard focus changes into something plainly unlike the
// accent: a ring the eye finds on an accent fill. The accent's own ring
// there changes next to nothing.
int focusPixelsUnlikeTheAccent(QPushButton *button)
{
    button->clearFocus();
    const QImage without = grabbed(button);
    button->setFocus(Qt::TabFocusReason);
    const QImage with = grabbed(button);
    const QColor accent = orv::ORVColors::accent();
    int count = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QColor now = with.pixelColor(x, y);
            if (colorDistance(now, without.pixelColor(x, y)) > 60 && colorDistance(now, accent) > 60)
                ++count;
        }
    }
    return count;
}

} // namespace

// The ring of an accent-filled button was the accent itself: on the fill it
// all but vanished.
TEST(MainActionButton, KeyboardFocusShowsARingThatStandsOutOnTheAccentFill)
{
    // The application's brand: the focus ring's accent is the fill's.
    const orv::ORVBrandPack before = orv::ORVBrandPack::current();
    orv::ORVBrandPack brand = before;
    brand.accent = AppTheme::accent();
    orv::ORVBrandPack::registerPack(brand);
    const auto restore = qScopeGuard([&before] { orv::ORVBrandPack::registerPack(before); });

    QWidget window;
    auto *row = new QHBoxLayout(&window);
    QPushButton *move = mainActionButton(QStringLiteral("Move to Trash"), QStringLiteral("move"), ButtonLook::padded);
    QPushButton *select = borderedButton(QStringLiteral("Select Safe"), QStringLiteral("select"), ButtonLook::padded);
    row->addWidget(select);
    row->addWidget(move);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus rings show once the keyboard moves the focus.
    QTest::keyClick(&window, Qt::Key_Tab);

    const int ring = focusPixelsUnlikeTheAccent(move);
    // About the perimeter of the button, two pixels wide.
    EXPECT_GE(ring, move->width() + move->height()) << "at " << move->size().width() << "x" << move->height();
    const QImage focused = grabbed(move);
    EXPECT_LE(colorDistance(focused.pixelColor(move->width() / 2, 3), QColor(Qt::white)), 60)
        << "the ring is in the title's colour";
    EXPECT_LE(
        colorDistance(grabbed(move).pixelColor(move->width() / 2, move->height() / 2 - 6), orv::ORVColors::accent()),
        60)
        << "inside the ring the fill is the accent";

    // Beside it the bordered button keeps the accent ring on its plain fill:
    // the same shape and height, filled or not.
    EXPECT_EQ(select->sizeHint().height(), move->sizeHint().height());
    move->setEnabled(false);
    EXPECT_NE(move->palette().color(QPalette::Disabled, QPalette::Button), orv::ORVColors::accent())
        << "a disabled main action never reads as live";
}

// "Move selected in this artefact type to Trash" beside the detail panel: the
// title shortens rather than being cut off, and reads whole as a tool tip.
TEST(MainActionButton, AnElidingTitleShortensToItsRoomAndShowsWholeAsAToolTip)
{
    const QString title = QStringLiteral("Move selected in this artefact type to Trash");
    QPushButton *move = mainActionButton(title, QStringLiteral("move"), ButtonLook::padded);
    std::unique_ptr<QPushButton> owner(move);
    const int whole = move->minimumSizeHint().expandedTo(move->minimumSize()).width();
    setTitleElides(move, true);
    EXPECT_LT(move->minimumSizeHint().width(), whole / 3) << "it may be far narrower than its title";
    EXPECT_EQ(move->minimumWidth(), 0);
    move->resize(move->sizeHint());
    move->show();
    EXPECT_TRUE(move->toolTip().isEmpty()) << "whole titles need no tool tip";
    EXPECT_EQ(move->text(), title);
    move->resize(whole / 2, move->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(move->toolTip(), title);
    EXPECT_EQ(move->accessibleName(), title);
    setButtonTitle(move, QStringLiteral("Move"));
    EXPECT_TRUE(move->toolTip().isEmpty()) << "a new title that fits drops the tip";
    setTitleElides(move, false);
    EXPECT_GE(move->minimumWidth(), move->sizeHint().width()) << "whole again: never narrower than its title";
}

// The one padded look, of a main action and of a bordered button alike:
// the title in the subheadline font, kept buttonTitlePadding clear of the
// chrome on every side, "&" shown as itself, and room kept for a new title.
TEST(MainActionButton, ThePaddedLookKeepsItsRoomAroundTheTitleInTheSubheadlineFont)
{
    const QString title = QStringLiteral("Save & Scan");
    std::unique_ptr<QPushButton> main(mainActionButton(title, QStringLiteral("main"), ButtonLook::padded));
    std::unique_ptr<QPushButton> bordered(borderedButton(title, QStringLiteral("bordered"), ButtonLook::padded));
    const QSize padding(2 * AppLayout::buttonTitlePaddingX, 2 * AppLayout::buttonTitlePaddingY);
    for (QPushButton *button : {main.get(), bordered.get()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->text(), QStringLiteral("Save && Scan"));
        EXPECT_EQ(button->accessibleName(), title);
        EXPECT_EQ(button->font().pixelSize(), AppTheme::subheadlineFont().pixelSize());
        EXPECT_EQ(button->font().weight(), QFont::DemiBold);
        EXPECT_EQ(button->minimumSize(), button->sizeHint() + padding);
        EXPECT_GE(button->minimumWidth(),
                  button->fontMetrics().horizontalAdvance(title) + 2 * AppLayout::buttonTitlePaddingX);

        const int before = button->minimumWidth();
        setButtonTitle(button, QStringLiteral("Save & Scan Every Folder"));
        EXPECT_GT(button->minimumWidth(), before) << "a longer title keeps its padding";
        EXPECT_EQ(button->minimumSize(), button->sizeHint() + padding);
    }
    EXPECT_EQ(main->palette().color(QPalette::Active, QPalette::Button), AppTheme::accent());
    EXPECT_EQ(bordered->palette().color(QPalette::Active, QPalette::Button), AppTheme::cardFill());
    EXPECT_EQ(main->minimumSize(), bordered->minimumSize()) << "the main action is the bordered button's twin";
}
