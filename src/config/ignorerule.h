#pragma once

#include "base/datetext.h"
#include "base/enumtable.h"
#include "base/jsonreading.h"
#include "base/result.h"
#include "model/artefactitem.h"
#include "platform/files/filesystem.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace tarnel {

// A rule that hides artefacts from scan results. `matches` is the one test
// both the scan pipeline (off the GUI thread) and the application state use,
// possibly at the same time: it changes nothing and shares no mutable state.
// What the test needs of `kind` and `value` without the disk (the expanded
// and standardized folder, the split pattern) is worked out once, when the
// rule is made; that is why kind and value cannot change afterwards. Links
// are resolved at each test, so a link changed on disk is seen.
class IgnoreRule {
public:
    enum class Kind { folder, project, artefactType, pathPattern };

    IgnoreRule(Kind kind, QString value, std::optional<QString> label = std::nullopt,
               QDateTime createdAt = systemClock()(), bool enabled = true, QUuid id = QUuid::createUuid());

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

    // The per-kind test; `enabled` is not looked at. Each call resolves the
    // folders it compares on disk, through `fileSystem`: to apply rules to
    // many artefacts, use an IgnoreRuleMatcher.
    bool matches(const ArtefactItem &artefact,
                 const platform::FileSystem &fileSystem = platform::posixFileSystem()) const;
    bool matchesProject(const ArtefactItem &artefact,
                        const platform::FileSystem &fileSystem = platform::posixFileSystem()) const;
    // True when one of the rules matches, resolving the artefact's paths once
    // for all of them.
    static bool anyMatches(const QList<IgnoreRule> &rules, const ArtefactItem &artefact,
                           const platform::FileSystem &fileSystem = platform::posixFileSystem());

    // A glob over path components: "*" and "?" within one component, "**" for
    // zero or more whole components. Without "/" it tests every component.
    static bool pathPatternMatches(const QString &path, const QString &pattern);
    static bool componentsMatch(const QList<QString> &pattern, const QList<QString> &components);
    static bool globMatches(const QString &pattern, const QString &text);

    struct Compiled;
    struct ResolvedPaths;

private:
    friend class IgnoreRuleMatcher;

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

// Rules prepared for one application to a whole list of artefacts, with the
// same outcome as IgnoreRule::anyMatches for each: every rule's folder is
// resolved once, when the matcher is made; every folder that artefacts share
// (parents, projects, repositories) once, when first met; and an artefact's
// own path by its name under its parent folder, kept open while artefacts of
// one folder follow each other (one look-up for the first, one listing of
// the folder for the others). Make one per application and per thread: it
// remembers what it resolved and is not thread-safe. The folders are read
// through `fileSystem`, which must outlive the matcher.
class IgnoreRuleMatcher final {
public:
    explicit IgnoreRuleMatcher(const QList<IgnoreRule> &rules,
                               const platform::FileSystem &fileSystem = platform::posixFileSystem());
    ~IgnoreRuleMatcher();
    IgnoreRuleMatcher(const IgnoreRuleMatcher &) = delete;
    IgnoreRuleMatcher &operator=(const IgnoreRuleMatcher &) = delete;

    bool anyMatches(const ArtefactItem &artefact);

private:
    struct State;
    std::unique_ptr<State> m_state;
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

// The rule "Ignore all <type>" adds.
IgnoreRule artefactTypeIgnoreRule(ArtefactType type, const QDateTime &now);

QJsonObject toJson(const IgnoreRule &rule);
Result<IgnoreRule> ignoreRuleFromJson(const JsonRecord &object);

} // namespace tarnel
