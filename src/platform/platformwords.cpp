/*
 * Holds the system-dependent words of user texts as two complete tables, one for macOS and one for
 * other desktops, and picks one at compile time. Both tables are built on every system, so either
 * can be asked for by name. Each is made on the first call and then shared by reference,
 * unchanged, for the rest of the run.
 */
#include "platform/platformwords.h"

namespace tarnel::platform {

const PlatformWords &macWords()
{
    // A function-local static is initialised once even when several threads call at the same time.
    // The initialisers must keep the order in which the struct declares its fields, and a QString
    // field left out would silently be empty, so a new field needs a value in both tables.
    static const PlatformWords words{
        .systemName = QStringLiteral("macOS"),
        .systemSubject = QStringLiteral("macOS"),
        .revealCommand = QStringLiteral("Reveal in Finder"),
        .showCommand = QStringLiteral("Show in Finder"),
        .inFileManager = QStringLiteral("in Finder"),
        .fileManagerSubject = QStringLiteral("Finder"),
        .fileManagerReveal = QStringLiteral("Finder reveal"),
        .theTrash = QStringLiteral("the macOS Trash"),
        .trashInFileManager = QStringLiteral("the Finder Trash"),
        .thisComputer = QStringLiteral("this Mac"),
        .yourComputer = QStringLiteral("your Mac"),
        .systemSettings = QStringLiteral("System Settings"),
        .privacyAccess = QStringLiteral("macOS privacy access"),
        .exampleFolder = QStringLiteral("/Users/you/Work/ClientA"),
        .itemAccessDenied = QStringLiteral(
            "macOS denied access to this item. Re-grant folder access in Settings and scan again."),
        .downloadsItemAccessDenied = QStringLiteral(
            "macOS denied access to this Downloads item. Check Privacy & Security and refresh the report."),
        .trashAccessDenied = QStringLiteral(
            "macOS denied access to this item. Re-grant folder access in Settings and scan again."),
        .downloadsTrashAccessDenied = QStringLiteral(
            "macOS denied access to this Downloads item. Check Privacy & Security and refresh the report."),
        .developerLocationsCard = QStringLiteral("Developer caches & simulators"),
        .protectedExamples = QStringLiteral("archives, dSYMs, Docker volumes, .env files"),
        .usableScanRoot = QStringLiteral("Access granted"),
        .applicationIdLabel = QStringLiteral("Bundle ID"),
        .commandRemovedFigure = QStringLiteral("Command removed"),
    };
    return words;
}

const PlatformWords &linuxWords()
{
    // Phrases are stored whole, with article and capital, because a text cannot derive them: "the
    // system" and "The system" are separate entries, while macOS uses one spelling for both.
    // Fields with equal values here, such as the reveal and show commands, differ in the other
    // table, so they cannot be merged. The Trash messages name the Trash as what refused, where
    // the item messages name the item.
    static const PlatformWords words{
        .systemName = QStringLiteral("the system"),
        .systemSubject = QStringLiteral("The system"),
        .revealCommand = QStringLiteral("Show in File Manager"),
        .showCommand = QStringLiteral("Show in File Manager"),
        .inFileManager = QStringLiteral("in the file manager"),
        .fileManagerSubject = QStringLiteral("The file manager"),
        .fileManagerReveal = QStringLiteral("Showing them in the file manager"),
        .theTrash = QStringLiteral("the Trash"),
        .trashInFileManager = QStringLiteral("the Trash"),
        .thisComputer = QStringLiteral("this computer"),
        .yourComputer = QStringLiteral("your computer"),
        .systemSettings = QStringLiteral("your system settings"),
        .privacyAccess = QStringLiteral("the folder\u2019s permissions"),
        .exampleFolder = QStringLiteral("/home/you/Work/ClientA"),
        .itemAccessDenied = QStringLiteral("Permission was denied for this item, so it was left in place."),
        .downloadsItemAccessDenied = QStringLiteral(
            "Permission was denied for this Downloads item, so it was left in place."),
        .trashAccessDenied = QStringLiteral("Permission was denied for the Trash, so this item was left in place."),
        .downloadsTrashAccessDenied = QStringLiteral(
            "Permission was denied for the Trash, so this Downloads item was left in place."),
        .developerLocationsCard = QStringLiteral("Developer caches"),
        .protectedExamples = QStringLiteral("archives, release and backup folders, Docker volumes, .env files"),
        .usableScanRoot = QStringLiteral("Folder found"),
        .applicationIdLabel = QStringLiteral("App ID"),
        .commandRemovedFigure = std::nullopt,
    };
    // The figure for removed commands has no value in this table, so a caller must test it before
    // use.
    return words;
}

const PlatformWords &platformWords()
{
#ifdef Q_OS_MACOS
    // The choice is fixed when the program is built; nothing is detected at run time.
    return macWords();
#else
    // Every system other than macOS gets this table, not Linux alone, so its words must stay
    // general.
    return linuxWords();
#endif
}

} // namespace tarnel::platform
