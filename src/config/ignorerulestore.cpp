/*
 * Keeps the list of ignore rules in memory and converts it to and from the JSON payload of its
 * store file. Each edit works on a copy of the list and hands it to setRules, which swaps it in
 * and emits rulesChanged only if something differs. The edit then persists and finally announces,
 * so rulesAssigned comes after the save call.
 */
#include "config/ignorerulestore.h"

#include "base/jsonreading.h"

#include <QJsonArray>

namespace tarnel {

namespace {

const PersistentStore::Traits ignoreRuleTraits{
    QStringLiteral("ignore-rules.json"),
    IgnoreRuleStore::highestSchemaVersion,
    QStringLiteral("Ignore rules could not be loaded: "),
    QStringLiteral("Ignore rules could not be saved: "),
};

QString keyRules()
{
    return QStringLiteral("rules");
}

} // namespace

QString IgnoreRuleStore::defaultFileUrl()
{
    return defaultStoreFilePath(ignoreRuleTraits.fileName);
}

IgnoreRuleStore::IgnoreRuleStore(const QString &filePath, const platform::FileSystem &fileSystem, QObject *parent)
    : PersistentStore(ignoreRuleTraits, filePath, fileSystem, parent)
{
    load();
}

QList<IgnoreRule> IgnoreRuleStore::enabledRules() const
{
    QList<IgnoreRule> enabled;
    for (const IgnoreRule &rule : m_rules) {
        if (rule.enabled())
            enabled.append(rule);
    }
    return enabled;
}

// A rule of the same kind and value makes this a no-op, even if the existing one is disabled or
// has another label. Values are compared in NFC, so "é" typed as one character or as "e" plus a
// combining accent counts as one value; case still matters.
void IgnoreRuleStore::add(const IgnoreRule &rule)
{
    const QString value = rule.value().normalized(QString::NormalizationForm_C);
    for (const IgnoreRule &existing : std::as_const(m_rules)) {
        if (existing.kind() == rule.kind() && existing.value().normalized(QString::NormalizationForm_C) == value)
            return;
    }
    QList<IgnoreRule> rules = m_rules;
    rules.prepend(rule);
    setRules(rules);
    persist();
    announce();
}

// An unknown id leaves the list equal, so rulesChanged stays silent, yet the list is still
// persisted and announced.
void IgnoreRuleStore::remove(const QUuid &id)
{
    QList<IgnoreRule> rules = m_rules;
    rules.removeIf([&id](const IgnoreRule &rule) { return rule.id() == id; });
    setRules(rules);
    persist();
    announce();
}

void IgnoreRuleStore::setEnabled(const QUuid &id, bool enabled)
{
    // Changing m_rules in place would make the comparison in setRules find no difference and
    // suppress rulesChanged.
    QList<IgnoreRule> rules = m_rules;
    const auto found = std::find_if(rules.begin(), rules.end(),
                                    [&id](const IgnoreRule &rule) { return rule.id() == id; });
    if (found == rules.end())
        return;
    found->setEnabled(enabled);
    setRules(rules);
    persist();
    announce();
}

void IgnoreRuleStore::setRules(const QList<IgnoreRule> &rules)
{
    if (m_rules == rules)
        return;
    m_rules = rules;
    Q_EMIT rulesChanged(m_rules);
}

void IgnoreRuleStore::announce()
{
    if (!isLoading())
        Q_EMIT rulesAssigned();
}

Result<void> IgnoreRuleStore::applyPayload(const QJsonObject &payload)
{
    const Result<QList<IgnoreRule>> rules = readObjectList<IgnoreRule>(payload, keyRules(), ignoreRuleFromJson,
                                                                       ListPresence::optional);
    // Returning before setRules keeps the current rules when the payload cannot be read.
    if (!rules)
        return fail(rules.error());
    setRules(*rules);
    return {};
}

QJsonObject IgnoreRuleStore::makePayload() const
{
    QJsonArray rules;
    for (const IgnoreRule &rule : m_rules)
        rules.append(toJson(rule));
    QJsonObject payload;
    payload.insert(QStringLiteral("schemaVersion"), highestSchemaVersion);
    payload.insert(keyRules(), rules);
    return payload;
}

} // namespace tarnel
