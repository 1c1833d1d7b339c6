#include "widgets/elidedlabel.h"

#include "kits/ui/fonts.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnel;

// A one-line label is no Tab stop and draws no ring, so it keeps no room
// for one: it cut a name that its width held, one ring's room early on each
// side. Given exactly its hint's width it shows the whole name, edge to
// edge; a label of two lines keeps the room its ring is drawn in.
TEST(ElidedLabel, AOneLineLabelShowsTheWholeNameItsWidthHolds)
{
    const QString name = QStringLiteral("/home/dev/projects/tarnel/build/node_modules");
    ElidedLabel label(name);
    label.setFont(orv::ORVFonts::body(13, QFont::Normal));
    const int advance = int(std::ceil(QFontMetricsF(label.font()).horizontalAdvance(name)));
    EXPECT_EQ(label.sizeHint().width(), advance);
    label.resize(advance, label.sizeHint().height());
    EXPECT_EQ(label.textRect(), label.rect());
    EXPECT_EQ(label.displayedText(), name);
    label.resize(advance - 20, label.sizeHint().height());
    EXPECT_TRUE(label.displayedText().contains(QChar(0x2026)));

    ElidedLabel twoLines(name);
    twoLines.setFont(label.font());
    twoLines.setMaximumLines(2);
    twoLines.resize(advance * 2, twoLines.heightForWidth(advance * 2));
    EXPECT_GT(twoLines.textRect().left(), 0);
    EXPECT_GT(twoLines.sizeHint().width(), advance);
}
