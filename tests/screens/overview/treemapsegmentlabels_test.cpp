// What the treemap's segments really draw: their texts are caught at the
// paint engine, so a label cut with an ellipsis shows here as it would on
// screen.

#include "base/formatting.h"
#include "overviewfixtures.h"
#include "screens/overview/overviewview.h"
#include "screens/overview/repositorytreemapview.h"
#include "screens/support/screenharness.h"
#include "widgets/apptheme.h"
#include "widgets/fittedtext.h"
#include "window/windowscreens.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnel;
using namespace tarnel::testing;

namespace {

// Keeps the text of every drawText and nothing else.
class TextCatchingEngine final : public QPaintEngine {
public:
    TextCatchingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
};

class TextCatchingDevice final : public QPaintDevice {
public:
    explicit TextCatchingDevice(QSize size) : m_size(size) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    QStringList texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    mutable TextCatchingEngine m_engine;
};

QStringList drawnTexts(QWidget *widget)
{
    TextCatchingDevice device(widget->size());
    widget->render(&device);
    return device.texts();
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
