#pragma once

// The sentences of the "Add Ignore Rule" sheet: why a value is refused (each
// says what the kind needs and what to use instead) and the sheet's own
// titles.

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

// The sheet's own words: its title and note, the captions, the label's
// placeholder and the buttons.
QString sheetTitle();
QString sheetNote();
QString kindCaption();
QString typeMenuName();
QString labelCaption();
QString labelPlaceholder();
QString chooseFolderTitle();
// The folder panel "Choose…" opens: its title and its accept button.
QString folderPanelTitle();
QString folderPanelAcceptTitle();
QString cancelTitle();
QString addTitle();

} // namespace tarnel::ignoreruletext
