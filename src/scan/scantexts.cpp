/*
 * Builds the user-facing sentences of a scan, so that callers share one wording. The functions
 * keep no state and can be called in any order. Most return fixed text or fill in a value; the
 * protection note first decides whether it applies, and the undecodable folder message shortens
 * its list and picks singular or plural.
 */
#include "scan/scantexts.h"

#include "scan/artefactrules.h"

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

QString folderInTrashMessage()
{
    return QStringLiteral("This folder lies in a Trash: what it holds was thrown away already, so it was not scanned.");
}

std::optional<QString> realPlaceProtectionNote(const ArtefactItem &item)
{
    // The order matters: realPlace is dereferenced only after the first test has shown that it
    // holds a value.
    if (!item.realPlace || isProtectedPath(item.path) || !isProtectedPath(item.realPlace->path))
        return std::nullopt;
    return QString::fromUtf8("This folder really lies at “%1”, a protected place, so Tarnel never moves it to Trash.")
        .arg(item.realPlace->path);
}

QString undecodableFoldersMessage(const QStringList &names)
{
    // A folder of old archives can hold thousands; a few tell the user where
    // to look.
    constexpr qsizetype namesShown = 5;
    QStringList quoted;
    for (const QString &name : names.mid(0, namesShown))
        quoted.append(QString::fromUtf8("“%1”").arg(name));
    QString list;
    // Seven names give five quoted ones and "and 2 more"; three are joined as “a”, “b” and “c”.
    // The number is filled in before the names are added, so a "%1" inside a name stays as it is.
    if (names.size() > namesShown)
        list = quoted.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(names.size() - namesShown);
    else if (quoted.size() > 1)
        list = quoted.mid(0, quoted.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + quoted.last();
    else
        list = quoted.value(0);
    if (names.size() == 1)
        return QStringLiteral("A folder here has a name that is not valid UTF-8 (%1); it was not scanned.").arg(list);
    // Both values go in through one arg call, because chained calls would also replace a "%2" that
    // came in with a folder name.
    return QStringLiteral("%1 folders here have names that are not valid UTF-8 (%2); they were not scanned.")
        .arg(QString::number(names.size()), list);
}

QString dockerObjectCount(qint64 count)
{
    // Only 1 takes the singular; zero reads "0 objects".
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
    // Shows the same subcommand and udid that SimulatorAdapter::deleteDevice passes to the tool.
    return QStringLiteral("xcrun simctl delete ") + udid;
}

QString notADeviceIdentifier(const QString &text)
{
    return QString::fromUtf8("“%1” is not a simulator device identifier.").arg(text);
}

} // namespace tarnel::scantext
