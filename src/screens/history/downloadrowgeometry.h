#pragma once

// Where the parts of a file's row in a Downloads report section go. Pure:
// the delegate measures the texts in their fonts, this places them, and the
// row height, the hit areas, painting and the layout check read the same
// rectangles.
//
//   ┌4──────────────────────────────────────────────────────────────┐
//   │ ☐ │12│ ▣ │12│ Installer.dmg  Likely copy                │12│ 📁 │
//   │   │  │18 │  │ /home/me/Downloads/Installer.dmg              │    │
//   │   │  │   │  │ 1.2 GB   Downloaded 3 days ago   Last accessed… │    │
//   └4──────────────────────────────────────────────────────────────┘
//
// The copy tag keeps its natural width while the details column has room
// for it; the name gets what is left of the line. The metadata texts stand
// side by side as far as the column reaches, the last one shortened.

#include <QList>
#include <QRect>

namespace tarnel {

struct DownloadRowMetrics {
    int verticalPadding = 4;
    int horizontalPadding = 12;
    int spacing = 12; // between the checkbox, the kind, the texts and the button
    int checkboxSide = 18;
    int kindWidth = 18;
    int finderSide = 22;
    int topInset = 4;     // the first line below the padding
    int lineSpacing = 4;  // between the three lines
    int tagSpacing = 8;   // name to copy tag
    int metaSpacing = 12; // between metadata texts
    int bottomInset = 8;  // below the last line's padding
};

// The heights (and the ascents the tag lines up by) of the row's fonts.
struct DownloadRowLines {
    int nameHeight = 0;
    int nameAscent = 0;
    int tagHeight = 0;
    int tagAscent = 0;
    int pathHeight = 0;
    int metaHeight = 0;
};

// The texts' natural widths, on one line; a tag of 0 is no tag.
struct DownloadRowWidths {
    int name = 0;
    int tag = 0;
    int path = 0;
    QList<int> metadata;
};

struct DownloadRowGeometry {
    QRect checkbox;
    QRect kind;
    QRect details; // the texts' column
    QRect finder;
    // The width each text may take; it is shortened to it.
    QRect name;
    QRect tag; // empty without a tag
    QRect path;
    QList<QRect> metadata; // as many as begin inside the column
};

int downloadRowHeight(const DownloadRowLines &lines, const DownloadRowMetrics &metrics = {});
// Rectangles in the list's coordinates for the row `row`.
DownloadRowGeometry layOutDownloadRow(const QRect &row, const DownloadRowLines &lines, const DownloadRowWidths &widths,
                                      const DownloadRowMetrics &metrics = {});

} // namespace tarnel
