/*
 * Turns what was typed for an ignore rule into a rule to store, or into a reason why it cannot be
 * one. The draft's kind picks the checks: ignoreRuleRefusal explains an unusable value,
 * canAddIgnoreRule also holds back a blank one, and ignoreRuleContent builds kind, value and label
 * only after both have passed. A constant table indexed by the kind supplies the captions, and the
 * last two functions word a stored rule for a list.
 */
#include "screens/common/ignoreruledraft.h"

#include "base/paths.h"
#include "base/whitespace.h"
#include "model/artefactitem.h"
#include "scan/systempathsscanner.h"
#include "screens/common/ignoreruletexts.h"

#include <algorithm>
#include <iterator>

namespace tarnel {

namespace {

// ignoreRuleKindRow uses the enum's number as the index, so the rows must stand in the order of
// IgnoreRule::Kind. A null placeholder makes ignoreRuleValuePlaceholder fall back to the
// platform's example folder.
constexpr IgnoreRuleKindRow kindRows[] = {
    {IgnoreRule::Kind::folder, "Folder", "folder", "An absolute folder path. Everything inside it is ignored.",
     "Folder path", nullptr, "composer-kind-folder"},
    {IgnoreRule::Kind::project, "Project", "shippingbox", "A project name or its folder path.", "Project",
     "Project name or path", "composer-kind-project"},
    {IgnoreRule::Kind::artefactType, "Artefact type", "square.stack.3d.up",
     "Ignore every artefact of this kind, in every project.", "Artefact type", "", "composer-kind-artefact-type"},
    {IgnoreRule::Kind::pathPattern, "Path pattern", "text.magnifyingglass",
     "A glob like **/node_modules, or a plain name like release.", "Pattern", "**/node_modules",
     "composer-kind-path-pattern"},
};
static_assert(std::size(kindRows) == enumCaseCount<IgnoreRule::Kind>());

// Together with the count above, this ties each kind to its own row. If the folder and project
// rows were swapped, index 0 would hold kind 1 and the build would stop.
constexpr bool kindRowsInOrder()
{
    for (std::size_t i = 0; i < std::size(kindRows); ++i) {
        if (static_cast<std::size_t>(kindRows[i].kind) != i)
            return false;
    }
    return true;
}
static_assert(kindRowsInOrder());

// The last component of the path as typed, before "." and ".." are resolved
// (so "/Users/you/Work/.." is labelled ".."); trailing slashes do not count.
QString typedLastComponent(const QString &path)
{
    // Stops at one character, so "///" becomes "/" and is returned as such below instead of as an
    // empty name.
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    const QString trimmed = path.left(end);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    // For "/Users/you/Work//" the trimmed text has its last slash at 10, so the name starts at 11:
    // "Work". Without a slash, -1 + 1 keeps the whole text.
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

// The artefact on screen whose folder holds `path` (or is it, when `itself`
// counts). Scanned paths are standardized, so a text test finds the
// candidates and the component test settles them.
const ArtefactItem *artefactHolding(const QString &path, const QList<ArtefactItem> &shown, bool itself)
{
    // The result points into `shown`, so it can be used only while that list lives unchanged.
    for (const ArtefactItem &item : shown) {
        if (!item.path.startsWith(QLatin1Char('/')) || !path.startsWith(item.path))
            continue;
        // The text test alone would put /a/foobar inside /a/foo.
        if (!isSameOrInside(path, item.path))
            continue;
        // Without `itself`, an artefact at exactly this path is passed over and the search goes
        // on: a folder rule may name the artefact's own folder.
        if (itself || standardizedPath(path) != standardizedPath(item.path))
            return &item;
    }
    return nullptr;
}

// A label of nothing but spaces and tabs counts as none, which lets the kind's default label take
// its place.
std::optional<QString> labelOrNone(const QString &typed)
{
    const QString trimmed = trimmedHorizontalSpace(typed);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

const IgnoreRuleKindRow &ignoreRuleKindRow(IgnoreRule::Kind kind)
{
    return kindRows[static_cast<std::size_t>(kind)];
}

QString ignoreRuleKindTitle(IgnoreRule::Kind kind)
{
    return QString::fromUtf8(ignoreRuleKindRow(kind).title);
}

QString ignoreRuleValuePlaceholder(IgnoreRule::Kind kind, const platform::PlatformWords &words)
{
    const char *placeholder = ignoreRuleKindRow(kind).placeholder;
    return placeholder ? QString::fromUtf8(placeholder) : words.exampleFolder;
}

QList<ArtefactType> ignoreRuleTypes(ArtefactType chosen, const platform::DeveloperCategories &categories)
{
    QList<ArtefactType> types;
    // Testing `chosen` inside the loop keeps it at its place in the table's order and never lists
    // it twice.
    for (ArtefactType type : allCases<ArtefactType>()) {
        if (type == chosen || canBeFound(type, categories))
            types.append(type);
    }
    return types;
}

IgnoreRuleDraft IgnoreRuleDraft::fromArtefact(const ArtefactItem &item)
{
    IgnoreRuleSource source;
    // A Docker object's pseudo address is no folder; it is shown as it is
    // (and cannot be added) rather than turned into a path under "/".
    source.folder = item.path.startsWith(QLatin1Char('/')) ? standardizedPath(item.path) : item.path;
    source.projectRoot = item.projectRoot();
    source.type = item.artefactType;

    IgnoreRuleDraft draft;
    draft.kind = IgnoreRule::Kind::folder;
    draft.value = source.folder;
    // Equal to the value from the start, which marks the value as untouched for chooseKind.
    draft.valueFromSource = source.folder;
    draft.type = source.type;
    draft.source = std::move(source);
    return draft;
}

void IgnoreRuleDraft::chooseKind(IgnoreRule::Kind newKind)
{
    kind = newKind;
    if (!source)
        return;
    // Has to be read before the switch overwrites the value. Opened from /w/app/node_modules of
    // project /w/app, choosing project puts in /w/app and choosing folder brings the first path
    // back, while a typed /w/other survives both.
    const bool valueIsTheSources = value == valueFromSource;
    switch (kind) {
    case IgnoreRule::Kind::folder:
    case IgnoreRule::Kind::pathPattern:
        if (valueIsTheSources)
            value = source->folder;
        break;
    case IgnoreRule::Kind::project:
        if (valueIsTheSources)
            value = source->projectRoot.value_or(QString());
        break;
    case IgnoreRule::Kind::artefactType:
        // Taken from the source on each switch to this kind, so a type picked from the menu
        // earlier is replaced. The value stays for the next kind that uses it.
        type = source->type;
        break;
    }
    // Records what was just put in; otherwise the next switch would take it for the user's own
    // text.
    if (valueIsTheSources)
        valueFromSource = value;
}

std::optional<QString> ruleFolderPath(const QString &typed, const QString &homePath)
{
    // With home /Users/you, "~/Work/../x" gives /Users/you/x, while "Work" gives nothing.
    const QString expanded = expandTilde(typed, homePath);
    if (!expanded.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return standardizedPath(expanded);
}

std::optional<QString> ignoreRuleRefusal(const IgnoreRuleDraft &draft, const QString &homePath,
                                         const QList<ArtefactItem> &shown)
{
    const QString value = trimmedHorizontalSpace(draft.value);
    switch (draft.kind) {
    case IgnoreRule::Kind::artefactType:
        return std::nullopt;
    case IgnoreRule::Kind::folder: {
        if (value.isEmpty())
            return std::nullopt;
        const std::optional<QString> folder = ruleFolderPath(value, homePath);
        if (!folder)
            return ignoreruletext::folderNeedsFullPath();
        if (const ArtefactItem *holder = artefactHolding(*folder, shown, false))
            return ignoreruletext::folderInsideArtefact(holder->displayName);
        return std::nullopt;
    }
    case IgnoreRule::Kind::project: {
        if (value.isEmpty()) {
            // Opened from an artefact of no project: there is nothing to put in.
            if (draft.source && !draft.source->projectRoot)
                return ignoreruletext::artefactHasNoProject();
            return std::nullopt;
        }
        // A name has no "/": it is compared with project names as it is.
        if (!value.contains(QLatin1Char('/')) && !value.startsWith(QLatin1Char('~')))
            return std::nullopt;
        const std::optional<QString> folder = ruleFolderPath(value, homePath);
        if (!folder)
            return ignoreruletext::projectPathNeedsFullPath();
        // The artefact's own folder counts here, as it is no project either; the two texts tell
        // "is" from "lies inside". `folder` is already standardized, so only the holder's path
        // needs it for the comparison.
        if (const ArtefactItem *holder = artefactHolding(*folder, shown, true)) {
            return standardizedPath(holder->path) == *folder
                       ? ignoreruletext::projectIsAnArtefact(holder->displayName)
                       : ignoreruletext::projectInsideArtefact(holder->displayName);
        }
        return std::nullopt;
    }
    case IgnoreRule::Kind::pathPattern: {
        if (value.isEmpty())
            return std::nullopt;
        // all_of is also true for an empty value, so the blank test has to come first.
        const bool onlySlashes = std::all_of(value.begin(), value.end(), [](QChar c) { return c == QLatin1Char('/'); });
        if (onlySlashes)
            return ignoreruletext::patternHasNoName();
        return std::nullopt;
    }
    }
    return std::nullopt;
}

bool canAddIgnoreRule(const IgnoreRuleDraft &draft, const QString &homePath, const QList<ArtefactItem> &shown)
{
    // The refusal is silent about most blank values, so they need this test of their own. A type
    // rule does not use the value at all.
    if (draft.kind != IgnoreRule::Kind::artefactType && trimmedHorizontalSpace(draft.value).isEmpty())
        return false;
    return !ignoreRuleRefusal(draft, homePath, shown);
}

std::optional<IgnoreRuleContent> ignoreRuleContent(const IgnoreRuleDraft &draft, const QString &homePath,
                                                   const QList<ArtefactItem> &shown)
{
    if (!canAddIgnoreRule(draft, homePath, shown))
        return std::nullopt;
    const std::optional<QString> label = labelOrNone(draft.label);
    const QString value = trimmedHorizontalSpace(draft.value);
    switch (draft.kind) {
    case IgnoreRule::Kind::folder: {
        const QString expanded = expandTilde(value, homePath);
        // The dereference relies on the check at the top: the refusal test has already resolved
        // this same value. With home /Users/you, "~/Work/" is stored as /Users/you/Work and
        // labelled "Work".
        return IgnoreRuleContent{draft.kind, *ruleFolderPath(value, homePath),
                                 label ? label : typedLastComponent(expanded)};
    }
    case IgnoreRule::Kind::project:
    case IgnoreRule::Kind::pathPattern:
        // Stored as typed apart from the outer spaces and tabs; a leading "~" is not expanded
        // here.
        return IgnoreRuleContent{draft.kind, value, label};
    case IgnoreRule::Kind::artefactType:
        // The raw value is what ignoreRuleCaption later turns back into a type; the title goes
        // only into the label.
        return IgnoreRuleContent{draft.kind, rawValue(draft.type),
                                 label ? label : QStringLiteral("All ") + title(draft.type)};
    }
    return std::nullopt;
}

QString ignoreRuleTitle(const IgnoreRule &rule)
{
    return rule.label().value_or(rule.value());
}

QString ignoreRuleCaption(const IgnoreRule &rule)
{
    QString detail;
    // A label equal to the value says nothing new, so such a rule shows its state instead. A type
    // rule with its default label shows the type's title after the dot, or the stored raw value if
    // no type has it.
    if (rule.label() && *rule.label() != rule.value()) {
        detail = rule.value();
        if (rule.kind() == IgnoreRule::Kind::artefactType) {
            if (const std::optional<ArtefactType> type = enumFromRawValue<ArtefactType>(rule.value()))
                detail = title(*type);
        }
    } else {
        detail = rule.enabled() ? QStringLiteral("Active") : QStringLiteral("Paused");
    }
    return ignoreRuleKindTitle(rule.kind()) + QStringLiteral(" \u00B7 ") + detail;
}

} // namespace tarnel
