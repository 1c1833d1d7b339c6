#pragma once

#include "config/ignorerule.h"
#include "config/scansettings.h"
#include "scan/scancoordinator.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarnel {

class SettingsStore;
class IgnoreRuleStore;

// The configuration a scan runs with, frozen at one moment: the roots, the ten
// scan settings and the enabled ignore rules. A scan result is only
// trustworthy for the configuration that produced it; the fingerprint is how
// the session, the saved scan and the scan history tell configurations apart.
struct ScanConfigurationSnapshot {
    QStringList rootPaths; // standardized, in text order
    ScanSettings settings;
    QList<IgnoreRule> ignoreRules; // enabled only, in rule order

    // Equality counts every field of every rule (a label too); the
    // fingerprint decides whether a configuration changed.
    bool operator==(const ScanConfigurationSnapshot &) const = default;

    // Reads each store once. `roots` are folder paths in any order and
    // spelling; duplicates stay.
    static ScanConfigurationSnapshot capture(const SettingsStore &settings, const IgnoreRuleStore &rules,
                                             const QStringList &roots);

    // The same snapshot with the roots standardized and sorted, and only the
    // enabled rules, sorted by kind name and then value.
    ScanConfigurationSnapshot normalized() const;

    // One folder path per root, in order: the roots a scan walks.
    QStringList rootUrls() const { return rootPaths; }

    // 64 lowercase hexadecimal digits: the SHA-256 of fingerprintPayload().
    // Stored in saved scans and history records, so its bytes must never
    // change.
    QString fingerprint() const;
    // Compact JSON with sorted keys and escaped slashes of the roots, the ten
    // settings and each rule's kind and value only.
    QByteArray fingerprintPayload() const;

    // The scan that this configuration asks for; the roots are passed to run().
    ScanCoordinator makeScanPlan(ScanEnvironment environment = ScanEnvironment(), Clock clock = systemClock()) const;
};

// Text order of the configuration: code points of the composed text.
bool textOrderLess(const QString &a, const QString &b);

} // namespace tarnel
