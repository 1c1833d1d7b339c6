#include "widgets/emptystate.h"

#include "widgets/apptheme.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

using namespace tarnel;

namespace {

const QString longMessage = QStringLiteral(
    "Tarnel found no DEB, RPM, AppImage, Flatpak, Snap, or supported archive files directly inside Downloads.");

} // namespace

// The message wraps at the width it gets, at most its own, and takes the
// height its lines need there: no more, which would leave a gap under it
// and push the state off the middle, and no less, which would cut it off.
// The parts stand in the middle of the room, as far from the top as from
// the bottom.
TEST(EmptyState, TheMessageTakesTheHeightOfItsLinesAndThePartsStandInTheMiddle)
{
    for (const int width : {820, 300}) {
        SCOPED_TRACE(width);
        const EmptyStateScale scale = EmptyStateScale::page;
        EmptyState page(scale,
                        {.symbol = QStringLiteral("arrow.down.circle"),
                         .title = QStringLiteral("No supported downloads"),
                         .message = longMessage},
                        QStringLiteral("state"));
        page.resize(width, 420);
        page.show();
        page.layout()->activate();

        QLabel *symbol = page.symbolLabel();
        QLabel *message = page.messageLabel();
        EXPECT_LE(message->width(), AppLayout::pageStateMessageWidth);
        EXPECT_GT(message->heightForWidth(message->width()), message->fontMetrics().height()) << "it wraps";
        EXPECT_EQ(message->height(), message->heightForWidth(message->width()));
        EXPECT_EQ(symbol->width(), emptyStateSymbolSide(scale));
        const int above = symbol->y();
        const int below = page.height() - message->geometry().bottom() - 1;
        EXPECT_LE(std::abs(above - below), 1) << above << " above, " << below << " below";
    }
}

// Each scale has its own symbol side, largest for a whole screen's state
// and smallest for a one-line placeholder, so states of one scale look
// alike on every screen and the scales stay apart; the symbol's label holds
// its side whole.
TEST(EmptyState, EachScaleDrawsItsSymbolAtItsOwnSide)
{
    // From the most room to the least.
    const EmptyStateScale scales[] = {EmptyStateScale::screen, EmptyStateScale::page, EmptyStateScale::panel,
                                      EmptyStateScale::placeholder};
    int larger = std::numeric_limits<int>::max();
    for (const EmptyStateScale scale : scales) {
        SCOPED_TRACE(int(scale));
        const int side = emptyStateSymbolSide(scale);
        EXPECT_LT(side, larger);
        larger = side;
        EmptyState state(scale, {.symbol = QStringLiteral("folder"), .title = QStringLiteral("Nothing")},
                         QStringLiteral("state"));
        EXPECT_EQ(state.symbolLabel()->sizeHint(), QSize(side, side));
        EXPECT_EQ(state.symbolLabel()->objectName(), QStringLiteral("state-symbol"));
    }
}

// A part left out is not made, so it leaves no gap; a waiting state turns
// an indicator where the symbol would be.
TEST(EmptyState, OnlyThePartsGivenAreMade)
{
    EmptyState titleOnly(EmptyStateScale::placeholder, {.title = QStringLiteral("Select a record")},
                         QStringLiteral("only"));
    EXPECT_NE(titleOnly.symbolLabel(), nullptr);
    EXPECT_EQ(titleOnly.titleLabel()->objectName(), QStringLiteral("only-title"));
    EXPECT_EQ(titleOnly.messageLabel(), nullptr);
    EXPECT_EQ(titleOnly.findChildren<QLabel *>().size(), 2);

    EmptyState waiting(EmptyStateScale::page, {.busy = true, .message = QStringLiteral("Looking…")},
                       QStringLiteral("waiting"));
    EXPECT_EQ(waiting.symbolLabel(), nullptr);
    EXPECT_EQ(waiting.titleLabel(), nullptr);
    EXPECT_NE(waiting.findChild<QWidget *>(QStringLiteral("waiting-indicator")), nullptr);
    EXPECT_EQ(waiting.messageLabel()->text(), QStringLiteral("Looking…"));
}
