#pragma once

#include "model/artefactitem.h"
#include "model/enumerations.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

// One of the largest members of a card.
struct GroupCardArtefact {
    QString name;
    std::optional<qint64> bytes;

    bool operator==(const GroupCardArtefact &) const = default;
};

// What a card reads of one member item: the item without the texts no card
// shows (path, reason, hints). A holder that follows a scan's cards keeps
// these, not the scan's item list, which the scan then reuses at once.
struct GroupCardMember {
    GroupCardMember() = default;
    explicit GroupCardMember(const ArtefactItem &item);

    QUuid id;
    QString displayName;
    SharedProject project;
    std::optional<qint64> sizeBytes;
    std::optional<QDateTime> lastModified;
    EcosystemCategory ecosystem = EcosystemCategory::other;
    MeasurementStatus measurementStatus = MeasurementStatus::pending;
    SafetyLevel safetyLevel = SafetyLevel::reviewFirst;
    bool isRecentlyActive = false;
    bool isSelectedByDefault = false;
};

// One card of the overview: a repository (or project), an ecosystem or an
// artefact type, depending on the grouping mode.
struct GroupCard {
    // The group key (see groupKey): of a project card, the project root's
    // own text, shared rather than made again for each card.
    QString key;
    // The root's last path component, "System", or the ecosystem or type title.
    QString title;
    // The project root of a project card; absent for the System card and in
    // the other modes.
    std::optional<QString> projectRootPath;
    // safe + costly + review, present only when every member's size is known.
    std::optional<qint64> reclaimableBytes;
    QList<GroupCardArtefact> topArtefacts; // at most four, largest first
    qint64 subprojectCount = 0;            // distinct project folders among the members
    qint64 safeBytes = 0;
    qint64 costlyBytes = 0;
    qint64 reviewBytes = 0;
    qint64 protectedBytes = 0;
    std::optional<QDateTime> lastModified; // the latest among the members
    QString footnote;
    QList<QUuid> itemIDs; // in member order
    // A scan of many projects holds a card per project: the small members
    // come last, together, so that they take one word.
    EcosystemSet ecosystemMix;
    SafetyLevel dominantSafety = SafetyLevel::safe;
    GroupingMode mode = GroupingMode::project;
    // Some member's size is still to come (pending or being measured); false
    // when every missing size is missing for good (skipped, unreadable,
    // failed, cancelled).
    bool awaitsMeasurement = false;
    bool containsRecentlyActive = false;

    bool operator==(const GroupCard &) const = default;

    // The mode's raw value, ":" and the group key: "project:/Users/dev/shop",
    // "project:system", "ecosystem:Node", "artefactType:node_modules". Made
    // when asked: 100,000 cards would otherwise each hold a copy of their key.
    QString id() const;

    // The cards of one grouping mode, largest reclaimable bytes first; cards
    // without reclaimable bytes come after every card with them (0 included).
    // Equal cards are ordered by title (ignoring case, then exactly), then by
    // id, so the order never depends on hashing.
    static QList<GroupCard> build(const QList<ArtefactItem> &items, GroupingMode mode);
    // The same of items held elsewhere.
    static QList<GroupCard> buildOf(const QList<const ArtefactItem *> &items, GroupingMode mode);

    // The card of items that share one group key (see groupKey), in member
    // order: one card of build() depends on its members alone.
    static GroupCard ofMembers(const QList<const ArtefactItem *> &members, GroupingMode mode);
    // The same of members of one project card (or of the System card).
    static GroupCard ofProjectMembers(const QList<const GroupCardMember *> &members);
    // The order of build(): whether `a` comes before `b`.
    static bool precedes(const GroupCard &a, const GroupCard &b);
};

// The cards of the storage section: project cards with a root go to the
// projects, the System card to "System storage"; other groupings list all.
struct StorageCards {
    QList<GroupCard> groupCards;
    QList<GroupCard> systemCards;

    bool operator==(const StorageCards &) const = default;
};

// Splits `cards` in their order. The cards are moved out of a list nobody
// else holds, so a list built for the split is not copied.
StorageCards storageCards(QList<GroupCard> cards, GroupingMode mode);

// The name an item's project card carries: "System" for an item without a
// project, else the last path component of its project root.
QString projectCardName(const ArtefactItem &item);

// The group key of an item in a grouping mode (see GroupCard::id).
QString groupKey(const ArtefactItem &item, GroupingMode mode);

} // namespace tarnel
