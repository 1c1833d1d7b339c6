#pragma once

// The product's constants and its registration with the UI kit. There is no
// product icon: the window icon and the sidebar header draw an accent-filled
// rounded square.

#include <QIcon>
#include <QLatin1StringView>
#include <QRectF>
#include <QString>

class QPainter;

namespace tarnel {

struct TarnelProduct {
    TarnelProduct() = delete;
    static constexpr QLatin1StringView slug{"tarnel"};
    static constexpr QLatin1StringView displayName{"Tarnel"};
    static constexpr quint32 accentHex = 0x5E7A9C;
    static constexpr quint32 secondaryAccentHex = 0xD6A642;
    static constexpr int defaultWindowWidth = 1180;
    static constexpr int defaultWindowHeight = 760;

    // One paragraph on where the name comes from; the About window shows it.
    static QString originNote();
};

// The rounded square in the accent colour, corner radius in proportion.
void paintAccentSquare(QPainter &painter, const QRectF &rect, qreal radius);
QIcon accentSquareIcon();

// Sets the accent square as the application's icon, then registers the
// brand pack (slug, name, both accents, no illustration, the origin note, no
// tagline), which takes that icon. Runs once, before any window.
void registerBrandPack();

} // namespace tarnel
