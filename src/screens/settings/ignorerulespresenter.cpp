/*
 * Keeps the values the ignore-rule sheet shows and turns its actions into store changes. Changes
 * of the rules or of the store's error are gathered by the coalescer, which calls deliver() to
 * read both from the store again and emit them as one value. The actions ask for that delivery at
 * once, so the sheet can be updated before the call returns.
 */
#include "screens/settings/ignorerulespresenter.h"

#include "screens/common/ignorerulecomposerpresenter.h"

#include <QDir>

#include "app/ignoreactions.h"
#include "config/ignorerulestore.h"

namespace tarnel {

IgnoreRulesPresenter::IgnoreRulesPresenter(IgnoreRuleStore &rules, const ScanSessionController &session,
                                           IgnoreActions &actions, QObject *parent)
    : QObject(parent)
    , m_rules(rules)
    , m_session(session)
    , m_actions(actions)
    , m_changes([this](ChangeCoalescer::Parts parts) { deliver(parts); }, this)
{
    m_changes.follow(&rules, &IgnoreRuleStore::rulesChanged);
    m_changes.follow(&rules, &PersistentStore::persistenceErrorMessageChanged);
    // Nothing can be connected to changed() during construction, so this call serves to fill
    // screen(), which a view reads when it is built.
    deliver(ChangeCoalescer::everything);
}

void IgnoreRulesPresenter::setRuleEnabled(const QUuid &id, bool enabled)
{
    m_rules.setEnabled(id, enabled);
    // Paused rules hide nothing more; what they hid comes back with the
    // next scan.
    if (enabled)
        m_actions.applyIgnoreRules();
    // The flipped switch's row follows in the same turn.
    m_changes.deliverNow();
}

void IgnoreRulesPresenter::removeRule(const QUuid &id)
{
    m_rules.remove(id);
    m_changes.deliverNow();
}

void IgnoreRulesPresenter::deliver(ChangeCoalescer::Parts parts)
{
    m_screen = IgnoreRulesScreen{m_rules.rules(), m_rules.persistenceErrorMessage().has_value()};
    Q_EMIT changed(m_screen, parts);
}

IgnoreRuleComposerPresenter *IgnoreRulesPresenter::makeComposer() const
{
    return new IgnoreRuleComposerPresenter(m_rules, m_session, m_actions, std::nullopt, QDir::homePath());
}

} // namespace tarnel
