/*
 * Builds the canonical form of a scan configuration, the hash that identifies it and the scanner
 * that carries it out. Capturing reads the stores, then normalizes, so that folder order and
 * spelling don't affect the result. The payload and its hash take the members as they stand: a
 * snapshot filled in by hand must be normalized first, or the same configuration may hash
 * differently.
 */
#include "session/scanconfiguration.h"

#include "base/digest.h"
#include "base/jsonwriting.h"
#include "base/paths.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace tarnel {

namespace {

// Rules sort by the kind's raw name, not its declaration order, so the kinds
// come out as artefactType, folder, pathPattern, project.
bool ruleOrderLess(const IgnoreRule &a, const IgnoreRule &b)
{
    const QByteArray kindA = codePointKey(rawValue(a.kind()));
    const QByteArray kindB = codePointKey(rawValue(b.kind()));
    if (kindA != kindB)
        return kindA < kindB;
    return codePointKey(a.value()) < codePointKey(b.value());
}

} // namespace

bool textOrderLess(const QString &a, const QString &b)
{
    return codePointKey(a) < codePointKey(b);
}

ScanConfigurationSnapshot ScanConfigurationSnapshot::capture(const SettingsStore &settings,
                                                             const IgnoreRuleStore &rules, const QStringList &roots)
{
    ScanConfigurationSnapshot snapshot;
    snapshot.rootPaths = roots;
    snapshot.settings = settings.scanSettings();
    snapshot.ignoreRules = rules.enabledRules();
    return snapshot.normalized();
}

ScanConfigurationSnapshot ScanConfigurationSnapshot::normalized() const
{
    // The copy carries the scan settings over unchanged; only the two lists are rebuilt.
    ScanConfigurationSnapshot snapshot = *this;
    snapshot.rootPaths.clear();
    // Standardizing comes before sorting, because a path's spelling decides its place in the
    // order.
    for (const QString &root : rootPaths)
        snapshot.rootPaths.append(standardizedPath(root));
    std::stable_sort(snapshot.rootPaths.begin(), snapshot.rootPaths.end(), textOrderLess);

    snapshot.ignoreRules.clear();
    for (const IgnoreRule &rule : ignoreRules) {
        // Captured rules are already enabled ones, but a snapshot filled in another way may still
        // hold disabled rules.
        if (rule.enabled())
            snapshot.ignoreRules.append(rule);
    }
    // Rules equal in kind and value keep their given order, so differing labels can make two
    // snapshots unequal while their fingerprints agree.
    std::stable_sort(snapshot.ignoreRules.begin(), snapshot.ignoreRules.end(), ruleOrderLess);
    return snapshot;
}

QByteArray ScanConfigurationSnapshot::fingerprintPayload() const
{
    QJsonArray rules;
    for (const IgnoreRule &rule : ignoreRules) {
        rules.append(
            QJsonObject{{QStringLiteral("kind"), rawValue(rule.kind())}, {QStringLiteral("value"), rule.value()}});
    }
    // The settings' members sit beside the roots and rules, as they do in
    // settings.json.
    QJsonObject payload = toJson(settings);
    // QJsonObject keeps its keys sorted, so the order of these inserts doesn't affect the hashed
    // bytes.
    payload.insert(QStringLiteral("rootPaths"), QJsonArray::fromStringList(rootPaths));
    payload.insert(QStringLiteral("ignoreRules"), rules);
    return compactJson(payload, SlashEscaping::escape);
}

QString ScanConfigurationSnapshot::fingerprint() const
{
    return sha256Hex(fingerprintPayload());
}

ScanCoordinator ScanConfigurationSnapshot::makeScanPlan(ScanEnvironment environment, Clock clock) const
{
    ProjectScannerOptions scannerOptions;
    // This depth is not among the settings, so changing it leaves every fingerprint as it was.
    scannerOptions.maxDepth = 12;
    scannerOptions.followSymlinks = settings.followSymlinks;
    scannerOptions.includeHiddenFolders = settings.includeHiddenFolders;
    const auto window = static_cast<double>(
        recentActivitySeconds(settings.recentActivityWindow, settings.protectRecentlyActive));
    return ScanCoordinator(ProjectScanner(scannerOptions, ProjectContextResolver(window), std::move(clock)), settings,
                           ignoreRules, std::move(environment));
}

} // namespace tarnel
