#pragma once

// Where the parts of a plan-list entry go at a given width. Pure: the plan
// delegate measures the texts in their fonts, these functions place them,
// and the row height, painting and the layout check read the same
// rectangles. Single-line texts get at most their natural width; the
// delegate shortens one that is given less.
//
// A section header:          A row (one slice of the section's panel):
//   ↕ 24                       ╭──────────────────────────────────────────╮
//   [badge] Title  3 found     │ ☐  name [Recently active]        1.2 GB  │
//   ↕ 12                       │    folder  location…             [badge] │
//   description (wraps)        │    ↻ rebuild hint                        │
//   ↕ 12                       ├──────────────────────────────────────────┤
//
// The closing note:  ↕ 24, then the shield │8│ and the note (wraps).

#include <QRect>
#include <QSize>

#include <optional>

namespace tarnel::review {

struct PlanListMetrics {
    int sectionGap = 24; // between sections, and above the first
    int headerGap = 12;  // header, description and panel of a section
    int headerLineHeight = 26;
    int lineSpacing = 8;
    int rowHorizontal = 16; // inside a row
    int rowVertical = 12;
    int rowSpacing = 12;
    int markSide = 16;
    int infoSpacing = 3;
    int sizeSpacing = 4;
    int badgeHeight = 20; // what the size column reckons with below the size
    int minimumTitleHeight = 18;
    int noteSymbolSide = 14;
    int noteIndent = 22;
    int hintSymbolSide = 11;
    int hintIndent = 15;
};

// Line heights of the list's fonts.
struct PlanLineHeights {
    int subheadline = 0;
    int caption = 0;
    int mono = 0;
    int label = 0;
};

// A section header, or the Docker section's.
struct PlanHeaderSizes {
    QSize symbol;              // the safety badge, or the Docker symbol
    int titleWidth = 0;        // natural, on one line
    int foundWidth = 0;        // natural, on one line
    int descriptionHeight = 0; // wrapped at the whole width
};

struct PlanHeaderGeometry {
    QRect symbol;
    QRect title;
    QRect found;
    QRect description;
};

int planHeaderHeight(int descriptionHeight, const PlanListMetrics &metrics = {});
// Rectangles in the item's coordinates for an area `width` wide from `left`.
PlanHeaderGeometry layOutPlanHeader(int left, int width, const PlanHeaderSizes &sizes,
                                    const PlanListMetrics &metrics = {});

struct PlanNoteGeometry {
    QRect symbol;
    QRect note;
};

// The width the note wraps at, in an area `width` wide.
int planNoteTextWidth(int width, const PlanListMetrics &metrics = {});
int planNoteHeight(int noteHeight, const PlanListMetrics &metrics = {});
PlanNoteGeometry layOutPlanNote(int left, int width, int noteHeight, const PlanListMetrics &metrics = {});

// An artefact's row. Widths are natural, on one line.
struct PlanRowSizes {
    PlanLineHeights lines;
    int sizeWidth = 0; // the size, or the pending text, in its own font
    QSize badge;
    int nameWidth = 0;
    QSize pill;                     // empty: not recently active
    std::optional<int> folderWidth; // absent: no project folder
    int locationWidth = 0;
    std::optional<int> hintWidth; // absent: no rebuild hint
};

struct PlanRowGeometry {
    QRect panel; // the row's slice of the section's panel
    QRect mark;
    QRect size;
    QRect badge;
    QRect name;
    QRect pill; // empty when absent, or when the name would keep too little room beside it
    QRect folder;
    QRect location;
    QRect hintSymbol;
    QRect hint;
};

int planRowHeight(const PlanLineHeights &lines, bool hasHint, const PlanListMetrics &metrics = {});
PlanRowGeometry layOutPlanRow(int left, int width, const PlanRowSizes &sizes, const PlanListMetrics &metrics = {});

} // namespace tarnel::review
