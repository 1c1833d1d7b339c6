/*
 * Makes ignore rules from an artefact's folder, project or type, stores them, and applies the
 * enabled rules to the result on screen. Each action adds its rule first and then runs
 * applyIgnoreRules, which reads the rules back from the store.
 */
#include "app/ignoreactions.h"

#include "app/navigation.h"
#include "app/resultviews.h"
#include "base/paths.h"
#include "config/ignorerule.h"
#include "config/ignorerulestore.h"
#include "session/scansessioncontroller.h"

#include <QSet>

namespace tarnel {

IgnoreActions::IgnoreActions(IgnoreRuleStore &rules, ScanSessionController &session, Navigation &navigation,
                             const ResultViews &views, const platform::FileSystem &fileSystem, Clock clock,
                             QObject *parent)
    : QObject(parent)
    , m_rules(rules)
    , m_session(session)
    , m_navigation(navigation)
    , m_views(views)
    , m_fs(fileSystem)
    , m_clock(std::move(clock))
{
}

bool IgnoreActions::canIgnoreProject(const ArtefactItem &item)
{
    return item.project.has_value();
}

void IgnoreActions::ignoreFolder(const ArtefactItem &item)
{
    m_rules.add(IgnoreRule(IgnoreRule::Kind::folder, standardizedPath(item.path), lastPathComponent(item.path),
                           m_clock().toUTC()));
    applyIgnoreRules();
}

void IgnoreActions::ignoreProject(const ArtefactItem &item)
{
    // Guards the access to the project below, which is undefined when the optional is empty.
    if (!canIgnoreProject(item))
        return;
    // The repository wins over the project inside it: with repository "/src/app" and project
    // "/src/app/web" the rule covers "/src/app".
    const QString root = standardizedPath(item.project->repositoryPath.value_or(item.project->projectPath));
    m_rules.add(IgnoreRule(IgnoreRule::Kind::project, root, lastPathComponent(root), m_clock().toUTC()));
    applyIgnoreRules();
}

void IgnoreActions::ignoreArtefactType(ArtefactType type)
{
    m_rules.add(artefactTypeIgnoreRule(type, m_clock().toUTC()));
    applyIgnoreRules();
}

void IgnoreActions::applyIgnoreRules()
{
    const QList<IgnoreRule> rules = m_rules.enabledRules();
    if (rules.isEmpty())
        return;
    QSet<QUuid> ignored;
    // Matches are gathered first and removed in one call, so the list is not changed while the
    // loop walks it.
    IgnoreRuleMatcher matcher(rules, m_fs);
    for (const ArtefactItem &item : m_session.result().artefacts) {
        if (matcher.anyMatches(item))
            ignored.insert(item.id);
    }
    if (ignored.isEmpty())
        return;
    m_session.removeFromResult(ignored, ResultRemoval::ignored);
    if (m_navigation.detailItemID() && ignored.contains(*m_navigation.detailItemID()))
        m_navigation.setDetailItemID(std::nullopt);
    // Asked after the removal, so a group that has just lost its last item closes and one with
    // items left stays open.
    if (m_navigation.openedGroup() && m_views.groupItems(*m_navigation.openedGroup()).isEmpty())
        m_navigation.setOpenedGroup(std::nullopt);
}

} // namespace tarnel
