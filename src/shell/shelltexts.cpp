/*
 * Holds the shell's own wording as functions that return fixed or lightly filled strings and keep
 * no state. updateSummary does the one real choice, mapping an update state to a status line.
 */
#include "shell/shelltexts.h"

namespace tarnel::shelltext {

namespace {

// "Update available" alone when the feed named no version.
QString withVersion(const QString &phrase, const std::optional<QString> &version)
{
    // With version "1.4.2", "Ready to install" becomes "Ready to install 1.4.2"; without one no
    // trailing space is left.
    return version ? phrase + QLatin1Char(' ') + *version : phrase;
}

} // namespace

QString updateSummary(const orv::ORVAppUpdateState &state)
{
    using Case = orv::ORVAppUpdateState::Case;
    switch (state.kind()) {
    case Case::updateAvailable:
        return withVersion(QStringLiteral("Update available"), state.version());
    case Case::downloading:
        return QStringLiteral("Downloading update");
    case Case::readyToInstall:
        return withVersion(QStringLiteral("Ready to install"), state.version());
    // The state's message is shown unchanged, with no fallback here; updateFailure is what
    // supplies words for an empty description.
    case Case::failed:
        return state.message();
    // Leaves the switch for the final return, which also answers for a state without a case.
    case Case::idle:
        break;
    case Case::checking:
        return QStringLiteral("Checking for updates");
    case Case::noUpdateAvailable:
        return QStringLiteral("Up to date");
    case Case::installing:
        return QStringLiteral("Installing update");
    }
    return QStringLiteral("Updates idle");
}

QString updateFailure(const QString &description)
{
    // An empty description would otherwise leave a failure with nothing to show.
    return description.isEmpty() ? QStringLiteral("Update failed") : description;
}

QString supportMenuTitle(const QString &productName)
{
    return productName + QStringLiteral(" Support");
}

QString aboutMenuTitle(const QString &productName)
{
    return QStringLiteral("About ") + productName;
}

QString checkForUpdatesTitle()
{
    return QStringLiteral("Check for Updates…");
}

QString originNote()
{
    return QStringLiteral(
        "A tarn is the small, still lake a glacier leaves behind once it has withdrawn. Tarnel takes its name "
        "from it: it looks at what your tools have left behind, and once you have decided what can go, it "
        "gives the space back and leaves the landscape clear, without anything leaving your machine.");
}

QString folderPanelNameLabel()
{
    return QStringLiteral("Folder:");
}

QString sidebarAccessibleName()
{
    return QStringLiteral("Tarnel sidebar");
}

QString exportNameFilter()
{
    // Qt's file dialog reads the pattern from the parentheses, so "*.json" has to stay inside
    // them.
    return QStringLiteral("JSON files (*.json)");
}

QString unwritableFileName(const QString &path)
{
    return QStringLiteral("The file name cannot be written on this system: %1").arg(path);
}

QString exportNotWritten(const QString &path, const QString &error)
{
    // One arg() call fills both places, so a "%2" in the path is not taken for the error's place.
    return QStringLiteral("Could not write %1: %2").arg(path, error);
}

QString selectedSectionDescription()
{
    return QStringLiteral("Selected");
}

QString fileMenuTitle()
{
    return QStringLiteral("File");
}

QString quitActionTitle()
{
    return QStringLiteral("Quit");
}

} // namespace tarnel::shelltext
