#include "scan/scantexts.h"

namespace tarnel::scantext {

QString discoveringPhase()
{
    return QStringLiteral("Discovering projects\u2026");
}

QString measuringPhase()
{
    return QStringLiteral("Measuring artefacts\u2026");
}

QString recentlyChangedProjectNote()
{
    return QStringLiteral("This project changed recently, so Tarnel leaves it out of the safe recommendation set.");
}

QString undecodableFoldersMessage(qint64 count)
{
    if (count == 1)
        return QStringLiteral("A folder here has a name that is not valid UTF-8; it was not scanned.");
    return QStringLiteral("%1 folders here have names that are not valid UTF-8; they were not scanned.").arg(count);
}

QString dockerObjectCount(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 object reported by Docker.");
    return QString::number(count) + QStringLiteral(" objects reported by Docker.");
}

QString unavailableDeviceName(const QString &deviceName)
{
    return deviceName + QStringLiteral(" (unavailable)");
}

QString unavailableDeviceReason()
{
    return QStringLiteral(
        "Simulator device whose runtime is no longer installed, so it can't be booted. Safe to remove.");
}

QString unavailableDeviceRebuildHint(const QString &udid)
{
    return QStringLiteral("xcrun simctl delete ") + udid;
}

QString notADeviceIdentifier(const QString &text)
{
    return QString::fromUtf8("“%1” is not a simulator device identifier.").arg(text);
}

} // namespace tarnel::scantext
