#pragma once

// The application's own theme: every screen draws with these colours, fonts
// and the window gradient and builds none of its own. Neutral colours pass
// the UI kit's palette through; the text fonts are the kit's Inter family at
// fixed pixel sizes.

#include "kits/ui/tokens.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>
#include <QString>

#include <optional>

namespace tarnel {

enum class SafetyLevel : quint8;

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

// Spacing, padding and corner radii of the application's screens, in points,
// named by what they are for. They come from the kit's scale where it has the
// value, so a change of rhythm is made in one place.
struct AppLayout {
    AppLayout() = delete;

    // A screen's content from the edges of its column.
    static constexpr int screenMargin = orv::ORVSpacing::xxl;
    // The same in a narrow window, where the column is the whole width.
    static constexpr int narrowScreenMargin = orv::ORVSpacing::xl;
    // A column's content from its edges, where a screen is split into a
    // list column and a detail.
    static constexpr int columnMargin = orv::ORVSpacing::xl;
    // A sheet's header from the sheet's edges.
    static constexpr int sheetMargin = orv::ORVSpacing::xl;
    // Between the sections of a screen.
    static constexpr int sectionSpacing = orv::ORVSpacing::xl;
    // Inside a glass panel or banner, on every side.
    static constexpr int panelPadding = orv::ORVSpacing::lg;
    // Between the icon, the texts and the actions of a row, and between the
    // parts of a small stack inside a panel.
    static constexpr int rowSpacing = orv::ORVSpacing::md;
    // Between the short lines of a list inside a panel (notes, errors).
    static constexpr int listLineSpacing = orv::ORVSpacing::sm;
    // Between a title and the sentence under it.
    static constexpr int titleSpacing = orv::ORVSpacing::sm;
    // Between the symbol, the title, the message and the actions of an
    // empty or waiting state.
    static constexpr int emptyStateSpacing = orv::ORVSpacing::lg;
    // Between a symbol and the text it leads.
    static constexpr int symbolTextSpacing = orv::ORVSpacing::sm;
    // Between the lines of one column of text.
    static constexpr int textSpacing = orv::ORVSpacing::xs;
    // The corner radius of glass panels, banners and cards.
    static constexpr qreal panelRadius = 16;
    // The least height of a compact bordered button.
    static constexpr int compactButtonHeight = 26;
    // The room a padded button keeps around its title, per side.
    static constexpr int buttonTitlePaddingX = orv::ORVSpacing::sm;
    static constexpr int buttonTitlePaddingY = orv::ORVSpacing::xs;
};

// The dark palette of the application's windows (on the Fusion style), with
// the accent as its highlight.
QPalette darkPalette();

// A colour from the application's named colour resources (":/tarnel/colors/"),
// each a file holding one "#RRGGBB"; nothing when the name is unknown or the
// file does not hold a colour.
std::optional<QColor> namedColor(const QString &name);

} // namespace tarnel
