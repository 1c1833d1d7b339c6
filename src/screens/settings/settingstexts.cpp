#include "screens/settings/settingstexts.h"

#include "base/paths.h"

#include <algorithm>

namespace tarnel {

QString categorySummary(SettingsCategory category)
{
    return QString::fromUtf8(enumRow(category).summary);
}

QString categorySectionSubtitle(SettingsCategory category)
{
    return QString::fromUtf8(enumRow(category).sectionSubtitle);
}

QString ignoreRulesSummaryText(qsizetype ruleCount, qsizetype enabledCount)
{
    if (ruleCount <= 0)
        return QStringLiteral("No ignore rules yet");
    if (ruleCount == 1)
        return enabledCount == 1 ? QStringLiteral("1 rule, active") : QStringLiteral("1 rule, paused");
    return QString::number(ruleCount) + QStringLiteral(" rules \u00B7 ") + QString::number(enabledCount)
           + QStringLiteral(" active");
}

bool hasUsableRoot(const QList<ScanRoot> &roots)
{
    return std::any_of(roots.cbegin(), roots.cend(), [](const ScanRoot &root) { return root.url.has_value(); });
}

ScanRootRowContent scanRootRowContent(const ScanRoot &root)
{
    ScanRootRowContent content;
    if (!root.url) {
        content.state = ScanRootRowState::unavailable;
        content.name = QStringLiteral("Unavailable folder");
        content.path = QStringLiteral("Access needs to be re-granted");
    } else {
        content.state = root.isStale ? ScanRootRowState::staleBookmark : ScanRootRowState::available;
        content.name = lastPathComponent(*root.url);
        if (content.name.isEmpty())
            content.name = *root.url; // the root folder "/" has no last component
        content.path = *root.url;
    }
    const bool warns = content.state != ScanRootRowState::available;
    content.symbol = warns ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("folder");
    content.offersRegrant = warns;
    return content;
}

StartScanButtonState startScanButtonState(bool usable)
{
    if (usable)
        return {true, QStringLiteral("Scan the selected folders"), QStringLiteral("Scan the selected folders")};
    return {false, QStringLiteral("Add at least one folder to scan"),
            QStringLiteral("Add at least one folder before starting a scan")};
}

ScanFoldersButtonState scanFoldersButtonState(bool usable, bool isScanning)
{
    if (isScanning)
        return {false, true, QStringLiteral("Scanning\u2026")};
    return {usable, false, QStringLiteral("Scan These Folders")};
}

} // namespace tarnel
