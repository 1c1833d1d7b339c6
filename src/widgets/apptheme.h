#pragma once

// The application's own theme: every screen draws with these colours, fonts
// and the window gradient and builds none of its own. Colours are named by
// what they are for; neutral ones pass the UI kit's palette through. The text
// fonts are the kit's Inter family at fixed pixel sizes.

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

    // Under the window's gradient, and behind a sheet of its own.
    static QColor windowFill();
    // A glass panel that holds a section: summaries, lists, banners; the
    // sidebar and a detail column.
    static QColor panelFill();
    // A card or control raised on a panel: cards, drawers, chips, the plain
    // fill of a bordered button.
    static QColor cardFill();
    // A row or tile under the pointer.
    static QColor hoverFill();
    // Divider lines between rows, and the faint fill of a pill or a quiet
    // field on a panel (white at 5 %).
    static QColor subtleFill();
    // The 1-pixel line inside the edge of panels, pills and boxes (white at
    // 7 %).
    static QColor hairline();
    // The outline of a chart's tiles and bars (white at 12 %).
    static QColor chartOutline();
    // The edge of a switch's track and a segmented control.
    static QColor controlEdge();
    // An unselected segment of a segmented control under the pointer.
    static QColor segmentHoverFill();

    // What is chosen or highlighted, tinted with the accent at 16 %: a
    // selected row (the clean plan, the history), a filter chip that is on,
    // the sample-data banner, the treemap's symbol plates, the "Recently
    // active" pill.
    static QColor highlightFill();
    // A field or box set into a panel, and a filter chip that is off (white
    // at 4 %, 10 of 255).
    static QColor insetFill();
    // The border of a text field on a sheet (white at 7 %, 18 of 255).
    static QColor fieldEdge();
    // The selected category of Settings' list (white at 10 %).
    static QColor selectedRowFill();
    // The capsule behind a setting row's badge (white at 6 %).
    static QColor badgeFill();
    // A scan folder's row in the onboarding's list (white at 3 %).
    static QColor listRowFill();
    // The painted controls' own accent: a switch that is on, the chosen
    // segment, the busy indicator's arc and their focus rings. It is the
    // brand's accent, which the kit's focus ring draws with too, so a
    // control's ring matches the kit's; the application registers the same
    // colour as accent().
    static QColor controlAccent();
    // Text and knobs drawn on the accent: a main action's title, the chosen
    // segment's title, the knob of a switch that is on.
    static QColor textOnAccent();
    // The faint ring a busy indicator's arc turns on.
    static QColor busyTrack();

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
    // A dialog's content from its edges (the ignore-rule composer).
    static constexpr int dialogMargin = orv::ORVSpacing::xxl;
    // The same in a narrow window, where the column is the whole width.
    static constexpr int narrowScreenMargin = orv::ORVSpacing::xl;
    // A column's content from its edges, where a screen is split into a
    // list column and a detail.
    static constexpr int columnMargin = orv::ORVSpacing::xl;
    // A sheet's header from the sheet's edges.
    static constexpr int sheetMargin = orv::ORVSpacing::xl;
    // Between the sections of a screen.
    static constexpr int sectionSpacing = orv::ORVSpacing::xl;
    // Inside a large panel that holds a form or a plan, on every side: a
    // settings section, an onboarding step's panels, the clean-plan drawer.
    static constexpr int widePanelPadding = orv::ORVSpacing::xl;
    // Inside a glass panel or banner, on every side.
    static constexpr int panelPadding = orv::ORVSpacing::lg;
    // Between the blocks of a panel or a header that are not sections: the
    // clean-plan drawer's header, notes and actions; a header's titles and
    // the controls beside them (or under them, stacked in a narrow window).
    static constexpr int blockSpacing = orv::ORVSpacing::lg;
    // The same beside the Overview header's texts in a wide window, where its
    // buttons stand apart from the headline.
    static constexpr int wideHeaderSpacing = orv::ORVSpacing::xxl;
    // Between the icon, the texts and the actions of a row, and between the
    // parts of a small stack inside a panel.
    static constexpr int rowSpacing = orv::ORVSpacing::md;
    // Between the columns of a grid of switches (the onboarding's
    // categories); its rows are rowSpacing apart.
    static constexpr int gridColumnSpacing = orv::ORVSpacing::xl;
    // Inside a row that stands on its own line: a scan folder, the sidebar's
    // header, the rebuild hint's box.
    static constexpr int rowPaddingX = orv::ORVSpacing::md;
    static constexpr int rowPaddingY = orv::ORVSpacing::sm;
    // Inside a row drawn as a panel of its own (an ignore rule).
    static constexpr int panelRowPaddingX = orv::ORVSpacing::lg;
    static constexpr int panelRowPaddingY = orv::ORVSpacing::md;
    // Inside a notice set into a sheet or a panel (the Downloads sheet's
    // stale and unreadable notices, the item detail's Docker notice).
    static constexpr int noticePadding = orv::ORVSpacing::md;
    // The notice banner above a screen, from the sides and the top of the
    // detail column.
    static constexpr int noticeSlotMargin = orv::ORVSpacing::xl;
    static constexpr int noticeSlotTopMargin = orv::ORVSpacing::md;
    // Between the short lines or rows of a list inside a panel (notes,
    // errors, the settings categories).
    static constexpr int listLineSpacing = orv::ORVSpacing::sm;
    // Between a title and the sentence (or the bar) under it.
    static constexpr int titleSpacing = orv::ORVSpacing::sm;
    // Between the symbol, the title, the message and the actions of an
    // empty or waiting state.
    static constexpr int emptyStateSpacing = orv::ORVSpacing::lg;
    // Above and below an empty state that fills a screen's column.
    static constexpr int emptyStateMargin = orv::ORVSpacing::xxxl;
    // Extra room above an empty state's buttons, which stand apart from its
    // texts.
    static constexpr int emptyStateActionsLead = orv::ORVSpacing::sm;
    // The symbol over an empty or waiting state (widgets/emptystate.h), by
    // the room the state fills: a screen's column, a page or sheet, a column
    // or panel, a one-line placeholder.
    static constexpr int screenStateSymbol = 38;
    static constexpr int pageStateSymbol = 34;
    static constexpr int panelStateSymbol = 30;
    static constexpr int placeholderSymbol = 28;
    // The widest an empty or waiting state's message wraps at, by the same
    // rooms: about sixty characters of its font, so that a sentence keeps a
    // line length that reads.
    static constexpr int screenStateMessageWidth = 440;
    static constexpr int pageStateMessageWidth = 460;
    static constexpr int panelStateMessageWidth = 400;
    static constexpr int placeholderMessageWidth = 320;
    // Around a one-line placeholder: the room the style's layouts gave it,
    // written down so that another style cannot move it.
    static constexpr int placeholderMargin = 9;
    // Above and below the note that stands in place of the empty list of
    // scan folders in Settings.
    static constexpr int emptyListNoteSpace = orv::ORVSpacing::sm;
    // Extra room above a block that follows a list in a panel's stack (the
    // quick-add and suggested chips, the scan button; above and below the
    // onboarding's empty-list note), and above the change badge under the
    // doughnut's total.
    static constexpr int leadSpace = orv::ORVSpacing::xs;
    // Between a symbol and the text it leads.
    static constexpr int symbolTextSpacing = orv::ORVSpacing::sm;
    // Between a small symbol and the one line it leads in a notice, a
    // footnote or a list's heading: closer than symbolTextSpacing, which
    // leads a block of text. Off the kit's scale.
    static constexpr int noteSymbolSpacing = 6;
    // Between the pieces that share one line: a title and its badge, a badge
    // and its caption, a title and its subtitle, a link and its note.
    static constexpr int inlineSpacing = orv::ORVSpacing::sm;
    // Between buttons side by side or stacked.
    static constexpr int buttonSpacing = orv::ORVSpacing::sm;
    // Between the chips of a row of chips (filters, suggestions, removed
    // projects).
    static constexpr int chipSpacing = orv::ORVSpacing::sm;
    // From a small caption to the chips or the field it names ("Quick add",
    // "Suggested", "No longer detected", the composer's fields).
    static constexpr int captionSpacing = orv::ORVSpacing::sm;
    // Between the entries of a chart's legend, and from an entry's colour
    // square to its text.
    static constexpr int legendSpacing = orv::ORVSpacing::md;
    static constexpr int legendSwatchSpacing = orv::ORVSpacing::xs;
    // Between the lines of one column of text.
    static constexpr int textSpacing = orv::ORVSpacing::xs;
    // Between a row's title and the short detail or caption line under it.
    static constexpr int detailSpacing = orv::ORVSpacing::xxs;
    // The same in a list row whose two lines sit closer (a scan folder's
    // name and path, a cleaned project's name and count). Off the kit's
    // scale.
    static constexpr int tightDetailSpacing = 1;
    // The room at the top of the sidebar, above its header.
    static constexpr int sidebarTopMargin = orv::ORVSpacing::sm;
    // The sidebar's rows: the room on either side of the list, the padding
    // around a row's symbol and title, and the corners of its highlight. The
    // padding and radius are off the kit's scale.
    static constexpr int sidebarListInset = orv::ORVSpacing::sm;
    static constexpr int sidebarRowPadding = 6;
    static constexpr int sidebarRowRadius = 6;
    // The corner radius of glass panels, banners and cards.
    static constexpr qreal panelRadius = 16;
    // The corner radius of a panel that holds a chart or a summary inside a
    // screen's section (the doughnut, the growth summary, the list of group
    // cards).
    static constexpr qreal chartPanelRadius = orv::ORVRadius::lg;
    // The corner radius of a box set into a panel (the scan folders' list in
    // Settings, the item detail's notice and hint boxes).
    static constexpr qreal boxRadius = orv::ORVRadius::md;
    // Inside a segment of a segmented control, and the control's rim around
    // and between its segments; the corners of a segment and of the track.
    static constexpr int segmentPaddingX = orv::ORVSpacing::md;
    static constexpr int segmentPaddingY = orv::ORVSpacing::xs;
    static constexpr int segmentTrackInset = orv::ORVSpacing::xxs;
    static constexpr qreal segmentRadius = orv::ORVRadius::sm;
    static constexpr qreal segmentTrackRadius = orv::ORVRadius::md;
    // Inside a small chip of a summary (the growth summary's count chip and
    // removed project's chip).
    static constexpr int summaryChipPaddingX = orv::ORVSpacing::sm;
    static constexpr int summaryChipPaddingY = orv::ORVSpacing::xs;
    // Between the texts of one line of metadata (a download's size, date and
    // kind).
    static constexpr int metadataSpacing = orv::ORVSpacing::md;
    // The least height of a compact bordered button.
    static constexpr int compactButtonHeight = 26;
    // The room a padded button keeps around its title, per side.
    static constexpr int buttonTitlePaddingX = orv::ORVSpacing::sm;
    static constexpr int buttonTitlePaddingY = orv::ORVSpacing::xs;
    // The corners of a selected category's highlight in a list of categories
    // (Settings).
    static constexpr qreal categoryRowRadius = orv::ORVRadius::md;
    // The corners of the focus ring around a row of a list that draws its
    // own rows (History's records, the Downloads sheet, the clean plan, the
    // Overview's card list).
    static constexpr qreal listRowRingRadius = orv::ORVRadius::sm;

    // The column a small symbol stands in before its row's text, so that the
    // texts of a list line up whatever each symbol's own width: the clean-plan
    // drawer's safety counts (10-point symbols) and an ignore rule (13-point).
    static constexpr int countSymbolColumnWidth = orv::ORVSpacing::lg;
    static constexpr int ruleSymbolColumnWidth = 22;
    // The least height of the clean-plan drawer's two actions, which stand
    // taller than a padded button's title alone would make them.
    static constexpr int drawerActionHeight = 36;
    // The least height of the cleaning result's panel of notes: its padding,
    // so that it never draws thinner than its own corners.
    static constexpr int notesPanelMinimumHeight = 2 * panelPadding;
    // The application's icon above the welcome's title.
    static constexpr int welcomeIconSide = 56;
    // The least width of "Load More" under History's records, so that it
    // keeps its width while its progress stands in for its title.
    static constexpr int loadMoreMinimumWidth = 120;
    // The Downloads sheet: its list of sections, the least width of the files
    // beside it, and the age threshold's menu (wide enough for "90 days").
    static constexpr int downloadsSectionListWidth = 220;
    static constexpr int downloadsFilesMinimumWidth = 460;
    static constexpr int downloadsThresholdMenuWidth = 120;

    // The widest some content grows in a wide window, the rest of the room
    // left beside it: the Overview's charts and group lists, so that a tile
    // or a row stays a size the eye takes in at once;
    static constexpr int overviewStorageMaxWidth = 1220;
    // a clean record's detail in History, so that its lines stay readable;
    static constexpr int recordDetailMaxWidth = 760;
    // a segmented picker in a header (the Overview's grouping and view
    // pickers), whose segments would otherwise spread far apart.
    static constexpr int headerPickerMaxWidth = 360;
};

// The dark palette of the application's windows (on the Fusion style), with
// the accent as its highlight.
QPalette darkPalette();

// A colour from the application's named colour resources (":/tarnel/colors/"),
// each a file holding one "#RRGGBB"; nothing when the name is unknown or the
// file does not hold a colour.
std::optional<QColor> namedColor(const QString &name);

} // namespace tarnel
