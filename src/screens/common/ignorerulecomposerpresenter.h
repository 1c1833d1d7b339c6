#pragma once

// What the "Add Ignore Rule" sheet shows while the user types, and the rule
// it adds: the draft, the kind's help and captions, why the value cannot be
// added, whether "Add Rule" is enabled. It reads the result on screen (a rule
// that can never match one of its artefacts is refused) and adds through the
// rule store, then takes what the enabled rules match out of the result.
// Every intent answers at once: the sheet's button follows each keystroke.

#include "app/changecoalescer.h"
#include "screens/common/ignoreruledraft.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tarnel {

class IgnoreActions;
class IgnoreRuleStore;
class ScanSessionController;
struct ArtefactItem;

struct IgnoreRuleComposerScreen {
    IgnoreRuleDraft draft;
    QString help;
    QString valueCaption;
    QString placeholder;
    // The value input for the path kinds, the type menu for a type rule;
    // "Choose…" for a folder rule.
    bool showsTypes = false;
    // What the type menu offers (ignoreRuleTypes), fixed when the sheet opens.
    QList<ArtefactType> types;
    bool showsChooseFolder = false;
    std::optional<QString> refusal;
    bool canAdd = false;

    bool operator==(const IgnoreRuleComposerScreen &) const = default;
};

class IgnoreRuleComposerPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IgnoreRuleComposerPresenter)

public:
    // With a prefill the draft starts as a rule for the artefact's folder.
    // `homePath` is where a leading "~" points.
    IgnoreRuleComposerPresenter(IgnoreRuleStore &rules, const ScanSessionController &session, IgnoreActions &ignoring,
                                const std::optional<ArtefactItem> &prefill, const QString &homePath,
                                QObject *parent = nullptr);

    const IgnoreRuleComposerScreen &screen() const { return m_screen; }
    const IgnoreRuleDraft &draft() const { return m_draft; }

    void chooseKind(IgnoreRule::Kind kind);
    void setValue(const QString &value);
    void setType(ArtefactType type);
    void setLabel(const QString &label);
    // Stores the rule and applies the rules; false (and nothing stored)
    // while "Add Rule" is disabled.
    bool add();
    // Where the folder panel opens: the folder in the value ("~" expanded),
    // else the nearest folder above it that `isFolder` finds; the home folder
    // for a value that is empty or not a full path.
    QString folderPanelStart(const std::function<bool(const QString &)> &isFolder) const;

Q_SIGNALS:
    void changed(const tarnel::IgnoreRuleComposerScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    void update();

    IgnoreRuleStore &m_rules;
    const ScanSessionController &m_session;
    IgnoreActions &m_ignoring;
    QString m_homePath;
    IgnoreRuleDraft m_draft;
    QList<ArtefactType> m_types;
    IgnoreRuleComposerScreen m_screen;
};

} // namespace tarnel
