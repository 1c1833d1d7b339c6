/*
 * Holds the draft of one ignore rule and turns it into a complete screen value after an edit. An
 * intent writes to the draft and calls update(), which derives texts, refusal and button state
 * from the draft and the session's current result. Adding checks that same draft once more, stores
 * the rule and then has the rules applied to the result.
 */
#include "screens/common/ignorerulecomposerpresenter.h"

#include "app/ignoreactions.h"
#include "base/paths.h"
#include "config/ignorerulestore.h"
#include "model/artefactitem.h"
#include "session/scansessioncontroller.h"

namespace tarnel {

IgnoreRuleComposerPresenter::IgnoreRuleComposerPresenter(IgnoreRuleStore &rules, const ScanSessionController &session,
                                                         IgnoreActions &ignoring,
                                                         const std::optional<ArtefactItem> &prefill,
                                                         const QString &homePath, QObject *parent)
    : QObject(parent)
    , m_rules(rules)
    , m_session(session)
    , m_ignoring(ignoring)
    , m_homePath(homePath)
{
    m_draft = prefill ? IgnoreRuleDraft::fromArtefact(*prefill) : IgnoreRuleDraft();
    m_draft.chooseKind(m_draft.kind);
    // Built after the prefill, so a prefilled type is in the menu even when a scan of this system
    // could not find it. Later type choices do not rebuild the list.
    m_types = ignoreRuleTypes(m_draft.type);
    // Makes screen() complete as soon as the object exists; nobody can be connected to the signal
    // yet.
    update();
}

void IgnoreRuleComposerPresenter::chooseKind(IgnoreRule::Kind kind)
{
    m_draft.chooseKind(kind);
    update();
}

void IgnoreRuleComposerPresenter::setValue(const QString &value)
{
    m_draft.value = value;
    update();
}

void IgnoreRuleComposerPresenter::setType(ArtefactType type)
{
    m_draft.type = type;
    update();
}

void IgnoreRuleComposerPresenter::setLabel(const QString &label)
{
    m_draft.label = label;
    update();
}

bool IgnoreRuleComposerPresenter::add()
{
    // Checked against the result as it is now, not against the canAdd worked out at the last edit.
    const std::optional<IgnoreRuleContent> content = ignoreRuleContent(m_draft, m_homePath,
                                                                       m_session.result().artefacts);
    if (!content)
        return false;
    m_rules.add(IgnoreRule(content->kind, content->value, content->label));
    // Must follow the store's add, so that the new rule is among those applied.
    m_ignoring.applyIgnoreRules();
    return true;
}

QString IgnoreRuleComposerPresenter::folderPanelStart(const std::function<bool(const QString &)> &isFolder) const
{
    const QString value = expandTilde(m_draft.value.trimmed(), m_homePath);
    if (!value.startsWith(u'/'))
        return m_homePath;
    // Climbs towards the root: for /a/b/c where only /a is a folder, it tests /a/b/c, /a/b and /a,
    // and returns /a. The "/" test ends the loop even if isFolder turns the root down.
    for (QString folder = standardizedPath(value);; folder = parentPath(folder)) {
        if (isFolder(folder))
            return folder;
        if (folder == u"/")
            return m_homePath;
    }
}

void IgnoreRuleComposerPresenter::update()
{
    const IgnoreRuleDraft &draft = m_draft;
    const IgnoreRuleKindRow &row = ignoreRuleKindRow(draft.kind);
    IgnoreRuleComposerScreen screen;
    screen.draft = draft;
    screen.help = QString::fromUtf8(row.help);
    screen.valueCaption = QString::fromUtf8(row.valueCaption);
    screen.placeholder = ignoreRuleValuePlaceholder(draft.kind);
    screen.showsTypes = draft.kind == IgnoreRule::Kind::artefactType;
    screen.showsChooseFolder = draft.kind == IgnoreRule::Kind::folder;
    screen.types = m_types;
    const QList<ArtefactItem> &shown = m_session.result().artefacts;
    screen.refusal = ignoreRuleRefusal(draft, m_homePath, shown);
    screen.canAdd = canAddIgnoreRule(draft, m_homePath, shown);
    // The draft is part of the screen, so a real edit is always announced, while setting the same
    // text again is not.
    if (screen == m_screen)
        return;
    m_screen = std::move(screen);
    // Worked out whole on every edit: no parts of its own.
    Q_EMIT changed(m_screen, ChangeCoalescer::everything);
}

} // namespace tarnel
