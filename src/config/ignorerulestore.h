#pragma once

#include "config/ignorerule.h"
#include "config/persistence.h"
#include "platform/files/filesystem.h"

#include <QList>
#include <QObject>

namespace tarnel {

// The user's ignore rules, newest first, kept in ignore-rules.json. Every
// operation that gets past its early stop saves the file and then emits
// rulesAssigned; rulesChanged fires only when the list really changed.
class IgnoreRuleStore final : public PersistentStore {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IgnoreRuleStore)

public:
    static constexpr qint64 highestSchemaVersion = 1;
    static QString defaultFileUrl();

    // An empty path chooses ignore-rules.json in the data folder.
    explicit IgnoreRuleStore(const QString &filePath = QString(),
                             const platform::FileSystem &fileSystem = platform::posixFileSystem(),
                             QObject *parent = nullptr);

    const QList<IgnoreRule> &rules() const { return m_rules; }
    QList<IgnoreRule> enabledRules() const;

    // Puts the rule first, unless a rule of the same kind already has the
    // same value (compared as text, without expanding or normalizing paths).
    void add(const IgnoreRule &rule);
    void remove(const QUuid &id);
    void setEnabled(const QUuid &id, bool enabled);

Q_SIGNALS:
    // After every operation that got past its early stop, whether or not the
    // list changed; never while loading.
    void rulesAssigned();
    void rulesChanged(const QList<tarnel::IgnoreRule> &rules);

protected:
    Result<void> applyPayload(const QJsonObject &payload) override;
    QJsonObject makePayload() const override;

private:
    void setRules(const QList<IgnoreRule> &rules);
    void announce();

    QList<IgnoreRule> m_rules;
};

} // namespace tarnel
