#pragma once

#include "model/artefactitem.h"
#include "platform/cancellation.h"
#include "platform/toolpaths.h"
#include "platform/toolprocess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnel {

// The only contact with the simulator control tool: lists the devices whose
// runtime is gone as artefacts, and deletes such a device on request.
class SimulatorAdapter final {
public:
    struct Device {
        QString name;
        QString udid;
        std::optional<bool> isAvailable;
        std::optional<QString> dataPath;
        bool operator==(const Device &) const = default;
    };

    // Without a home folder the user's home ($HOME) is used.
    explicit SimulatorAdapter(QString toolPath = platform::simulatorToolPath(),
                              std::optional<QString> homeFolder = std::nullopt);

    // Every failure gives an empty list. A cancelled scan kills a running tool.
    QList<ArtefactItem> scan(const CancellationToken &cancellation = CancellationToken::never()) const;

    // The device folder's name when it is a UUID, unchanged; else none.
    static std::optional<QString> deviceUDID(const ArtefactItem &item);

    // Refused at once for a text that is not a UUID; otherwise done exactly
    // when the delete command exits with status 0, else the tool's failure
    // in a sentence. A cancelled token kills a tool that hangs, so quitting
    // never waits on it.
    Result<void> deleteDevice(const QString &udid,
                              const CancellationToken &cancellation = CancellationToken::never()) const;

    platform::ToolResult runXcrun(const QStringList &arguments,
                                  const CancellationToken &cancellation = CancellationToken::never()) const;
    bool isSimctlAvailable(const CancellationToken &cancellation = CancellationToken::never()) const;

    // The devices of `simctl list devices --json`, runtimes in ascending key
    // order; none when any part of the document has the wrong shape.
    static std::optional<QList<Device>> decodeDeviceList(const QByteArray &json);

    // None when the tool's udid is not a UUID: the item's folder name is what
    // a later delete passes to the tool, so it must be the real identifier.
    std::optional<ArtefactItem> makeItem(const Device &device) const;

private:
    QString homeFolder() const;

    QString m_toolPath;
    std::optional<QString> m_homeFolder;
};

} // namespace tarnel
