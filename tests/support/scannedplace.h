#pragma once

// Where a scan would see the folder at `path`: its real place, for an item
// a test makes by hand as a scan would list it. None where nothing is there.

#include "model/artefactitem.h"
#include "platform/files/files.h"
#include "scan/foundfolder.h"

#include <optional>

namespace tarnel::testing {

inline std::optional<RealPlace> scannedPlace(const QString &path)
{
    const auto found = foundFolderAt(platform::Files(platform::posixFileSystem()), path);
    return found ? std::optional<RealPlace>(found->place) : std::nullopt;
}

} // namespace tarnel::testing
