// The ignore-rule actions of AppStore: rules added from the detail panel are
// applied to the result on screen at once.

#include "app/appstore.h"

#include "base/paths.h"
#include "config/ignorerule.h"
#include "config/ignorerulestore.h"

namespace tarnel {

// Ignore rules ---------------------------------------------------------------

void AppStore::ignoreFolder(const ArtefactItem &item)
{
    // The rule stores the standardized path for matching, the last path component as its label and
    // the time in UTC.
    m_ignoreRules->add(
        IgnoreRule(IgnoreRule::Kind::folder, standardizedPath(item.path), lastPathComponent(item.path), now().toUTC()));
    applyIgnoreRules();
}

void AppStore::ignoreProject(const ArtefactItem &item)
{
    // Guards the access to item.project in the next step.
    if (!canIgnoreProject(item))
        return;
    // The repository path wins over the project path, so a project inside a larger repository is
    // ignored along with that repository.
    const QString root = standardizedPath(item.project->repositoryPath.value_or(item.project->projectPath));
    m_ignoreRules->add(IgnoreRule(IgnoreRule::Kind::project, root, lastPathComponent(root), now().toUTC()));
    applyIgnoreRules();
}

void AppStore::applyIgnoreRules()
{
    const QList<IgnoreRule> rules = m_ignoreRules->enabledRules();
    if (rules.isEmpty())
        return;
    QSet<QUuid> ignored;
    IgnoreRuleMatcher matcher(rules, m_fs);
    for (const ArtefactItem &item : m_scanSession->result().artefacts) {
        if (matcher.anyMatches(item))
            ignored.insert(item.id);
    }
    // Without a match the result stays untouched, and so do its growth state and history link.
    if (ignored.isEmpty())
        return;
    m_scanSession->setResult(m_scanSession->result().removing(ignored));
    // The growth state and history record id are dropped because the result has just lost items.
    m_scanSession->setGrowthState(ScanGrowthState::unavailable());
    m_scanSession->setCurrentHistoryRecordID(std::nullopt);
    m_selection->deselect(ignored.values());
    if (m_navigation->detailItemID() && ignored.contains(*m_navigation->detailItemID()))
        m_navigation->setDetailItemID(std::nullopt);
    // Tested last, once the ignored items are out of the result, so an emptied group does not stay
    // open.
    if (m_navigation->openedGroup() && groupItems(*m_navigation->openedGroup()).isEmpty())
        m_navigation->setOpenedGroup(std::nullopt);
}

} // namespace tarnel
