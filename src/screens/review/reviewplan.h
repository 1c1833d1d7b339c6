#pragma once

#include "model/artefactitem.h"

#include <QString>

namespace tarnel::review {

// Where an artefact lies, as its row shows it: the path relative to its
// project root, or the last path component when it lies outside that root or
// is the root itself; the whole path for an artefact without a project. An
// artefact lies inside the root only when its path is the root or continues
// it with "/", so "/a/foobar/x" is not inside "/a/foo".
QString locationText(const ArtefactItem &item);

// The last path component of the standardized project root; empty without a
// project.
QString projectFolderName(const ArtefactItem &item);

} // namespace tarnel::review
