// What the treemap's segments really draw: their texts are caught at the
// paint engine, so a label cut with an ellipsis shows here as it would on
// screen.

#include "base/formatting.h"
#include "overviewfixtures.h"
#include "screens/overview/overviewview.h"
#include "screens/overview/repositorytreemapview.h"
#include "screens/support/paintedtexts.h"
#include "screens/support/screenharness.h"
#include "widgets/apptheme.h"
#include "widgets/fittedtext.h"
#include "window/windowscreens.h"

#include <QCoreApplication>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

QStringList drawnTexts(QWidget *widget)
{
    QStringList texts;
    for (const PaintedText &painted : paintedTexts(widget))
        texts.append(painted.text);
    return texts;
}

} // namespace

TEST(TreemapSegmentLabels, ASegmentDrawsItsSizeWholeOrNotAtAllAtEveryWidth)
{
    // Every width from none to roomy: below 75 % of the full size the byte
    // text once fitted at 70 % but was drawn at 75 % and cut ("5 …").
    for (const bool largeByteFont : {false, true}) {
        TreemapSliceSegment slice;
        slice.level = SafetyLevel::safe;
        slice.bytes = 5'370'000'000;
        slice.largeByteFont = largeByteFont;
        slice.showsClassName = true;
        const QString bytes = formatBytes(slice.bytes);
        RepositoryTreemapSegment segment(slice);
        int widthsWithBytes = 0;
        for (int width = 4; width <= 160; ++width) {
            SCOPED_TRACE(::testing::Message() << "large " << largeByteFont << " width " << width);
            segment.resize(width, 60);
            const QStringList texts = drawnTexts(&segment);
            for (const QString &text : texts) {
                EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
                EXPECT_TRUE(text == bytes || text == QStringLiteral("Rebuildable")) << text.toStdString();
            }
            widthsWithBytes += texts.contains(bytes);
        }
        // The sweep reached both sides: too narrow for any text, wide enough for it.
        EXPECT_GT(widthsWithBytes, 0);
        EXPECT_LT(widthsWithBytes, 160 - 4 + 1);
    }
}

// A size text that just fits its segment is drawn whole: the same pixels as
// with room to spare. A rectangle narrower than the room the fit measured
// cuts the last letter.
TEST(TreemapSegmentLabels, ASizeThatJustFitsIsDrawnWhole)
{
    for (const bool largeByteFont : {false, true}) {
        for (const qint64 bytes : {qint64(5'370'000'000), qint64(999), qint64(12'345'678), qint64(1'000'000'000'000)}) {
            TreemapSliceSegment slice;
            slice.level = SafetyLevel::safe;
            slice.bytes = bytes;
            slice.largeByteFont = largeByteFont;
            const QFont font = largeByteFont ? AppTheme::subheadlineFont() : AppTheme::labelFont();
            const int tight = int(textAdvance(font, formatBytes(bytes)) + 2 * slice.horizontalPadding);
            const auto rendered = [&](int width) {
                RepositoryTreemapSegment segment(slice);
                segment.resize(width, 40);
                QImage image(segment.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::black);
                segment.render(&image);
                return image.copy(0, 0, tight, 40);
            };
            EXPECT_EQ(rendered(tight), rendered(tight + 40)) << "large " << largeByteFont << ", " << bytes << " bytes";
        }
    }
}
