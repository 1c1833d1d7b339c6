#include "app/resultcards.h"

#include <QSignalSpy>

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

using Step = std::pair<const char *, std::function<void(QList<ArtefactItem> &)>>;

// Five items of four projects and the System card, and the later states a
// scan brings them to, one step after the other (cards that move past many
// others included).
QList<ArtefactItem> scanItems()
{
    const QString shop = QStringLiteral("/Users/dev/shop");
    const QString site = QStringLiteral("/Users/dev/site");
    return {
        itemIn(shop, QStringLiteral("node_modules"), std::nullopt),
        itemIn(shop, QStringLiteral("dist"), 4000, SafetyLevel::reviewFirst),
        itemIn(site, QStringLiteral("node_modules"), 9000),
        itemIn(QString(), QStringLiteral("npm"), std::nullopt, SafetyLevel::rebuildableButCostly),
        itemIn(QStringLiteral("/Users/dev/zeta"), QStringLiteral("build"), 10),
    };
}

QList<Step> scanSteps()
{
    const QString site = QStringLiteral("/Users/dev/site");
    return {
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
        {"many small projects, some of a size",
         [](QList<ArtefactItem> &list) {
             for (int i = 0; i < 24; ++i)
                 list.append(itemIn(QStringLiteral("/Users/dev/p%1").arg(i), QStringLiteral("build"), 100 + i / 2 * 3));
         }},
        {"cards moving far ahead of the others, several at once",
         [](QList<ArtefactItem> &list) {
             for (ArtefactItem &item : list) {
                 const QString path = item.project ? item.project->projectPath : QString();
                 if (path == QStringLiteral("/Users/dev/p0"))
                     measure(item, 95000);
                 else if (path == QStringLiteral("/Users/dev/p7"))
                     measure(item, 5000);
                 else if (path == QStringLiteral("/Users/dev/p13"))
                     measure(item, 150);
             }
         }},
        {"every pending item cancelled",
         [](QList<ArtefactItem> &list) {
             for (ArtefactItem &item : list) {
                 if (item.measurementStatus == MeasurementStatus::pending)
                     measure(item, std::nullopt, MeasurementStatus::cancelled);
             }
         }},
    };
}

// Whether the views said that cards are finished (the time-out only guards
// against a wait that never ends).
bool cardsFinished(QSignalSpy &finished)
{
    const bool said = !finished.isEmpty() || finished.wait(10'000);
    finished.clear();
    return said;
}

} // namespace

// An interim result that only measures further or adds items changes the
// project cards of those items alone; the cards, the System card apart, must
// equal cards built from scratch, each step on from the one before, and a
// screen still holding the cards of an earlier result keeps them as they were.
TEST(ResultCards, ProjectCardsFollowFurtherMeasurementsAsIfBuiltAnew)
{
    QList<ArtefactItem> items = scanItems();
    const QList<Step> steps = scanSteps();

    ResultCards views;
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

// While a scan runs, the project cards are made on the views' worker: asking
// for them never builds them on the asking thread but returns the latest
// finished ones and starts the next; when those are ready the views say so,
// and each equals the cards built from scratch. Asking for the exact cards
// waits for the worker.
TEST(ResultCards, CardsOfARunningScanAreMadeOnTheWorkerAndShownOnceFinished)
{
    QList<ArtefactItem> items = scanItems();
    ResultCards views;
    QSignalSpy finished(&views, &ResultCards::projectCardsFinished);
    views.resultChanged(ResultCards::CardMaking::onWorker);
    EXPECT_TRUE(views.shownProjectStorageIsBehind());
    // Nothing finished yet: no cards, and none built here.
    EXPECT_EQ(views.shownProjectStorage(items), StorageCards());
    ASSERT_TRUE(cardsFinished(finished));
    EXPECT_FALSE(views.shownProjectStorageIsBehind());
    EXPECT_EQ(views.shownProjectStorage(items), builtAnew(items));

    const QList<Step> steps = scanSteps();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps.at(i).first);
        QList<ArtefactItem> next = items;
        steps.at(i).second(next);
        views.resultMeasuredFurther();
        EXPECT_TRUE(views.shownProjectStorageIsBehind());
        // The cards shown until the worker has followed the new result.
        const StorageCards shown = views.shownProjectStorage(next);
        EXPECT_EQ(shown, builtAnew(items));
        ASSERT_TRUE(cardsFinished(finished));
        EXPECT_EQ(views.shownProjectStorage(next), builtAnew(next));
        EXPECT_EQ(shown, builtAnew(items)) << "a screen's cards changed under it";
        items = next;
    }

    // Results that come while the worker is busy are followed together by
    // the next pass; the exact cards wait for it.
    QList<ArtefactItem> second = items;
    second.append(itemIn(QStringLiteral("/Users/dev/gamma"), QStringLiteral("build"), 70));
    views.resultMeasuredFurther();
    const StorageCards beforeSecond = views.shownProjectStorage(second);
    QList<ArtefactItem> third = second;
    measure(third[0], 123);
    third.append(itemIn(QStringLiteral("/Users/dev/gamma"), QStringLiteral("dist"), 5));
    views.resultMeasuredFurther();
    const StorageCards meanwhile = views.shownProjectStorage(third);
    EXPECT_EQ(meanwhile, beforeSecond);
    EXPECT_EQ(views.projectStorage(third), builtAnew(third));
    EXPECT_FALSE(views.shownProjectStorageIsBehind());

    // A result that replaces the scan's is built on demand again, and a
    // pass of the worker for the old index has nothing more to say.
    QList<ArtefactItem> other = scanItems();
    views.resultMeasuredFurther();
    views.shownProjectStorage(items);
    views.resultChanged();
    finished.clear();
    EXPECT_EQ(views.shownProjectStorage(other), builtAnew(other));
    EXPECT_FALSE(finished.wait(200));

    // The first results of a scan that only adds items: every card arrives.
    QList<ArtefactItem> growing;
    views.resultChanged(ResultCards::CardMaking::onWorker);
    for (const ArtefactItem &item : scanItems()) {
        growing.append(item);
        views.resultMeasuredFurther();
        views.shownProjectStorage(growing);
    }
    EXPECT_EQ(views.projectStorage(growing), builtAnew(growing));
}
