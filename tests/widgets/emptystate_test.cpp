#include "widgets/emptystate.h"

#include "widgets/apptheme.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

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
        QWidget page;
        page.resize(width, 420);
        const EmptyStateScale scale = EmptyStateScale::page;
        QLabel *symbol = emptyStateSymbol(QStringLiteral("arrow.down.circle"), scale);
        QLabel *message = emptyStateMessage(longMessage, scale, 460);
        fillEmptyState(&page, scale,
                       {.symbol = symbol,
                        .title = emptyStateTitle(QStringLiteral("No supported downloads"), scale),
                        .message = message});
        page.show();
        page.layout()->activate();

        EXPECT_LE(message->width(), 460);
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
// alike on every screen and the scales stay apart.
TEST(EmptyState, EachScaleDrawsItsSymbolAtItsOwnSide)
{
    int smaller = 0;
    for (const EmptyStateScale scale :
         {EmptyStateScale::placeholder, EmptyStateScale::panel, EmptyStateScale::page, EmptyStateScale::screen}) {
        const int side = emptyStateSymbolSide(scale);
        SCOPED_TRACE(side);
        EXPECT_GT(side, smaller) << "larger than the symbol of the scale below";
        smaller = side;
        std::unique_ptr<QLabel> symbol(emptyStateSymbol(QStringLiteral("folder"), scale));
        EXPECT_EQ(symbol->sizeHint(), QSize(side, side));
    }
}
