/*
 * Runs the simulator tool to find devices marked unavailable and turns them into artefact items,
 * and deletes one device by its identifier. A scan first checks that simctl can be found, then
 * lists the devices as JSON, decodes them strictly and builds an item for each one explicitly
 * reported as unavailable. The item's path ends in the device's udid, which is how deviceUDID gets
 * the identifier back from an item for a later delete. The adapter changes no members after
 * construction.
 */
#include "scan/simulatoradapter.h"

#include "base/jsonreading.h"
#include "base/paths.h"
#include "base/uuidtext.h"
#include "platform/toolprocess.h"
#include "scan/scantexts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace tarnel {

namespace {

// Name and udid are required. dataPath has two layers: the outer Result reports a failed read,
// while the inner optional is empty when there is no path to use. One device that fails here makes
// decodeDeviceList reject the whole document.
std::optional<SimulatorAdapter::Device> decodeDevice(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const Result<QString> name = requiredString(object, QStringLiteral("name"));
    const Result<QString> udid = requiredString(object, QStringLiteral("udid"));
    const Result<std::optional<QString>> dataPath = optionalString(object, QStringLiteral("dataPath"));
    if (!name || !udid || !dataPath)
        return std::nullopt;

    SimulatorAdapter::Device device;
    device.name = *name;
    device.udid = *udid;
    device.dataPath = *dataPath;

    // A missing or null isAvailable leaves the field unset, which scan does not take as
    // unavailable. A value of another type, such as the string "false", fails the device instead
    // of being interpreted.
    const QJsonValue available = object.value(QStringLiteral("isAvailable"));
    if (available.isBool())
        device.isAvailable = available.toBool();
    else if (!available.isUndefined() && !available.isNull())
        return std::nullopt;
    return device;
}

} // namespace

SimulatorAdapter::SimulatorAdapter(QString toolPath, std::optional<QString> homeFolder)
    : m_toolPath(std::move(toolPath))
    , m_homeFolder(std::move(homeFolder))
{
}

QString SimulatorAdapter::homeFolder() const
{
    return m_homeFolder ? *m_homeFolder : QDir::homePath();
}

platform::ToolResult SimulatorAdapter::runXcrun(const QStringList &arguments,
                                                const CancellationToken &cancellation) const
{
    return platform::runTool(m_toolPath, arguments, cancellation);
}

bool SimulatorAdapter::isSimctlAvailable(const CancellationToken &cancellation) const
{
    // Only the success of the lookup counts; the path that the tool prints is ignored.
    return runXcrun({QStringLiteral("--find"), QStringLiteral("simctl")}, cancellation).hasValue();
}

QList<ArtefactItem> SimulatorAdapter::scan(const CancellationToken &cancellation) const
{
    if (!isSimctlAvailable(cancellation))
        return {};
    const platform::ToolResult output = runXcrun(
        {QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("devices"), QStringLiteral("--json")},
        cancellation);
    if (!output)
        return {};
    const std::optional<QList<Device>> devices = decodeDeviceList(*output);
    if (!devices)
        return {};

    QList<ArtefactItem> items;
    for (const Device &device : *devices) {
        // Compares against an optional holding false, so a device with an unset flag is skipped as
        // well as one marked true. Testing the optional's truth would instead confuse unset with
        // unavailable.
        if (device.isAvailable != std::optional<bool>(false))
            continue;
        if (std::optional<ArtefactItem> item = makeItem(device))
            items.append(std::move(*item));
    }
    return items;
}

std::optional<QList<SimulatorAdapter::Device>> SimulatorAdapter::decodeDeviceList(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue devicesValue = document.object().value(QStringLiteral("devices"));
    if (!devicesValue.isObject())
        return std::nullopt;

    // QJsonObject iterates its keys in ascending order, which fixes the
    // otherwise arbitrary order of the runtimes.
    QList<Device> devices;
    const QJsonObject runtimes = devicesValue.toObject();
    for (auto runtime = runtimes.begin(); runtime != runtimes.end(); ++runtime) {
        // A runtime whose value is not an array discards the devices gathered so far, so callers
        // get a complete list or none.
        if (!runtime.value().isArray())
            return std::nullopt;
        const QJsonArray entries = runtime.value().toArray();
        for (const QJsonValue &entry : entries) {
            std::optional<Device> device = decodeDevice(entry);
            if (!device)
                return std::nullopt;
            devices.append(std::move(*device));
        }
    }
    return devices;
}

std::optional<ArtefactItem> SimulatorAdapter::makeItem(const Device &device) const
{
    // Checked before anything else because the udid becomes a folder name in the path below.
    if (!parseUuidText(device.udid))
        return std::nullopt;

    // The data folder's parent is the device's own folder only when it is
    // named after the device; any other parent (a shared folder, the home
    // folder) must never become something a clean would remove.
    QString path = standardizedPath(homeFolder()) + QStringLiteral("/Library/Developer/CoreSimulator/Devices/")
                   + device.udid;
    // A dataPath of /x/Devices/U/data has the parent /x/Devices/U, whose last component equals the
    // udid U, so that parent replaces the default. With /x/shared/data the last component is
    // "shared" and the default stays. A relative dataPath is ignored. Either way the final path
    // ends in the udid.
    if (device.dataPath && device.dataPath->startsWith(QLatin1Char('/'))) {
        const QString dataPath = standardizedPath(*device.dataPath);
        const QString parent = parentPath(dataPath);
        if (lastPathComponent(parent) == device.udid)
            path = parent;
    }

    ArtefactItem item;
    item.id = newUuid();
    item.path = path;
    item.displayName = scantext::unavailableDeviceName(device.name);
    item.ecosystem = EcosystemCategory::simulator;
    item.artefactType = ArtefactType::coreSimulatorUnavailableDevice;
    item.measurementStatus = MeasurementStatus::pending;
    item.safetyLevel = SafetyLevel::safe;
    item.reason = scantext::unavailableDeviceReason();
    item.rebuildHint = scantext::unavailableDeviceRebuildHint(device.udid);
    item.isRecentlyActive = false;
    item.isSelectedByDefault = true;
    item.isProtectedByRule = false;
    return item;
}

// Relies on makeItem, which ends each path in the udid whichever branch chose it.
std::optional<QString> SimulatorAdapter::deviceUDID(const ArtefactItem &item)
{
    const QString name = lastPathComponent(item.path);
    if (!parseUuidText(name))
        return std::nullopt;
    return name;
}

Result<void> SimulatorAdapter::deleteDevice(const QString &udid, const CancellationToken &cancellation) const
{
    // Must come before the tool runs: simctl delete also accepts words such as "all" and
    // "unavailable", which would remove more than one device.
    if (!parseUuidText(udid))
        return fail(scantext::notADeviceIdentifier(udid));
    const platform::ToolResult deleted = runXcrun({QStringLiteral("simctl"), QStringLiteral("delete"), udid},
                                                  cancellation);
    if (!deleted)
        return fail(deleted.error().description());
    return {};
}

} // namespace tarnel
