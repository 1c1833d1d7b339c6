#pragma once

// What the ignore-rule sheet shows: every rule in the store's order, enabled
// and paused, and whether the store has an error to show. Pausing or
// removing a rule is saved by the store as it is made; switching one on
// takes what it matches out of the result at once.

#include "app/changecoalescer.h"
#include "config/ignorerule.h"

#include <QList>
#include <QObject>
#include <QUuid>

namespace tarnel {

class IgnoreActions;
class IgnoreRuleComposerPresenter;
class IgnoreRuleStore;
class ScanSessionController;

struct IgnoreRulesScreen {
    QList<IgnoreRule> rules;
    // The store's load or save error is shown above the list.
    bool showsError = false;

    bool operator==(const IgnoreRulesScreen &) const = default;
};

class IgnoreRulesPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IgnoreRulesPresenter)

public:
    IgnoreRulesPresenter(IgnoreRuleStore &rules, const ScanSessionController &session, IgnoreActions &actions,
                         QObject *parent = nullptr);

    const IgnoreRulesScreen &screen() const { return m_screen; }
    IgnoreRuleStore &store() const { return m_rules; }

    void setRuleEnabled(const QUuid &id, bool enabled);
    void removeRule(const QUuid &id);
    // The presenter of an empty rule composer, for the sheet to open over it;
    // the caller owns it.
    IgnoreRuleComposerPresenter *makeComposer() const;

Q_SIGNALS:
    void changed(const tarnel::IgnoreRulesScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    void deliver(ChangeCoalescer::Parts parts);

    IgnoreRuleStore &m_rules;
    const ScanSessionController &m_session;
    IgnoreActions &m_actions;
    IgnoreRulesScreen m_screen;
    ChangeCoalescer m_changes;
};

} // namespace tarnel
