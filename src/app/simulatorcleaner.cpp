/*
 * Turns each item into an outcome by way of a deletion callback given at construction, while
 * cleanWhileAuthorized runs the batch and asks about the authorisation. That loop calls cleanItem
 * as long as the authorisation holds and deviceResult for the items after it lapses, so both paths
 * give results of the same shape.
 */
#include "app/simulatorcleaner.h"

#include "app/apptexts.h"
#include "platform/toolpaths.h"
#include "scan/simulatoradapter.h"

namespace tarnel {

namespace {

CleanItemResult deviceResult(const ArtefactItem &item, CleanItemOutcome outcome)
{
    CleanItemResult result = cleanItemResult(item, std::move(outcome));
    // A device belongs to no repository.
    result.repositoryName.reset();
    result.subprojectPath.reset();
    return result;
}

} // namespace

SimulatorCleaner::SimulatorCleaner(DeviceDeletion deleteDevice) : m_delete(std::move(deleteDevice)) {}

DeviceDeletion SimulatorCleaner::defaultDelete(const QString &toolPath)
{
    // The path is captured by value because the callback outlives this call.
    return [toolPath](const QString &udid, const CancellationToken &cancellation) {
        return SimulatorAdapter(toolPath).deleteDevice(udid, cancellation).hasValue();
    };
}

DeviceDeletion SimulatorCleaner::defaultDelete()
{
    // The tool is looked up once, when the callback is made, not at each deletion.
    return defaultDelete(platform::simulatorToolPath());
}

Result<CleanItemResults, TarnelCleanRefusalReason> SimulatorCleaner::cleanItems(
    const QList<ArtefactItem> &items, bool isAuthorized, const AuthorizationCheck &stillAuthorized,
    const CancellationToken &cancellation) const
{
    // The token can be captured by reference since the loop ends before this call returns.
    return cleanWhileAuthorized(
        items, isAuthorized, stillAuthorized,
        [this, &cancellation](const ArtefactItem &item) { return cleanItem(item, cancellation); }, &deviceResult);
}

CleanItemResult SimulatorCleaner::cleanItem(const ArtefactItem &item, const CancellationToken &cancellation) const
{
    const auto outcome = [&item](CleanItemOutcome value) { return deviceResult(item, std::move(value)); };
    // Tested before the type, so a protected item of another type is reported as protected.
    if (item.isProtectedByRule || item.safetyLevel == SafetyLevel::protected_)
        return outcome(CleanItemOutcome::skippedProtected(cleantext::protectedDevice()));
    if (item.artefactType != ArtefactType::coreSimulatorUnavailableDevice)
        return outcome(CleanItemOutcome::skippedProtected(cleantext::notADevice()));
    const std::optional<QString> udid = SimulatorAdapter::deviceUDID(item);
    if (!udid)
        return outcome(CleanItemOutcome::skippedProtected(cleantext::notADevice()));
    // Calling an empty std::function throws, so a missing callback is caught first and ends as a
    // failed outcome, like a deletion that returns false.
    if (m_delete && m_delete(*udid, cancellation))
        return outcome(CleanItemOutcome::removedViaCommand(QStringLiteral("simctl")));
    return outcome(CleanItemOutcome::failed(cleantext::deviceNotRemoved()));
}

} // namespace tarnel
