/*
 * Sorts artefact items into groups that share one key and folds each group into a card with byte
 * sums per safety level, a dominant level, a title and the largest members. groupKey decides the
 * group, makeCard does the folding in a single pass over the members, and precedes puts the
 * finished cards in order. The entry points differ in what they are handed: whole item lists to be
 * grouped, or the members of one card already gathered. storageCards works on finished cards and
 * tells the System card by its absent project root.
 */
#include "model/groupcard.h"

#include "base/paths.h"
#include "base/saturating.h"
#include "model/modeltexts.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace tarnel {

namespace {

QString systemKey()
{
    return QStringLiteral("system");
}

// Ties go to the level listed first (safe, costly, review, protected).
SafetyLevel firstLargest(const std::array<qint64, 4> &values)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        // The strict comparison keeps the earlier level on a tie. With nothing but zeros the
        // answer is index 0, so the caller has to check that the winning sum is above 0.
        if (values[i] > values[best])
            best = i;
    }
    return static_cast<SafetyLevel>(best);
}

// The level holding the most members. Among levels with equally many, the
// one whose known bytes are the larger: a card whose only measured bytes are
// protected must not read as mostly rebuildable because as many of its
// members could not be measured. Then the level listed first.
SafetyLevel mostMembers(const std::array<qint64, 4> &counts, const std::array<qint64, 4> &bytes)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < counts.size(); ++i) {
        // Counts {1, 0, 0, 1} with bytes {0, 0, 0, 500}: the last level ties on count and wins on
        // bytes, so index 3 is returned.
        if (counts[i] > counts[best] || (counts[i] == counts[best] && bytes[i] > bytes[best]))
            best = i;
    }
    return static_cast<SafetyLevel>(best);
}

// The last component of a project root (standardized). Most roots are the
// project's own folder, whose name the project already holds: that text is
// shared rather than made again for every card.
QString rootTitle(const QString &root, const ProjectContext &project)
{
    // For "/Users/dev/shop" the last slash is at 10 and the name starts at 11. Without a slash
    // lastIndexOf gives -1, and the whole text is the name.
    const QStringView name = QStringView(root).mid(root.lastIndexOf(QLatin1Char('/')) + 1);
    if (name == project.projectName)
        return project.projectName;
    return name.toString();
}

// A card of items or of what a card reads of them (GroupCardMember): both
// name the members it reads alike.
template <typename Member>
GroupCard makeCard(const QList<const Member *> &members, GroupingMode mode, const QString &key)
{
    GroupCard card;
    card.key = key;
    card.mode = mode;

    std::array<qint64, 4> bytes{};
    std::array<qint64, 4> counts{};
    bool allSizesKnown = true;
    bool someSelectedByDefault = false;
    QSet<QString> projectFolders;

    for (const Member *item : members) {
        const auto level = static_cast<std::size_t>(item->safetyLevel);
        // A member without a size adds no bytes but is still counted below. Whether the card's
        // sizes are complete is read from the measurement status, not from the presence of a size.
        if (item->sizeBytes)
            bytes[level] = saturatingAdd(bytes[level], *item->sizeBytes);
        ++counts[level];
        allSizesKnown = allSizesKnown && hasSize(item->measurementStatus);
        card.awaitsMeasurement = card.awaitsMeasurement || awaitsMeasurement(item->measurementStatus);
        card.ecosystemMix.insert(item->ecosystem);
        // The set drops repeats, so five items in one project folder count as one. Items without a
        // project add nothing, which leaves the System card at 0.
        if (item->project)
            projectFolders.insert(standardizedPath(item->project->projectPath));
        if (item->lastModified && (!card.lastModified || *item->lastModified > *card.lastModified))
            card.lastModified = item->lastModified;
        card.containsRecentlyActive = card.containsRecentlyActive || item->isRecentlyActive;
        someSelectedByDefault = someSelectedByDefault || item->isSelectedByDefault;
        card.itemIDs.append(item->id);
    }

    card.safeBytes = bytes[0];
    card.costlyBytes = bytes[1];
    card.reviewBytes = bytes[2];
    card.protectedBytes = bytes[3];
    // Safe 10, costly 20, review 5 and protected 100 give 35. One member of unknown size leaves
    // the total absent, since a partial sum would pass for the full one.
    if (allSizesKnown)
        card.reclaimableBytes = saturatingAdd(saturatingAdd(card.safeBytes, card.costlyBytes), card.reviewBytes);

    // Bytes decide only when all sizes are known and some are above 0. Two safe members of 100
    // bytes in all against one review member of 900 read as review; add a safe member still
    // pending and the counts, 3 to 1, make it safe.
    const SafetyLevel byBytes = firstLargest(bytes);
    card.dominantSafety = allSizesKnown && bytes[static_cast<std::size_t>(byBytes)] > 0 ? byBytes
                                                                                        : mostMembers(counts, bytes);

    // Sorted as a copy, so `members` keeps its order for members.first() below. Unknown sizes sort
    // as 0, and the stable sort leaves equal sizes in member order.
    QList<const Member *> bySize = members;
    std::stable_sort(bySize.begin(), bySize.end(), [](const Member *a, const Member *b) {
        return a->sizeBytes.value_or(0) > b->sizeBytes.value_or(0);
    });
    for (qsizetype i = 0; i < std::min<qsizetype>(4, bySize.size()); ++i)
        card.topArtefacts.append({bySize.at(i)->displayName, bySize.at(i)->sizeBytes});

    card.subprojectCount = projectFolders.size();
    card.footnote = groupCardFootnote(someSelectedByDefault, card.containsRecentlyActive);

    // Project mode reads the first member, so the list must not be empty here. The members share
    // one root, hence any of them could supply the title.
    if (mode == GroupingMode::project) {
        const Member &first = *members.first();
        if (first.project) {
            card.projectRootPath = first.project->projectRoot();
            card.title = rootTitle(*card.projectRootPath, *first.project);
        } else {
            card.title = systemGroupTitle();
        }
    } else {
        card.title = key;
    }
    return card;
}

} // namespace

// makeCard reads these members by the same names from both types; one it newly reads has to be
// added and copied here too.
GroupCardMember::GroupCardMember(const ArtefactItem &item)
    : id(item.id)
    , displayName(item.displayName)
    , project(item.project)
    , sizeBytes(item.sizeBytes)
    , lastModified(item.lastModified)
    , ecosystem(item.ecosystem)
    , measurementStatus(item.measurementStatus)
    , safetyLevel(item.safetyLevel)
    , isRecentlyActive(item.isRecentlyActive)
    , isSelectedByDefault(item.isSelectedByDefault)
{
}

QString projectCardName(const ArtefactItem &item)
{
    if (!item.project)
        return systemGroupTitle();
    return lastPathComponent(item.project->projectRoot());
}

QString groupKey(const ArtefactItem &item, GroupingMode mode)
{
    switch (mode) {
    case GroupingMode::project:
        return item.project ? item.project->projectRoot() : systemKey();
    case GroupingMode::ecosystem:
        return title(item.ecosystem);
    case GroupingMode::artefactType:
        return title(item.artefactType);
    }
    return systemKey();
}

namespace {

const ArtefactItem *memberAddress(const ArtefactItem &item)
{
    return &item;
}

const ArtefactItem *memberAddress(const ArtefactItem *item)
{
    return item;
}

// The cards of items given as a list of them or of pointers to them.
template <typename Items>
QList<GroupCard> buildCards(const Items &items, GroupingMode mode)
{
    QList<QString> keys; // in order of first appearance
    QHash<QString, QList<const ArtefactItem *>> members;
    for (const auto &each : items) {
        const ArtefactItem *item = memberAddress(each);
        const QString key = groupKey(*item, mode);
        // Keys A, B, A give the key list A, B and the members A: 1st and 3rd, B: 2nd. Both paths
        // leave `found` on the key's entry, so the append below serves new and known keys.
        auto found = members.find(key);
        if (found == members.end()) {
            keys.append(key);
            found = members.insert(key, {});
        }
        found->append(item);
    }

    QList<GroupCard> cards;
    cards.reserve(keys.size());
    for (const QString &key : keys)
        cards.append(makeCard(members.value(key), mode, key));

    // std::sort may reorder equals, but precedes ends by comparing keys, which differ between
    // these cards.
    std::sort(cards.begin(), cards.end(), &GroupCard::precedes);
    return cards;
}

} // namespace

QList<GroupCard> GroupCard::build(const QList<ArtefactItem> &items, GroupingMode mode)
{
    return buildCards(items, mode);
}

QList<GroupCard> GroupCard::buildOf(const QList<const ArtefactItem *> &items, GroupingMode mode)
{
    return buildCards(items, mode);
}

GroupCard GroupCard::ofMembers(const QList<const ArtefactItem *> &members, GroupingMode mode)
{
    Q_ASSERT(!members.isEmpty());
    // The first member's key stands for all; the others are not checked against it.
    return makeCard(members, mode, groupKey(*members.first(), mode));
}

GroupCard GroupCard::ofProjectMembers(const QList<const GroupCardMember *> &members)
{
    Q_ASSERT(!members.isEmpty());
    const SharedProject &project = members.first()->project;
    return makeCard(members, GroupingMode::project, project ? project->projectRoot() : systemKey());
}

StorageCards storageCards(QList<GroupCard> cards, GroupingMode mode)
{
    StorageCards split;
    const auto isSystem = [](const GroupCard &card) { return !card.projectRootPath; };
    // The mode has to be tested first: cards of the other modes have no project root either, and
    // would all count as System cards.
    if (mode != GroupingMode::project || std::none_of(cards.cbegin(), cards.cend(), isSystem)) {
        split.groupCards = std::move(cards);
        return split;
    }
    split.groupCards.reserve(cards.size());
    for (GroupCard &card : cards)
        (isSystem(card) ? split.systemCards : split.groupCards).append(std::move(card));
    return split;
}

bool GroupCard::precedes(const GroupCard &a, const GroupCard &b)
{
    // An absent total becomes -1 and so falls behind a known total of 0.
    const qint64 aBytes = a.reclaimableBytes.value_or(-1);
    const qint64 bBytes = b.reclaimableBytes.value_or(-1);
    if (aBytes != bBytes)
        return aBytes > bBytes;
    if (const int byTitle = a.title.compare(b.title, Qt::CaseInsensitive); byTitle != 0)
        return byTitle < 0;
    if (const int exactTitle = a.title.compare(b.title); exactTitle != 0)
        return exactTitle < 0;
    // The ids' order: the mode's text comes first in both.
    if (a.mode != b.mode)
        return a.id() < b.id();
    return a.key < b.key;
}

QString GroupCard::id() const
{
    return rawValue(mode) + QLatin1Char(':') + key;
}

} // namespace tarnel
