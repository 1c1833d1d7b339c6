#include "app/resultviews.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tarnel;

namespace {

ArtefactItem itemIn(const QString &projectPath, const QString &name, std::optional<qint64> bytes,
                    SafetyLevel level = SafetyLevel::safe)
{
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.displayName = name;
    if (projectPath.isEmpty()) {
        item.path = QStringLiteral("/Users/dev/Library/Caches/") + name;
    } else {
        item.path = projectPath + QLatin1Char('/') + name;
        ProjectContext project;
        project.projectPath = projectPath;
        project.projectName = projectPath.section(QLatin1Char('/'), -1);
        item.project = project;
    }
    item.ecosystem = EcosystemCategory::node;
    item.safetyLevel = level;
    item.sizeBytes = bytes;
    item.measurementStatus = bytes ? MeasurementStatus::calculated : MeasurementStatus::pending;
    item.isSelectedByDefault = level == SafetyLevel::safe;
    return item;
}

StorageCards builtAnew(const QList<ArtefactItem> &items)
{
    return storageCards(GroupCard::build(items, GroupingMode::project), GroupingMode::project);
}

void measure(ArtefactItem &item, std::optional<qint64> bytes, MeasurementStatus status = MeasurementStatus::calculated)
{
    item.sizeBytes = bytes;
    item.measurementStatus = status;
}

} // namespace

// An interim result that only measures further or adds items changes the
// project cards of those items alone; the cards, the System card apart, must
// equal cards built from scratch, each step on from the one before, and a
// screen still holding the cards of an earlier result keeps them as they were.
TEST(ResultViews, ProjectCardsFollowFurtherMeasurementsAsIfBuiltAnew)
{
    const QString shop = QStringLiteral("/Users/dev/shop");
    const QString site = QStringLiteral("/Users/dev/site");
    QList<ArtefactItem> items = {
        itemIn(shop, QStringLiteral("node_modules"), std::nullopt),
        itemIn(shop, QStringLiteral("dist"), 4000, SafetyLevel::reviewFirst),
        itemIn(site, QStringLiteral("node_modules"), 9000),
        itemIn(QString(), QStringLiteral("npm"), std::nullopt, SafetyLevel::rebuildableButCostly),
        itemIn(QStringLiteral("/Users/dev/zeta"), QStringLiteral("build"), 10),
    };

    using Step = std::pair<const char *, std::function<void(QList<ArtefactItem> &)>>;
    const QList<Step> steps = {
        {"nothing changed", [](QList<ArtefactItem> &) {}},
        {"an item's size becomes known", [](QList<ArtefactItem> &list) { measure(list[0], 20000); }},
        {"a size that makes a card the largest", [](QList<ArtefactItem> &list) { measure(list[4], 90000); }},
        {"a new item in an existing project",
         [site](QList<ArtefactItem> &list) { list.append(itemIn(site, QStringLiteral("dist"), 500)); }},
        {"a new project",
         [](QList<ArtefactItem> &list) {
             list.append(itemIn(QStringLiteral("/Users/dev/alpha"), QStringLiteral("target"), std::nullopt));
         }},
        {"a measurement that fails",
         [](QList<ArtefactItem> &list) { measure(list[2], std::nullopt, MeasurementStatus::failed); }},
        {"the system card measured, a new one beside it and a tie",
         [](QList<ArtefactItem> &list) {
             measure(list[3], 3000);
             list.append(itemIn(QString(), QStringLiteral("pip"), 7));
             list.append(
                 itemIn(QStringLiteral("/Users/dev/beta"), QStringLiteral("build"), 4000, SafetyLevel::reviewFirst));
         }},
        {"every pending item cancelled",
         [](QList<ArtefactItem> &list) {
             for (ArtefactItem &item : list) {
                 if (item.measurementStatus == MeasurementStatus::pending)
                     measure(item, std::nullopt, MeasurementStatus::cancelled);
             }
         }},
    };

    ResultViews views;
    EXPECT_EQ(views.projectStorage(items), builtAnew(items));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps.at(i).first);
        // At some steps a screen holds the cards it shows; at others nobody
        // asks, and the cards follow two results at once on the next.
        const bool holds = i % 4 == 0 || i % 4 == 3;
        const bool asks = i % 4 != 1;
        std::optional<StorageCards> held;
        StorageCards heldCopy;
        if (holds) {
            held = views.projectStorage(items);
            heldCopy.groupCards = QList<GroupCard>(held->groupCards.cbegin(), held->groupCards.cend());
            heldCopy.systemCards = QList<GroupCard>(held->systemCards.cbegin(), held->systemCards.cend());
        }
        QList<ArtefactItem> next = items;
        steps.at(i).second(next);
        views.resultMeasuredFurther();
        if (asks) {
            EXPECT_EQ(views.projectStorage(next), builtAnew(next));
        }
        if (held) {
            EXPECT_EQ(*held, heldCopy);
        }
        items = next;
    }

    // Other items under the same contract (a fault of the caller) are not
    // patched: the cards are built again from them.
    QList<ArtefactItem> other = items;
    other[1].id = QUuid::createUuid();
    measure(other[1], 1);
    views.resultMeasuredFurther();
    EXPECT_EQ(views.projectStorage(other), builtAnew(other));
    other.removeLast();
    views.resultMeasuredFurther();
    EXPECT_EQ(views.projectStorage(other), builtAnew(other));
}
