#pragma once

// The product's constants and its registration with the UI kit. Its mark
// is painted below the screens that show it (widgets/appmark.h).

#include "widgets/appmark.h"

#include <QLatin1StringView>
#include <QString>

namespace tarnel {

struct TarnelProduct {
    TarnelProduct() = delete;
    static constexpr QLatin1StringView slug{"tarnel"};
    static constexpr QLatin1StringView displayName{"Tarnel"};
    // The desktop entry and AppStream component are named after it
    // (packaging/), so it must change with them.
    static constexpr QLatin1StringView desktopEntryId{"example.orv.tarnel"};
    static constexpr quint32 accentHex = 0x5E7A9C;
    static constexpr quint32 secondaryAccentHex = appMarkLightHex;
    static constexpr int defaultWindowWidth = 1180;
    static constexpr int defaultWindowHeight = 760;
};

// Sets the mark as the application's icon, then registers the
// brand pack (slug, name, both accents, no illustration, the origin note, no
// tagline), which takes that icon. Runs once, before any window.
void registerBrandPack();

} // namespace tarnel
