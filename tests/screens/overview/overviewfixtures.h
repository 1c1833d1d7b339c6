#pragma once

#include "model/groupcard.h"
#include "screens/support/screenharness.h"
#include "session/scangrowth.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tarnel::testing {

// A project card of the given safety totals; its root is "/work/<title>".
inline GroupCard projectCard(const QString &title, qint64 safe = 0, qint64 costly = 0, qint64 review = 0,
                             qint64 protectedBytes = 0)
{
    GroupCard card;
    card.key = QStringLiteral("/work/") + title;
    card.title = title;
    card.projectRootPath = QStringLiteral("/work/") + title;
    card.safeBytes = safe;
    card.costlyBytes = costly;
    card.reviewBytes = review;
    card.protectedBytes = protectedBytes;
    card.reclaimableBytes = safe + costly + review;
    return card;
}

// Repositories web (300 B safe), api (200 B review), tools (100 B protected)
// in the harness's home.
inline ScanResult threeRepositories(ScreenHarness &harness)
{
    return ScreenHarness::resultOf(
        {harness.folderItem(QStringLiteral("web/node_modules"), SafetyLevel::safe, 300),
         harness.folderItem(QStringLiteral("api/node_modules"), SafetyLevel::reviewFirst, 200),
         harness.folderItem(QStringLiteral("tools/node_modules"), SafetyLevel::protected_, 100)});
}

inline QList<GroupCard> projectCards(int count)
{
    QList<GroupCard> cards;
    for (int i = 0; i < count; ++i)
        cards.append(projectCard(QStringLiteral("repo%1").arg(i), 100 * (count - i)));
    return cards;
}

// A comparison holding `change` for the card's repository.
inline ScanGrowthComparison comparisonWith(const GroupCard &card, const ScanGrowthChange &change)
{
    ScanGrowthComparison comparison;
    comparison.totalChange = ScanGrowthChange::comparable(10, 5);
    comparison.projectChanges.insert(makeRepositoryID(*card.projectRootPath), change);
    return comparison;
}

} // namespace tarnel::testing
