#pragma once

#include "model/artefactitem.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnel::scantext {

// The progress line's phases.
QString discoveringPhase(); // "Discovering projects…"
QString measuringPhase();   // "Measuring artefacts…"

// Why a recently changed project's artefacts are not among the safe
// recommendations.
QString recentlyChangedProjectNote();

// The issue of a chosen folder that lies in a Trash, which is not scanned.
QString folderInTrashMessage();

// The risk note of an item that is protected by where it really lies
// alone (the path it is shown at holds no protected name): it names that
// place. None for any other item.
std::optional<QString> realPlaceProtectionNote(const ArtefactItem &item);

// The issue of a folder whose subfolders' names cannot be read as UTF-8,
// naming them as the caller wrote them: all of a few, the first of many.
QString undecodableFoldersMessage(const QStringList &names);

// Docker's own count of the objects behind a category, when it gives one.
QString dockerObjectCount(qint64 count);

// A simulator device whose runtime is gone.
QString unavailableDeviceName(const QString &deviceName);
QString unavailableDeviceReason();
// The command that removes it, as its rebuild hint shows it.
QString unavailableDeviceRebuildHint(const QString &udid);
QString notADeviceIdentifier(const QString &text);

} // namespace tarnel::scantext
