#pragma once

// The application's own theme: every screen draws with these colours, fonts
// and the window gradient and builds none of its own. Neutral colours pass
// the UI kit's palette through; the text fonts are the kit's Inter family at
// fixed pixel sizes.

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>
#include <QString>

#include <optional>

namespace tarnel {

enum class SafetyLevel;

struct AppTheme {
    AppTheme() = delete;

    static QColor background();
    static QColor panel();
    static QColor panel2();
    static QColor panel3();
    static QColor white5();
    static QColor white7();
    static QColor white12();
    static QColor textPrimary();
    static QColor textSecondary();
    static QColor textTertiary();
    // The named colour "AccentColor" of the application's resources.
    static QColor accent();
    static QColor safe();
    static QColor costly();
    static QColor review();
    static QColor protectedColor(); // `protected` is a C++ keyword

    // The colour that stands for a safety level everywhere in the application.
    static QColor color(SafetyLevel level);

    static QFont largeTitleFont();
    static QFont titleFont();
    static QFont headlineFont();
    static QFont subheadlineFont();
    static QFont bodyFont();
    static QFont captionFont();
    static QFont labelFont();
    static QFont monoFont();

    static constexpr QRgb gradientTop = 0xFF101216;
    static constexpr QRgb gradientBottom = 0xFF0B0C0E;

    // Top centre to bottom centre of `area`, #101216 to #0B0C0E; a new value
    // on every call.
    static QLinearGradient backgroundGradient(const QRectF &area);
};

// The dark palette of the application's windows (on the Fusion style), with
// the accent as its highlight.
QPalette darkPalette();

// A colour from the application's named colour resources (":/tarnel/colors/"),
// each a file holding one "#RRGGBB"; nothing when the name is unknown or the
// file does not hold a colour.
std::optional<QColor> namedColor(const QString &name);

} // namespace tarnel
