/*
 * Decides which artefacts and cards belong to what a screen is narrowed to. Filters, opened groups
 * and review focuses are plain values that hold no items; each is applied to the items or cards
 * passed in. Project roots are brought to standardized form before they are compared, either when
 * a focus is built or when an opened group is matched. The hashes follow the equality of their
 * types, so the values can serve as keys.
 */
#include "model/screenfocus.h"

#include "base/hashoptional.h"
#include "base/paths.h"

namespace tarnel {

bool admits(OverviewSafetyFilter filter, SafetyLevel level)
{
    switch (filter) {
    case OverviewSafetyFilter::all:
        return true;
    case OverviewSafetyFilter::safe:
        return level == SafetyLevel::safe;
    case OverviewSafetyFilter::review:
        // The costly level is shown under review here, though ScanTotals counts its bytes as safe.
        // A costly item of 100 bytes thus passes this filter and adds 100 to the filtered result's
        // safeBytes, not to its reviewBytes.
        return level == SafetyLevel::rebuildableButCostly || level == SafetyLevel::reviewFirst;
    case OverviewSafetyFilter::protectedItems:
        return level == SafetyLevel::protected_;
    }
    return false;
}

ScanResult filteredResult(const ScanResult &result, OverviewSafetyFilter filter)
{
    // Returning early also keeps the stored totals, which removing would replace with sums over
    // the artefacts.
    if (filter == OverviewSafetyFilter::all)
        return result;
    QSet<QUuid> outside;
    for (const ArtefactItem &item : result.artefacts) {
        if (!admits(filter, item.safetyLevel))
            outside.insert(item.id);
    }
    return result.removing(outside);
}

OpenedGroup OpenedGroup::project(QString name, std::optional<QString> rootPath)
{
    return {GroupingMode::project, std::move(name), std::move(rootPath)};
}

OpenedGroup OpenedGroup::ecosystem(QString title)
{
    return {GroupingMode::ecosystem, std::move(title), std::nullopt};
}

OpenedGroup OpenedGroup::artefactType(QString title)
{
    return {GroupingMode::artefactType, std::move(title), std::nullopt};
}

OpenedGroup OpenedGroup::fromCard(const GroupCard &card, GroupingMode mode)
{
    switch (mode) {
    case GroupingMode::project:
        return project(card.title, card.projectRootPath);
    case GroupingMode::ecosystem:
        return ecosystem(card.title);
    case GroupingMode::artefactType:
        return artefactType(card.title);
    }
    return project(card.title, card.projectRootPath);
}

bool OpenedGroup::contains(const ArtefactItem &item) const
{
    switch (mode) {
    case GroupingMode::project:
        // The root is standardized here because the group keeps it as it was given. With a root
        // set, an item without a project never matches, and the name is not consulted.
        if (rootPath)
            return item.project && item.project->projectRoot() == standardizedPath(*rootPath);
        return projectCardName(item) == name;
    case GroupingMode::ecosystem:
        return tarnel::title(item.ecosystem) == name;
    case GroupingMode::artefactType:
        return tarnel::title(item.artefactType) == name;
    }
    return false;
}

std::optional<GroupCard> OpenedGroup::findCard(const QList<GroupCard> &cards) const
{
    // Settled once before the loop: a group with a root matches cards by root alone, so a card of
    // the same title but another root, or none, is passed over.
    const bool byRoot = mode == GroupingMode::project && rootPath;
    const QString root = byRoot ? standardizedPath(*rootPath) : QString();
    for (const GroupCard &card : cards) {
        if (byRoot ? (card.projectRootPath && standardizedPath(*card.projectRootPath) == root) : card.title == name)
            return card;
    }
    return std::nullopt;
}

std::optional<GroupCard> OpenedGroup::findCard(const QList<ArtefactItem> &items) const
{
    return findCard(GroupCard::build(items, mode));
}

std::optional<GroupCard> OpenedGroup::findCard(const QList<const ArtefactItem *> &items) const
{
    return findCard(GroupCard::buildOf(items, mode));
}

size_t qHash(const OpenedGroup &group, size_t seed) noexcept
{
    // The root is hashed as stored, as the equality compares it: two spellings of one folder are
    // different groups here, even if contains treats them alike.
    return hashOptional(group.rootPath, qHashMulti(seed, group.mode, group.name));
}

ReviewFocus ReviewFocus::forRepository(std::optional<QString> name, std::optional<QString> rootPath,
                                       std::optional<SafetyLevel> level)
{
    ReviewFocus focus;
    focus.repositoryName = std::move(name);
    // Without a root the set stays empty, so the focus narrows by level alone, even when a name is
    // given for the heading.
    if (rootPath)
        focus.repositoryRoots.insert(standardizedPath(*rootPath));
    focus.safetyLevel = level;
    return focus;
}

ReviewFocus ReviewFocus::forRepositories(std::optional<QString> name, const QList<QString> &rootPaths,
                                         std::optional<SafetyLevel> level)
{
    ReviewFocus focus;
    focus.repositoryName = std::move(name);
    // Roots that become equal once standardized are kept once.
    for (const QString &root : rootPaths)
        focus.repositoryRoots.insert(standardizedPath(root));
    focus.safetyLevel = level;
    return focus;
}

QString ReviewFocus::title() const
{
    // The qualifier is needed because the member title() hides the free function inside this
    // class.
    if (!repositoryName)
        return safetyLevel ? tarnel::title(*safetyLevel) : QStringLiteral("All artefacts");
    if (!safetyLevel)
        return *repositoryName;
    return *repositoryName + QStringLiteral(" \u00B7 ") + shortTitle(*safetyLevel);
}

bool ReviewFocus::admits(const ArtefactItem &item) const
{
    // Once roots are given, an item without a project is refused, since it has no root to match.
    // The level is tested only after the roots, and both must agree.
    if (!repositoryRoots.isEmpty() && !(item.project && repositoryRoots.contains(item.project->projectRoot())))
        return false;
    return !safetyLevel || *safetyLevel == item.safetyLevel;
}

size_t qHash(const ReviewFocus &focus, size_t seed) noexcept
{
    size_t hash = hashOptional(focus.repositoryName, seed);
    hash = hashOptional(focus.safetyLevel, hash);
    // Order-free, like the set itself.
    size_t roots = 0;
    // Each root is hashed with the same seed and the hashes are added, so the order in which the
    // set yields them cannot change the sum; chaining them would give equal sets different hashes.
    for (const QString &root : focus.repositoryRoots)
        roots += ::qHash(root, 0);
    return qHashMulti(hash, roots);
}

} // namespace tarnel
