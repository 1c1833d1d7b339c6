#pragma once

#include "app/trashcleaner.h"
#include "base/result.h"
#include "model/artefactitem.h"
#include "model/cleanoutcome.h"
#include "platform/cancellation.h"

#include <QString>

#include <functional>

namespace tarnel {

// Removes one simulator device by its UDID; true when the tool succeeded.
// The token ends a tool that hangs.
using DeviceDeletion = std::function<bool(const QString &udid, const CancellationToken &cancellation)>;

// Unavailable simulator devices are not files: the simulator tool removes
// them. Each device is checked again before the tool runs; a device that
// cannot be removed is that device's outcome and the batch goes on.
class SimulatorCleaner final {
public:
    explicit SimulatorCleaner(DeviceDeletion deleteDevice);

    // Refused as a whole without an authorisation; asked again before every
    // device, like the Trash cleaner.
    Result<CleanItemResults, TarnelCleanRefusalReason> cleanItems(
        const QList<ArtefactItem> &items, bool isAuthorized, const AuthorizationCheck &stillAuthorized,
        const CancellationToken &cancellation = CancellationToken::never()) const;
    CleanItemResult cleanItem(const ArtefactItem &item,
                              const CancellationToken &cancellation = CancellationToken::never()) const;

    // The simulator tool's delete command at `toolPath`.
    static DeviceDeletion defaultDelete(const QString &toolPath);
    static DeviceDeletion defaultDelete();

private:
    DeviceDeletion m_delete;
};

} // namespace tarnel
