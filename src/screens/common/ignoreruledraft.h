#pragma once

// What the "Add Ignore Rule" sheet holds while the user types, and the rule it
// becomes. Pure text work, shared by the sheet and its tests.

#include "config/ignorerule.h"
#include "model/enumerations.h"

#include <QString>

#include <optional>

namespace tarnel {

struct ArtefactItem;

// One row per kind of rule: what the sheet and the rule list show for it.
struct IgnoreRuleKindRow {
    IgnoreRule::Kind kind;
    const char *title;        // the segment and the rule list's kind title
    const char *symbol;       // the rule list's symbol image
    const char *help;         // under the segments
    const char *valueCaption; // above the value input
    const char *placeholder;  // of the value input; none for the artefact-type menu
    const char *objectName;   // the segment's
};
const IgnoreRuleKindRow &ignoreRuleKindRow(IgnoreRule::Kind kind);
QString ignoreRuleKindTitle(IgnoreRule::Kind kind);

struct IgnoreRuleDraft {
    IgnoreRule::Kind kind = IgnoreRule::Kind::pathPattern;
    // Shared by the folder, project and pattern kinds: switching keeps it.
    QString value;
    // Used by the artefact-type kind alone; kept while another is chosen.
    ArtefactType type = ArtefactType::nodeModules;
    QString label;

    // A rule for the artefact's own folder, with its type chosen.
    static IgnoreRuleDraft fromArtefact(const ArtefactItem &item);

    bool operator==(const IgnoreRuleDraft &) const = default;
};

// The kind, value and label a rule is stored with.
struct IgnoreRuleContent {
    IgnoreRule::Kind kind = IgnoreRule::Kind::pathPattern;
    QString value;
    std::optional<QString> label;

    bool operator==(const IgnoreRuleContent &) const = default;
};

// A folder value as the rule stores it: a leading "~" or "~/" expanded to the
// home folder, then standardized. Nothing while it is not an absolute path:
// a relative one would otherwise be resolved against the process's current
// folder (often "/") and name a folder the user never meant.
std::optional<QString> ruleFolderPath(const QString &typed, const QString &homePath);

// Whether "Add Rule" is enabled: always for an artefact type; otherwise the
// value, trimmed of tabs and spaces, is not empty, and for a folder it is an
// absolute path once "~" is expanded.
bool canAddIgnoreRule(const IgnoreRuleDraft &draft, const QString &homePath);

// The rule "Add Rule" stores; nothing while it cannot be added. A folder
// rule's default label is the typed folder's last component, a type rule's
// "All " and the type's title; the other kinds have none by default.
std::optional<IgnoreRuleContent> ignoreRuleContent(const IgnoreRuleDraft &draft, const QString &homePath);

// The rule list's title (the label, else the value) and caption (the kind
// title, " · ", then what the rule matches when it has a label of its own,
// else "Active" or "Paused").
QString ignoreRuleTitle(const IgnoreRule &rule);
QString ignoreRuleCaption(const IgnoreRule &rule);

} // namespace tarnel
