/*
 * Turns a symbol name into pixels: a static table maps the name to an SVG resource, which is
 * rendered at device resolution and tinted in one colour. Direct painting draws that image, and
 * the icon engine paints through the same path, keeping finished pixmaps by size and mode. Callers
 * give sizes in points while images are made in device pixels, so the moment at which an image's
 * ratio is set matters in each step.
 */
#include "platform/symbols/symbols.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace tarnel::platform {

namespace {

constexpr SymbolEntry kTable[] = {
#include "symboltable.inc"
};

// Scans the table in order and compares case-sensitively; of two rows with the same name the first
// wins.
const SymbolEntry *findEntry(QStringView name)
{
    const auto it = std::find_if(std::begin(kTable), std::end(kTable),
                                 [name](const SymbolEntry &entry) { return name == QLatin1StringView(entry.name); });
    return it == std::end(kTable) ? nullptr : it;
}

} // namespace

std::span<const SymbolEntry> symbolTable()
{
    return kTable;
}

QString symbolResourcePath(QStringView name)
{
    const SymbolEntry *entry = findEntry(name);
    if (!entry)
        return {};
    return QStringLiteral(":/tarnel/symbols/") + QLatin1StringView(entry->iconName) + QStringLiteral(".svg");
}

bool hasSymbol(QStringView name)
{
    return findEntry(name) != nullptr;
}

QImage renderSymbol(QStringView name, const QColor &color, QSize logicalSize, qreal devicePixelRatio)
{
    const QString path = symbolResourcePath(name);
    if (path.isEmpty() || logicalSize.isEmpty() || devicePixelRatio <= 0)
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};

    // Rounded up so that no part of a pixel is cut off: 15 points at ratio 1.5 are 22.5, which
    // gives 23 pixels.
    const QSize pixels(qCeil(logicalSize.width() * devicePixelRatio), qCeil(logicalSize.height() * devicePixelRatio));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // Keep the icon's aspect ratio inside the requested box.
    QSizeF fitted = renderer.viewBoxF().size();
    if (fitted.isEmpty())
        fitted = QSizeF(1, 1);
    // A 24 by 12 view box in 48 by 48 pixels becomes 48 by 24, placed 12 pixels down.
    fitted.scale(QSizeF(pixels), Qt::KeepAspectRatio);
    const QRectF target(QPointF((pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2),
                        fitted);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    // The icons are drawn in currentColor (black); SourceIn keeps their coverage
    // and replaces the colour, alpha included.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();

    // Set only after painting: the target above is in pixels, and a ratio set earlier would make
    // the painter scale it again.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void paintSymbol(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color)
{
    if (!hasSymbol(name) || rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A side under half a point rounds to zero, which renderSymbol refuses, so each side is at
    // least one point.
    const QImage image = renderSymbol(name, color, rect.size().toSize().expandedTo(QSize(1, 1)), ratio);
    if (image.isNull())
        return;
    // Rounding can make the image slightly larger or smaller than rect; drawn at its own size
    // around the centre, it is not stretched to fit.
    const QSizeF logical = QSizeF(image.size()) / ratio;
    painter.drawImage(QRectF(rect.center() - QPointF(logical.width() / 2, logical.height() / 2), logical), image);
}

namespace {

class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color, QSize iconSize, QRect glyphRect)
        : m_name(std::move(name))
        , m_color(std::move(color))
        , m_iconSize(iconSize)
        , m_glyphRect(glyphRect)
    {
    }

    // The copy starts with an empty cache.
    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_color, m_iconSize, m_glyphRect); }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return m_iconSize.scaled(size, Qt::KeepAspectRatio);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = pixmap(QSize(qCeil(rect.width() * ratio), qCeil(rect.height() * ratio)), mode, state);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), image);
    }

    // `size` is in device pixels: QIcon asks for the points it shows times
    // the ratio of the device it shows them on.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The mode fills the low two bits, the height starts at bit 2 and the width at bit 32. The
        // state is left out because the glyph looks the same on and off.
        const quint64 key = (quint64(size.width()) << 32) | (quint64(size.height()) << 2) | quint64(mode);
        if (const auto found = m_made.constFind(key); found != m_made.constEnd())
            return *found;
        // Bounds the cache: with nine pixmaps held, the next new size or mode drops them all.
        if (m_made.size() > 8)
            m_made.clear();
        return *m_made.insert(key, made(size, mode, state));
    }

private:
    QPixmap made(const QSize &size, QIcon::Mode mode, QIcon::State state) const
    {
        if (size.isEmpty() || m_iconSize.isEmpty())
            return {};
        // For a 20 by 20 icon in 40 by 30 pixels the scale is min(2, 1.5) = 1.5; the room is then
        // about 26.7 by 20 points and the icon moves 3.3 points right.
        const qreal scale = std::min(qreal(size.width()) / m_iconSize.width(),
                                     qreal(size.height()) / m_iconSize.height());
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The ratio is the image's before anything is painted into it, so
        // the glyph is drawn in points, whole, at any ratio.
        image.setDevicePixelRatio(scale);
        const QSizeF room = QSizeF(size) / scale;
        const QPointF centring((room.width() - m_iconSize.width()) / 2, (room.height() - m_iconSize.height()) / 2);
        {
            QPainter painter(&image);
            paintSymbol(painter, QRectF(m_glyphRect).translated(centring), m_name, m_color);
        }
        // Back to 1 because the result is measured in device pixels; paint() sets the ratio on its
        // own copy.
        image.setDevicePixelRatio(1.0);
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        if (mode != QIcon::Disabled)
            return pixmap;
        // The style's disabled look, which QIcon gives icons made of pixmaps.
        return QIcon(pixmap).pixmap(size, 1.0, mode, state);
    }

    QString m_name;
    QColor m_color;
    QSize m_iconSize;
    QRect m_glyphRect;
    QHash<quint64, QPixmap> m_made;
};

} // namespace

QIcon symbolIcon(QStringView name, const QColor &color, QSize iconSize, const QRect &glyphRect)
{
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(name.toString(), color, iconSize, glyphRect));
}

QIcon symbolIcon(QStringView name, const QColor &color, int side)
{
    return symbolIcon(name, color, QSize(side, side), QRect(0, 0, side, side));
}

} // namespace tarnel::platform
