#pragma once

// The kit's design tokens: the dark palette, spacing, corner radii, line
// widths and motion. Widgets name these tokens, never literals, so a change
// of the look is made here once.

#include <QColor>
#include <QEasingCurve>
#include <QLatin1StringView>
#include <QtGlobal>

#include <array>
#include <utility>

namespace orv {

// Hex rule: red is bits 16-23, green 8-15, blue 0-7; the top byte plays no part.
constexpr QColor colorFromHex(quint32 hex) noexcept
{
    return QColor(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF));
}

// The same colour at an opacity between 0 and 1.
QColor colorFromHex(quint32 hex, qreal alpha);

// A colour at a fraction of its own opacity (the "at opacity 0.85" of the look).
QColor withOpacity(QColor color, qreal opacity);

struct ORVColors {
    ORVColors() = delete;

    static constexpr quint32 backgroundHex = 0x0B0D0E;
    static constexpr quint32 panelHex = 0x121417;
    static constexpr quint32 panel2Hex = 0x181A1D;
    static constexpr quint32 lineHex = 0x2A2520;
    static constexpr quint32 textPrimaryHex = 0xF4EFE6;
    static constexpr quint32 textSecondaryHex = 0x9C9487;
    static constexpr quint32 textTertiaryHex = 0x7A726A;
    static constexpr quint32 warningHex = 0xD6A642;
    static constexpr quint32 successHex = 0x7D8A4D;
    static constexpr quint32 dangerHex = 0xB85C38;
    static constexpr quint32 infoHex = 0x1B6B5E;

    static constexpr QColor background = colorFromHex(backgroundHex);
    static constexpr QColor panel = colorFromHex(panelHex);
    static constexpr QColor panel2 = colorFromHex(panel2Hex);
    static constexpr QColor line = colorFromHex(lineHex);
    // White at 6 %, kept at 16-bit precision so 0.06 is not rounded to 15/255.
    static constexpr QColor overlay{QColor::Rgb, ushort(0.06 * 0xFFFF + 0.5), 0xFFFF, 0xFFFF, 0xFFFF};
    static constexpr QColor textPrimary = colorFromHex(textPrimaryHex);
    static constexpr QColor textSecondary = colorFromHex(textSecondaryHex);
    static constexpr QColor textTertiary = colorFromHex(textTertiaryHex);
    static constexpr QColor warning = colorFromHex(warningHex);
    static constexpr QColor success = colorFromHex(successHex);
    static constexpr QColor danger = colorFromHex(dangerHex);
    static constexpr QColor info = colorFromHex(infoHex);

    // Window-level twins. Qt has one colour type, so they are the same values;
    // the names stay so window-level code reads like the rest of the kit.
    static constexpr QColor backgroundNS = background;
    static constexpr QColor panelNS = panel;
    static constexpr QColor panel2NS = panel2;
    static constexpr QColor lineNS = line;
    static constexpr QColor overlayNS = overlay;
    static constexpr QColor textPrimaryNS = textPrimary;
    static constexpr QColor textSecondaryNS = textSecondary;
    static constexpr QColor textTertiaryNS = textTertiary;
    static constexpr QColor warningNS = warning;
    static constexpr QColor successNS = success;
    static constexpr QColor dangerNS = danger;
    static constexpr QColor infoNS = info;

    // The brand accents are read from the current brand pack on every call,
    // so a registration reaches everything built after it.
    static QColor accent();
    static QColor accentSecondary();
    static QColor accentNS();
    static QColor accentSecondaryNS();

    // The palette by name, in declaration order; overlay and the accents are
    // not part of it.
    static constexpr std::array<std::pair<QLatin1StringView, quint32>, 11> specHexes{{
        {QLatin1StringView("background"), backgroundHex},
        {QLatin1StringView("panel"), panelHex},
        {QLatin1StringView("panel2"), panel2Hex},
        {QLatin1StringView("line"), lineHex},
        {QLatin1StringView("textPrimary"), textPrimaryHex},
        {QLatin1StringView("textSecondary"), textSecondaryHex},
        {QLatin1StringView("textTertiary"), textTertiaryHex},
        {QLatin1StringView("warning"), warningHex},
        {QLatin1StringView("success"), successHex},
        {QLatin1StringView("danger"), dangerHex},
        {QLatin1StringView("info"), infoHex},
    }};
};

// Logical pixels.
struct ORVSpacing {
    ORVSpacing() = delete;
    static constexpr int xxs = 2;
    static constexpr int xs = 4;
    static constexpr int sm = 8;
    static constexpr int md = 12;
    static constexpr int lg = 16;
    static constexpr int xl = 24;
    static constexpr int xxl = 32;
    static constexpr int xxxl = 48;
};

// Logical pixels.
struct ORVRadius {
    ORVRadius() = delete;
    static constexpr qreal sm = 4;
    static constexpr qreal md = 8;
    static constexpr qreal lg = 12;
    static constexpr qreal pill = 999;
};

// Widths of drawn lines, in logical pixels.
struct ORVLineWidth {
    ORVLineWidth() = delete;
    static constexpr qreal hairline = 0.5; // the kit's thin borders and separators
    static constexpr qreal border = 1;     // an outline or inside border: panels, fields, tracks, chart tiles and bars
    static constexpr qreal divider = 1;    // a rule between rows or columns, or along a panel's edge
    static constexpr qreal focusRing = 2;  // around the control the keyboard is on
    static constexpr qreal busyRing = 2;   // the track and arc of a busy indicator
    static constexpr qreal marker = 2;     // a bar of a class's colour along an edge (a treemap slice)
};

struct ORVMotion {
    ORVMotion() = delete;
    static constexpr double quickFade = 0.2; // seconds: hover and press of buttons and cards
    static constexpr double pageFade = 0.36; // seconds
    static constexpr QEasingCurve::Type curve = QEasingCurve::InOutQuad;

    static constexpr int milliseconds(double seconds) { return int(seconds * 1000 + 0.5); }

    // Tests switch transitions off so a state change shows in the next paint.
    static bool animationsEnabled() { return s_animationsEnabled; }
    static void setAnimationsEnabled(bool enabled) { s_animationsEnabled = enabled; }

private:
    static inline bool s_animationsEnabled = true;
};

struct ORVUI {
    ORVUI() = delete;
    static constexpr QLatin1StringView version{"0.1.0"};
};

} // namespace orv
