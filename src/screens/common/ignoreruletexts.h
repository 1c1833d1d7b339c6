#pragma once

// The sentences of the "Add Ignore Rule" sheet that explain why a value is
// refused: each says what the kind needs and what to use instead.

#include <QString>

namespace tarnel::ignoreruletext {

QString folderNeedsFullPath();
// `artefact` is the display name of the artefact the folder lies in.
QString folderInsideArtefact(const QString &artefact);
QString projectPathNeedsFullPath();
QString projectIsAnArtefact(const QString &artefact);
QString projectInsideArtefact(const QString &artefact);
QString artefactHasNoProject();
QString patternHasNoName();

} // namespace tarnel::ignoreruletext
