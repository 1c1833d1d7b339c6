/*
 * Composes the texts of the treemap and the doughnut from nodes, slices and cards, keeping no
 * state. Longer texts build on shorter ones: names and help sentences draw on treemapNodeTitle()
 * and chartLabel(), and a tooltip joins such a name and help sentence with a line break. Rewording
 * a label or title therefore changes the accessible texts and tooltips too.
 */
#include "screens/overview/charttexts.h"

#include "base/formatting.h"

namespace tarnel {

QString chartLabel(SafetyLevel level)
{
    switch (level) {
    case SafetyLevel::safe:
        return QStringLiteral("Rebuildable");
    case SafetyLevel::rebuildableButCostly:
        return QStringLiteral("Costly");
    case SafetyLevel::reviewFirst:
        return QStringLiteral("Needs review");
    case SafetyLevel::protected_:
        return QStringLiteral("Protected");
    }
    // Having no default case lets a compiler warn about an unhandled level; a value that matches
    // none gives a null string.
    return {};
}

QString treemapNodeTitle(const RepositoryTreemapNode &node)
{
    // Any count but one takes the grouped wording, so front() is never called on an empty node.
    if (node.cards().size() == 1)
        return node.cards().front().title;
    return QStringLiteral("%1 smaller repos").arg(node.cards().size());
}

QString treemapNodeSubtitle(const RepositoryTreemapNode &node)
{
    if (node.cards().size() != 1)
        return QStringLiteral("Grouped by size");
    const GroupCard &card = node.cards().front();
    if (card.subprojectCount >= 2)
        return QStringLiteral("%1 packages").arg(card.subprojectCount);
    QStringList titles;
    for (const EcosystemCategory ecosystem : card.ecosystemMix)
        titles.append(title(ecosystem));
    // Sorting comes before the cut, so the two titles kept are the first by character order, not
    // by the mix's order: "C", "A", "B" give "A · B". An empty mix gives an empty subtitle.
    std::sort(titles.begin(), titles.end());
    return titles.mid(0, 2).join(QStringLiteral(" \u00B7 "));
}

QString treemapTileAccessibleName(const RepositoryTreemapNode &node)
{
    // Both values go into one arg() call. Chained calls would also replace a marker inside a
    // title: "a%2b" would take in the byte text.
    return QStringLiteral("%1, %2 detected").arg(treemapNodeTitle(node), formatBytes(treemapNodeDetectedBytes(node)));
}

QString treemapTileToolTip(const RepositoryTreemapNode &node)
{
    return treemapTileAccessibleName(node) + u'\n' + treemapTileHelp(node);
}

QString treemapSegmentToolTip(const RepositoryTreemapNode &node, const RepositoryTreemapSlice &slice)
{
    return treemapSegmentAccessibleName(node, slice) + u'\n' + treemapSegmentHelp(node, slice.level);
}

QString treemapTileHelp(const RepositoryTreemapNode &node)
{
    return QStringLiteral("Inspect %1 in Review").arg(treemapNodeTitle(node));
}

QString treemapSegmentHelp(const RepositoryTreemapNode &node, SafetyLevel level)
{
    return QStringLiteral("Review %1 items in %2").arg(chartLabel(level).toLower(), treemapNodeTitle(node));
}

QString treemapSegmentAccessibleName(const RepositoryTreemapNode &node, const RepositoryTreemapSlice &slice)
{
    return QStringLiteral("%1, %2, %3").arg(treemapNodeTitle(node), chartLabel(slice.level), formatBytes(slice.bytes));
}

QString doughnutRepositoryCountText(qsizetype count)
{
    return countedNoun(count, QStringLiteral("repository"), QStringLiteral("repositories"));
}

QString doughnutLegendHelp(SafetyLevel level)
{
    return QStringLiteral("Inspect %1 items in Review").arg(chartLabel(level).toLower());
}

QString doughnutRepositoryHelp(const GroupCard &card)
{
    return QStringLiteral("Inspect %1 in Review").arg(card.title);
}

QString recentTileLabel()
{
    return QStringLiteral("Recent");
}

} // namespace tarnel
