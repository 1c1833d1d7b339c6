#pragma once

#include "model/artefactitem.h"
#include "model/enumtable.h"
#include "model/jsonreading.h"
#include "model/result.h"
#include "platform/filesystem.h"

#include <QDateTime>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace tarnel {

// A rule that hides artefacts from scan results. `matches` is the one test
// both the scan pipeline (off the GUI thread) and the application state use,
// possibly at the same time: it changes nothing and shares no mutable state.
// What the test needs of `kind` and `value` (the expanded and resolved folder,
// the split pattern) is worked out once, when the rule is made; that is why
// kind and value cannot change afterwards.
class IgnoreRule {
public:
    enum class Kind { folder, project, artefactType, pathPattern };

    IgnoreRule(Kind kind, QString value, std::optional<QString> label = std::nullopt,
               QDateTime createdAt = QDateTime::currentDateTimeUtc(), bool enabled = true,
               QUuid id = QUuid::createUuid());

    const QUuid &id() const { return m_id; }
    Kind kind() const { return m_kind; }
    const QString &value() const { return m_value; }
    const std::optional<QString> &label() const { return m_label; }
    const QDateTime &createdAt() const { return m_createdAt; }
    bool enabled() const { return m_enabled; }

    void setLabel(std::optional<QString> label) { m_label = std::move(label); }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Equal when all six fields are equal: the same contents under two ids
    // are two rules.
    bool operator==(const IgnoreRule &other) const;

    // The per-kind test; `enabled` is not looked at.
    bool matches(const ArtefactItem &artefact) const;
    bool matchesProject(const ArtefactItem &artefact) const;
    // True when one of the rules matches. Resolves the artefact's paths at
    // most once for all the rules, where matches() would for each folder rule.
    static bool anyMatches(const QList<IgnoreRule> &rules, const ArtefactItem &artefact);

    // Remembers the folders resolved for earlier artefacts, so that a project
    // or repository folder shared by many artefacts is resolved on disk once
    // when the rules are applied to a whole result.
    class ResolutionCache {
    public:
        ResolutionCache() = default;
        ~ResolutionCache();
        ResolutionCache(const ResolutionCache &) = delete;
        ResolutionCache &operator=(const ResolutionCache &) = delete;

        const QList<QString> &components(const QString &path);

    private:
        bool isLink(const QString &path, const QString &parent, const QString &name);

        QHash<QString, QList<QString>> m_components;
        // The folder of the path looked at last, kept open: artefacts of one
        // project come one after another, and a name looked up under an open
        // folder costs one step instead of a walk of the whole path.
        QString m_openFolderPath;
        platform::DirectoryHandle m_openFolder;
    };
    static bool anyMatches(const QList<IgnoreRule> &rules, const ArtefactItem &artefact, ResolutionCache &cache);

    // A glob over path components: "*" and "?" within one component, "**" for
    // zero or more whole components. Without "/" it tests every component.
    static bool pathPatternMatches(const QString &path, const QString &pattern);
    static bool componentsMatch(const QList<QString> &pattern, const QList<QString> &components);
    static bool globMatches(const QString &pattern, const QString &text);

    struct Compiled;
    struct ResolvedPaths;

private:
    bool matches(const ArtefactItem &artefact, ResolvedPaths &resolved) const;
    bool matchesProject(const ArtefactItem &artefact, ResolvedPaths &resolved) const;

    QUuid m_id;
    Kind m_kind;
    QString m_value;
    std::optional<QString> m_label;
    QDateTime m_createdAt;
    bool m_enabled = true;
    std::shared_ptr<const Compiled> m_compiled;
};

template <>
struct EnumTable<IgnoreRule::Kind> {
    static constexpr const char *noun = "kind of ignore rule";
    static constexpr EnumRow<IgnoreRule::Kind> rows[] = {
        {IgnoreRule::Kind::folder, "folder"},
        {IgnoreRule::Kind::project, "project"},
        {IgnoreRule::Kind::artefactType, "artefactType"},
        {IgnoreRule::Kind::pathPattern, "pathPattern"},
    };
};
static_assert(enumTableIsComplete<IgnoreRule::Kind>(4));

size_t qHash(const IgnoreRule &rule, size_t seed = 0) noexcept;

// The date a rule read without "createdAt" gets: 0001-01-01T00:00:00Z.
QDateTime distantPast();

QJsonObject toJson(const IgnoreRule &rule);
Result<IgnoreRule> ignoreRuleFromJson(const JsonRecord &object);

} // namespace tarnel
