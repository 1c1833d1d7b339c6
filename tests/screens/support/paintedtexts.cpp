/*
 * Catches the texts that a paint routine or a widget draws, instead of its pixels. Each
 * paintedTexts() call makes a device of its own; the painter asks that device for its size,
 * resolution and engine, and sends its drawing there. The engine appends an entry for each text
 * item and ignores paths, polygons and pixmaps. The list is copied out once painting is over.
 */
#include "screens/support/paintedtexts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <climits>

namespace tarnel::testing {

namespace {

// Keeps every text drawn, where the painter's transformation puts it, and
// draws nothing.
class TextCatchingEngine final : public QPaintEngine {
public:
    TextCatchingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &baseline, const QTextItem &item) override
    {
        // The point handed over lies on the baseline, so the top is one ascent above it: baseline
        // y 20, ascent 12 and descent 4 give a rect from y 8 to y 24.
        const QRectF rect(baseline.x(), baseline.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts.append({item.text(), state->transform().mapRect(rect)});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<PaintedText> texts;
};

class TextCatchingDevice final : public QPaintDevice {
public:
    explicit TextCatchingDevice(QSize size) : m_size(size) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<PaintedText> texts() const { return m_engine.texts; }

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
    // Mutable because paintEngine() is const, yet painting through the engine it returns adds to
    // the list.
    mutable TextCatchingEngine m_engine;
};

} // namespace

QList<PaintedText> paintedTexts(QSize size, const std::function<void(QPainter &)> &paint)
{
    TextCatchingDevice device(size);
    {
        // The inner scope ends the painter before the device is read and destroyed.
        QPainter painter(&device);
        paint(painter);
    }
    return device.texts();
}

QList<PaintedText> paintedTexts(QWidget *widget)
{
    TextCatchingDevice device(widget->size());
    widget->render(&device);
    return device.texts();
}

} // namespace tarnel::testing
