#pragma once

// What the "Add Ignore Rule" sheet holds while the user types, and the rule it
// becomes. Pure text work, shared by the sheet and its tests.

#include "config/ignorerule.h"
#include "model/artefactitem.h"
#include "model/enumerations.h"
#include "platform/platformtables.h"
#include "platform/platformwords.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnel {

// One row per kind of rule: what the sheet and the rule list show for it.
struct IgnoreRuleKindRow {
    IgnoreRule::Kind kind;
    const char *title;        // the segment and the rule list's kind title
    const char *symbol;       // the rule list's symbol image
    const char *help;         // under the segments
    const char *valueCaption; // above the value input
    const char *placeholder;  // of the value input (ignoreRuleValuePlaceholder); none for the artefact-type menu
    const char *objectName;   // the segment's
};
const IgnoreRuleKindRow &ignoreRuleKindRow(IgnoreRule::Kind kind);
QString ignoreRuleKindTitle(IgnoreRule::Kind kind);
// The value input's placeholder: the row's, or for a folder rule a folder
// where the system keeps its homes.
QString ignoreRuleValuePlaceholder(IgnoreRule::Kind kind,
                                   const platform::PlatformWords &words = platform::platformWords());

// The artefact a sheet was opened from, as each kind names it.
struct IgnoreRuleSource {
    QString folder;                     // its standardized path (a Docker address as it is)
    std::optional<QString> projectRoot; // its repository, else its project folder; none without a project
    ArtefactType type = ArtefactType::nodeModules;

    bool operator==(const IgnoreRuleSource &) const = default;
};

struct IgnoreRuleDraft {
    IgnoreRule::Kind kind = IgnoreRule::Kind::pathPattern;
    // Shared by the folder, project and pattern kinds: switching keeps it
    // unless it is still what the source last put in.
    QString value;
    // Used by the artefact-type kind alone; kept while another is chosen.
    ArtefactType type = ArtefactType::nodeModules;
    QString label;
    std::optional<IgnoreRuleSource> source;
    // What the source last put into `value`; a value the user chose or typed
    // differs from it.
    QString valueFromSource;

    // A rule for the artefact's own folder, with its type chosen.
    static IgnoreRuleDraft fromArtefact(const ArtefactItem &item);

    // Another kind. Opened from an artefact, it takes what that kind names of
    // it: its type; and, while the value is still the one the artefact put
    // in, its folder (for a folder or a pattern) or its project root as
    // "Ignore this project" stores it (empty without a project). A value the
    // user chose or typed stays, for the new kind to accept or refuse.
    void chooseKind(IgnoreRule::Kind newKind);

    bool operator==(const IgnoreRuleDraft &) const = default;
};

// The artefact types the menu of a type rule offers, in the table's order:
// those a scan of this system can find, and `chosen` wherever it is not one
// of them (the sheet was opened from an artefact of it, which was found).
QList<ArtefactType> ignoreRuleTypes(ArtefactType chosen, const platform::DeveloperCategories &categories =
                                                             platform::platformTables().developerCategories);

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

// Why the draft's value is one its kind can never match, shown under the
// value and keeping "Add Rule" disabled; none when the rule can match, or
// when the value is merely blank. `shown` are the artefacts of the result on
// screen: a scan never enters an artefact folder, so no project and no other
// artefact is ever found inside one.
//   folder:  not an absolute path once "~" is expanded; a folder inside an
//            artefact.
//   project: a path (it holds "/" or starts with "~") that is not absolute;
//            a folder at or inside an artefact; an artefact of no project.
//   pattern: nothing but slashes, which leaves no name to match.
std::optional<QString> ignoreRuleRefusal(const IgnoreRuleDraft &draft, const QString &homePath,
                                         const QList<ArtefactItem> &shown = {});

// Whether "Add Rule" is enabled: always for an artefact type; otherwise the
// value, trimmed of tabs and spaces, is not empty and not refused.
bool canAddIgnoreRule(const IgnoreRuleDraft &draft, const QString &homePath, const QList<ArtefactItem> &shown = {});

// The rule "Add Rule" stores; nothing while it cannot be added. A folder
// rule's default label is the typed folder's last component, a type rule's
// "All " and the type's title; the other kinds have none by default.
std::optional<IgnoreRuleContent> ignoreRuleContent(const IgnoreRuleDraft &draft, const QString &homePath,
                                                   const QList<ArtefactItem> &shown = {});

// The rule list's title (the label, else the value) and caption (the kind
// title, " · ", then what the rule matches when it has a label of its own,
// else "Active" or "Paused").
QString ignoreRuleTitle(const IgnoreRule &rule);
QString ignoreRuleCaption(const IgnoreRule &rule);

} // namespace tarnel
