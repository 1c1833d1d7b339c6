/*
 * Returns the fixed English texts of the ignore rule sheet. ignoreRuleRefusal picks among the
 * refusal texts, and the ones about a particular artefact take its display name.
 */
#include "screens/common/ignoreruletexts.h"

namespace tarnel::ignoreruletext {

QString folderNeedsFullPath()
{
    // Mirrors the test in ruleFolderPath; the two have to change together.
    return QStringLiteral("A folder rule needs a full path that starts with / or ~/.");
}

QString folderInsideArtefact(const QString &artefact)
{
    // One arg() fills both %1 places, so the name "build" appears twice. A name that itself
    // contains "%1" stays as it is, because no second arg() follows.
    return QStringLiteral("This folder lies inside \u201C%1\u201D, which is measured as a whole, so nothing inside it "
                          "is ever listed. Ignore \u201C%1\u201D itself.")
        .arg(artefact);
}

QString projectPathNeedsFullPath()
{
    // Shown for a value like "work/app", which holds a slash but does not start at the root.
    return QStringLiteral("A project is its name, or a full folder path that starts with / or ~/.");
}

QString projectIsAnArtefact(const QString &artefact)
{
    return QStringLiteral("\u201C%1\u201D is an artefact, not a project. Use the project\u2019s folder or its name.")
        .arg(artefact);
}

QString projectInsideArtefact(const QString &artefact)
{
    return QStringLiteral("This folder lies inside \u201C%1\u201D, where no project is ever found. Use the "
                          "project\u2019s folder or its name.")
        .arg(artefact);
}

QString artefactHasNoProject()
{
    // Shown while the value is blank and the sheet's source artefact has no project root; typing a
    // value replaces it with that value's own check.
    return QStringLiteral("This artefact belongs to no project. Ignore its folder or its type instead.");
}

QString patternHasNoName()
{
    // Shown for values such as "/" or "//".
    return QStringLiteral("This pattern has no name to match. Use a glob like **/node_modules, or a plain name like "
                          "release.");
}

QString sheetTitle()
{
    return QStringLiteral("Add Ignore Rule");
}

QString sheetNote()
{
    return QStringLiteral("Ignored artefacts are left out of every scan until you remove the rule.");
}

QString kindCaption()
{
    return QStringLiteral("What to ignore");
}

QString typeMenuName()
{
    return QStringLiteral("Artefact type");
}

QString labelCaption()
{
    return QStringLiteral("Label (optional)");
}

QString labelPlaceholder()
{
    return QStringLiteral("A name to recognise this rule");
}

QString chooseFolderTitle()
{
    return QStringLiteral("Choose\u2026");
}

QString folderPanelTitle()
{
    return QStringLiteral("Choose the Folder to Ignore");
}

QString folderPanelAcceptTitle()
{
    return QStringLiteral("Use Folder");
}

QString cancelTitle()
{
    return QStringLiteral("Cancel");
}

QString addTitle()
{
    return QStringLiteral("Add Rule");
}

} // namespace tarnel::ignoreruletext
