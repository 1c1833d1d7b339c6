#pragma once

#include <QString>

#include <optional>

namespace tarnel::platform {

// The few words of user texts that name a part of the system: the file
// manager and its reveal command, the Trash, the computer, the system's
// settings and its access controls. A macOS build says "Finder", "this Mac"
// and "System Settings"; elsewhere the words fit any desktop, so no text names
// a program that is not there. Texts take these from here and nowhere else;
// their builders accept a table so that tests cover both.
struct PlatformWords {
    QString systemName;         // mid-sentence: "written by macOS and apps"
    QString systemSubject;      // starting a sentence: "macOS will reclaim the space …"
    QString revealCommand;      // a button that shows an item where it lies
    QString showCommand;        // the same as a tooltip
    QString inFileManager;      // "Reveal available items in Finder"
    QString fileManagerSubject; // "Finder will reveal the remaining items."
    QString fileManagerReveal;  // "Finder reveal is unavailable."
    QString theTrash;           // "… to the macOS Trash."
    QString trashInFileManager; // "Opens the moved artefacts in the Finder Trash"
    QString thisComputer;       // "Scans stay on this Mac."
    QString yourComputer;       // "a demo dataset, not your Mac."
    QString systemSettings;     // "open System Settings to adjust manually"
    QString privacyAccess;      // "Check macOS privacy access and try again."
    QString exampleFolder;      // an input's example of a folder: "/Users/you/Work/ClientA"
    // Why the system refused to move an item of a scan, of the Downloads
    // folder, or because the Trash itself could not be written.
    QString itemAccessDenied;
    QString downloadsItemAccessDenied;
    QString trashAccessDenied;
    QString downloadsTrashAccessDenied;
    // What only some systems have or do: the overview's card of developer
    // locations ("Developer caches & simulators"), the examples of protected
    // artefacts in Settings, what is true of a scan root the program can use
    // (a Mac's sandbox grants access; elsewhere the folder is simply found),
    // the diagnostics' name of the application's identifier, and History's
    // figure of what a command removed (simulators, which only a Mac has).
    QString developerLocationsCard;
    QString protectedExamples;
    QString usableScanRoot;
    QString applicationIdLabel;
    std::optional<QString> commandRemovedFigure;
};

const PlatformWords &macWords();
const PlatformWords &linuxWords();
// The words of the system this build is for.
const PlatformWords &platformWords();

} // namespace tarnel::platform
