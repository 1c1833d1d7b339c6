#pragma once

#include "app/folderasker.h"

namespace tarnel {

class AppClock;
class CleanHistory;
class CleanRun;
class DownloadsActions;
class ExportActions;
class IgnoreActions;
class IgnoreRuleStore;
class Navigation;
class ResultViews;
class ScanActions;
class ScanSessionController;
class Selection;
class SettingsStore;

// The parts of the application state a screen may read, without the store
// that composes them: a presenter is made from these, so a screen never
// needs to see the store, and a test hands over the parts of its own.
struct AppParts {
    SettingsStore &settings;
    IgnoreRuleStore &ignoreRules;
    ScanSessionController &scanSession;
    CleanHistory &history;
    CleanRun &cleanRun;
    DownloadsActions &downloadsActions;
    Navigation &navigation;
    Selection &selection;
    ResultViews &resultViews;
    IgnoreActions &ignoreActions;
    ExportActions &exportActions;
    ScanActions &scanActions;
    AppClock &clock;
    // Asked by the screens that let the user pick a folder.
    const FolderAsker &folderAsker;
};

} // namespace tarnel
