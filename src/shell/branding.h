#pragma once

// The product's constants, its mark and its registration with the UI kit.
// The mark is painted (no image file): a tarn, snow-capped peaks above the
// still lake at their foot, the light on the water in the secondary accent,
// on a rounded square in the accent.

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
    // The desktop entry and AppStream component are named after it
    // (packaging/), so it must change with them.
    static constexpr QLatin1StringView desktopEntryId{"example.orv.tarnel"};
    static constexpr quint32 accentHex = 0x5E7A9C;
    static constexpr quint32 secondaryAccentHex = 0xD6A642;
    static constexpr int defaultWindowWidth = 1180;
    static constexpr int defaultWindowHeight = 760;
};

// The product's mark in rect, its square's corner radius in proportion.
void paintAppMark(QPainter &painter, const QRectF &rect, qreal radius);
// The mark at the sizes a window icon is asked for.
QIcon appMarkIcon();
// The running application's icon (the window icon), or the mark when none
// is set: what the sidebar header and the welcome step show.
QIcon applicationIcon();

// Sets the mark as the application's icon, then registers the
// brand pack (slug, name, both accents, no illustration, the origin note, no
// tagline), which takes that icon. Runs once, before any window.
void registerBrandPack();

} // namespace tarnel
