#include "platform/lowpowermode.h"

#include <QFile>

namespace tarnel::platform {

namespace {

// Small files in sysfs and /var/lib: a bounded read is enough and never blocks
// on something odd placed there.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}

bool platformProfileSavesPower(const QByteArray &contents)
{
    return contents.trimmed() == "low-power";
}

// state.ini of power-profiles-daemon: "[State]\nProfile=power-saver\n...".
bool daemonStateSavesPower(const QByteArray &contents)
{
    bool inState = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inState = line == "[State]";
            continue;
        }
        if (!inState)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        if (line.left(equals).trimmed() == "Profile")
            return line.mid(equals + 1).trimmed() == "power-saver";
    }
    return false;
}

} // namespace

bool isLowPowerModeEnabled(const PowerProfileSources &sources)
{
    return platformProfileSavesPower(readSmallFile(sources.platformProfileFile))
           || daemonStateSavesPower(readSmallFile(sources.powerProfilesStateFile));
}

} // namespace tarnel::platform
