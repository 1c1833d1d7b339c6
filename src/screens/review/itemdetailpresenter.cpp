/*
 * Combines navigation, selection, session and clean state into one ItemDetail, and passes the
 * panel's requests to the parts that carry them out. The value is computed afresh on each call and
 * not kept, so the effect of an action shows only when detail is read again. The parts are held by
 * reference and must outlive this object.
 */
#include "screens/review/itemdetailpresenter.h"

#include "app/cleanrun.h"
#include "app/ignoreactions.h"
#include "app/navigation.h"
#include "app/selection.h"
#include "config/ignorerulestore.h"
#include "screens/common/ignorerulecomposerpresenter.h"
#include "session/scansessioncontroller.h"

#include <QDir>

namespace tarnel {

ItemDetailPresenter::ItemDetailPresenter(Navigation &navigation, const Selection &selection,
                                         const ScanSessionController &session, CleanRun &cleanRun,
                                         IgnoreRuleStore &ignoreRules, IgnoreActions &ignoring, QObject *parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_selection(selection)
    , m_session(session)
    , m_cleanRun(cleanRun)
    , m_ignoreRules(ignoreRules)
    , m_ignoring(ignoring)
{
}

std::optional<ItemDetail> ItemDetailPresenter::detail() const
{
    const std::optional<ArtefactItem> item = m_selection.itemWithID(m_navigation.detailItemID());
    if (!item)
        return std::nullopt;
    // The item alone decides whether its project can be ignored; the move section also depends on
    // the authorisation and a running clean.
    return ItemDetail{
        *item, IgnoreActions::canIgnoreProject(*item),
        detailMoveSection(m_session.hasWriteAuthorization(), Selection::canSelect(*item), m_cleanRun.isCleaning())};
}

void ItemDetailPresenter::close()
{
    m_navigation.setDetailItemID(std::nullopt);
}

void ItemDetailPresenter::ignoreFolder(const ArtefactItem &item)
{
    m_ignoring.ignoreFolder(item);
}

void ItemDetailPresenter::ignoreProject(const ArtefactItem &item)
{
    m_ignoring.ignoreProject(item);
}

void ItemDetailPresenter::ignoreType(const ArtefactItem &item)
{
    // Only the type is passed on, so the rule is not tied to this artefact.
    m_ignoring.ignoreArtefactType(item.artefactType);
}

void ItemDetailPresenter::moveToTrash(const ArtefactItem &item)
{
    // Only the id travels with the request.
    m_cleanRun.requestClean(CleanScope::singleItem(item.id));
}

IgnoreRuleComposerPresenter *ItemDetailPresenter::composerFor(const ArtefactItem &item)
{
    // Created without a parent on each call; the caller must hand it to an owner.
    return new IgnoreRuleComposerPresenter(m_ignoreRules, m_session, m_ignoring, item, QDir::homePath());
}

std::unique_ptr<ItemDetailPresenter> makeItemDetailPresenter(const AppParts &parts)
{
    return std::make_unique<ItemDetailPresenter>(parts.navigation, parts.selection, parts.scanSession, parts.cleanRun,
                                                 parts.ignoreRules, parts.ignoreActions);
}

} // namespace tarnel
