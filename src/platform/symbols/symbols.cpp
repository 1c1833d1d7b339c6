#include "platform/symbols/symbols.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace tarnel::platform {

namespace {

constexpr SymbolEntry kTable[] = {
#include "symboltable.inc"
};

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

    const QSize pixels(qCeil(logicalSize.width() * devicePixelRatio), qCeil(logicalSize.height() * devicePixelRatio));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // Keep the icon's aspect ratio inside the requested box.
    QSizeF fitted = renderer.viewBoxF().size();
    if (fitted.isEmpty())
        fitted = QSizeF(1, 1);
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

    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void paintSymbol(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color)
{
    if (!hasSymbol(name) || rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = renderSymbol(name, color, rect.size().toSize().expandedTo(QSize(1, 1)), ratio);
    if (image.isNull())
        return;
    const QSizeF logical = QSizeF(image.size()) / ratio;
    painter.drawImage(QRectF(rect.center() - QPointF(logical.width() / 2, logical.height() / 2), logical), image);
}

} // namespace tarnel::platform
