#pragma once

// What the treemap and the doughnut say: the names they give the safety
// classes, a tile's title and subtitle, and the help and accessibility texts
// of tiles, segments and the doughnut's rows.

#include "model/enumerations.h"
#include "model/groupcard.h"
#include "screens/overview/treemaplayout.h"

#include <QString>

namespace tarnel {

// The name a chart gives a safety class ("Rebuildable", "Costly", "Needs
// review", "Protected"); these differ from the levels' own titles.
QString chartLabel(SafetyLevel level);

// A tile's title: its repository's, or "12 smaller repos" for a grouped tile.
QString treemapNodeTitle(const RepositoryTreemapNode &node);
QString treemapNodeSubtitle(const RepositoryTreemapNode &node);

// Texts of a tile and its segments.
QString treemapTileAccessibleName(const RepositoryTreemapNode &node);
QString treemapTileHelp(const RepositoryTreemapNode &node);
QString treemapSegmentHelp(const RepositoryTreemapNode &node, SafetyLevel level);
QString treemapSegmentAccessibleName(const RepositoryTreemapNode &node, const RepositoryTreemapSlice &slice);
// The tooltips: what the tile or segment holds, which a small one may have
// no room to show, over its help text.
QString treemapTileToolTip(const RepositoryTreemapNode &node);
QString treemapSegmentToolTip(const RepositoryTreemapNode &node, const RepositoryTreemapSlice &slice);

// The doughnut's repository count and the help of its legend and rows.
QString doughnutRepositoryCountText(qsizetype count);
QString doughnutLegendHelp(SafetyLevel level);
QString doughnutRepositoryHelp(const GroupCard &card);

// The label of a tile in a recently active repository.
QString recentTileLabel();

} // namespace tarnel
